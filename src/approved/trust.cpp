// The approved-site window's layout, the loading of its slots, "Add", "Remove" and the way back.
#include "approved/trust.h"

#include <commctrl.h>

#include "approved/site_slots.h"
#include "framework/app.h"
#include "registry/reg_module.h"
#include "resource.h"

namespace vantrel {

namespace {

const FontSpec kControlFont{L"MS Sans Serif", 8.25, false};
const FontSpec kBold{L"MS Sans Serif", 8.25, true};
const FontSpec kOwn{};  // the form's font

// clang-format off
const FormSpec kSpec{
    L"Approved Sites", 0x00008000, Border::None,
    /*controlBox*/ false, /*minButton*/ false, /*maxButton*/ false,
    9885, 4605, /*centred*/ false, /*maximized*/ false, /*inTaskbar*/ false,
    /*iconId*/ 0, /*pictureId*/ 0, FontSpec{L"MS Sans Serif", 12, false},
};
// clang-format on

// The slot a row stands for. A row loaded blank for a free slot stands for none once "Add" has
// filled that slot: the new address has its own row, and removing the old one deletes nothing.
constexpr LPARAM kNoSlot = -1;

std::wstring ReadSlot(int n) {
  return ReadRegString(HKEY_CURRENT_USER, SlotKey(n), kSlotValueName).value_or(L"");
}

struct RegistrySlots : SlotStore {
  std::wstring Read(int n) override { return ReadSlot(n); }
  bool Write(int n, const std::wstring& text) override {
    return WriteRegString(HKEY_CURRENT_USER, SlotKey(n), kSlotValueName, text);
  }
};

// Sets a flag for the length of a scope, also when an error leaves it.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

trust& trust::Instance() {
  static trust instance;
  return instance;
}

trust::trust() : Form(kSpec) {}

void trust::CreateControls() {
  constexpr uint32_t D = kDefaultColor;
  // clang-format off
  ControlDef layout[] = {
      // control, kind, name, text, left/top/width/height, tab, flags, font, back, fore, picture,
      // click
      {&ListView1, ControlKind::ListView, L"ListView1", L"Approved Site List",
       {1920, 720, 6135, 1935}, 3, 0, kOwn, 0x80000005, 0x80000008, 0, {}},
      {&Label1, ControlKind::Label, L"Label1",
       L"  Copy and paste site name below  Example: www.example.com", {2280, 2760, 6015, 495}, 4, 0,
       kBold, 0x00C0FFC0, D, 0, {}},
      {&Text1, ControlKind::TextBox, L"Text1", L"", {2400, 3240, 6015, 495}, 2, 0, kControlFont, D,
       D, 0, {}},
      {&Command1, ControlKind::Button, L"Command1", L"Add", {3120, 3840, 1335, 375}, 0, 0,
       kControlFont, D, D, 0, [this] { Command1_Click(); }},
      {&Command2, ControlKind::Button, L"Command2", L"Remove", {6360, 3840, 1215, 375}, 1, 0,
       kControlFont, D, D, 0, [this] { Command2_Click(); }},
      {&Image1, ControlKind::Picture, L"Image1", L"", {9600, 0, 375, 375}, 5, kNoTabStop, kOwn, D,
       D, IDB_CLOSE, [this] { Image1_Click(); }},
  };
  // clang-format on
  Place(layout);
}

void trust::Form_Load() {
  CheckEntries();
  ListView1.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void trust::Form_QueryUnload(bool& cancel) {
  // The window must stay while the slots are read: the search would go on without its list.
  cancel = busy_;
}

void trust::CheckEntries() {
  // The buttons are inert during the load too, should the window show before its list is full.
  FlagScope busy(busy_);
  for (int n = 0; n < kSlotCount; ++n) {
    const std::wstring slotText = ReadSlot(n);
    app::DoEvents();
    // Each row keeps its slot, as rows move once "Remove" and "Add" have run.
    ListView1.AddRow(slotText, n);
  }
}

void trust::Command1_Click() {
  // A click inside a running search would find the same free slot and overwrite it.
  if (busy_) return;
  const std::wstring address = Text1.Text();
  AddResult result;
  {
    FlagScope busy(busy_);
    RegistrySlots slots;
    result = AddToFirstFreeSlot(address, slots, [] { app::DoEvents(); });
  }
  // The slot is written first; a row shows only an address that was really stored.
  if (result.outcome == AddOutcome::Stored) {
    for (int row = 0; row < ListView1.RowCount(); ++row) {
      if (ListView1.RowData(row) == result.slot) ListView1.SetRowData(row, kNoSlot);
    }
    // The new row goes below the 61 loaded ones, out of sight: scrolled to, the click shows.
    ListView1.EnsureVisible(ListView1.AddRow(address, result.slot));
  } else if (result.outcome == AddOutcome::WriteFailed) {
    app::MsgBox(L"The address could not be stored.", MB_OK | MB_ICONEXCLAMATION);
  }
}

void trust::Command2_Click() {
  // "Remove" inside a running search would change the list under it.
  if (busy_) return;
  const int row = ListView1.SelectedRow();
  // Nothing is selected: no slot to take, nothing to remove.
  if (row < 0) return;
  // The row's own slot, not its position: positions shift after removals and adds.
  const LPARAM slot = ListView1.RowData(row);
  if (slot != kNoSlot)
    DeleteRegValue(HKEY_CURRENT_USER, SlotKey(static_cast<int>(slot)), kSlotValueName);
  DumpBox();
}

void trust::DumpBox() {
  // From the last row to the first, so a removal moves only rows already visited.
  for (int n = ListView1.RowCount() - 1; n >= 0; --n) {
    if (ListView1.RowSelected(n)) ListView1.RemoveRow(n);
  }
}

void trust::Image1_Click() {
  // Unloading inside a running search would leave it without its list.
  if (busy_) return;
  // The opener comes forward before this window goes: hidden while active, this window would
  // hand the activation to whatever window lies next, another program's among them.
  if (showOpener_) showOpener_();
  Hide();
  Unload();
}

}  // namespace vantrel
