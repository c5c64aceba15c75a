// Pause, the Shift override, the captured-address list and the page viewer, driven through the
// real program and the stand-in shell: what the user sees and what becomes of the browser windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "harness.h"

namespace {

using fake_shell::FakeWindow;
using fake_shell::OpenerKind;
using harness::Narrow;

constexpr wchar_t kFormClass[] = L"VantrelForm";
// Waits are functional and end as soon as their condition holds; the bound only matters on a
// loaded machine, where Wine starts programs slowly.
constexpr DWORD kWaitMs = 30000;

bool WaitFor(const std::function<bool()>& condition) {
  return harness::WaitUntil(condition, kWaitMs);
}

// A script address as pages write it: 28 characters before the address, 3 after it.
constexpr wchar_t kScriptFront[] = L"javascript:location.assign('";
constexpr wchar_t kScriptBack[] = L"');";
static_assert(sizeof kScriptFront / sizeof(wchar_t) - 1 == 28, "the program cuts 28 in front");
static_assert(sizeof kScriptBack / sizeof(wchar_t) - 1 == 3, "and 3 at the end");

std::wstring ScriptAddress(const std::wstring& address) {
  return std::wstring(kScriptFront) + address + kScriptBack;
}

FakeWindow Window(const char* id, const std::wstring& url, const std::wstring& title = L"Page") {
  FakeWindow w;
  w.id = id;
  w.url = url;
  w.title = title;
  return w;
}

// A pop-up as the first close rule meets it: no menu bar, opened by script.
FakeWindow Popup(const char* id, const std::wstring& url) {
  FakeWindow w = Window(id, url, L"Offer");
  w.menuBar = false;
  w.opener = OpenerKind::kObject;
  return w;
}

uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool IsClass(HWND window, const wchar_t* name) {
  return _wcsicmp(harness::ClassName(window).c_str(), name) == 0;
}

// One program run with the agreement accepted, its shell scripted by the test.
class CaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(fake_shell::RegisterFakeShell(fake_shell::ToWindowsPath(FAKE_SHELL_DLL)));
    ASSERT_TRUE(harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^"));
  }

  void SetUp() override {
    const std::wstring run_dir = harness::Env(L"VANTREL_RUN_DIR");
    ASSERT_FALSE(run_dir.empty()) << "run through wine-run.sh";
    const std::wstring name =
        harness::Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
    script_ = run_dir + L"\\" + name + L".script";
    log_ = run_dir + L"\\" + name + L".log";
    sound_ = harness::Env(L"VANTREL_SOUND_OUT");
    // Every tick reads the windows; the read lines show which pass ran and how often.
    flags_.logReads = true;
    ASSERT_TRUE(WriteScript({}));
    SetEnvironmentVariableW(fake_shell::kScriptVariable, script_.c_str());
    SetEnvironmentVariableW(fake_shell::kLogVariable, log_.c_str());

    program_ = harness::StartVantrel();
    ASSERT_TRUE(program_) << "CreateProcess error " << program_.StartError();
    main_ = harness::WaitForTopLevel(program_.Id(), {L"Vantrel", kFormClass, true}, kWaitMs);
    ASSERT_NE(nullptr, main_);
    pause_ = harness::FindChild(main_, L"Pause", L"Button");
    label_ = harness::FindChild(main_, L"Vantrel Active", L"Static");
    ASSERT_NE(nullptr, pause_);
    ASSERT_NE(nullptr, label_);
    for (HWND child : harness::ChildWindows(main_)) {
      if (!IsClass(child, L"ComboBox")) continue;
      const LONG_PTR kind = harness::Style(child) & 3;
      // The captured list is the hidden drop-down with an edit field; the sound selector is the
      // visible one.
      if (kind == CBS_DROPDOWN && !harness::Visible(child)) captured_ = child;
      if (kind == CBS_DROPDOWN && harness::Visible(child)) sounds_ = child;
    }
    ASSERT_NE(nullptr, captured_);
    ASSERT_NE(nullptr, sounds_);
  }

