// The tray spy: a stand-in "Shell_TrayWnd" window that records every Shell_NotifyIcon call.
//
// Wine 8's shell32 sends each call to the first "Shell_TrayWnd" window (FindWindowExW) as
// WM_COPYDATA: wParam = the record's window, dwData = the NIM_ message, lpData = this record
// (little-endian, 4-byte fields, the same for 32- and 64-bit callers; text always UTF-16):
//     0  LONG  hWnd              (a window handle fits 32 bits)
//     4  UINT  uID
//     8  UINT  uFlags            (NIF_*: which fields below were filled)
//    12  UINT  uCallbackMessage  (NIF_MESSAGE)
//    16  WCHAR szTip[128]        (NIF_TIP; an ANSI caller's tip converted by the ANSI code page)
//   272  DWORD dwState, dwStateMask          (NIF_STATE)
//   280  WCHAR szInfo[256]                   (NIF_INFO)
//   792  UINT  uTimeout / uVersion
//   796  WCHAR szInfoTitle[64]
//   924  DWORD dwInfoFlags
//   928  GUID  guidItem                      (NIF_GUID)
//   944  UINT  width, height, planes, bpp    (the icon's bitmap, 0 without NIF_ICON)
//   960  the icon's mask bits, then its colour bits
// The record is the same for NIM_ADD, NIM_MODIFY and NIM_DELETE. Shell_NotifyIcon returns what the
// window returns, so the spy answers TRUE.
#include "harness.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace harness {
namespace {

constexpr size_t kOffsetTip = 16;
constexpr size_t kTipChars = 128;
constexpr size_t kOffsetIconWidth = 944;
constexpr size_t kRecordSize = 960;
constexpr wchar_t kClassName[] = L"Shell_TrayWnd";

std::uint32_t Field(const std::uint8_t* data, size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

std::optional<TrayRecord> TraySpy::Parse(DWORD message, const void* data, size_t size) {
  if (!data || size < kRecordSize) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  TrayRecord record;
  record.message = message;
  record.owner = reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(Field(bytes, 0))));
  record.id = Field(bytes, 4);
  record.flags = Field(bytes, 8);
  record.callback_message = Field(bytes, 12);
  wchar_t tip[kTipChars] = {};
  std::memcpy(tip, bytes + kOffsetTip, sizeof tip);
  record.tip.assign(tip, wcsnlen(tip, kTipChars));
  record.has_icon = Field(bytes, kOffsetIconWidth) != 0;
  record.sender_pid = ProcessOf(record.owner);
  return record;
}

TraySpy::TraySpy() {
  ready_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  thread_.Reset(CreateThread(
      nullptr, 0,
      [](void* self) -> DWORD {
        static_cast<TraySpy*>(self)->Run();
        return 0;
      },
      this, 0, nullptr));
  if (thread_) WaitForSingleObject(ready_.Get(), kDefaultWaitMs);
}

TraySpy::~TraySpy() {
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  if (thread_) WaitForSingleObject(thread_.Get(), kDefaultWaitMs);
}

void TraySpy::Run() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);  // fails harmlessly when an earlier spy registered it
  // Topmost, so it comes before the tray of Wine's explorer in FindWindowExW's Z order.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, 0, 0, 1, 1,
                            nullptr, nullptr, wc.hInstance, this);
  SetEvent(ready_.Get());
  if (!window_) return;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

LRESULT CALLBACK TraySpy::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TraySpy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      std::optional<TrayRecord> record =
          Parse(static_cast<DWORD>(copy->dwData), copy->lpData, copy->cbData);
      if (!record || !self) return FALSE;
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->records_.push_back(*record);
      return TRUE;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

std::vector<TrayRecord> TraySpy::Records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

std::vector<TrayRecord> TraySpy::RecordsOf(DWORD pid, std::optional<DWORD> message) const {
  std::vector<TrayRecord> found;
  for (const TrayRecord& r : Records()) {
    if (r.sender_pid == pid && (!message || r.message == *message)) {
      found.push_back(r);
    }
  }
  return found;
}

std::vector<TrayRecord> TraySpy::LiveIcons() const {
  std::vector<TrayRecord> live;
  for (const TrayRecord& r : Records()) {
    auto same = [&](const TrayRecord& icon) { return icon.owner == r.owner && icon.id == r.id; };
    auto it = std::find_if(live.begin(), live.end(), same);
    if (r.message == NIM_ADD && it == live.end()) {
      live.push_back(r);
    } else if (r.message == NIM_DELETE && it != live.end()) {
      live.erase(it);
    } else if (r.message == NIM_MODIFY && it != live.end() && (r.flags & NIF_TIP)) {
      it->tip = r.tip;
    }
  }
  return live;
}

void TraySpy::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

}  // namespace harness
