// Form windows: creation from the form's settings, controls from its layout table, and routing.
#include "framework/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "framework/app.h"

namespace vantrel {

namespace {

// The window class shared by every form, registered once per process.
constexpr wchar_t kFormClass[] = L"VantrelForm";

void RegisterFormClass(WNDPROC proc) {
  // A function-local static runs its initialiser once, so only the first caller's procedure is
  // registered and later calls do nothing. A failed registration is not reported here;
  // CreateWindowExW then fails and Load throws.
  static bool registered = [proc] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = app::Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kFormClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

COLORREF ResolveColour(uint32_t layoutColour) {
  // A layout colour is either a system colour index, read at the moment of use, or a fixed BGR
  // value, which matches COLORREF's byte order.
  LayoutColor c = DecodeColor(layoutColour);
  return c.isSystem ? GetSysColor(c.systemIndex) : static_cast<COLORREF>(c.bgr);
}

// System colours use the shared system brush and leave `owned` untouched. A fixed colour gets a
// new brush held by `owned`, which releases any brush it held before.
HBRUSH BrushFor(uint32_t layoutColour, UniqueGdiObject& owned) {
  LayoutColor c = DecodeColor(layoutColour);
  if (c.isSystem) return GetSysColorBrush(c.systemIndex);
  owned.Reset(CreateSolidBrush(static_cast<COLORREF>(c.bgr)));
  return static_cast<HBRUSH>(owned.Get());
}

DWORD StyleFor(const FormSpec& s) {
  // Minimize, maximize and control-box settings apply only to framed styles. A borderless form is
  // a popup with no caption, and any value not named falls to the sizable frame.
  switch (s.border) {
    case Border::None:
      return WS_POPUP | WS_CLIPCHILDREN;
    case Border::FixedSingle:
      return WS_CAPTION | WS_CLIPCHILDREN | (s.controlBox ? WS_SYSMENU : 0) |
             (s.minButton ? WS_MINIMIZEBOX : 0) | (s.maxButton ? WS_MAXIMIZEBOX : 0);
    case Border::Sizable:
    default:
      return WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN | (s.controlBox ? WS_SYSMENU : 0) |
             (s.minButton ? WS_MINIMIZEBOX : 0) | (s.maxButton ? WS_MAXIMIZEBOX : 0);
  }
}

struct KindClass {
  const wchar_t* cls;
  DWORD style;
  DWORD exStyle;
};

// Labels and pictures get no WS_TABSTOP, so tab navigation skips them. A multi-line text box takes
// Enter as a new line (ES_WANTRETURN) and scrolls vertically as it grows.
KindClass ClassFor(ControlKind kind, uint32_t flags) {
  switch (kind) {
    case ControlKind::Label:
      return {L"STATIC", SS_LEFT, 0};
    case ControlKind::TextBox:
      if (flags & kMultiLine)
        return {L"EDIT",
                static_cast<DWORD>(WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL |
                                   ((flags & kVScroll) ? WS_VSCROLL : 0)),
                WS_EX_CLIENTEDGE};
      return {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
      return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::OptionButton:
      return {L"BUTTON", WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
    case ControlKind::CheckBox:
      return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::ComboDropDown:
      return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case ControlKind::ComboDropDownList:
      return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::Picture:
      return {L"STATIC", SS_BITMAP | SS_NOTIFY, 0};
    case ControlKind::ListView:
    default:
      return {WC_LISTVIEWW,
              WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
              WS_EX_CLIENTEDGE};
  }
}

// Where the layout gives a control's own text too little room in the font it has here, the control
// grows until the text fits: the layouts were measured in a font that other systems draw wider,
// and cut text cannot be read. A label grows downward as its words wrap; a one-line text box or a
// combo box's edit field grows sideways about its centre, so its neighbours keep their places.
// Nothing shrinks, and option buttons and check boxes keep their size (some show their circle
// alone).
// `created` is the rectangle the control was created with: for a combo box its height includes
// the dropped-down list, which a resize to the closed height would take away.
void FitToText(HWND control, ControlKind kind, uint32_t flags, HFONT font, RECT created) {
  // An empty text needs no room, so the control keeps its layout size.
  const std::wstring text = WindowText(control);
  if (text.empty()) return;
  const RECT outer = created;
  const int width = outer.right - outer.left;
  HDC dc = GetDC(control);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // Both wanted sizes start at the created size; nothing below lowers them.
  int wantWidth = width, wantHeight = outer.bottom - outer.top;
  if (kind == ControlKind::Label) {
    RECT r{0, 0, width, 0};
    // DT_CALCRECT keeps the width and sets r.bottom to the height of the wrapped text, so a label
    // that wraps to three lines takes three lines of height.
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
    wantHeight = std::max(wantHeight, static_cast<int>(r.bottom));
  } else if ((kind == ControlKind::TextBox && !(flags & kMultiLine)) ||
             kind == ControlKind::ComboDropDown) {
    // A drop-down combo box measures the edit child it contains, found by its class name.
    HWND edit =
        kind == ControlKind::TextBox ? control : FindWindowExW(control, nullptr, L"Edit", nullptr);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT client{};
    if (edit) GetClientRect(edit, &client);
    // EM_GETMARGINS packs the left margin in the low word and the right margin in the high word.
    const LRESULT margins = edit ? SendMessageW(edit, EM_GETMARGINS, 0, 0) : 0;
    // The caret needs a pixel or two beyond the last character.
    const int needed = extent.cx + LOWORD(margins) + HIWORD(margins) + 2;
    // The control grows by the edit field's shortfall. Example: client width 100 and needed 130
    // makes wantWidth width + 30.
    if (edit && needed > client.right) wantWidth = width + needed - client.right;
  }
  SelectObject(dc, oldFont);
  ReleaseDC(control, dc);
  if (wantWidth == width && wantHeight == outer.bottom - outer.top) return;
  // The left edge moves by half the growth, 30 pixels giving x - 15, so the control widens about
  // its centre. A label keeps its width, so it stays in place. The height stays the created one,
  // so a combo box keeps its list space.
  SetWindowPos(control, nullptr, outer.left - (wantWidth - width) / 2, outer.top, wantWidth,
               wantHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool SameFont(const FontSpec& a, const FontSpec& b) {
  return a.points == b.points && a.bold == b.bold && std::wcscmp(a.face, b.face) == 0;
}

}  // namespace

// DestroyWindow leads to WM_NCDESTROY, which clears the form's members; Form_Unload is not called
// on this path.
Form::~Form() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Form::Load() {
  // Loading a form that already has a window does nothing, so Show may call Load every time.
  if (hwnd_) return;
  RegisterFormClass(&Form::WindowProc);
  const int dpi = app::Dpi();
  DWORD style = StyleFor(spec_);
  DWORD exStyle = WS_EX_CONTROLPARENT | (spec_.inTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW);

  // The tables are emptied before the controls are created again; PlaceTimer appends, so a reload
  // would otherwise set every timer twice.
  menus_.clear();
  timers_.clear();
  controls_.clear();
  HMENU bar = nullptr;

  // The client size in pixels; AdjustWindowRectEx later turns it into the outer size.
  RECT r{0, 0, TwipsToPixels(spec_.clientWidth, dpi), TwipsToPixels(spec_.clientHeight, dpi)};
  // A borderless window at the default placement starts as an overlapped window, since only
  // those get a default position, and drops its frame right after.
  const bool defaultPlace = !spec_.centred;
  DWORD createStyle =
      (spec_.border == Border::None && defaultPlace) ? (WS_OVERLAPPED | WS_CLIPCHILDREN) : style;
  // The window starts at a placeholder size, because the final outer size depends on the menu bar,
  // which exists only after CreateControls. `this` reaches WindowProc through WM_NCCREATE.
  hwnd_ = CreateWindowExW(exStyle, kFormClass, spec_.caption, createStyle,
                          defaultPlace ? CW_USEDEFAULT : 0, defaultPlace ? CW_USEDEFAULT : 0, 100,
                          100, nullptr, bar, app::Instance(), this);
  if (!hwnd_) throw std::runtime_error("Cannot create the window");
  // The real style takes effect when SetWindowPos below passes SWP_FRAMECHANGED.
  if (createStyle != style) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  }

  if (spec_.iconId) {
    const auto icon = MAKEINTRESOURCEW(spec_.iconId);
    // LR_SHARED icons belong to the system, so the form never destroys them.
    bigIcon_ = static_cast<HICON>(LoadImageW(app::Instance(), icon, IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_SHARED));
    smallIcon_ = static_cast<HICON>(LoadImageW(app::Instance(), icon, IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }
  if (spec_.pictureId) {
    picture_.Reset(LoadImageW(app::Instance(), MAKEINTRESOURCEW(spec_.pictureId), IMAGE_BITMAP, 0,
                              0, LR_CREATEDIBSECTION));
  }
  // backBrush_ is filled only for a fixed colour; PaintBackground takes the system brush again for
  // a system colour.
  BrushFor(spec_.back, backBrush_);

  CreateControls();

  if (!menus_.empty()) {
    bar = CreateMenu();
    HMENU current = nullptr;
    // A level-0 row opens a new menu on the bar, and each deeper row becomes an item of the menu
    // opened last. Rows before the first level-0 row are dropped.
    for (size_t i = 0; i < menus_.size(); ++i) {
      const MenuDef& m = menus_[i];
      if (m.level == 0) {
        current = CreatePopupMenu();
        AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current), m.text);
      } else if (current) {
        AppendMenuW(current, MF_STRING, static_cast<UINT_PTR>(m.id), m.text);
      }
    }
    SetMenu(hwnd_, bar);
  }

  // The final style is measured, not the one the window was created with, and the menu bar counts
  // only if one was made.
  AdjustWindowRectEx(&r, style, bar != nullptr, exStyle);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  int x = 0, y = 0;
  if (spec_.centred) {
    // Centred on the primary screen. Otherwise SWP_NOMOVE keeps the position the system chose.
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  } else {
    flags |= SWP_NOMOVE;
  }
  SetWindowPos(hwnd_, nullptr, x, y, width, height, flags);

  for (size_t i = 0; i < timers_.size(); ++i) {
    // Timer ids start at 1; HandleMessage maps id n back to timers_[n - 1].
    SetTimer(hwnd_, i + 1, timers_[i].intervalMs, nullptr);
  }
  // The next Show performs the first-show steps again. Form_Load runs last, once controls, menus
  // and timers exist.
  shownOnce_ = false;
  Form_Load();
}

void Form::PlaceControls(ControlDef* defs, size_t count) {
  // Creation order is the tab order: a control's place among its siblings is its tab stop.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps layout order among equal tab indexes. Example: tab indexes {2, 0, 1}
  // create rows 1, 2, 0, while each control id still comes from the row's place in the table.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return defs[a].tabIndex < defs[b].tabIndex; });
  for (size_t i : order) {
    auto entry = std::make_unique<Entry>();
    entry->def = defs[i];
    controls_.push_back(std::move(entry));
    CreateControl(*controls_.back(), kFirstControlId + static_cast<int>(i));
  }
}

void Form::CreateControl(Entry& entry, int id) {
  const ControlDef& d = entry.def;
  const int dpi = app::Dpi();
  KindClass kc = ClassFor(d.kind, d.flags);
  // kHidden leaves out WS_VISIBLE; kNoTabStop then removes a tab stop the kind would carry.
  DWORD style = WS_CHILD | kc.style | ((d.flags & kHidden) ? 0 : WS_VISIBLE) |
                ((d.flags & kDisabled) ? WS_DISABLED : 0);
  if (d.flags & kNoTabStop) style &= ~static_cast<DWORD>(WS_TABSTOP);
  int x = TwipsToPixels(d.place.left, dpi), y = TwipsToPixels(d.place.top, dpi);
  int w = TwipsToPixels(d.place.width, dpi), h = TwipsToPixels(d.place.height, dpi);
  if (d.kind == ControlKind::ComboDropDown || d.kind == ControlKind::ComboDropDownList) {
    // The layout gives the closed height; the extra 200 pixels are room for the open list.
    h += 200;  // the window of a combo box includes its dropped-down list
  }
  // A list view's text is its column header, not its window text.
  const wchar_t* text = d.kind == ControlKind::ListView ? L"" : d.text;
  HWND child =
      CreateWindowExW(kc.exStyle, kc.cls, text, style, x, y, w, h, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app::Instance(), nullptr);
  if (!child) throw app::Error(std::wstring(L"Cannot create the control ") + d.name);
  d.target->hwnd_ = child;
  d.target->name_ = d.name;
  // FALSE: no redraw is needed for a window not yet painted.
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(d.font)), FALSE);

  // FitToText measures the window text, so the edit field's text has to be in place before it
  // runs.
  if ((d.kind == ControlKind::ComboDropDown) && d.text[0]) SetWindowTextW(child, d.text);
  // The rectangle passed includes a combo box's list space, so a resize keeps the list.
  FitToText(child, d.kind, d.flags, FontFor(d.font), RECT{x, y, x + w, y + h});
  // A text box takes any length; an edit control would stop what is typed or pasted at 30,000
  // characters without a word.
  if (d.kind == ControlKind::TextBox) SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
  // The brush stays in the entry for as long as the control lives; ColourControl hands it out when
  // the control is painted.
  if (d.back != kDefaultColor) BrushFor(d.back, entry.brush);
  if ((d.flags & kSelected) &&
      (d.kind == ControlKind::OptionButton || d.kind == ControlKind::CheckBox)) {
    SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
  }
  if (d.kind == ControlKind::Picture && d.resourceId) {
    entry.bitmap.Reset(LoadImageW(app::Instance(), MAKEINTRESOURCEW(d.resourceId), IMAGE_BITMAP, 0,
                                  0, LR_CREATEDIBSECTION));
    SendMessageW(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(entry.bitmap.Get()));
  }
  if (d.kind == ControlKind::ListView) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<wchar_t*>(d.text);
    col.cx = w;
    SendMessageW(child, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    // One column filling the list view, less its border.
    SendMessageW(child, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
    if (d.back != kDefaultColor) {
      SendMessageW(child, LVM_SETBKCOLOR, 0, ResolveColour(d.back));
      SendMessageW(child, LVM_SETTEXTBKCOLOR, 0, ResolveColour(d.back));
    }
    if (d.fore != kDefaultColor) SendMessageW(child, LVM_SETTEXTCOLOR, 0, ResolveColour(d.fore));
  }
}

void Form::PlaceMenus(MenuDef* defs, size_t count) {
  // Replaces any earlier menu table rather than adding to it.
  menus_.assign(defs, defs + count);
}

void Form::PlaceTimer(TimerDef def) {
  timers_.push_back(std::move(def));
}

HFONT Form::FontFor(const FontSpec& requested) {
  // A font with no face means the form's font. Each distinct font is created once, kept in fonts_
  // and shared by the controls that use it until ForgetWindow.
  FontSpec font = requested.face ? requested : spec_.font;
  for (auto& [spec, handle] : fonts_) {
    if (SameFont(spec, font)) return static_cast<HFONT>(handle.Get());
  }
  LOGFONTW lf{};
  lf.lfHeight = PointsToFontHeight(font.points, app::Dpi());
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // The LOGFONTW is zeroed and the copy stops one short of the array, so the face name always ends
  // with a terminator.
  wcsncpy(lf.lfFaceName, font.face, LF_FACESIZE - 1);
  fonts_.emplace_back(font, UniqueGdiObject(CreateFontIndirectW(&lf)));
  return static_cast<HFONT>(fonts_.back().second.Get());
}

void Form::Show() {
  // Load first, so Show also creates a form that is not loaded.
  Load();
  if (!shownOnce_) {
    shownOnce_ = true;
    // The maximized setting and the first focus apply only to the first showing after a load.
    ShowWindow(hwnd_, spec_.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // The first control in tab order that can take the focus gets it.
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) ::SetFocus(first);
  } else if (IsIconic(hwnd_)) {
    // Shown means seen: a window left minimized would look as if nothing happened.
    ShowWindow(hwnd_, SW_RESTORE);
  } else if (!IsWindowVisible(hwnd_)) {
    ShowWindow(hwnd_, SW_SHOW);
  }
  // Raised as well: without a window manager to raise it, an active window can still lie under
  // others.
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetForegroundWindow(hwnd_);
}

void Form::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

bool Form::Visible() const {
  return hwnd_ && IsWindowVisible(hwnd_);
}

void Form::Unload() {
  // Form_Unload runs while the window and its controls still exist; DestroyWindow then ends in
  // WM_NCDESTROY, which clears the form.
  if (!hwnd_) return;
  Form_Unload();
  DestroyWindow(hwnd_);
}

std::wstring Form::Caption() const {
  // Before a load, and after an unload, the caption comes from the form's settings.
  return hwnd_ ? WindowText(hwnd_) : spec_.caption;
}

void Form::SetCaption(const std::wstring& caption) {
  SetWindowTextW(hwnd_, caption.c_str());
}

// Sets the outer width, frame included, and keeps the current outer height and position.
void Form::SetWidthTwips(int width) {
  RECT r;
  GetWindowRect(hwnd_, &r);
  SetWindowPos(hwnd_, nullptr, 0, 0, TwipsToPixels(width, app::Dpi()), r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetHeightTwips(int height) {
  RECT r;
  GetWindowRect(hwnd_, &r);
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, TwipsToPixels(height, app::Dpi()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::WidthTwips() const {
  // The outer size, frame and caption included, in twips.
  RECT r;
  GetWindowRect(hwnd_, &r);
  return PixelsToTwips(r.right - r.left, app::Dpi());
}

int Form::HeightTwips() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return PixelsToTwips(r.bottom - r.top, app::Dpi());
}

Form::Entry* Form::FindControl(HWND child) {
  // A linear search over the placed controls; children not found here get the default handling.
  for (auto& e : controls_) {
    if (e->def.target->hwnd() == child) return e.get();
  }
  return nullptr;
}

// Returns the brush a control paints its background with. A transparent control gets the null
// brush and transparent text background, a system colour gets the system brush, and a fixed colour
// gets the brush made in CreateControl.
LRESULT Form::ColourControl(HDC dc, HWND child, UINT msg) {
  Entry* e = FindControl(child);
  if (!e)
    return DefWindowProcW(hwnd_, msg, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(child));
  if (e->def.fore != kDefaultColor) SetTextColor(dc, ResolveColour(e->def.fore));
  if (e->def.flags & kTransparent) {
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  }
  if (e->def.back != kDefaultColor) {
    SetBkColor(dc, ResolveColour(e->def.back));
    LayoutColor c = DecodeColor(e->def.back);
    return reinterpret_cast<LRESULT>(c.isSystem ? GetSysColorBrush(c.systemIndex)
                                                : static_cast<HBRUSH>(e->brush.Get()));
  }
  return DefWindowProcW(hwnd_, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child));
}

void Form::PaintBackground(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  LayoutColor c = DecodeColor(spec_.back);
  FillRect(dc, &client,
           c.isSystem ? GetSysColorBrush(c.systemIndex) : static_cast<HBRUSH>(backBrush_.Get()));
  if (!picture_) return;
  BITMAP bm{};
  GetObjectW(picture_.Get(), sizeof(bm), &bm);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, picture_.Get());
  BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Form::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp);
  const int code = HIWORD(wp);
  // A zero lParam means a menu item or an accelerator; accelerators carry code 1.
  if (lp == 0) {
    if (code != 0) return;  // accelerators: the program has none
    for (const MenuDef& m : menus_) {
      // Only rows below the top level carry ids; the bar's own entries open their menus.
      if (m.level > 0 && m.id == id && m.onClick) {
        app::RunHandler(m.onClick);
        return;
      }
    }
    return;
  }
  Entry* e = FindControl(reinterpret_cast<HWND>(lp));
  if (!e || !e->def.onClick) return;
  // Buttons report BN_CLICKED and pictures STN_CLICKED; both are code 0.
  if (code != BN_CLICKED) return;
  // A copy: a handler that unloads its own form destroys the table entry it came from.
  const std::function<void()> handler = e->def.onClick;
  app::RunHandler(handler);
}

bool Form::AskToClose() {
  // The handler sets `cancel` to keep the form open; true means it may close.
  bool cancel = false;
  app::RunHandler([&] { Form_QueryUnload(cancel); });
  return !cancel;
}

void Form::ForgetWindow() {
  // Controls lose their window handles, so later calls on them act on no window. The entries'
  // brushes and bitmaps are freed after the child windows are gone.
  for (auto& e : controls_) e->def.target->hwnd_ = nullptr;
  controls_.clear();
  fonts_.clear();
  picture_.Reset();
  backBrush_.Reset();
  menus_.clear();
  timers_.clear();
  hwnd_ = nullptr;
  shownOnce_ = false;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(wp, lp);
      return 0;
    case WM_TIMER:
      // The range check skips ids no longer in the table, such as a tick that arrives after the
      // timers were cleared.
      if (wp >= 1 && wp <= timers_.size() && timers_[wp - 1].onTick) {
        app::RunHandler(timers_[wp - 1].onTick);
      }
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return ColourControl(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg);
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 1;
    case WM_NEXTDLGCTL: {
      // A multi-line text box keeps Tab from the dialog navigation and asks its parent to move
      // the focus instead, as a dialog would.
      HWND next =
          LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd_, GetFocus(), wp != 0);
      if (next) ::SetFocus(next);
      return 0;
    }
    case WM_CLOSE:
      // DefWindowProcW is not called, since it would destroy the window without Form_Unload; a
      // cancelled close keeps the form.
      if (AskToClose()) Unload();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may end only if the form agrees to close.
      return AskToClose() ? TRUE : FALSE;
    case WM_NCDESTROY: {
      // WM_NCDESTROY is the window's last message: the default handling runs first, then the form
      // forgets the window so it can be loaded again.
      LRESULT r = DefWindowProcW(hwnd_, msg, wp, lp);
      ForgetWindow();
      return r;
    }
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The Form pointer lives in GWLP_USERDATA from WM_NCCREATE on; messages before it find none and
  // get the default handling. hwnd_ is set here so HandleMessage can use it before CreateWindowExW
  // returns.
  Form* self = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  return self ? self->HandleMessage(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace vantrel
