// Controls of the window framework: each one a real Win32 child window, placed from a layout table
// in twips, and reached through a named member of its form.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/twips.h"

namespace vantrel {

enum class ControlKind {
  Label,
  TextBox,
  Button,
  OptionButton,
  CheckBox,
  ComboDropDown,      // edit field with a list
  ComboDropDownList,  // list only
  Picture,            // a bitmap resource, clickable
  ListView,           // report view
};

struct FontSpec {
  const wchar_t* face = nullptr;  // nullptr: the form's font
  double points = 0;
  bool bold = false;
};

struct TwipsRect {
  int left, top, width, height;
};

// Option bits of a layout row.
enum ControlFlags : uint32_t {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kMultiLine = 1u << 2,
  kVScroll = 1u << 3,
  kTransparent = 1u << 4,  // labels: the form's background shows through
  kSelected = 1u << 5,     // option buttons: selected; check boxes: checked
  kNoTabStop = 1u << 6,
};

class Control;

// A window's text, whatever its length.
std::wstring WindowText(HWND window);

// One row of a form's layout table.
struct ControlDef {
  Control* target;
  ControlKind kind;
  const wchar_t* name;  // the member's name, for messages about the control
  const wchar_t* text;  // caption, text, or column header of a list view
  TwipsRect place;
  int tabIndex;
  uint32_t flags;
  FontSpec font;
  uint32_t back;   // layout colour, or kDefaultColor
  uint32_t fore;   // layout colour, or kDefaultColor
  int resourceId;  // pictures: the bitmap resource
  std::function<void()> onClick;
};

class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  HWND hwnd() const { return hwnd_; }
  const std::wstring& Name() const { return name_; }

  std::wstring Text() const;
  void SetText(const std::wstring& text);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  void SetFocus();
  // Size in twips, as the layouts measure it.
  void SetSizeTwips(int width, int height);

 private:
  friend class Form;
  HWND hwnd_ = nullptr;
  std::wstring name_;
};

class ComboBox : public Control {
 public:
  int ListCount() const;
  std::wstring List(int index) const;
  void AddItem(const std::wstring& text);
  bool RemoveItem(int index);    // false: no entry at index
  bool SetListIndex(int index);  // false: no entry at index
  int ListIndex() const;
  int TopIndex() const;
};

class ListView : public Control {
 public:
  // Appends a row after the last one; `data` stays with the row.
  int AddRow(const std::wstring& text, LPARAM data = 0);
  int RowCount() const;
  std::wstring RowText(int row) const;  // rows counted from 0
  LPARAM RowData(int row) const;
  void SetRowData(int row, LPARAM data);
  bool RowSelected(int row) const;
  int SelectedRow() const;  // -1: none
  void RemoveRow(int row);
  // Scrolls the list, if needed, so that the row is shown whole.
  void EnsureVisible(int row);
  void SetExtendedStyle(DWORD mask, DWORD style);
};

}  // namespace vantrel
