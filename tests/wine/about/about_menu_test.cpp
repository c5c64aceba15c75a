// The about window as the user reaches it: "Whats This?" in the main window's Info menu of the
// running program, chosen again while the window is open, and again after it was closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "resource.h"
#include "harness.h"

#ifndef VANTREL_RESOURCES_DIR
#error "VANTREL_RESOURCES_DIR must name the resources folder"
#endif

namespace {

constexpr int kWhatsThisId = IDM_WHAT;
constexpr wchar_t kAboutCaption[] = L"Whats this?";
// A loaded machine running many Wine prefixes at once can take long to start a program; waits end
// as soon as their condition holds, so only a failing run waits this long.
constexpr DWORD kPatienceMs = 60000;

std::wstring AboutText() {
  std::ifstream in(std::string(VANTREL_RESOURCES_DIR) + "/about.txt", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::wstring(bytes.begin(), bytes.end());
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int Px(int twips, int dpi) {
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// The program's windows all live on one thread, so posted messages are handled in order: once a
// selection posted after a command shows in the edit box, the command has been handled too.
void WaitForPostedWork(HWND edit) {
  constexpr WORD kStart = 3, kEnd = 9;
  ASSERT_NE(harness::Send(edit, EM_GETSEL), MAKELRESULT(kStart, kEnd));
  PostMessageW(edit, EM_SETSEL, kStart, kEnd);
  ASSERT_TRUE(harness::WaitUntil([&] {
    return harness::Send(edit, EM_GETSEL) == MAKELRESULT(kStart, kEnd);
  })) << "the program did not handle posted messages";
}

class AboutMenu : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(about_text_.empty()) << "about.txt not found under " << VANTREL_RESOURCES_DIR;
    // The agreement was accepted before, so the main window comes first.
    ASSERT_TRUE(harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^"));
  }

  void Start() {
    vantrel_ = harness::StartVantrel();
    ASSERT_TRUE(vantrel_) << "start failed: " << vantrel_.StartError();
    main_ = harness::WaitForTopLevel(vantrel_.Id(), {L"Vantrel", nullptr, true}, kPatienceMs);
    ASSERT_NE(main_, nullptr) << "no main window";
  }

  std::vector<HWND> AboutWindows() {
    return harness::TopLevelWindows(vantrel_.Id(), {kAboutCaption, nullptr, false});
  }

  // Chooses "Whats This?" and waits for a visible about window.
  HWND ChooseWhatsThis() {
    harness::PostCommand(main_, kWhatsThisId);
    return harness::WaitForTopLevel(vantrel_.Id(), {kAboutCaption, nullptr, true}, kPatienceMs);
  }

  static HWND TextBox(HWND about) { return harness::FindChild(about, nullptr, L"Edit"); }

  const std::wstring about_text_ = AboutText();
  harness::Process vantrel_;
  HWND main_ = nullptr;
};

TEST_F(AboutMenu, OpensBesideAUsableMainWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(AboutWindows().empty()) << "the about window exists before it is chosen";
  HWND about = ChooseWhatsThis();
  ASSERT_NE(about, nullptr) << "no about window";

  EXPECT_TRUE(harness::Visible(main_));
  EXPECT_TRUE(harness::Enabled(main_)) << "the about window is modeless";
  EXPECT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == about; }, kPatienceMs))
      << "the about window came up behind";
  EXPECT_EQ(GetWindow(about, GW_OWNER), nullptr);
  EXPECT_EQ(harness::ClassName(about), harness::ClassName(main_));

  HWND box = TextBox(about);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(harness::Text(box), about_text_);
  EXPECT_TRUE(harness::Visible(box));
  EXPECT_TRUE(harness::Enabled(box));
  EXPECT_FALSE(harness::Style(box) & ES_READONLY);

  const int dpi = ScreenDpi();
  const RECT client = harness::ClientRect(about);
  EXPECT_EQ(client.right, Px(8910, dpi)) << "at " << dpi << " dpi";
  EXPECT_EQ(client.bottom, Px(7485, dpi)) << "at " << dpi << " dpi";

  const RECT outer = harness::WindowRect(about);
  EXPECT_LE(std::abs(outer.left + outer.right - GetSystemMetrics(SM_CXSCREEN)), 1);
  EXPECT_LE(std::abs(outer.top + outer.bottom - GetSystemMetrics(SM_CYSCREEN)), 1);

  // The program goes on beside the about window.
  EXPECT_TRUE(vantrel_.Running());
  EXPECT_EQ(harness::Text(main_), L"Vantrel");
}