  void TearDown() override {
    harness::SetShift(false);
    program_.Terminate();
  }

  // Each script is a new generation, so windows quit before come back as written.
  bool WriteScript(const std::vector<FakeWindow>& windows) {
    ++flags_.generation;
    return fake_shell::WriteShellScript(script_, windows, flags_);
  }

  int CountLog(const std::string& line) const {
    int n = 0;
    for (const std::string& l : fake_shell::ReadShellLog(log_)) n += l == line;
    return n;
  }

  // Waits until the program has made `more` further reads of `member` of window `id`.
  bool WaitForReads(const std::string& id, const std::string& member, int more) {
    const std::string line = "read " + id + " " + member;
    const int target = CountLog(line) + more;
    return WaitFor([&] { return CountLog(line) >= target; });
  }

  void ClickPause(const wchar_t* expect_caption) {
    ASSERT_TRUE(harness::Click(pause_));
    ASSERT_TRUE(WaitFor([&] { return harness::Text(pause_) == expect_caption; }))
        << "caption " << Narrow(harness::Text(pause_));
  }

  // A sound that a close would play; the device writes what it plays to the sound file.
  void ChooseSound() {
    const std::vector<std::wstring> items = harness::ComboItems(sounds_);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == L" Beep") {
        ASSERT_TRUE(harness::SelectComboItem(sounds_, static_cast<int>(i)));
        ASSERT_TRUE(WaitFor([&] { return harness::Text(sounds_) == L" Beep"; }));
        return;
      }
    }
    FAIL() << "no \" Beep\" among the sounds";
  }

  std::vector<std::wstring> Captured() const { return harness::ComboItems(captured_); }

  // The list holds exactly `items` with entry `selected` chosen, now and over the next ticks.
  void ExpectCapturedSteadily(const std::vector<std::wstring>& items, int selected,
                              const std::string& tick_window) {
    ASSERT_TRUE(WaitFor([&] {
      return Captured() == items && harness::ComboSelection(captured_) == selected;
    })) << "list holds "
        << Describe(Captured()) << ", selection " << harness::ComboSelection(captured_);
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(WaitForReads(tick_window, "LocationURL", 2));
      EXPECT_EQ(Describe(items), Describe(Captured()));
      EXPECT_EQ(selected, harness::ComboSelection(captured_));
    }
  }

  static std::string Describe(const std::vector<std::wstring>& items) {
    std::string out = "{";
    for (const std::wstring& item : items) out += " \"" + Narrow(item) + "\"";
    return out + " }";
  }
  static std::string Describe(const std::vector<std::string>& items) {
    std::string out = "{";
    for (const std::string& item : items) out += " \"" + item + "\"";
    return out + " }";
  }

  // The page viewer: a visible form of the program other than the main window.
  std::vector<HWND> Viewers() const {
    std::vector<HWND> found;
    for (HWND w : harness::TopLevelWindows(program_.Id(), {nullptr, kFormClass, true})) {
      if (w != main_) found.push_back(w);
    }
    return found;
  }

  HWND WaitForViewer(const std::wstring& caption) {
    HWND viewer = nullptr;
    WaitFor([&] {
      const std::vector<HWND> viewers = Viewers();
      viewer = viewers.size() == 1 && harness::Text(viewers[0]) == caption ? viewers[0] : nullptr;
      return viewer != nullptr;
    });
    return viewer;
  }

  harness::Process program_;
  HWND main_ = nullptr;
  HWND pause_ = nullptr;
  HWND label_ = nullptr;
  HWND captured_ = nullptr;
  HWND sounds_ = nullptr;
  std::wstring script_, log_, sound_;
  fake_shell::ShellFlags flags_;
};

