// The about and quick-help windows shown directly in this process: window settings, the text box
// and its font, the background as painted, and the load-show-close-show cycle of one instance.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "watcher/qhelp.h"
#include "watcher/what.h"

#ifndef VANTREL_RESOURCES_DIR
#error "VANTREL_RESOURCES_DIR must name the resources folder"
#endif

namespace vantrel {
namespace {

// The committed text file, as the window must show it (ASCII, CRLF line ends).
std::wstring CommittedText(const char* name) {
  // Read as raw bytes so the CRLF line ends stay; each byte widens to one wchar_t, which matches
  // the window text only for ASCII. A missing file gives an empty string, which the size check in
  // TextBox reports.
  std::ifstream in(std::string(VANTREL_RESOURCES_DIR) + "/" + name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::wstring(bytes.begin(), bytes.end());
}

// The screen's vertical dots per inch; the tests use it for both axes and for font heights.
int Dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Twips to pixels, rounded to nearest: at 96 dpi, 8910 twips give 8910 * 96 / 1440 = 594 pixels.
int Px(int twips) {
  return static_cast<int>(std::lround(twips * Dpi() / 1440.0));
}

// Dispatches every message already waiting on this thread, so work posted by Show, Unload or
// WM_CLOSE is done before the checks. It returns as soon as the queue is empty and does not wait
// for messages still to come.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// One window under test: how to reach its single instance and its text box, and what each test
// expects of them.
struct WindowCase {
  const char* label;
  // Called anew in each test rather than stored, so the checks reach the instance's current Text1
  // after an unload and a later show.
  Form& (*instance)();
  Control& (*text1)();
  const wchar_t* caption;
  int clientWidth, clientHeight;  // twips
  // Compared with what GetPixel reads back; the system colour in kCases is taken from GetSysColor
  // when the table is built.
  COLORREF background;            // as painted
  // Left, top, width and height in twips, as TextBox reads them.
  TwipsRect textTwips;
  bool vscroll;
  bool bold;
  const char* textFile;
};

// clang-format off
const WindowCase kCases[] = {
    {"What", [] () -> Form& { return What::Instance(); },
     [] () -> Control& { return What::Instance().Text1; }, L"Whats this?", 8910, 7485,
     GetSysColor(COLOR_INACTIVECAPTION), {1200, 240, 6255, 6975}, false, false, "about.txt"},
    {"Qhelp", [] () -> Form& { return Qhelp::Instance(); },
     [] () -> Control& { return Qhelp::Instance().Text1; }, L"Quick Help", 10605, 7320,
     RGB(0, 0, 192), {480, 840, 9855, 5655}, true, true, "qhelp.txt"},
};
// clang-format on

class InfoWindow : public testing::TestWithParam<WindowCase> {
 protected:
  // Unloading after each test lets the next test's Show load a fresh window; Pump lets the destroy
  // messages run.
  void TearDown() override {
    GetParam().instance().Unload();
    Pump();
  }
};

TEST_P(InfoWindow, WindowSettings) {
  const WindowCase& c = GetParam();
  Form& form = c.instance();
  form.Show();
  Pump();
  HWND w = form.hwnd();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(WindowText(w), c.caption);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr) << "shown without an owner";

  const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
  for (LONG_PTR bit : {WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & bit, bit) << std::hex << "style 0x" << style << " lacks 0x" << bit;
  }
  // Shown in its normal state, neither minimized nor maximized.
  EXPECT_EQ(style & (WS_MINIMIZE | WS_MAXIMIZE), 0);
  const LONG_PTR exStyle = GetWindowLongPtrW(w, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << "in the taskbar";
  EXPECT_FALSE(exStyle & WS_EX_TOOLWINDOW);

  // WM_GETICON gives 0 when no icon of that size was set on the window.
  EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0) << "no icon of its own";
  EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), 0) << "no icon of its own";

  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, Px(c.clientWidth));
  EXPECT_EQ(client.bottom, Px(c.clientHeight));

  RECT outer;
  GetWindowRect(w, &outer);
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  // Centred means the two edges sum to the screen size, within one pixel for rounding: a 600-pixel
  // window on a 1024-pixel screen spans 212 to 812, which sums to 1024.
  EXPECT_LE(std::abs(outer.left + outer.right - screenW), 1) << "centred across";
  EXPECT_LE(std::abs(outer.top + outer.bottom - screenH), 1) << "centred down";
}

