// Drives BrowserHost in a real top-level window: placement, resizing, navigation that must not
// disturb the host, and repeated create/destroy that must leave no handle or reference behind.
#include "framework/browser_host.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <set>
#include <string>

namespace vantrel {
namespace {

// A modal prompt inside the control would stop the test thread for good; this ends the run with
// a list of the windows on screen instead of hanging until the runner's timeout.
constexpr DWORD kWatchdogMs = 240000;

std::set<HWND> VisibleTopLevelWindows() {
  std::set<HWND> found;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(param)->insert(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::string out(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr),
                  '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &out[0], static_cast<int>(out.size()), nullptr,
                      nullptr);
  return out;
}

std::string Describe(HWND window) {
  wchar_t cls[128] = L"";
  wchar_t title[256] = L"";
  GetClassNameW(window, cls, 128);
  GetWindowTextW(window, title, 256);
  return Utf8(cls) + " \"" + Utf8(title) + "\"";
}

DWORD WINAPI Watchdog(void*) {
  Sleep(kWatchdogMs);
  std::fprintf(stderr, "watchdog: test blocked for %lu ms; visible windows:\n", kWatchdogMs);
  for (HWND window : VisibleTopLevelWindows()) {
    std::fprintf(stderr, "  %s\n", Describe(window).c_str());
  }
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return 0;
}

// Lets the control's posted work run for `ms` milliseconds without ever waiting longer.
void PumpFor(DWORD ms) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

HWND CreateParent() {
  static const wchar_t kClass[] = L"VantrelBrowserHostTest";
  static ATOM atom = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return RegisterClassW(&wc);
  }();
  if (!atom) return nullptr;
  HWND window =
      CreateWindowExW(0, kClass, L"browser host test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40,
                      40, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

RECT RectInParent(HWND child, HWND parent) {
  RECT r = {};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The page viewer's own placement: 120 twips from the corner, as large as the screen.
RECT ScreenSizedAt8() {
  return {8, 8, 8 + GetSystemMetrics(SM_CXSCREEN), 8 + GetSystemMetrics(SM_CYSCREEN)};
}

void ExpectPlaced(HWND control, HWND parent, const RECT& want) {
  ASSERT_TRUE(IsWindow(control));
  EXPECT_TRUE(IsChild(parent, control));
  const RECT got = RectInParent(control, parent);
  EXPECT_EQ(want.left, got.left);
  EXPECT_EQ(want.top, got.top);
  EXPECT_EQ(want.right - want.left, got.right - got.left);
  EXPECT_EQ(want.bottom - want.top, got.bottom - got.top);
}

// True when the control's module holds no object any more (Wine's ieframe counts every live
// browser object here); a leaked reference to the control keeps it false.
bool BrowserModuleIdle() {
  HMODULE module = GetModuleHandleW(L"ieframe.dll");
  if (!module) return true;
  using CanUnload = HRESULT(WINAPI*)();
  // Through a plain function pointer type first: GCC warns on a direct cast from FARPROC.
  auto can_unload = reinterpret_cast<CanUnload>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
  return can_unload && can_unload() == S_OK;
}

// A request still out on the network holds the control until it ends, which takes the message
// loop; only a control that never lets go within `ms` has leaked.
bool BrowserModuleIdleWithin(DWORD ms) {
  const ULONGLONG start = GetTickCount64();
  while (!BrowserModuleIdle()) {
    if (GetTickCount64() - start >= ms) return false;
    PumpFor(20);
  }
  std::printf("[ figures  ] control released %llu ms after Destroy\n", GetTickCount64() - start);
  return true;
}

// Wine answers 0 to GetProcessHandleCount; there a new handle takes the lowest free slot, so
// the slot of a fresh handle rises with every handle left open.
DWORD KernelHandles() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count) return count;
  HANDLE probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const auto slot = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(probe) / 4);
  CloseHandle(probe);
  return slot;
}

int CountThreadWindows() {
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        ++*reinterpret_cast<int*>(param);
        EnumChildWindows(
            window, [](HWND, LPARAM p) -> BOOL { return ++*reinterpret_cast<int*>(p), TRUE; },
            param);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// GetGuiResources answers 0 under Wine; the window count stands in for USER objects there.
struct Resources {
  long gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  long user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  long handles = KernelHandles();
  long windows = CountThreadWindows();
  long sites = BrowserHost::LiveSites();
  SIZE_T commit_kib = [] {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return memory.PagefileUsage / 1024;
  }();
};

class BrowserHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = VisibleTopLevelWindows();
    parent_ = CreateParent();
    ASSERT_NE(nullptr, parent_);
  }
  void TearDown() override {
    host_.Destroy();
    if (IsWindow(parent_)) DestroyWindow(parent_);
    PumpFor(0);
    EXPECT_EQ(0, BrowserHost::LiveSites());
  }