TEST_F(CaptureTest, PauseStopsClosingAndResumeRestoresIt) {
  ChooseSound();
  EXPECT_EQ(L"Pause", harness::Text(pause_));
  EXPECT_EQ(L"Vantrel Active", harness::Text(label_));

  ClickPause(L"Resume");
  EXPECT_EQ(L"Vantrel Paused", harness::Text(label_));
  ASSERT_TRUE(WriteScript({Popup("pop", L"http://ads.example/pop.html")}));
  // Dozens of capture ticks later the pop-up has never been judged, quit or heard.
  ASSERT_TRUE(WaitForReads("pop", "LocationURL", 80));
  EXPECT_EQ(0, CountLog("quit pop"));
  EXPECT_EQ(0, CountLog("read pop LocationName"));
  EXPECT_EQ(0u, FileSize(sound_));

  ClickPause(L"Pause");
  EXPECT_EQ(L"Vantrel Active", harness::Text(label_));
  EXPECT_TRUE(WaitFor([&] { return CountLog("quit pop") > 0; }));
  EXPECT_TRUE(WaitFor([&] { return FileSize(sound_) > 0; })) << "no sound after the close";
}

TEST_F(CaptureTest, HeldShiftStopsClosing) {
  ChooseSound();
  harness::SetShift(true);
  ASSERT_TRUE(WriteScript({Popup("pop", L"http://ads.example/pop.html")}));
  ASSERT_TRUE(WaitForReads("pop", "LocationURL", 80));
  EXPECT_EQ(0, CountLog("quit pop"));
  EXPECT_EQ(0u, FileSize(sound_));
  // Shift only overrides: the button and label still say the watcher is active.
  EXPECT_EQ(L"Pause", harness::Text(pause_));
  EXPECT_EQ(L"Vantrel Active", harness::Text(label_));
  EXPECT_EQ(std::vector<std::wstring>{L"http://ads.example/pop.html"}, Captured());

  harness::SetShift(false);
  EXPECT_TRUE(WaitFor([&] { return CountLog("quit pop") > 0; }));
  EXPECT_TRUE(WaitFor([&] { return FileSize(sound_) > 0; })) << "no sound after the close";
}

// Rows run in order in one program: a row that captures nothing keeps what the row before left.
TEST_F(CaptureTest, PausedTickKeepsLastCapturedAddress) {
  struct Case {
    const char* name;
    std::vector<FakeWindow> windows;  // the last one's reads mark a tick of this row
    std::wstring expect;
  };
  FakeWindow unreadable = Window("locked", L"http://locked.example/");
  unreadable.failing = fake_shell::kLocationURL;
  const Case cases[] = {
      {"h, then j: the later one",
       {Window("a1", L"http://one.example/a"), Window("a2", L"jar:http://two.example/b.jar!/")},
       L"jar:http://two.example/b.jar!/"},
      {"j, then h among addresses not captured",
       {Window("b1", L"jar:file:///c.jar!/"), Window("b2", L"https://three.example/c"),
        Window("b3", L"ftp://files.example/"), Window("b4", L"Http://capital.example/"),
        Window("b5", L"Jar:capital"), Window("b6", L"")},
       L"https://three.example/c"},
      {"nothing captured: the earlier entry stays",
       {Window("c1", L"ftp://files.example/"), Window("c2", L"about:blank")},
       L"https://three.example/c"},
      {"an address that cannot be read adds nothing",
       {Window("d1", L"http://four.example/d"), unreadable, Window("d2", L"mailto:x@example")},
       L"http://four.example/d"},
  };
  ClickPause(L"Resume");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteScript(c.windows));
    ExpectCapturedSteadily({c.expect}, 0, c.windows.back().id);
    EXPECT_EQ(c.expect, harness::Text(captured_));
  }
  EXPECT_EQ(0, CountLog("quit a1") + CountLog("quit b2") + CountLog("quit d1"));
}

