// The agreement window and the first start, seen from outside the running program: which window
// comes up for which stored flag, what "I Agree", "I Disagree" and closing do, and the tray icon.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "framework/twips.h"
#include "harness.h"

namespace {

using harness::Process;

constexpr wchar_t kFlagKey[] = L"Software\\Vantrel\\Eula";
constexpr wchar_t kFlagValue[] = L"Eula";
constexpr wchar_t kFormClass[] = L"VantrelForm";
constexpr wchar_t kLabelText[] = L"I have read the agreement and approve.";
// A start under Wine on a busy machine can take many seconds; this only bounds a hung run.
constexpr DWORD kStartWaitMs = 60000;

// Waits for a condition, generously: a slow run must not fail a test.
bool Eventually(const std::function<bool()>& condition) {
  return harness::WaitUntil(condition, kStartWaitMs);
}

// Waits for the agreement window of the process; nullptr when it did not come.
HWND WaitForAgreement(const Process& p) {
  return harness::WaitForTopLevel(p.Id(), {L"Vantrel Eula", kFormClass, true}, kStartWaitMs);
}

HWND MainWindow(const Process& p) {
  return harness::FindTopLevel(p.Id(), {L"Vantrel", kFormClass});
}

std::vector<std::uint8_t> Utf16Bytes(const std::wstring& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return {bytes, bytes + text.size() * sizeof(wchar_t)};
}

std::wstring AgreementText() {
  std::ifstream file(harness::Narrow(harness::ToWindowsPath(harness::Widen(EULA_TEXT_FILE))),
                     std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return harness::Widen(bytes);
}

int Px(int twips) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return vantrel::TwipsToPixels(twips, dpi);
}

// A child's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND child) {
  RECT r = harness::WindowRect(child);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A real left click at the centre of a window, through the input queue as a user's click.
void MouseClick(HWND window) {
  const RECT r = harness::WindowRect(window);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> input;
  for (WORD key : keys) {
    INPUT down = {};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    input.push_back(down);
  }
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT up = {};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *--it;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    input.push_back(up);
  }
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

COLORREF ScreenPixel(HWND window, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(window, &pt);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, pt.x, pt.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

bool Checked(HWND button) {
  return harness::Send(button, BM_GETCHECK) == BST_CHECKED;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// The program ended as "I Disagree" ends it: at once, with nothing stored and its tray icon taken
// away.
void ExpectEndedAsDisagree(const Process& p, const harness::TraySpy& tray) {
  ASSERT_TRUE(p.WaitForExit(kStartWaitMs));
  EXPECT_EQ(p.ExitCode(), 0u);
  EXPECT_FALSE(harness::reg::KeyExists(L"Software\\Vantrel"));
  EXPECT_EQ(tray.RecordsOf(p.Id(), NIM_ADD).size(), 1u);
  EXPECT_EQ(tray.RecordsOf(p.Id(), NIM_DELETE).size(), 1u);
}

class Agreement : public ::testing::Test {
 protected:
  void SetUp() override { harness::reg::DeleteTree(L"Software\\Vantrel"); }
};

TEST_F(Agreement, FirstStartShowsOnlyTheAgreementWindowAsLaidOut) {
  Process p = harness::StartVantrel();
  ASSERT_TRUE(p);
  HWND eula = WaitForAgreement(p);
  ASSERT_NE(eula, nullptr);

  EXPECT_EQ(harness::TopLevelWindows(p.Id(), {nullptr, nullptr, true}), std::vector<HWND>{eula});
  HWND main = MainWindow(p);
  ASSERT_NE(main, nullptr) << "the main window is loaded, only hidden";
  EXPECT_FALSE(harness::Visible(main));

  // Fixed single border, a caption without system menu or min/max boxes.
  const LONG_PTR style = harness::Style(eula);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(harness::Send(eula, WM_GETICON, ICON_BIG), 0);
  EXPECT_EQ(harness::Send(eula, WM_GETICON, ICON_SMALL), 0);
  const RECT client = harness::ClientRect(eula);
  EXPECT_EQ(client.right, Px(8550));
  EXPECT_EQ(client.bottom, Px(5100));
  const RECT outer = harness::WindowRect(eula);
  EXPECT_NEAR(outer.left + outer.right, GetSystemMetrics(SM_CXSCREEN), 1);
  EXPECT_NEAR(outer.top + outer.bottom, GetSystemMetrics(SM_CYSCREEN), 1);

  // The controls in tab order (the order the system keeps its children in).
  struct Expected {
    const wchar_t* cls;
    const wchar_t* text;  // nullptr: checked below
    RECT twips;           // left, top, width, height
    bool enabled;
  };
  const Expected expected[] = {
      {L"Edit", nullptr, {600, 240, 7575, 3735}, true},
      {L"Button", L"Option1", {1200, 4320, 255, 255}, true},
      {L"Static", kLabelText, {1680, 4320, 2895, 255}, true},
      {L"Button", L"I Agree", {5160, 4320, 1000, 400}, false},
      {L"Button", L"I Disagree", {6600, 4320, 1000, 400}, true},
  };
  const std::vector<HWND> children = harness::ChildWindows(eula);
  ASSERT_EQ(children.size(), std::size(expected));
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    HWND c = children[i];
    EXPECT_EQ(harness::ClassName(c), expected[i].cls);
    if (expected[i].text) {
      EXPECT_EQ(harness::Text(c), expected[i].text);
    }
    EXPECT_TRUE(harness::Visible(c));
    EXPECT_EQ(harness::Enabled(c), expected[i].enabled);
    const RECT r = PlaceInParent(c);
    const RECT& t = expected[i].twips;
    EXPECT_EQ(r.left, Px(t.left));
    EXPECT_EQ(r.top, Px(t.top));
    EXPECT_EQ(r.right - r.left, Px(t.right));
    if (expected[i].text == kLabelText) {
      // Where the font here wraps the line, the label grows downward to show all of it.
      EXPECT_GE(r.bottom - r.top, Px(t.bottom));
    } else {
      EXPECT_EQ(r.bottom - r.top, Px(t.bottom));
    }
  }
  HWND text = children[0];
  HWND option = children[1];
  HWND label = children[2];

  // The agreement, editable, scrollable, with the focus.
  const std::wstring shown = harness::Text(text);
  EXPECT_EQ(shown.size(), 6672u);
  EXPECT_TRUE(shown == AgreementText());
  const LONG_PTR textStyle = harness::Style(text);
  EXPECT_TRUE(textStyle & ES_MULTILINE);
  EXPECT_TRUE(textStyle & WS_VSCROLL);
  EXPECT_FALSE(textStyle & ES_READONLY);
  EXPECT_EQ(FocusOf(eula), text);

  EXPECT_EQ(harness::Style(option) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
  EXPECT_FALSE(Checked(option));
  EXPECT_EQ(harness::Style(label) & SS_NOTIFY, 0) << "a label that reports no clicks";

  // Navy behind the controls; the option button and the label opaque in the window colour, the
  // label's text in the window-text colour, under the system's default colours: the line the
  // user must select can be read.
  EXPECT_TRUE(Eventually([&] { return ScreenPixel(eula, 4, 4) == RGB(0, 0, 128); }))
      << std::hex << ScreenPixel(eula, 4, 4);
  const COLORREF back = GetSysColor(COLOR_WINDOW);
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  ASSERT_NE(back, ink);
  const RECT lr = PlaceInParent(label);
  EXPECT_EQ(ScreenPixel(eula, lr.right - 1, lr.bottom - 1), back);
  int inked = 0;
  for (int y = lr.top; y < lr.bottom; ++y) {
    for (int x = lr.left; x < lr.right; ++x) inked += ScreenPixel(eula, x, y) == ink;
  }
  EXPECT_GT(inked, 0) << "no letter of the label shows";
  EXPECT_LT(inked, (lr.right - lr.left) * (lr.bottom - lr.top) / 2) << "the label is one dark bar";
  const RECT orr = PlaceInParent(option);
  EXPECT_EQ(ScreenPixel(eula, orr.right - 1, orr.top), back);
}

TEST_F(Agreement, OnlyTheOptionButtonEnablesIAgree) {
  Process p = harness::StartVantrel();
  HWND eula = WaitForAgreement(p);
  ASSERT_NE(eula, nullptr);
  HWND option = harness::FindChild(eula, L"Option1", L"Button");
  HWND label = harness::FindChild(eula, kLabelText, L"Static");
  HWND agree = harness::FindChild(eula, L"I Agree", L"Button");
  ASSERT_TRUE(option && label && agree);

  // The label and the disabled button take real clicks and do nothing.
  MouseClick(label);
  MouseClick(agree);
  Sleep(500);
  EXPECT_FALSE(harness::Enabled(agree));
  EXPECT_FALSE(Checked(option));
  EXPECT_TRUE(harness::Visible(eula));
  EXPECT_FALSE(harness::reg::KeyExists(kFlagKey));

  MouseClick(option);
  EXPECT_TRUE(Eventually([&] { return harness::Enabled(agree); }));
  EXPECT_TRUE(Checked(option));
  EXPECT_FALSE(harness::reg::KeyExists(kFlagKey)) << "only \"I Agree\" stores the flag";

  // A second click leaves it selected and the button enabled.
  MouseClick(option);
  Sleep(300);
  EXPECT_TRUE(Checked(option));
  EXPECT_TRUE(harness::Enabled(agree));
  EXPECT_TRUE(harness::Visible(eula));
}

TEST_F(Agreement, TheKeyboardAloneAccepts) {
  Process p = harness::StartVantrel();
  HWND eula = WaitForAgreement(p);
  ASSERT_NE(eula, nullptr);
  HWND text = harness::FindChild(eula, nullptr, L"Edit");
  HWND option = harness::FindChild(eula, L"Option1", L"Button");
  HWND agree = harness::FindChild(eula, L"I Agree", L"Button");
  ASSERT_TRUE(Eventually([&] { return FocusOf(eula) == text; }));

  // Tab leaves the agreement text for the option button; Space selects it.
  PressKeys({VK_TAB});
  ASSERT_TRUE(Eventually([&] { return FocusOf(eula) == option; }));
  PressKeys({VK_SPACE});
  EXPECT_TRUE(Eventually([&] { return harness::Enabled(agree); }));
  EXPECT_TRUE(Checked(option));

  // The label takes no focus: the next Tab lands on "I Agree", and Space presses it.
  PressKeys({VK_TAB});
  EXPECT_TRUE(Eventually([&] { return FocusOf(eula) == agree; }));
  PressKeys({VK_SPACE});
  EXPECT_TRUE(Eventually([&] { return harness::Visible(MainWindow(p)); }));
  EXPECT_EQ(harness::reg::ReadString(kFlagKey, kFlagValue), L"^");
}

TEST_F(Agreement, IAgreeStoresTheFlagAndTheMainWindowFollows) {
  {
    Process p = harness::StartVantrel();
    HWND eula = WaitForAgreement(p);
    ASSERT_NE(eula, nullptr);
    HWND agree = harness::FindChild(eula, L"I Agree", L"Button");
    ASSERT_TRUE(harness::Click(harness::FindChild(eula, L"Option1", L"Button")));
    ASSERT_TRUE(Eventually([&] { return harness::Enabled(agree); }));
    ASSERT_TRUE(harness::Click(agree));

    HWND main = MainWindow(p);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Eventually([&] { return harness::Visible(main) && !IsWindow(eula); }));
    // Hidden until now, it comes up active.
    EXPECT_TRUE(Eventually([&] { return GetForegroundWindow() == main; }));
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(harness::TopLevelWindows(p.Id(), {nullptr, nullptr, true}), std::vector<HWND>{main});

    // One character, no NUL: stored through the ANSI call, read back here as UTF-16.
    std::optional<harness::reg::Value> flag = harness::reg::Read(kFlagKey, kFlagValue);
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(flag->data, Utf16Bytes(L"^"));
  }

  // The next start goes straight to the main window.
  Process again = harness::StartVantrel();
  HWND main = harness::WaitForTopLevel(again.Id(), {L"Vantrel", kFormClass, true}, kStartWaitMs);
  ASSERT_NE(main, nullptr);
  Sleep(300);
  EXPECT_EQ(harness::FindTopLevel(again.Id(), {L"Vantrel Eula", kFormClass}), nullptr);
}

TEST_F(Agreement, IDisagreeEndsAtOnceAndTheAgreementComesAgain) {
  harness::TraySpy tray;
  {
    Process p = harness::StartVantrel();
    HWND eula = WaitForAgreement(p);
    ASSERT_NE(eula, nullptr);
    // The icon is there while the agreement waits.
    ASSERT_TRUE(Eventually([&] { return !tray.RecordsOf(p.Id(), NIM_ADD).empty(); }));
    EXPECT_EQ(tray.RecordsOf(p.Id(), NIM_ADD).front().tip, L"Vantrel Active");
    EXPECT_TRUE(tray.RecordsOf(p.Id(), NIM_DELETE).empty());

    // The option selected and the text edited change nothing for the next start.
    HWND text = harness::FindChild(eula, nullptr, L"Edit");
    ASSERT_TRUE(harness::SetText(text, L"edited"));
    ASSERT_TRUE(harness::Click(harness::FindChild(eula, L"Option1", L"Button")));
    ASSERT_TRUE(harness::Click(harness::FindChild(eula, L"I Disagree", L"Button")));
    ExpectEndedAsDisagree(p, tray);
  }

  Process again = harness::StartVantrel();
  HWND eula = WaitForAgreement(again);
  ASSERT_NE(eula, nullptr);
  EXPECT_TRUE(harness::Text(harness::FindChild(eula, nullptr, L"Edit")) == AgreementText());
  EXPECT_FALSE(harness::Enabled(harness::FindChild(eula, L"I Agree", L"Button")));
  EXPECT_FALSE(harness::Visible(MainWindow(again)));
}

TEST_F(Agreement, ClosingTheWindowActsAsIDisagree) {
  struct Case {
    const char* name;
    void (*close)(HWND eula);
  };
  const Case cases[] = {
      {"WM_CLOSE", [](HWND w) { harness::PostClose(w); }},
      {"SC_CLOSE", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4",
       [](HWND) {
         PressKeys({VK_MENU, VK_F4});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::reg::DeleteTree(L"Software\\Vantrel");
    harness::TraySpy tray;
    Process p = harness::StartVantrel();
    HWND eula = WaitForAgreement(p);
    ASSERT_NE(eula, nullptr);
    ASSERT_TRUE(Eventually([&] { return !tray.RecordsOf(p.Id(), NIM_ADD).empty(); }));
    c.close(eula);
    ExpectEndedAsDisagree(p, tray);
  }
}

TEST_F(Agreement, OnlyACaretAloneCountsAsAccepted) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<std::uint8_t> data;  // nothing stored when the type is REG_NONE
    bool accepted;
  };
  const Case cases[] = {
      {"caret as the program stores it", REG_SZ, Utf16Bytes(L"^"), true},
      {"caret and NUL", REG_SZ, Utf16Bytes(std::wstring(L"^\0", 2)), true},
      {"caret, NUL, more", REG_SZ, Utf16Bytes(std::wstring(L"^\0x", 3)), true},
      {"space before", REG_SZ, Utf16Bytes(L" ^"), false},
      {"space after", REG_SZ, Utf16Bytes(L"^ "), false},
      {"twice", REG_SZ, Utf16Bytes(L"^^"), false},
      {"empty", REG_SZ, {}, false},
      {"a word", REG_SZ, Utf16Bytes(L"Agreed"), false},
      {"number", REG_DWORD, {'^', 0, 0, 0}, false},
      {"expandable string", REG_EXPAND_SZ, Utf16Bytes(L"^"), false},
      {"key without the value", REG_NONE, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::reg::DeleteTree(L"Software\\Vantrel");
    if (c.type == REG_NONE) {
      ASSERT_TRUE(harness::reg::SetString(kFlagKey, L"Other", L"^"));
    } else {
      ASSERT_TRUE(harness::reg::SetRaw(kFlagKey, kFlagValue, c.type, c.data));
    }
    Process p = harness::StartVantrel();
    HWND main = nullptr;
    HWND eula = nullptr;
    ASSERT_TRUE(Eventually([&] {
      main = harness::FindTopLevel(p.Id(), {L"Vantrel", kFormClass, true});
      eula = harness::FindTopLevel(p.Id(), {L"Vantrel Eula", kFormClass, true});
      return main || eula;
    }));
    EXPECT_EQ(main != nullptr, c.accepted);
    EXPECT_EQ(eula != nullptr, !c.accepted);
    // Reading the flag never changes it.
    std::optional<harness::reg::Value> after = harness::reg::Read(kFlagKey, kFlagValue);
    if (c.type == REG_NONE) {
      EXPECT_FALSE(after);
    } else {
      ASSERT_TRUE(after);
      EXPECT_EQ(after->data, c.data);
    }
  }
}

}  // namespace
