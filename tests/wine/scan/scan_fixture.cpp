// The scan tests' program, script, log and sound output.
#include "scan_fixture.h"

#include <algorithm>

namespace scan_test {

namespace {

// Reads the whole file, or returns nothing if it cannot be opened. Sharing write and delete lets
// it read the sound file while the device still writes it, and while Clear deletes it.
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
  std::vector<std::uint8_t> bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  harness::UniqueKernelHandle file(h);
  std::uint8_t chunk[65536];
  DWORD got = 0;
  // Stops on a failed read or at end of file, where ReadFile succeeds with got equal to 0.
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

// Reads little-endian, so the bytes 10 00 00 00 give 16. The top byte is cast before its shift
// because a promoted int shifted by 24 can overflow. The caller must keep at + 3 inside b.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::wstring ScratchFolder() {
  std::wstring folder = harness::Env(L"VANTREL_RUN_DIR");
  // An empty value means the variable is unset, and the system temp folder is used instead.
  if (!folder.empty()) return folder;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return temp;
}

std::wstring ProgramFolder() {
  const std::wstring exe = harness::VantrelExe();
  // Keeps everything before the last slash or backslash of the program's path.
  return exe.substr(0, exe.find_last_of(L"\\/"));
}

}  // namespace

FakeWindow Popup(const std::string& id) {
  FakeWindow w;
  w.id = id;
  w.title = L"Special offer";
  w.url = L"http://popup.example/" + harness::Widen(id);
  w.menuBar = false;
  w.opener = fake_shell::OpenerKind::kObject;
  return w;
}

// Only the id, title and address are set; every other field keeps FakeWindow's defaults.
FakeWindow Ordinary(const std::string& id) {
  FakeWindow w;
  w.id = id;
  w.title = L"Ordinary page";
  w.url = L"http://example.com/" + harness::Widen(id);
  return w;
}

std::vector<std::uint8_t> WavePcm(const std::wstring& fileName) {
  const std::vector<std::uint8_t> wave = ReadFileBytes(ProgramFolder() + L"\\" + fileName);
  // RIFF header, then chunks of an id, a size and the size's bytes (padded to even).
  for (size_t at = 12; at + 8 <= wave.size();) {
    const std::uint32_t size = Le32(wave, at + 4);
    if (std::equal(wave.begin() + at, wave.begin() + at + 4, "data")) {
      // Clamps to the file's end, so a truncated data chunk yields the bytes that are there.
      const size_t end = std::min(wave.size(), at + 8 + size);
      return std::vector<std::uint8_t>(wave.begin() + at + 8, wave.begin() + end);
    }
    // Odd sizes carry one pad byte: a chunk of size 5 at offset 12 puts the next one at 12 + 8 + 5
    // + 1 = 26.
    at += 8 + size + (size & 1);
  }
  // With no file or no data chunk the result is empty, which Contains never reports as heard.
  return {};
}

SoundOutput::SoundOutput() : path_(harness::Env(L"VANTREL_SOUND_OUT")) {}

std::vector<std::uint8_t> SoundOutput::Bytes() const {
  return ReadFileBytes(path_);
}

long long SoundOutput::Size() const {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) return -1;
  // Joins the two 32-bit halves of the size; -1 is returned when the file does not exist.
  return static_cast<long long>(data.nFileSizeLow) |
         (static_cast<long long>(data.nFileSizeHigh) << 32);
}

void SoundOutput::Clear() const {
  ASSERT_FALSE(path_.empty()) << "VANTREL_SOUND_OUT is not set: run the test through wine-run.sh";
  // A sound still playing keeps growing the file; once it stands still, remove it.
  long long last = Size();
  // Checks at most 50 times at 200 ms, about 10 s. It stops as soon as two sizes 200 ms apart
  // match.
  for (int i = 0; i < 50; ++i) {
    Sleep(200);
    const long long now = Size();
    if (now == last) break;
    last = now;
  }
  // Size is -1 when there is no file, and then there is nothing to delete.
  if (last >= 0) {
    ASSERT_TRUE(DeleteFileW(path_.c_str())) << "error " << GetLastError();
  }
}

bool SoundOutput::Silent() const {
  return Size() < 0;
}

bool SoundOutput::Contains(const std::vector<std::uint8_t>& pcm) const {
  const std::vector<std::uint8_t> played = Bytes();
  // An empty pcm never counts as heard, so a wave file that is missing makes WaitFor fail rather
  // than pass.
  return !pcm.empty() &&
         std::search(played.begin(), played.end(), pcm.begin(), pcm.end()) != played.end();
}

bool SoundOutput::WaitFor(const std::vector<std::uint8_t>& pcm) const {
  return harness::WaitUntil([&] { return Contains(pcm); }, kPatienceMs);
}