// The captured entry is the one page that the title rule spares after Resume.
TEST_F(CaptureTest, ResumeSparesCapturedGifPage) {
  const std::wstring kept = L"http://banners.example/summer.html";
  FakeWindow banner = Window("gif", kept, L"Summer banner Gif");
  ClickPause(L"Resume");
  ASSERT_TRUE(WriteScript({banner}));
  ExpectCapturedSteadily({kept}, 0, "gif");

  ClickPause(L"Pause");
  // Twenty closing ticks over the window (each reads its title seven times) leave it open.
  ASSERT_TRUE(WaitForReads("gif", "LocationName", 140));
  EXPECT_EQ(0, CountLog("quit gif"));

  FakeWindow moved = Window("gif2", L"http://banners.example/winter.html", banner.title);
  ASSERT_TRUE(WriteScript({moved}));
  EXPECT_TRUE(WaitFor([&] { return CountLog("quit gif2") > 0; }));
  EXPECT_EQ(std::vector<std::wstring>{kept}, Captured());
}

// The viewer as the user sees it: screen-sized, the cut address as caption, the browser control
// inside, one window however often the capture path shows it. The pages live on a listener of the
// test's own, so what the control fetched shows which address it was given.
TEST_F(CaptureTest, ScriptAddressOpensPageViewer) {
  harness::RequestListener pages;
  ASSERT_TRUE(pages.Listening());
  auto fetched = [&] { return "fetched " + Describe(pages.Requests()); };
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int inset = MulDiv(120, dpi, 1440);  // the control's place in the layout, in pixels

  auto expect_screen_sized = [&](HWND viewer) {
    EXPECT_TRUE(IsZoomed(viewer));
    const RECT r = harness::WindowRect(viewer);
    EXPECT_TRUE(r.left <= 0 && r.top <= 0 && r.right >= screen_w && r.bottom >= screen_h)
        << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    HWND control = nullptr;
    for (HWND child : harness::ChildWindows(viewer)) {
      if (IsClass(child, L"Shell Embedding")) control = child;
    }
    ASSERT_NE(nullptr, control) << "no browser control in the viewer";
    EXPECT_TRUE(IsChild(viewer, control));
    const RECT c = harness::WindowRect(control);
    POINT origin = {0, 0};
    ClientToScreen(viewer, &origin);
    EXPECT_EQ(origin.x + inset, c.left);
    EXPECT_EQ(origin.y + inset, c.top);
    EXPECT_EQ(screen_w, c.right - c.left);
    EXPECT_EQ(screen_h, c.bottom - c.top);
  };
  // No prompt of any kind (an engine download among them) may come with the viewer.
  auto expect_no_other_windows = [&](HWND viewer) {
    for (HWND w : harness::TopLevelWindows(program_.Id(), {nullptr, nullptr, true})) {
      EXPECT_TRUE(w == main_ || w == viewer)
          << "unexpected window " << Narrow(harness::ClassName(w)) << " \""
          << Narrow(harness::Text(w)) << "\"";
    }
    EXPECT_EQ(nullptr, harness::FindMessageBox(program_.Id()));
  };

  // A path and query that a cut one character off at either end would change.
  const std::wstring first = pages.Origin() + L"/viewer/one.html?from=capture";
  const std::wstring second = pages.Origin() + L"/viewer/two.html";
  const std::string first_fetch = "GET /viewer/one.html?from=capture";
  const std::string second_fetch = "GET /viewer/two.html";
  ClickPause(L"Resume");
  ASSERT_TRUE(WriteScript({Window("js1", ScriptAddress(first))}));
  HWND viewer = WaitForViewer(first);
  ASSERT_NE(nullptr, viewer) << "no viewer captioned " << Narrow(first);
  EXPECT_EQ(first, harness::Text(captured_));
  EXPECT_TRUE(WaitFor([&] { return !pages.Requests().empty(); })) << "the viewer fetched nothing";
  EXPECT_EQ(std::vector<std::string>{first_fetch}, pages.Requests()) << fetched();
  expect_screen_sized(viewer);
  expect_no_other_windows(viewer);

  // Shown again at every tick while open, but loaded once: the first page and caption stay, and
  // nothing more is fetched.
  ASSERT_TRUE(WriteScript({Window("js2", ScriptAddress(second))}));
  ExpectCapturedSteadily({second + kScriptBack, second}, 1, "js2");
  ASSERT_EQ(1u, Viewers().size());
  EXPECT_EQ(viewer, Viewers()[0]);
  EXPECT_EQ(first, harness::Text(viewer));
  EXPECT_EQ(std::vector<std::string>{first_fetch}, pages.Requests()) << fetched();

  // Closed by the user, it loads afresh at the next capture with the address current then.
  ASSERT_TRUE(harness::PostClose(viewer));
  const HWND reopened = WaitForViewer(second);
  ASSERT_NE(nullptr, reopened) << "no viewer captioned " << Narrow(second);
  EXPECT_FALSE(IsWindow(viewer));
  const std::vector<std::string> both = {first_fetch, second_fetch};
  EXPECT_TRUE(WaitFor([&] { return pages.Requests().size() >= both.size(); })) << fetched();
  EXPECT_EQ(both, pages.Requests()) << fetched();
  expect_screen_sized(reopened);
  expect_no_other_windows(reopened);

  // A script address of 31 characters leaves the empty address: opened all the same.
  ASSERT_TRUE(WriteScript({Window("js3", ScriptAddress(L""))}));
  ExpectCapturedSteadily({std::wstring(kScriptBack), L""}, 1, "js3");
  ASSERT_TRUE(harness::PostClose(reopened));
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<HWND> viewers = Viewers();
    return viewers.size() == 1 && viewers[0] != reopened && harness::Text(viewers[0]).empty();
  })) << "no fresh viewer with the empty caption";
  const HWND last = Viewers()[0];
  expect_screen_sized(last);

  // Restored by the user, the window takes the size its load handler gave it: the screen's.
  ASSERT_TRUE(PostMessageW(last, WM_SYSCOMMAND, SC_RESTORE, 0));
  RECT restored = {};
  // The maximized flag goes before the window takes its restored size.
  EXPECT_TRUE(WaitFor([&] {
    restored = harness::WindowRect(last);
    return !IsZoomed(last) && restored.right - restored.left == screen_w &&
           restored.bottom - restored.top == screen_h;
  })) << "restored to "
      << restored.right - restored.left << " x " << restored.bottom - restored.top
      << (IsZoomed(last) ? ", still maximized" : "");
  EXPECT_EQ(0, CountLog("quit js1") + CountLog("quit js2") + CountLog("quit js3"));
  // The empty address fetches nothing, and no page asked for anything else.
  EXPECT_EQ(both, pages.Requests()) << fetched();
}

