// Every text a window shows can be read whole in the font it is drawn in here, which is wider than
// the one the layouts were measured in: a label's wrapped words stay within its height, and a
// one-line text box or a combo box's edit field shows its last character.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "approved/trust.h"
#include "framework/controls.h"
#include "watcher/eula.h"
#include "watcher/vantrel.h"

namespace vantrel {
namespace {

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// A label's text laid out as the label lays it out (left-aligned, words wrapped), in its font.
int LabelTextHeight(HWND label) {
  const std::wstring text = WindowText(label);
  RECT client;
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT r{0, 0, client.right, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return r.bottom;
}

// Where the edit field draws the right edge of its last character, from its own layout.
int EditTextRight(HWND edit) {
  const std::wstring text = WindowText(edit);
  const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, text.size() - 1, 0);
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
  SIZE last{};
  GetTextExtentPoint32W(dc, &text.back(), 1, &last);
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  return static_cast<short>(LOWORD(at)) + last.cx;
}

int EditRoom(HWND edit) {
  RECT client;
  GetClientRect(edit, &client);
  return client.right - HIWORD(SendMessageW(edit, EM_GETMARGINS, 0, 0));
}

struct Shown {
  const char* window;
  Form& (*show)();
};

TEST(TextFits, InEveryWindowAsItFirstShows) {
  // The main window shows itself once its load finds the agreement accepted.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Vantrel\\Eula", L"Eula", REG_SZ, L"^",
                            2 * sizeof(wchar_t)),
            ERROR_SUCCESS);
  const Shown windows[] = {
      {"main window",
       []() -> Form& {
         Vantrel::Instance().Load();
         return Vantrel::Instance();
       }},
      {"agreement",
       []() -> Form& {
         Eula::Instance().Show();
         return Eula::Instance();
       }},
      {"approved sites",
       []() -> Form& {
         trust::Instance().Show();
         return trust::Instance();
       }},
  };
  for (const Shown& shown : windows) {
    SCOPED_TRACE(shown.window);
    Form& form = shown.show();
    Pump();
    ASSERT_TRUE(form.Visible());
    int checked = 0;
    for (HWND child = GetWindow(form.hwnd(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
      const std::wstring text = WindowText(child);
      if (!(style & WS_VISIBLE) || text.empty()) continue;
      const std::wstring cls = ClassOf(child);
      const std::string what = std::string(cls.begin(), cls.end()) + " \"" +
                               std::string(text.begin(), text.end()) + "\"";
      if (cls == L"Static" && (style & SS_TYPEMASK) == SS_LEFT) {
        RECT client;
        GetClientRect(child, &client);
        EXPECT_LE(LabelTextHeight(child), client.bottom) << what << ": wrapped words cut off";
        ++checked;
      } else if (cls == L"Edit" && !(style & ES_MULTILINE)) {
        EXPECT_LE(EditTextRight(child), EditRoom(child)) << what << ": its end is cut off";
        ++checked;
      } else if (cls == L"ComboBox" && (style & 3) == CBS_DROPDOWN) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetComboBoxInfo(child, &info));
        EXPECT_LE(EditTextRight(info.hwndItem), EditRoom(info.hwndItem))
            << what << ": its end is cut off";
        // Made wider, it keeps the room its list drops down into.
        RECT dropped{};
        SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        const LRESULT item = SendMessageW(child, CB_GETITEMHEIGHT, 0, 0);
        EXPECT_GE(dropped.bottom - dropped.top, 5 * item) << what << ": its list has no room";
        ++checked;
      }
    }
    EXPECT_GT(checked, 0) << "no text looked at";
  }
}

}  // namespace
}  // namespace vantrel