  // Any window that has come up on screen besides our parent is a prompt nobody answers.
  void ExpectNoNewWindows() {
    for (HWND window : VisibleTopLevelWindows()) {
      if (window == parent_ || before_.count(window)) continue;
      ADD_FAILURE() << "unexpected window: " << Describe(window);
    }
  }

  HWND parent_ = nullptr;
  BrowserHost host_;
  std::set<HWND> before_;
};

TEST_F(BrowserHostTest, UnusedHostDoesNothing) {
  EXPECT_EQ(nullptr, host_.ControlWindow());
  host_.SetBounds({0, 0, 50, 50});
  EXPECT_TRUE(FAILED(host_.Navigate(L"about:blank")));
  host_.Destroy();
  host_.Destroy();
  EXPECT_EQ(0, BrowserHost::LiveSites());
}

TEST_F(BrowserHostTest, CreateRefusesMissingParent) {
  HWND gone = CreateParent();
  DestroyWindow(gone);
  for (HWND parent : {HWND(nullptr), gone}) {
    EXPECT_FALSE(host_.Create(parent, {0, 0, 100, 100}));
    EXPECT_EQ(nullptr, host_.ControlWindow());
    EXPECT_EQ(0, BrowserHost::LiveSites());
  }
}

TEST_F(BrowserHostTest, CreatePlacesControlInParent) {
  struct Case {
    const char* name;
    RECT pixels;
  };
  const Case cases[] = {
      {"inside the client area", {10, 20, 210, 170}},
      {"screen-sized, past the client area", ScreenSizedAt8()},
      {"empty", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(host_.Create(parent_, c.pixels));
    EXPECT_EQ(1, BrowserHost::LiveSites());
    ExpectPlaced(host_.ControlWindow(), parent_, c.pixels);
    host_.Destroy();
  }
  ExpectNoNewWindows();
}

TEST_F(BrowserHostTest, SetBoundsMovesAndResizes) {
  ASSERT_TRUE(host_.Create(parent_, {0, 0, 100, 100}));
  const HWND control = host_.ControlWindow();
  const RECT bounds[] = {
      ScreenSizedAt8(), {30, 40, 60, 90}, {0, 0, 0, 0}, {-20, -10, 500, 400}, {8, 8, 392, 262}};
  for (const RECT& r : bounds) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.right << "," << r.bottom);
    host_.SetBounds(r);
    EXPECT_EQ(control, host_.ControlWindow());
    ExpectPlaced(control, parent_, r);
  }
}

TEST_F(BrowserHostTest, NavigationLeavesHostIntact) {
  const RECT bounds = ScreenSizedAt8();
  ASSERT_TRUE(host_.Create(parent_, bounds));
  const HWND control = host_.ControlWindow();
  // What a cut script address may leave: a page, loose text, nothing, an address with no server.
  const wchar_t* addresses[] = {L"about:blank", L"javascript-less cut address", L"",
                                L"http://127.0.0.1:9/pop.html", L"about:blank"};
  for (const wchar_t* address : addresses) {
    SCOPED_TRACE("address \"" + Utf8(address) + "\"");
    const HRESULT hr = host_.Navigate(address);
    std::printf("[ figures  ] Navigate(\"%s\") = 0x%08lx\n", Utf8(address).c_str(),
                static_cast<unsigned long>(hr));
    PumpFor(300);
    EXPECT_EQ(control, host_.ControlWindow());
    ExpectPlaced(control, parent_, bounds);
    ExpectNoNewWindows();
  }
  EXPECT_EQ(S_OK, host_.Navigate(L"about:blank"));
}

TEST_F(BrowserHostTest, DestroyReleasesControlAndSite) {
  ASSERT_TRUE(host_.Create(parent_, ScreenSizedAt8()));
  EXPECT_EQ(S_OK, host_.Navigate(L"about:blank"));
  PumpFor(200);
  const HWND control = host_.ControlWindow();
  host_.Destroy();
  PumpFor(0);
  EXPECT_FALSE(IsWindow(control));
  EXPECT_EQ(nullptr, host_.ControlWindow());
  EXPECT_EQ(0, BrowserHost::LiveSites());
  EXPECT_TRUE(BrowserModuleIdle());
  // The same host can be used again after Destroy.
  ASSERT_TRUE(host_.Create(parent_, {0, 0, 50, 50}));
  EXPECT_EQ(S_OK, host_.Navigate(L"about:blank"));
}