// While a script address stays captured every tick shows the viewer again. That must not take the
// foreground back from where the user went: another program's window, or the main window with its
// "Resume". The viewer itself, loaded anew, does come up in front.
TEST_F(CaptureTest, ViewerShownAgainLeavesForegroundAlone) {
  const std::wstring page = L"http://pages.example/stays.html";
  ClickPause(L"Resume");
  ASSERT_TRUE(WriteScript({Window("js", ScriptAddress(page))}));
  const HWND viewer = WaitForViewer(page);
  ASSERT_NE(nullptr, viewer) << "no viewer captioned " << Narrow(page);
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == viewer; }))
      << "the viewer came up behind " << Narrow(harness::Text(GetForegroundWindow()));

  const harness::StandInWindow elsewhere;
  ASSERT_NE(nullptr, elsewhere.Get());

  const struct {
    const char* name;
    HWND window;
  } cases[] = {{"another program's window", elsewhere.Get()}, {"the main window", main_}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WaitFor([&] {
      SetForegroundWindow(c.window);
      return GetForegroundWindow() == c.window;
    }));
    // Each capture tick reads the script window's address three times: 200 ticks.
    const std::string line = "read js LocationURL";
    const int target = CountLog(line) + 3 * 200;
    HWND taker = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      const HWND now = GetForegroundWindow();
      if (now != c.window && !taker) taker = now;
      return CountLog(line) >= target;
    }));
    EXPECT_EQ(nullptr, taker) << "foreground taken by \"" << Narrow(harness::Text(taker)) << "\"";
    EXPECT_EQ(c.window, GetForegroundWindow());
    EXPECT_EQ(std::vector<HWND>{viewer}, Viewers()) << "one viewer, still open";
  }
}

}  // namespace