void ScanTest::SetUpTestSuite() {
  // Marks the agreement as accepted for every test, so the program starts straight to its main
  // window. The agreement tests delete this value themselves.
  ASSERT_TRUE(harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^"));
  ASSERT_TRUE(fake_shell::RegisterFakeShell(fake_shell::ToWindowsPath(FAKE_SHELL_DLL)));
}

void ScanTest::SetUp() {
  const std::wstring base =
      ScratchFolder() + L"\\" +
      harness::Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
  script_ = base + L".shell.txt";
  log_ = base + L".log.txt";
  // Deletes any log left from an earlier run, so every quit count starts at zero.
  DeleteFileW(log_.c_str());
  // The program inherits them: the stand-in reads its script and writes its log there.
  SetEnvironmentVariableW(fake_shell::kScriptVariable, script_.c_str());
  SetEnvironmentVariableW(fake_shell::kLogVariable, log_.c_str());
}

void ScanTest::Script(const std::vector<FakeWindow>& windows, fake_shell::ShellFlags flags) {
  // Pre-increment makes the first generation 1, and no two scripts in one test share a generation.
  flags.generation = ++generation_;
  ASSERT_TRUE(fake_shell::WriteShellScript(script_, windows, flags));
}

bool ScanTest::ScriptAndJudge(std::vector<FakeWindow> windows) {
  // Uses the generation that Script is about to assign, so every call gets a judge id no earlier
  // call has used.
  const std::string judge = "judge" + std::to_string(generation_ + 1);
  windows.push_back(Popup(judge));
  Script(windows);
  // Two quits, because a plain Popup is quit by both rules in one judgement.
  const bool judged = WaitForQuits(judge, 2);
  EXPECT_TRUE(judged) << "no tick walked to the end of the collection";
  return judged;
}

void ScanTest::StartProgram() {
  program_ = harness::StartVantrel();
  ASSERT_TRUE(program_) << "CreateProcess failed: " << program_.StartError();
  main_ = harness::WaitForTopLevel(program_.Id(), {L"Vantrel", L"VantrelForm", true}, kPatienceMs);
  ASSERT_NE(main_, nullptr) << "the main window did not show";
  pause_ = harness::FindChild(main_, L"Pause", L"Button");
  ASSERT_NE(pause_, nullptr);
  for (HWND child : harness::ChildWindows(main_)) {
    if (GetParent(child) != main_ || harness::ClassName(child) != L"ComboBox") continue;
    // Keeps only CBS_DROPDOWN in the low two style bits, which excludes simple and drop-down-list
    // combos. The visible one becomes the sound selector and the hidden one the address list; if
    // several match, the last one found wins.
    if ((harness::Style(child) & 3) != CBS_DROPDOWN) continue;
    (harness::Visible(child) ? combo2_ : combo1_) = child;
  }
  ASSERT_NE(combo1_, nullptr);
  ASSERT_NE(combo2_, nullptr);
}

int ScanTest::Quits(const std::string& id) const {
  // Counts exact "quit <id>" lines, so an id that is a prefix of another, such as "gif" and
  // "gif-small", is not counted twice.
  return Logged("quit " + id);
}

int ScanTest::Logged(const std::string& line) const {
  const std::vector<std::string> lines = fake_shell::ReadShellLog(log_);
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

void ScanTest::ClearLog() const {
  DeleteFileW(log_.c_str());
}

bool ScanTest::WaitForQuits(const std::string& id, int count) const {
  return harness::WaitUntil([&] { return Quits(id) >= count; }, kPatienceMs);
}

void ScanTest::LetTicksRun() {
  // A fixed sleep, because these checks wait for something that must not happen and so have
  // nothing to poll for.
  Sleep(1500);
}

void ScanTest::SelectSound(const std::wstring& entry) {
  const std::vector<std::wstring> items = harness::ComboItems(combo2_);
  // Matches the entry's exact text, leading space included, to find the index to select.
  const auto found = std::find(items.begin(), items.end(), entry);
  ASSERT_NE(found, items.end()) << harness::Narrow(entry);
  ASSERT_TRUE(harness::SelectComboItem(combo2_, static_cast<int>(found - items.begin())));
  // Waits for the shown text to change, so the program has taken the selection before the caller
  // goes on.
  ASSERT_TRUE(harness::WaitUntil([&] { return harness::Text(combo2_) == entry; }, kPatienceMs));
}

void ScanTest::ClickPause(const wchar_t* caption) {
  ASSERT_TRUE(harness::Click(pause_));
  ASSERT_TRUE(harness::WaitUntil([&] { return harness::Text(pause_) == caption; }, kPatienceMs))
      << "Pausebtn does not read " << harness::Narrow(caption);
}

void ScanTest::ExpectPopupQuitWithBeep(const std::string& id) {
  SelectSound(L" Beep");
  sound_.Clear();
  // Uses a fresh generation with a plain pop-up, so the two quits come from a tick that started
  // after the sound file was cleared.
  Script({Popup(id)});
  ASSERT_TRUE(WaitForQuits(id, 2)) << id << " was not quit";
  EXPECT_TRUE(sound_.WaitFor(WavePcm(L"beep.wav"))) << "no beep after " << id;
}

}  // namespace scan_test
