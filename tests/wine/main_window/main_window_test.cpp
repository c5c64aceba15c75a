// The main window of the real program: its layout as another process sees it, the single tray
// icon, the second start, every way out (close question, end of session, menu item "Exit"), and a
// start-up that fails.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "resource.h"
#include "harness.h"

namespace {

using harness::Process;

constexpr wchar_t kExitQuestion[] = L"             Exit Vantrel?";  // thirteen spaces
constexpr int kExitMenuId = IDM_EXIT;

const harness::WindowFilter kMainWindow{L"Vantrel", L"VantrelForm", true};
// Generous: a loaded machine under Wine can be slow, and no test here is about speed.
constexpr DWORD kPatienceMs = 60000;

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const wchar_t* class_name) {
  std::vector<HWND> found;
  for (HWND child : harness::ChildWindows(parent)) {
    if (GetParent(child) == parent && harness::ClassName(child) == class_name) {
      found.push_back(child);
    }
  }
  return found;
}

// The three combo boxes told apart as the layout makes them: Combo3 is the list-only one, Combo2
// the visible one with an edit field, Combo1 the hidden one with an edit field.
struct Combos {
  HWND combo1 = nullptr, combo2 = nullptr, combo3 = nullptr;
};
Combos FindCombos(HWND main) {
  Combos c;
  for (HWND combo : ChildrenOfClass(main, L"ComboBox")) {
    const LONG_PTR kind = harness::Style(combo) & 3;
    if (kind == CBS_DROPDOWNLIST) {
      c.combo3 = combo;
    } else if (kind == CBS_DROPDOWN) {
      (harness::Visible(combo) ? c.combo2 : c.combo1) = combo;
    }
  }
  return c;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The agreement was accepted before: the program starts with its main window.
    ASSERT_TRUE(harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^"));
  }

  void SetUp() override {
    program_ = harness::StartVantrel();
    ASSERT_TRUE(program_) << "CreateProcess failed: " << program_.StartError();
    main_ = harness::WaitForTopLevel(program_.Id(), kMainWindow, kPatienceMs);
    ASSERT_NE(main_, nullptr) << "the main window did not show";
  }

  // Answers the open exit question and reads it.
  harness::MessageBoxInfo AnswerExitQuestion(const wchar_t* button) {
    HWND box = harness::WaitForMessageBox(program_.Id(), L"Exit Vantrel", kPatienceMs);
    if (!box) return {};
    harness::MessageBoxInfo info = harness::ReadMessageBox(box);
    EXPECT_TRUE(harness::PressDialogButton(box, button));
    return info;
  }

  void ExpectAskedExitQuestion(const harness::MessageBoxInfo& info) {
    ASSERT_NE(info.window, nullptr) << "no exit question came";
    EXPECT_EQ(info.title, L"Exit Vantrel");
    EXPECT_EQ(info.text, kExitQuestion);
    EXPECT_EQ(info.buttons, (std::vector<std::wstring>{L"Yes", L"No"}));
  }

  // The icon was added at start-up, removed on the way out, and is not in the tray any more.
  void ExpectTrayIconRemoved() {
    harness::WaitUntil([&] { return !spy_.RecordsOf(program_.Id(), NIM_DELETE).empty(); },
                       kPatienceMs);
    EXPECT_EQ(spy_.RecordsOf(program_.Id(), NIM_ADD).size(), 1u);
    EXPECT_EQ(spy_.RecordsOf(program_.Id(), NIM_DELETE).size(), 1u);
    for (const harness::TrayRecord& icon : spy_.LiveIcons()) {
      EXPECT_NE(icon.sender_pid, program_.Id()) << "the tray icon stayed";
    }
  }

  harness::TraySpy spy_;  // before the program, so it sees the icon being added
  Process program_;
  HWND main_ = nullptr;
};