TEST_F(AboutMenu, ChoosingAgainKeepsTheOpenWindowAndWhatWasTyped) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND about = ChooseWhatsThis();
  ASSERT_NE(about, nullptr);
  HWND box = TextBox(about);
  ASSERT_NE(box, nullptr);
  const std::wstring typed = L"typed by the user\r\n" + about_text_;
  ASSERT_TRUE(harness::SetText(box, typed));

  harness::PostCommand(main_, kWhatsThisId);
  ASSERT_NO_FATAL_FAILURE(WaitForPostedWork(box));

  EXPECT_EQ(AboutWindows(), std::vector<HWND>{about}) << "a second about window opened";
  EXPECT_TRUE(harness::Visible(about));
  EXPECT_EQ(TextBox(about), box);
  EXPECT_EQ(harness::Text(box), typed);
}

// The about window open but out of sight, behind the main window or minimized: choosing the item
// again must bring it forward, or the choice looks as if it did nothing.
TEST_F(AboutMenu, ChoosingAgainBringsTheOpenWindowToTheFront) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND about = ChooseWhatsThis();
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == about; }, kPatienceMs));

  const struct {
    const char* name;
    std::function<bool()> putAway;  // true once the about window is out of sight
  } cases[] = {
      {"behind the main window",
       [&] {
         // Activation alone does not restack windows where no window manager runs.
         SetWindowPos(main_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         SetForegroundWindow(main_);
         return GetForegroundWindow() == main_ && harness::Above(main_, about);
       }},
      {"minimized",
       [&] {
         PostMessageW(about, WM_SYSCOMMAND, SC_MINIMIZE, 0);
         return harness::WaitUntil([&] { return IsIconic(about) != FALSE; }, 1000);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(harness::WaitUntil(c.putAway, kPatienceMs)) << "could not put it away";
    harness::PostCommand(main_, kWhatsThisId);
    EXPECT_TRUE(harness::WaitUntil(
        [&] {
          return GetForegroundWindow() == about && !IsIconic(about) && harness::Above(about, main_);
        },
        kPatienceMs))
        << "the foreground is \"" << harness::Narrow(harness::Text(GetForegroundWindow())) << "\""
        << (IsIconic(about) ? "; the about window is still minimized" : "")
        << (harness::Above(about, main_) ? "" : "; the about window lies under the main window");
    EXPECT_EQ(AboutWindows(), std::vector<HWND>{about}) << "a second about window opened";
  }
}

TEST_F(AboutMenu, AfterClosingShowsTheStoredTextAgain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND about = ChooseWhatsThis();
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(harness::SetText(TextBox(about), L"changed"));

  ASSERT_TRUE(harness::PostClose(about));
  ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(about); }, kPatienceMs))
      << "closing did not unload";
  EXPECT_TRUE(AboutWindows().empty());
  EXPECT_TRUE(vantrel_.Running()) << "closing the about window ended the program";
  EXPECT_TRUE(harness::Visible(main_));

  HWND again = ChooseWhatsThis();
  ASSERT_NE(again, nullptr) << "no about window after closing it";
  EXPECT_EQ(AboutWindows().size(), 1u);
  EXPECT_EQ(harness::Text(TextBox(again)), about_text_);
  // Loaded anew, it comes up active again.
  EXPECT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == again; }, kPatienceMs));

  // And once more: the cycle does not wear out.
  ASSERT_TRUE(harness::PostClose(again));
  ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(again); }, kPatienceMs));
  HWND third = ChooseWhatsThis();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(harness::Text(TextBox(third)), about_text_);
}

// A larger font setting: the window and its text box grow with the screen's dots per inch, as
// the layout is in twips. The setting counts for programs started after it is stored.
TEST_F(AboutMenu, ScalesWithTheScreenDpi) {
  constexpr int kDpi = 144;
  const wchar_t kKey[] = L"Control Panel\\Desktop";
  const auto before = harness::reg::Read(kKey, L"LogPixels");
  ASSERT_TRUE(harness::reg::SetDword(kKey, L"LogPixels", kDpi));
  Start();
  // Programs started later in this prefix get the setting they had before.
  if (before) {
    harness::reg::SetRaw(kKey, L"LogPixels", before->type, before->data);
  } else {
    harness::reg::DeleteValue(kKey, L"LogPixels");
  }
  ASSERT_FALSE(HasFatalFailure());
  HWND about = ChooseWhatsThis();
  ASSERT_NE(about, nullptr);

  const RECT client = harness::ClientRect(about);
  EXPECT_EQ(client.right, Px(8910, kDpi));
  EXPECT_EQ(client.bottom, Px(7485, kDpi));
  HWND box = TextBox(about);
  ASSERT_NE(box, nullptr);
  RECT r = harness::WindowRect(box);
  MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, Px(1200, kDpi));
  EXPECT_EQ(r.top, Px(240, kDpi));
  EXPECT_EQ(r.right - r.left, Px(6255, kDpi));
  EXPECT_EQ(r.bottom - r.top, Px(6975, kDpi));
}

}  // namespace