// Closing the control while navigation work is still queued for it must release it all the same.
// Letters: 'a' navigates to about:blank, 't' to loose text, 'h' to an address with no server,
// 'p' lets queued work run.
TEST_F(BrowserHostTest, DestroyRightAfterNavigationReleasesControl) {
  const char* scripts[] = {"a", "aa", "apa", "tpt", "ata", "hh", "apapa"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ASSERT_TRUE(host_.Create(parent_, ScreenSizedAt8()));
    for (const char* step = script; *step; ++step) {
      if (*step == 'p') {
        PumpFor(200);
      } else {
        host_.Navigate(*step == 'a'   ? L"about:blank"
                       : *step == 't' ? L"javascript-less cut address"
                                      : L"http://127.0.0.1:9/pop.html");
      }
    }
    host_.Destroy();
    EXPECT_EQ(0, BrowserHost::LiveSites());
    EXPECT_TRUE(BrowserModuleIdleWithin(3000));
  }
}

TEST_F(BrowserHostTest, CreateAgainReplacesControl) {
  ASSERT_TRUE(host_.Create(parent_, {0, 0, 50, 50}));
  const HWND first = host_.ControlWindow();
  ASSERT_TRUE(host_.Create(parent_, {5, 5, 80, 80}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(1, BrowserHost::LiveSites());
  ExpectPlaced(host_.ControlWindow(), parent_, {5, 5, 80, 80});
}

// The viewer's window can be closed before the control is taken down.
TEST_F(BrowserHostTest, ParentDestroyedFirst) {
  ASSERT_TRUE(host_.Create(parent_, ScreenSizedAt8()));
  EXPECT_EQ(S_OK, host_.Navigate(L"about:blank"));
  const HWND control = host_.ControlWindow();
  DestroyWindow(parent_);
  EXPECT_FALSE(IsWindow(control));
  host_.Destroy();
  PumpFor(0);
  EXPECT_EQ(0, BrowserHost::LiveSites());
  EXPECT_TRUE(BrowserModuleIdle());
}

TEST_F(BrowserHostTest, RepeatedCreateDestroyStaysFlat) {
  // Half the cycles let the window work run before Destroy; half destroy at once, as a viewer
  // closed straight after opening would.
  auto cycle = [this](int i) {
    if (!host_.Create(parent_, ScreenSizedAt8())) return false;
    const bool navigated = host_.Navigate(L"about:blank") == S_OK;
    if (i % 2 == 0) PumpFor(0);
    host_.Destroy();
    return navigated;
  };
  // The first cycles load the control's modules and fill their caches.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(cycle(i));
  PumpFor(100);
  const Resources before;
  const ULONGLONG start = GetTickCount64();
  constexpr int kCycles = 200;
  for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(cycle(i)) << "cycle " << i;
  const ULONGLONG elapsed = GetTickCount64() - start;
  PumpFor(100);
  const Resources after;

  std::printf("[ figures  ] %d create/navigate/destroy cycles: %.2f ms each\n", kCycles,
              static_cast<double>(elapsed) / kCycles);
  std::printf(
      "[ figures  ] GDI objects %ld -> %ld, USER objects %ld -> %ld, kernel handles %ld -> %ld\n",
      before.gdi, after.gdi, before.user, after.user, before.handles, after.handles);
  std::printf("[ figures  ] windows %ld -> %ld, live sites %ld -> %ld, committed KiB %zu -> %zu\n",
              before.windows, after.windows, before.sites, after.sites, before.commit_kib,
              after.commit_kib);

  // A leak in every cycle would show as hundreds; a small slack allows for lazily made caches.
  constexpr long kSlack = 16;
  EXPECT_LE(after.gdi - before.gdi, kSlack);
  EXPECT_LE(after.user - before.user, kSlack);
  EXPECT_LE(after.handles - before.handles, kSlack);
  EXPECT_EQ(before.windows, after.windows);
  EXPECT_EQ(0, after.sites);
  EXPECT_TRUE(BrowserModuleIdle());
  ExpectNoNewWindows();
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (FAILED(OleInitialize(nullptr))) return 2;
  if (HANDLE watchdog = CreateThread(nullptr, 0, vantrel::Watchdog, nullptr, 0, nullptr)) {
    CloseHandle(watchdog);
  }
  const int result = RUN_ALL_TESTS();
  OleUninitialize();
  return result;
}