TEST_P(InfoWindow, BackgroundAsPainted) {
  const WindowCase& c = GetParam();
  Form& form = c.instance();
  form.Show();
  HWND w = form.hwnd();
  // Erase into a memory bitmap so the check does not depend on what lies on the screen.
  HDC screen = GetDC(w);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // The window erases into the memory DC given in wParam; the pixel at 4,4 lies inside the 8 by 8
  // bitmap.
  SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
  const COLORREF painted = GetPixel(mem, 4, 4);
  // The old bitmap goes back into the DC before the new one is deleted, because GDI does not
  // delete an object still selected.
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(w, screen);
  EXPECT_EQ(painted, c.background) << std::hex << "painted 0x" << painted;
}

TEST_P(InfoWindow, TextBox) {
  const WindowCase& c = GetParam();
  Form& form = c.instance();
  form.Show();
  Pump();
  HWND box = c.text1().hwnd();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetParent(box), form.hwnd());
  EXPECT_EQ(c.text1().Name(), L"Text1");
  wchar_t cls[32] = L"";
  GetClassNameW(box, cls, 32);
  EXPECT_STREQ(cls, L"Edit");

  RECT r;
  GetWindowRect(box, &r);
  // MapWindowPoints takes the RECT as two POINTs and turns screen coordinates into the form's
  // client coordinates.
  MapWindowPoints(nullptr, form.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, Px(c.textTwips.left));
  EXPECT_EQ(r.top, Px(c.textTwips.top));
  EXPECT_EQ(r.right - r.left, Px(c.textTwips.width));
  EXPECT_EQ(r.bottom - r.top, Px(c.textTwips.height));

  const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_FALSE(style & WS_DISABLED);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_FALSE(style & ES_READONLY) << "editable";
  EXPECT_FALSE(style & ES_AUTOHSCROLL) << "long lines wrap";
  EXPECT_FALSE(style & WS_HSCROLL);
  // Only the Qhelp case expects a vertical scroll bar.
  EXPECT_EQ((style & WS_VSCROLL) != 0, c.vscroll);

  // Tab index 0: the box has the focus once the window is shown.
  EXPECT_EQ(GetFocus(), box);

  LOGFONTW font{};
  HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0));
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(GetObjectW(handle, sizeof(font), &font), 0);
  EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
  // A negative height asks for the character height: 8.25 points at 96 dpi is 8.25 * 96 / 72 = 11
  // pixels, so -11.
  EXPECT_EQ(font.lfHeight, -static_cast<int>(std::lround(8.25 * Dpi() / 72.0)));
  EXPECT_EQ(font.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
  EXPECT_FALSE(font.lfItalic);

  const std::wstring expected = CommittedText(c.textFile);
  // More than 500 characters shows that the committed file was found and read.
  ASSERT_GT(expected.size(), 500u) << "committed text not found under " << VANTREL_RESOURCES_DIR;
  EXPECT_EQ(WindowText(box), expected);
}

TEST_P(InfoWindow, ShowAgainKeepsTypingAndCloseDropsIt) {
  const WindowCase& c = GetParam();
  Form& form = c.instance();
  const std::wstring stored = CommittedText(c.textFile);
  form.Show();
  HWND first = form.hwnd();
  // An empty selection at 0 puts the caret at the start, so "typed " goes in front of the stored
  // text; TRUE makes the replacement undoable.
  SendMessageW(c.text1().hwnd(), EM_SETSEL, 0, 0);
  SendMessageW(c.text1().hwnd(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed "));
  ASSERT_EQ(c.text1().Text(), L"typed " + stored);

  form.Show();  // open already: the same window, with what the user typed
  Pump();
  EXPECT_EQ(form.hwnd(), first);
  EXPECT_EQ(c.text1().Text(), L"typed " + stored);

  // WM_CLOSE sent straight to the window acts as the close box would. After Pump the window is
  // destroyed, the form reports it is not loaded, and Text1 has no handle.
  SendMessageW(first, WM_CLOSE, 0, 0);  // the close box
  Pump();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(c.text1().hwnd(), nullptr);

  form.Show();  // loads again from the stored text
  Pump();
  ASSERT_TRUE(form.IsLoaded());
  EXPECT_TRUE(IsWindowVisible(form.hwnd()));
  EXPECT_EQ(c.text1().Text(), stored);
  EXPECT_EQ(GetFocus(), c.text1().hwnd());
}

// Each case's label ends its test names, for example Both/InfoWindow.WindowSettings/What.
INSTANTIATE_TEST_SUITE_P(Both, InfoWindow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace vantrel
