// Starting the program under test, waiting, finding and reading its windows, pressing its buttons
// and message boxes, and the Shift key.
#include "harness.h"

#include <atomic>
#include <utility>

#ifndef VANTREL_EXE
#error "VANTREL_EXE (the program's path) comes from harness/CMakeLists.txt"
#endif

namespace harness {
namespace {

// A null filter field accepts any window; each set field must match exactly, so a caption that
// differs only by a mnemonic "&" does not match.
bool Matches(HWND window, const WindowFilter& filter) {
  if (filter.visible_only && !IsWindowVisible(window)) return false;
  if (filter.class_name && ClassName(window) != filter.class_name) return false;
  if (filter.caption && Text(window) != filter.caption) return false;
  return true;
}

// Everything before the last "\" or "/"; a bare file name gives the empty text, which Start then
// passes as no working directory.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

// ---- Paths and text ----

std::wstring VantrelExe() {
  // VANTREL_EXE is a Unix path from the build; ToWindowsPath turns it into the Z: form
  // CreateProcessW needs.
  return ToWindowsPath(Widen(VANTREL_EXE));
}

std::wstring ToWindowsPath(const std::wstring& path) {
  // Only a path starting with "/" is treated as Unix; "C:\x" and "" come back unchanged.
  if (path.empty() || path[0] != L'/') return path;
  // "/tmp/x.exe" becomes "Z:/tmp/x.exe", then every "/" turns into "\", giving "Z:\tmp\x.exe".
  std::wstring out = L"Z:" + path;
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  // Two passes: the first call, with no buffer, returns the needed number of UTF-16 units, and the
  // second fills a string of exactly that size; passing the length means no NUL is written or
  // counted.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  // The same two passes as Widen, counting UTF-8 bytes first.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Env(const wchar_t* name) {
  // With no buffer the call returns the size including the NUL, or 0 when the variable is missing;
  // the second call returns the length without it, so resize trims the NUL: for "abc" n is 4 and
  // the result has 3 characters.
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring out(n, L'\0');
  out.resize(GetEnvironmentVariableW(name, out.data(), n));
  return out;
}

std::wstring StripMnemonic(const std::wstring& text) {
  std::wstring out;
  // An "&" with a character after it is skipped and that next character copied as it is, so "a&&b"
  // gives "a&b" and "E&xit" gives "Exit"; a final "&" stays.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// ---- Waiting ----

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    if (condition()) return true;
    // After the deadline the condition is checked once more, so one that came true during the last
    // sleep still counts.
    if (GetTickCount64() >= deadline) return condition();
    // Windows of the test's own thread keep answering while it waits.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Polls about every 10 ms, plus the time the condition and the message handling take.
    Sleep(10);
  }
}

// ---- Processes ----

Process Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& dir) {
  Process p;
  // The quoted exe is the command line's first token, so a path with spaces stays one argument for
  // the program.
  std::wstring command = L"\"" + exe + L"\"";
  if (!args.empty()) command += L" " + args;
  // Started as from a shortcut: in the program's own folder unless told otherwise.
  const std::wstring work_dir = dir.empty() ? FolderOf(exe) : dir;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command-line buffer, so a mutable string is passed.
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      work_dir.empty() ? nullptr : work_dir.c_str(), &si, &pi)) {
    // On failure the Process stays empty and keeps the error for StartError.
    p.start_error_ = GetLastError();
    return p;
  }
  // The thread handle is not used; the process handle is kept for waiting, the exit code and
  // termination.
  CloseHandle(pi.hThread);
  p.process_.Reset(pi.hProcess);
  p.id_ = pi.dwProcessId;
  return p;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // Ends the program held before, then takes over the other's; std::exchange leaves the other
    // with id 0 and no start error.
    Terminate();
    process_ = std::move(other.process_);
    id_ = std::exchange(other.id_, 0);
    start_error_ = std::exchange(other.start_error_, 0);
  }
  return *this;
}

