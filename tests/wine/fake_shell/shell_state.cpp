// The scripted windows of one script file, re-read when it changes, and the append-only log.
#include "shell_state.h"

#include "fake_shell_objects.h"
#include "framework/handles.h"

#include <map>

namespace fake_shell {
namespace {

LONG g_liveObjects = 0;

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(name, buffer, ARRAYSIZE(buffer));
  return n > 0 && n < ARRAYSIZE(buffer) ? std::wstring(buffer, n) : std::wstring();
}

// Script and log are replaced and read by other processes at any moment: share everything.
vantrel::UniqueKernelHandle OpenShared(const std::wstring& path, DWORD access, DWORD disposition) {
  HANDLE h =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return vantrel::UniqueKernelHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// The whole file; the empty text when it is missing.
std::string ReadWholeFile(const std::wstring& path) {
  vantrel::UniqueKernelHandle file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return {};
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
    text.append(chunk, got);
  return text;
}

}  // namespace

std::shared_ptr<ShellState> ShellState::For(const std::wstring& scriptPath) {
  static std::mutex mutex;
  static std::map<std::wstring, std::shared_ptr<ShellState>> states;
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<ShellState>& state = states[scriptPath];
  if (!state) {
    state = std::make_shared<ShellState>();
    state->path_ = scriptPath;
  }
  return state;
}

// The file is read whole every time: it is small, and file times are too coarse to tell two
// quick rewrites of equal length apart.
void ShellState::Refresh() {
  std::string text = path_.empty() ? std::string() : ReadWholeFile(path_);
  std::lock_guard<std::mutex> lock(mutex_);
  if (loaded_ && text == content_) return;
  ShellScript script = ParseShellScript(text);
  loaded_ = true;
  content_ = std::move(text);
  flags_ = script.flags;
  windows_.clear();
  for (FakeWindow& w : script.windows)
    windows_.push_back(std::make_shared<WindowRecord>(std::move(w)));
  for (const std::string& error : script.errors) Log("script-error " + error);
}

ShellFlags ShellState::Flags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flags_;
}

WindowList ShellState::Windows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return windows_;
}

void ShellState::Remove(const WindowRecord& window) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == &window) {
      windows_.erase(it);
      return;
    }
  }
}

HRESULT ShellState::BeginRead(const WindowRecord& window, Member member, const char* name) const {
  if (Flags().logReads) Log("read " + window.spec.id + " " + name);
  if (window.dead) return RPC_E_DISCONNECTED;
  return (window.spec.failing & member) ? E_ACCESSDENIED : S_OK;
}

// Open, append, close for every line, so a test in another process sees each one at once.
void ShellState::Log(const std::string& line) {
  std::wstring path = Environment(kLogVariable);
  if (path.empty()) return;
  vantrel::UniqueKernelHandle file = OpenShared(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (!file) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

Counted::Counted() {
  InterlockedIncrement(&g_liveObjects);
}
Counted::~Counted() {
  InterlockedDecrement(&g_liveObjects);
}

ULONG Counted::ReleaseOnce() {
  ULONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return left;
}

std::wstring ScriptPathFromEnvironment() {
  return Environment(kScriptVariable);
}

bool ClassObjectFails(const std::wstring& scriptPath) {
  std::shared_ptr<ShellState> state = ShellState::For(scriptPath);
  state->Refresh();
  return state->Flags().failClassObject;
}

}  // namespace fake_shell

extern "C" LONG WINAPI FakeShellObjectCount() {
  return InterlockedCompareExchange(&fake_shell::g_liveObjects, 0, 0);
}
