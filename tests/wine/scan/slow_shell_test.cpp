// The real program while the shell's collection cannot be made and every try takes seconds to
// fail (a shell that does not answer): the main window keeps answering, every way out still ends
// the program at once, and when the shell answers again pop-ups close as before.
#include <functional>
#include <string>
#include <vector>

#include "resource.h"
#include "scan_fixture.h"

namespace scan_test {
namespace {

constexpr int kExitMenuId = IDM_EXIT;

fake_shell::ShellFlags SlowFailingShell() {
  fake_shell::ShellFlags flags;
  flags.failCreateSlowly = true;
  return flags;
}

// One question to the main window from this process, as a screen reader asks for its title.
struct Answer {
  bool answered = false;
  ULONGLONG ms = 0;
  std::wstring text;
};

Answer AskTitle(HWND window) {
  constexpr UINT kGiveUpMs = 10000;  // only so that a hung window cannot hang the test
  wchar_t text[64] = {};
  DWORD_PTR copied = 0;
  Answer a;
  const ULONGLONG start = GetTickCount64();
  a.answered =
      SendMessageTimeoutW(window, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text),
                          SMTO_NORMAL, kGiveUpMs, &copied) != 0;
  a.ms = GetTickCount64() - start;
  if (a.answered) a.text.assign(text, copied < ARRAYSIZE(text) ? copied : 0);
  return a;
}

class SlowShellTest : public ScanTest {
 protected:
  // A try is waiting in the stand-in's factory right now.
  bool TryWaiting() const { return Logged("create waiting") > Logged("create failed"); }
  bool WaitForWaitingTry() const {
    return harness::WaitUntil([&] { return TryWaiting(); }, kPatienceMs);
  }
};

TEST_F(SlowShellTest, MainWindowAnswersAtOnceWhileEveryTryTakesSecondsToFail) {
  Script({Popup("early")}, SlowFailingShell());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  SelectSound(L" Beep");
  sound_.Clear();
  ASSERT_TRUE(WaitForWaitingTry()) << "the collection's creation was never tried";

  // Every quarter second, over one whole try, its failure and the start of the next one.
  constexpr ULONGLONG kAnswerWithinMs = 500;
  constexpr int kAtLeastQuestions = 24;
  const ULONGLONG giveUp = GetTickCount64() + kPatienceMs;
  int asked = 0;
  int late = 0;
  while (asked < kAtLeastQuestions || Logged("create waiting") < 2) {
    ASSERT_LT(GetTickCount64(), giveUp)
        << asked << " questions asked, " << Logged("create waiting") << " tries seen";
    const Answer a = AskTitle(main_);
    ++asked;
    if (!a.answered || a.ms > kAnswerWithinMs || a.text != L"Vantrel") {
      ++late;
      ADD_FAILURE() << "question " << asked << ": "
                    << (a.answered ? "answered \"" + harness::Narrow(a.text) + "\" after "
                                   : std::string("no answer in "))
                    << a.ms << " ms";
    }
    Sleep(250);
  }
  EXPECT_EQ(late, 0) << "of " << asked << " questions";
  EXPECT_EQ(Quits("early"), 0);
  EXPECT_TRUE(sound_.Silent()) << "a sound played although no walk could start (" << sound_.Size()
                               << " bytes)";

  // The shell answers again: the next try succeeds and the scan closes pop-ups with their sound.
  ExpectPopupQuitWithBeep("popup");
}

TEST_F(SlowShellTest, EveryWayOutEndsTheProgramWhileATryWaits) {
  struct WayOut {
    const char* name;
    bool firstStart;  // the agreement window comes up instead of the main window
    std::function<void(HWND window, DWORD pid)> take;
  };
  const WayOut ways[] = {
      {"menu item Exit", false,
       [](HWND main, DWORD) { ASSERT_TRUE(harness::PostCommand(main, kExitMenuId)); }},
      {"exit question Yes", false,
       [](HWND main, DWORD pid) {
         ASSERT_TRUE(harness::PostClose(main));
         HWND box = harness::WaitForMessageBox(pid, L"Exit Vantrel", kPatienceMs);
         ASSERT_NE(box, nullptr) << "no exit question";
         ASSERT_TRUE(harness::PressDialogButton(box, L"Yes"));
       }},
      {"I Disagree", true,
       [](HWND eula, DWORD) {
         ASSERT_TRUE(harness::Click(harness::FindChild(eula, L"I Disagree", L"Button")));
       }},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    ClearLog();
    if (way.firstStart) {
      ASSERT_TRUE(harness::reg::DeleteValue(L"Software\\Vantrel\\Eula", L"Eula"));
    } else {
      ASSERT_TRUE(harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^"));
    }
    Script({Popup("early")}, SlowFailingShell());
    HWND window = nullptr;
    if (way.firstStart) {
      program_ = harness::StartVantrel();
      ASSERT_TRUE(program_) << "CreateProcess failed: " << program_.StartError();
      window = harness::WaitForTopLevel(program_.Id(), {L"Vantrel Eula", L"VantrelForm", true},
                                        kPatienceMs);
      ASSERT_NE(window, nullptr) << "the agreement window did not show";
    } else {
      ASSERT_NO_FATAL_FAILURE(StartProgram());
      window = main_;
    }
    ASSERT_TRUE(WaitForWaitingTry()) << "the collection's creation was never tried";

    ASSERT_NO_FATAL_FAILURE(way.take(window, program_.Id()));
    ASSERT_TRUE(program_.WaitForExit(kPatienceMs)) << "the program did not end";
    EXPECT_EQ(program_.ExitCode(), 0u);
    EXPECT_TRUE(TryWaiting()) << "the try had given up before the end: nothing was shown";
  }
}

}  // namespace
}  // namespace scan_test
