// The real program watching the stand-in shell: each test scripts the shell's browser windows,
// reads which ones the program quit from the shell's log, and hears the run's sound output.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "harness.h"

namespace scan_test {

using fake_shell::FakeWindow;

// Generous: a loaded machine under Wine can be slow, and no test here is about speed.
constexpr DWORD kPatienceMs = 60000;

// A script-opened pop-up: no menu bar, its page's window has an opener object.
FakeWindow Popup(const std::string& id);
// A page the user opened: menu bar, HTML document, no opener.
FakeWindow Ordinary(const std::string& id);

// The PCM bytes (the data chunk) of one of the wave files beside the program.
std::vector<std::uint8_t> WavePcm(const std::wstring& fileName);

// The raw file the run's default sound device writes (VANTREL_SOUND_OUT).
class SoundOutput {
 public:
  SoundOutput();
  // Waits until nothing is being written any more, then removes the file, so that what comes
  // after it is the only sound in it.
  void Clear() const;
  // No sound since Clear: the device creates the file afresh whenever a sound starts, even one
  // stopped again before any of it was written.
  bool Silent() const;
  long long Size() const;  // -1 while there is no file
  bool Contains(const std::vector<std::uint8_t>& pcm) const;
  bool WaitFor(const std::vector<std::uint8_t>& pcm) const;

 private:
  std::vector<std::uint8_t> Bytes() const;
  std::wstring path_;
};

// One program per test, started after the test's first script is written.
class ScanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // Replaces the shell's windows; every call is a new generation, so an unchanged list of windows
  // appears again (a window removed by Quit comes back).
  void Script(const std::vector<FakeWindow>& windows, fake_shell::ShellFlags flags = {});
  // Script plus a closing pop-up at the end of the collection, and waits until a tick has quit
  // it: by then every window before it has been judged.
  bool ScriptAndJudge(std::vector<FakeWindow> windows);
  void StartProgram();

  int Quits(const std::string& id) const;
  bool WaitForQuits(const std::string& id, int count) const;
  // How many lines of the shell's log read exactly `line`.
  int Logged(const std::string& line) const;
  void ClearLog() const;
  // Gives the program some hundred ticks to do what it must not do (a window quit, a sound).
  static void LetTicksRun();

  void SelectSound(const std::wstring& entry);
  // Clicks Pausebtn and waits until its caption reads `caption`.
  void ClickPause(const wchar_t* caption);
  // A pop-up appears with Beep chosen; it is quit twice and the beep is heard. After a silent
  // check it shows that the sound output works in this run, so the silence meant something.
  void ExpectPopupQuitWithBeep(const std::string& id);

  harness::Process program_;
  HWND main_ = nullptr;
  HWND pause_ = nullptr;
  HWND combo1_ = nullptr;  // the captured-address list, hidden
  HWND combo2_ = nullptr;  // the sound selector
  SoundOutput sound_;

 private:
  std::wstring script_;
  std::wstring log_;
  unsigned generation_ = 0;
};

}  // namespace scan_test