bool Process::Running() const {
  // A zero wait returns WAIT_TIMEOUT only while the process runs; with no handle it counts as not
  // running.
  return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

bool Process::WaitForExit(DWORD timeout_ms) const {
  return process_ && WaitForSingleObject(process_.Get(), timeout_ms) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  // Without a handle the result stays STILL_ACTIVE.
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void Process::Terminate(UINT exit_code) {
  if (!Running()) return;
  TerminateProcess(process_.Get(), exit_code);
  // Waits up to kDefaultWaitMs, so the caller continues only once the process has ended or the
  // wait ran out.
  WaitForSingleObject(process_.Get(), kDefaultWaitMs);
}

Process StartVantrel(const std::wstring& args) {
  return Process::Start(VantrelExe(), args);
}

// ---- Windows and controls ----

std::vector<HWND> TopLevelWindows(DWORD pid, const WindowFilter& filter) {
  // State for the callback, passed through the LPARAM; pid 0 accepts windows of any process.
  struct Search {
    DWORD pid;
    const WindowFilter* filter;
    std::vector<HWND> found;
  } search{pid, &filter, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if ((s->pid == 0 || ProcessOf(window) == s->pid) && Matches(window, *s->filter)) {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindTopLevel(DWORD pid, const WindowFilter& filter) {
  const std::vector<HWND> found = TopLevelWindows(pid, filter);
  return found.empty() ? nullptr : found.front();
}

HWND WaitForTopLevel(DWORD pid, const WindowFilter& filter, DWORD timeout_ms) {
  HWND found = nullptr;
  // The lambda stores what each poll finds, so the handle of the successful poll is returned, and
  // nullptr after a timeout.
  WaitUntil([&] { return (found = FindTopLevel(pid, filter)) != nullptr; }, timeout_ms);
  return found;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM param) -> BOOL {
        // Collects every descendant without filtering.
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindChild(HWND parent, const wchar_t* text, const wchar_t* class_name) {
  for (HWND child : ChildWindows(parent)) {
    if (class_name && ClassName(child) != class_name) continue;
    if (text) {
      const std::wstring actual = Text(child);
      // Both the raw and the mnemonic-free text are tried, so "&Yes" is found by "&Yes" or by
      // "Yes"; the first match in enumeration order wins.
      if (actual != text && StripMnemonic(actual) != text) continue;
    }
    return child;
  }
  return nullptr;
}

HWND FindChildById(HWND parent, int control_id) {
  for (HWND child : ChildWindows(parent)) {
    if (GetDlgCtrlID(child) == control_id) return child;
  }
  return nullptr;
}

std::wstring Text(HWND window) {
  // The length comes through Send, so a hung window or a timeout reads as 0 and gives the empty
  // text.
  const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // One more unit holds the NUL that WM_GETTEXT writes; its result counts the characters copied
  // without the NUL, so the string is cut to them.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied =
      Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  // On failure n is 0 and the name is empty.
  const int n = GetClassNameW(window, name, 256);
  return std::wstring(name, n > 0 ? n : 0);
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  // pid stays 0 when the window is gone.
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

bool Visible(HWND window) {
  return IsWindowVisible(window) != FALSE;
}
bool Enabled(HWND window) {
  return IsWindowEnabled(window) != FALSE;
}
LONG_PTR Style(HWND window) {
  return GetWindowLongPtrW(window, GWL_STYLE);
}
LONG_PTR ExStyle(HWND window) {
  return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

RECT WindowRect(HWND window) {
  RECT r = {};
  // Zeroed first, so a failed call returns an empty rectangle.
  GetWindowRect(window, &r);
  return r;
}

RECT ClientRect(HWND window) {
  RECT r = {};
  GetClientRect(window, &r);
  return r;
}

bool Above(HWND upper, HWND lower) {
  // Walks down the Z order from upper; meeting lower on the way means upper lies above it.
  for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == lower) return true;
  }
  return false;
}

// A 300×200 STATIC window; if creation fails window_ is null and the destructor skips it.
StandInWindow::StandInWindow(const wchar_t* caption)
    : window_(CreateWindowExW(0, L"STATIC", caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr)) {}

StandInWindow::~StandInWindow() {
  if (window_) DestroyWindow(window_);
}

LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG stops at once on a window the system considers hung, otherwise the wait lasts
  // up to 5000 ms; a failed or timed-out send returns 0, the same as a handler that answered 0.
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 5000, &result)) {
    return 0;
  }
  return static_cast<LRESULT>(result);
}

bool Click(HWND button) {
  // Returns once the message is queued, not when the click has been handled.
  return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}
bool PostClose(HWND window) {
  return PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
}

bool PostCommand(HWND window, int command_id) {
  // High word 0 marks the command as coming from a menu, and lparam 0 means no control window.
  return PostMessageW(window, WM_COMMAND, MAKEWPARAM(command_id, 0), 0) != FALSE;
}

bool SetText(HWND window, const std::wstring& text) {
  // WM_SETTEXT answers TRUE on success; 0 also comes back when Send times out.
  return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

// ---- Message boxes ----

HWND FindMessageBox(DWORD pid, const wchar_t* title) {
  // The braces fill WindowFilter in order: caption (nullptr accepts any title), the dialog class
  // "#32770", visible only.
  return FindTopLevel(pid, {title, L"#32770", true});
}

HWND WaitForMessageBox(DWORD pid, const wchar_t* title, DWORD timeout_ms) {
  return WaitForTopLevel(pid, {title, L"#32770", true}, timeout_ms);
}

MessageBoxInfo ReadMessageBox(HWND dialog) {
  MessageBoxInfo info;
  info.window = dialog;
  info.title = Text(dialog);
  // Children in enumeration order: each Button adds its text without mnemonics, and each Static
  // with text adds one line.
  for (HWND child : ChildWindows(dialog)) {
    const std::wstring cls = ClassName(child);
    const std::wstring text = Text(child);
    if (cls == L"Button") {
      info.buttons.push_back(StripMnemonic(text));
    } else if (cls == L"Static" && !text.empty()) {  // the icon is a Static without text
      if (!info.text.empty()) info.text += L'\n';
      info.text += text;
    }
  }
  return info;
}

bool PressDialogButton(HWND dialog, const std::wstring& text) {
  HWND button = FindChild(dialog, text.c_str(), L"Button");
  // False when no such button exists or the click could not be posted.
  return button && Click(button);
}

// ---- Keyboard ----

namespace {

// Runs xdotool in the X server and waits until it has finished: Wine starts a Unix program from
// CreateProcess but hands back no process handle, so the command leaves a marker file behind.
void XdotoolKey(bool down) {
  // Counts calls so each marker name is unique within this process, while the process id keeps
  // test processes apart.
  static std::atomic<int> serial{0};
  // Without an X display or an installed xdotool nothing is done, and SetShift relies on SendInput
  // alone.
  if (Env(L"DISPLAY").empty()) return;
  if (GetFileAttributesW(L"Z:\\usr\\bin\\xdotool") == INVALID_FILE_ATTRIBUTES) return;
  const std::wstring marker = L"/tmp/vantrel-harness-xdotool-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++serial);
  // "sh -c" runs xdotool and then ": > marker", which creates the empty marker file only after
  // xdotool has returned.
  std::wstring command = L"/bin/sh -c \"/usr/bin/xdotool " +
                         std::wstring(down ? L"keydown" : L"keyup") + L" Shift_L; : > " + marker +
                         L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return;
  }
  // Any handles given are closed at once; completion is seen through the marker instead.
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  // The marker was named as a Unix path for the shell; Windows calls need its Z: form.
  const std::wstring windows_marker = ToWindowsPath(marker);
  // Waits up to 5 s; when the marker never appears, SetShift still goes on to SendInput.
  WaitUntil([&] { return GetFileAttributesW(windows_marker.c_str()) != INVALID_FILE_ATTRIBUTES; },
            5000);
  // Removing the marker keeps /tmp from filling with them.
  DeleteFileW(windows_marker.c_str());
}

}  // namespace

void SetShift(bool down) {
  // X first: a Shift from SendInput alone can be overruled when Wine takes the key state from the
  // X server again; pressed in both, the program's next GetAsyncKeyState sees it.
  XdotoolKey(down);
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_SHIFT;
  // KEYEVENTF_KEYUP lets the key go; flags 0 press it.
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

}  // namespace harness
