// Control members: thin calls on the control's own window.
#include "framework/controls.h"

#include <commctrl.h>

#include "framework/app.h"

namespace vantrel {

// GetWindowTextLengthW may report more than GetWindowTextW then copies, so the buffer gets room
// for the terminator and is cut to the count actually copied. A failing copy returns 0 and gives
// an empty string.
std::wstring WindowText(HWND window) {
  int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

std::wstring Control::Text() const {
  return WindowText(hwnd_);
}

void Control::SetText(const std::wstring& text) {
  SetWindowTextW(hwnd_, text.c_str());
}
bool Control::Enabled() const {
  return IsWindowEnabled(hwnd_) != FALSE;
}
void Control::SetEnabled(bool enabled) {
  EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}
bool Control::Visible() const {
  // Reads the control's own WS_VISIBLE bit rather than IsWindowVisible, so a control set visible
  // on a hidden form still reports true.
  return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}
void Control::SetVisible(bool visible) {
  // SW_SHOWNA shows the control without activating it, so making it visible does not take the
  // activation from another window.
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}
void Control::SetFocus() {
  ::SetFocus(hwnd_);
}

// Only the size changes; the position and z-order stay. Both sides are converted at the screen's
// DPI from app::Dpi.
void Control::SetSizeTwips(int width, int height) {
  int dpi = app::Dpi();
  SetWindowPos(hwnd_, nullptr, 0, 0, TwipsToPixels(width, dpi), TwipsToPixels(height, dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ComboBox::ListCount() const {
  return static_cast<int>(SendMessageW(hwnd(), CB_GETCOUNT, 0, 0));
}

// CB_GETLBTEXTLEN answers CB_ERR for an index with no entry, which gives an empty text. The buffer
// holds one more character for the terminator, then is cut to the reported length.
std::wstring ComboBox::List(int index) const {
  LRESULT n = SendMessageW(hwnd(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == CB_ERR) return L"";
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

void ComboBox::AddItem(const std::wstring& text) {
  SendMessageW(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool ComboBox::RemoveItem(int index) {
  // The range is checked first so a bad index returns false before any message is sent.
  if (index < 0 || index >= ListCount()) return false;
  return SendMessageW(hwnd(), CB_DELETESTRING, static_cast<WPARAM>(index), 0) != CB_ERR;
}

bool ComboBox::SetListIndex(int index) {
  // -1 is accepted and clears the selection. CB_SETCURSEL returns CB_ERR for -1 even when it
  // succeeds, so its result is not examined and true is returned once the range check passes.
  if (index < -1 || index >= ListCount()) return false;
  SendMessageW(hwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return true;
}

int ComboBox::ListIndex() const {
  // CB_ERR (-1) when nothing is selected.
  return static_cast<int>(SendMessageW(hwnd(), CB_GETCURSEL, 0, 0));
}
int ComboBox::TopIndex() const {
  return static_cast<int>(SendMessageW(hwnd(), CB_GETTOPINDEX, 0, 0));
}

int ListView::AddRow(const std::wstring& text, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // Inserting at the current count places the row last. The return is the new row's index, or -1
  // when the insert fails.
  item.iItem = RowCount();
  item.pszText = const_cast<wchar_t*>(text.c_str());
  item.lParam = data;
  return static_cast<int>(
      SendMessageW(hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int ListView::RowCount() const {
  return static_cast<int>(SendMessageW(hwnd(), LVM_GETITEMCOUNT, 0, 0));
}

// LVM_GETITEMTEXTW returns the number of characters copied. When that count fills the buffer the
// text may be cut, so the buffer doubles and the call repeats. Example: a 1500-character text
// first returns 1023 of 1024 places, which is not less, so the buffer grows to 2048; then 1500
// comes back, 1501 < 2048, and the text is cut to 1500.
std::wstring ListView::RowText(int row) const {
  std::wstring text(1024, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    LRESULT n = SendMessageW(hwnd(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(&item));
    if (static_cast<size_t>(n) + 1 < text.size()) {
      text.resize(static_cast<size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

LPARAM ListView::RowData(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageW(hwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

void ListView::SetRowData(int row, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = data;
  SendMessageW(hwnd(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool ListView::RowSelected(int row) const {
  // With LVIS_SELECTED as the mask, only that state bit can come back, so any nonzero answer means
  // selected.
  return SendMessageW(hwnd(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}

int ListView::SelectedRow() const {
  // Starting from -1 searches from the first row; the answer is -1 when no row is selected.
  return static_cast<int>(
      SendMessageW(hwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ListView::RemoveRow(int row) {
  SendMessageW(hwnd(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void ListView::EnsureVisible(int row) {
  SendMessageW(hwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void ListView::SetExtendedStyle(DWORD mask, DWORD style) {
  // Only the bits set in `mask` change; other extended styles keep their values.
  SendMessageW(hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style);
}

}  // namespace vantrel