TEST_F(MainWindow, ShowsItsLayoutCentredWithTheNoticeFocused) {
  EXPECT_EQ(harness::Text(main_), L"Vantrel");
  if (ScreenDpi() == 96) {
    const RECT client = harness::ClientRect(main_);
    EXPECT_EQ(client.right, 643);
    EXPECT_EQ(client.bottom, 381);
  }
  const RECT outer = harness::WindowRect(main_);
  EXPECT_LE(std::abs(outer.left + outer.right - GetSystemMetrics(SM_CXSCREEN)), 1);
  EXPECT_LE(std::abs(outer.top + outer.bottom - GetSystemMetrics(SM_CYSCREEN)), 1);

  const LONG_PTR style = harness::Style(main_);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME) << "sizable";
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(harness::ExStyle(main_) & WS_EX_APPWINDOW) << "a taskbar button";
  // Its items cannot be read from another process under Wine; the bar is there.
  EXPECT_NE(GetMenu(main_), nullptr);

  struct Shown {
    const wchar_t* text;
    const wchar_t* class_name;
  };
  const Shown shown[] = {
      {L"Pause", L"Button"},
      {L"Vantrel Active", L"Static"},
      {L"Hold down shift until popup appears to allow popup", L"Edit"},
  };
  for (const Shown& s : shown) {
    HWND control = harness::FindChild(main_, s.text, s.class_name);
    ASSERT_NE(control, nullptr) << harness::Narrow(s.text);
    EXPECT_TRUE(harness::Visible(control)) << harness::Narrow(s.text);
  }
  const Shown hidden[] = {
      {L"Option1", L"Button"},
      {L"Remove Site From List", L"Button"},
      {L"Check1", L"Button"},
      {L"Change settings for this this site", L"Button"},
      {L"Trusted Sites List", L"Static"},
  };
  for (const Shown& s : hidden) {
    HWND control = harness::FindChild(main_, s.text, s.class_name);
    ASSERT_NE(control, nullptr) << harness::Narrow(s.text);
    EXPECT_FALSE(harness::Visible(control)) << harness::Narrow(s.text);
  }

  const Combos combos = FindCombos(main_);
  ASSERT_NE(combos.combo1, nullptr);
  ASSERT_NE(combos.combo2, nullptr);
  ASSERT_NE(combos.combo3, nullptr);
  EXPECT_FALSE(harness::Visible(combos.combo1));
  EXPECT_FALSE(harness::Visible(combos.combo3));
  EXPECT_EQ(harness::Text(combos.combo2), L" Select Sound Options");
  EXPECT_EQ(harness::ComboItems(combos.combo2),
            (std::vector<std::wstring>{L" Silent", L" Aircrash", L" Beep", L" Candrop", L" Giggle",
                                       L" Gunshot", L" Jackhammer", L" Juiced", L" Punch",
                                       L" Scream", L" Whitenoise"}));
  EXPECT_EQ(harness::ComboSelection(combos.combo2), CB_ERR);
  EXPECT_TRUE(harness::ComboItems(combos.combo1).empty());
  EXPECT_EQ(harness::Text(combos.combo1), L"");

  HWND notice =
      harness::FindChild(main_, L"Hold down shift until popup appears to allow popup", L"Edit");
  EXPECT_EQ(FocusOf(main_), notice) << "the notice has the focus at the first show";
}

