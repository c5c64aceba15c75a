// Items of another process's combo boxes and list views, and the resources that process holds.
#include "harness.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>

namespace harness {
namespace {

constexpr size_t kMaxItemChars = 1024;

// Memory inside another process, for list-view messages whose pointers the system passes through
// unchanged: the control reads and writes them in its own address space.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND owner, size_t size) {
    process_.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               ProcessOf(owner)));
    if (process_) {
      address_ = static_cast<char*>(
          VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
  }
  ~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  explicit operator bool() const { return address_ != nullptr; }
  char* At(size_t offset) const { return address_ + offset; }
  bool Write(const void* remote, const void* data, size_t size) const {
    return WriteProcessMemory(process_.Get(), const_cast<void*>(remote), data, size, nullptr);
  }
  bool Read(const void* remote, void* data, size_t size) const {
    return ReadProcessMemory(process_.Get(), remote, data, size, nullptr);
  }

 private:
  UniqueKernelHandle process_;
  char* address_ = nullptr;
};

// One LVITEMW at the start of the buffer, its text space after it.
std::wstring ListViewText(const RemoteBuffer& buffer, HWND list_view, int row, int column) {
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<LPWSTR>(buffer.At(sizeof(LVITEMW)));
  item.cchTextMax = static_cast<int>(kMaxItemChars);
  if (!buffer.Write(buffer.At(0), &item, sizeof item)) return {};
  const LRESULT length =
      Send(list_view, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buffer.At(0)));
  if (length <= 0) return {};
  // The control may point pszText at its own copy instead of filling ours: read where it points.
  if (!buffer.Read(buffer.At(0), &item, sizeof item)) return {};
  std::wstring text(std::min<size_t>(static_cast<size_t>(length), kMaxItemChars), L'\0');
  if (!buffer.Read(item.pszText, text.data(), text.size() * sizeof(wchar_t))) return {};
  return text;
}

bool SetListViewState(const RemoteBuffer& buffer, HWND list_view, int row, UINT state) {
  LVITEMW item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = state;
  return buffer.Write(buffer.At(0), &item, sizeof item) &&
         Send(list_view, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
              reinterpret_cast<LPARAM>(buffer.At(0))) != 0;
}

}  // namespace

// ---- Combo boxes ----

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const LRESULT count = Send(combo, CB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = Send(combo, CB_GETLBTEXTLEN, i);
    if (length < 0) break;
    // Wine, like Windows, copies a combo box's item text across processes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = Send(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    items.push_back(text);
  }
  return items;
}

int ComboSelection(HWND combo) {
  return static_cast<int>(Send(combo, CB_GETCURSEL));
}

bool SelectComboItem(HWND combo, int index) {
  if (Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index)) != index) return false;
  // CB_SETCURSEL tells the parent nothing; a user's choice sends CBN_SELCHANGE.
  const int id = GetDlgCtrlID(combo);
  return PostMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(combo)) != FALSE;
}

// ---- List views ----

int ListViewColumnCount(HWND list_view) {
  HWND header = reinterpret_cast<HWND>(Send(list_view, LVM_GETHEADER));
  return header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT)) : 0;
}

std::vector<std::vector<std::wstring>> ListViewRows(HWND list_view) {
  std::vector<std::vector<std::wstring>> rows;
  RemoteBuffer buffer(list_view, sizeof(LVITEMW) + (kMaxItemChars + 1) * sizeof(wchar_t));
  if (!buffer) return rows;
  const int count = static_cast<int>(Send(list_view, LVM_GETITEMCOUNT));
  const int columns = std::max(1, ListViewColumnCount(list_view));
  for (int row = 0; row < count; ++row) {
    std::vector<std::wstring> cells;
    for (int column = 0; column < columns; ++column) {
      cells.push_back(ListViewText(buffer, list_view, row, column));
    }
    rows.push_back(cells);
  }
  return rows;
}

int ListViewSelection(HWND list_view) {
  return static_cast<int>(
      Send(list_view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

bool SelectListViewRow(HWND list_view, int row) {
  RemoteBuffer buffer(list_view, sizeof(LVITEMW));
  return buffer && SetListViewState(buffer, list_view, -1, 0) &&
         SetListViewState(buffer, list_view, row, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- Resources ----

ResourceUse MeasureResources(HANDLE process) {
  ResourceUse use;
  // A live process always holds some handles and GDI objects: 0 means "not answered".
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles) && handles > 0) use.handles = handles;
  if (const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS)) use.gdi_objects = gdi;
  if (const DWORD user = GetGuiResources(process, GR_USEROBJECTS)) use.user_objects = user;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    if (memory.WorkingSetSize > 0) use.working_set = memory.WorkingSetSize;
    if (memory.PrivateUsage > 0) use.private_bytes = memory.PrivateUsage;
  }
  return use;
}

}  // namespace harness