TEST_F(MainWindow, AddsExactlyOneTrayIcon) {
  harness::WaitUntil([&] { return !spy_.RecordsOf(program_.Id(), NIM_ADD).empty(); }, kPatienceMs);
  const std::vector<harness::TrayRecord> adds = spy_.RecordsOf(program_.Id(), NIM_ADD);
  ASSERT_EQ(adds.size(), 1u);
  const harness::TrayRecord& add = adds[0];
  EXPECT_EQ(add.owner, main_);
  EXPECT_EQ(add.id, 1u);
  EXPECT_EQ(add.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(add.callback_message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(add.tip, L"Vantrel Active");
  EXPECT_TRUE(add.has_icon);
  EXPECT_EQ(spy_.RecordsOf(program_.Id()).size(), 1u) << "nothing but the one add";
}

TEST_F(MainWindow, SecondStartSaysItIsAlreadyRunningAndLeaves) {
  Process second = harness::StartVantrel();
  ASSERT_TRUE(second);
  HWND box = harness::WaitForMessageBox(second.Id(), nullptr, kPatienceMs);
  ASSERT_NE(box, nullptr) << "the second copy showed no message";
  const harness::MessageBoxInfo info = harness::ReadMessageBox(box);
  EXPECT_EQ(info.title, L"Vantrel");
  EXPECT_EQ(info.text, L"Vantrel is already running.");
  EXPECT_EQ(info.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(harness::FindTopLevel(second.Id(), kMainWindow), nullptr);

  ASSERT_TRUE(harness::PressDialogButton(box, L"OK"));
  EXPECT_TRUE(second.WaitForExit(kPatienceMs)) << "the second copy did not end after OK";
  EXPECT_EQ(harness::FindTopLevel(second.Id(), kMainWindow), nullptr);
  EXPECT_TRUE(spy_.RecordsOf(second.Id()).empty()) << "the second copy touched the tray";

  // The first copy goes on as before.
  EXPECT_TRUE(program_.Running());
  EXPECT_TRUE(harness::Visible(main_));
  EXPECT_EQ(spy_.RecordsOf(program_.Id(), NIM_DELETE).size(), 0u);
}

TEST_F(MainWindow, CloseAsksFirstAndNoKeepsItRunning) {
  ASSERT_TRUE(harness::PostClose(main_));
  ExpectAskedExitQuestion(AnswerExitQuestion(L"No"));
  ASSERT_TRUE(
      harness::WaitUntil([&] { return !harness::FindMessageBox(program_.Id()); }, kPatienceMs));
  EXPECT_TRUE(program_.Running());
  EXPECT_TRUE(harness::Visible(main_));
  EXPECT_TRUE(spy_.RecordsOf(program_.Id(), NIM_DELETE).empty());

  // The next close asks again; Yes removes the icon and ends the program.
  ASSERT_TRUE(harness::PostClose(main_));
  ExpectAskedExitQuestion(AnswerExitQuestion(L"Yes"));
  ASSERT_TRUE(program_.WaitForExit(kPatienceMs));
  ExpectTrayIconRemoved();
}

TEST_F(MainWindow, EndOfSessionAsksTheSameQuestionAndNoRefuses) {
  DWORD_PTR answer = TRUE;
  LRESULT delivered = 0;
  std::thread session([&] {
    delivered = SendMessageTimeoutW(main_, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 30000, &answer);
  });
  const harness::MessageBoxInfo info = AnswerExitQuestion(L"No");
  session.join();
  ExpectAskedExitQuestion(info);
  EXPECT_NE(delivered, 0) << "the message was not answered";
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(FALSE)) << "No must refuse the end of the session";
  EXPECT_TRUE(program_.Running());
  EXPECT_TRUE(harness::Visible(main_));
}

TEST_F(MainWindow, ExitMenuItemEndsAtOnceRemovingTheTrayIconFirst) {
  ASSERT_TRUE(harness::PostCommand(main_, kExitMenuId));
  ASSERT_TRUE(program_.WaitForExit(kPatienceMs)) << "Exit did not end the program";
  EXPECT_EQ(program_.ExitCode(), 0u);
  ExpectTrayIconRemoved();
}

// Start-up opens the sound device as wave audio without a file, before the tray icon and the
// window. With the wave-audio driver gone from this prefix that "Open" fails: start-up ends there
// with the device's own message under the program's title and an exit code that says it failed.
// This test runs in French (LC_ALL, see CMakeLists.txt), so the message has letters beyond ASCII.
TEST(StartUp, ASoundDeviceThatCannotOpenEndsTheProgramWithTheDevicesMessage) {
  ASSERT_TRUE(harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^"));
  HKEY drivers = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\MCI32",
                    0, KEY_SET_VALUE, &drivers),
      ERROR_SUCCESS);
  RegDeleteValueW(drivers, L"WaveAudio");
  RegCloseKey(drivers);
  WritePrivateProfileStringW(L"mci", L"waveaudio", nullptr, L"system.ini");

  // The same open here gives the error and its text in this run's language.
  MCI_OPEN_PARMSW open{};
  open.lpstrDeviceType = L"WaveAudio";
  const MCIERROR error =
      mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open));
  ASSERT_NE(error, 0u) << "wave audio still opens";
  wchar_t text[MAXERRORLENGTH] = {};
  ASSERT_TRUE(mciGetErrorStringW(error, text, MAXERRORLENGTH));
  const std::wstring deviceText = text;
  ASSERT_TRUE(std::any_of(deviceText.begin(), deviceText.end(), [](wchar_t c) { return c > 0x7F; }))
      << "not a French run: " << harness::Narrow(deviceText);

  harness::TraySpy spy;
  Process p = harness::StartVantrel();
  ASSERT_TRUE(p) << "CreateProcess failed: " << p.StartError();
  HWND box = harness::WaitForMessageBox(p.Id(), L"Vantrel", kPatienceMs);
  ASSERT_NE(box, nullptr) << "no message";
  const harness::MessageBoxInfo info = harness::ReadMessageBox(box);
  EXPECT_NE(info.text.find(deviceText), std::wstring::npos) << harness::Narrow(info.text);
  EXPECT_EQ(harness::FindTopLevel(p.Id(), kMainWindow), nullptr);
  EXPECT_TRUE(spy.RecordsOf(p.Id()).empty()) << "the tray icon comes after the sound device";

  ASSERT_TRUE(harness::PressDialogButton(box, L"OK"));
  ASSERT_TRUE(p.WaitForExit(kPatienceMs));
  EXPECT_NE(p.ExitCode(), 0u) << "a start-up that failed ended as a success";
}

}  // namespace
