// Win32 helpers for tests that drive another process the way a user or a screen reader would:
// start it, find its windows and controls, read them, press them, and watch its tray icon.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/handles.h"

namespace harness {

using vantrel::UniqueKernelHandle;

// ---- Paths and text ----

// The program under test, as a Windows path (from the build: VANTREL_EXE).
std::wstring VantrelExe();
// "/a/b" -> "Z:\a\b" (Wine's Z: drive is the Unix root); any other path is returned unchanged.
std::wstring ToWindowsPath(const std::wstring& path);
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);  // UTF-8, for test messages
// An environment variable, or the empty text.
std::wstring Env(const wchar_t* name);
// The text with the '&' mnemonic markers removed ("&Yes" -> "Yes", "&&" -> "&").
std::wstring StripMnemonic(const std::wstring& text);

// ---- Waiting ----

// A ceiling, not an expectation: a fresh Wine session on a loaded machine can take many seconds
// to show a program's first window, and a passing wait ends as soon as its condition holds.
constexpr DWORD kDefaultWaitMs = 30000;

// Polls `condition` until it holds or `timeout_ms` passes; returns its last result. For functional
// waits only ("the window appears"): a test never asserts on how fast something happened.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = kDefaultWaitMs);

// ---- Processes ----

// A started program. Destruction ends it (TerminateProcess) if it still runs.
class Process {
 public:
  // Starts `exe` with `args` (appended after the quoted exe) in `dir` (empty = the exe's folder).
  // An empty Process (no handle) when CreateProcessW fails; see StartError().
  static Process Start(const std::wstring& exe, const std::wstring& args = L"",
                       const std::wstring& dir = L"");
  Process() = default;
  Process(Process&&) = default;
  Process& operator=(Process&& other) noexcept;  // ends the program it held before
  ~Process() { Terminate(); }

  explicit operator bool() const { return static_cast<bool>(process_); }
  HANDLE Handle() const { return process_.Get(); }
  DWORD Id() const { return id_; }
  DWORD StartError() const { return start_error_; }

  bool Running() const;
  // True when the process ended within the timeout.
  bool WaitForExit(DWORD timeout_ms = kDefaultWaitMs) const;
  // The exit code, or STILL_ACTIVE while it runs.
  DWORD ExitCode() const;
  // Ends it if it runs and waits until it is gone.
  void Terminate(UINT exit_code = 1);

 private:
  UniqueKernelHandle process_;
  DWORD id_ = 0;
  DWORD start_error_ = 0;
};

Process StartVantrel(const std::wstring& args = L"");

// ---- Windows and controls ----

struct WindowFilter {
  const wchar_t* caption = nullptr;     // exact window text, or any
  const wchar_t* class_name = nullptr;  // exact class name, or any
  bool visible_only = false;
};

// Top-level windows of a process (ownerless and owned alike), in Z order.
std::vector<HWND> TopLevelWindows(DWORD pid, const WindowFilter& filter = {});
HWND FindTopLevel(DWORD pid, const WindowFilter& filter);
// Waits until a matching top-level window exists; nullptr when none came.
HWND WaitForTopLevel(DWORD pid, const WindowFilter& filter, DWORD timeout_ms = kDefaultWaitMs);

// All descendants of `parent`, depth first.
std::vector<HWND> ChildWindows(HWND parent);
// A descendant whose text (mnemonics ignored) and/or class match; nullptr when none.
HWND FindChild(HWND parent, const wchar_t* text, const wchar_t* class_name = nullptr);
HWND FindChildById(HWND parent, int control_id);

std::wstring Text(HWND window);  // WM_GETTEXT, which crosses processes
std::wstring ClassName(HWND window);
DWORD ProcessOf(HWND window);
bool Visible(HWND window);
bool Enabled(HWND window);
LONG_PTR Style(HWND window);
LONG_PTR ExStyle(HWND window);
RECT WindowRect(HWND window);  // screen coordinates
RECT ClientRect(HWND window);  // client coordinates: left and top are 0

// True when `upper` lies above `lower` among the top-level windows.
bool Above(HWND upper, HWND lower);

// A visible top-level window of the test's own thread that stands for another program's window.
// It answers while the test waits in WaitUntil; destruction destroys it.
class StandInWindow {
 public:
  explicit StandInWindow(const wchar_t* caption = L"Elsewhere");
  ~StandInWindow();
  StandInWindow(const StandInWindow&) = delete;
  StandInWindow& operator=(const StandInWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// SendMessageTimeout that gives up after 5 s on a hung window (then 0), so a test cannot hang.
LRESULT Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

// Posted, so the test never waits on the other process's handler (which may show a modal box).
bool Click(HWND button);  // BM_CLICK: works on hidden and disabled-looking standard buttons too
bool PostClose(HWND window);
bool PostCommand(HWND window, int command_id);  // a menu item or accelerator, by id
// Sent (it waits): WM_SETTEXT, e.g. to type into an edit control.
bool SetText(HWND window, const std::wstring& text);

// ---- Message boxes (class #32770) ----

struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring title;
  std::wstring text;                  // the static text controls, joined by '\n'
  std::vector<std::wstring> buttons;  // button texts in Z order, mnemonics removed
};

// A dialog of the process, optionally with this title; nullptr when none.
HWND FindMessageBox(DWORD pid, const wchar_t* title = nullptr);
HWND WaitForMessageBox(DWORD pid, const wchar_t* title = nullptr,
                       DWORD timeout_ms = kDefaultWaitMs);
MessageBoxInfo ReadMessageBox(HWND dialog);
// Clicks the button whose text (mnemonics removed) is `text`; false when there is none.
bool PressDialogButton(HWND dialog, const std::wstring& text);

// ---- Combo boxes and list views of another process ----

std::vector<std::wstring> ComboItems(HWND combo);
int ComboSelection(HWND combo);  // CB_ERR (-1) when nothing is chosen
// Chooses an item as the user would: CB_SETCURSEL, then CBN_SELCHANGE to the parent.
bool SelectComboItem(HWND combo, int index);

// Each row: the item text, then its subitem texts (one per column).
std::vector<std::vector<std::wstring>> ListViewRows(HWND list_view);
int ListViewColumnCount(HWND list_view);
int ListViewSelection(HWND list_view);  // first selected row, or -1
// Selects and focuses one row (the others lose the selection), as a click would.
bool SelectListViewRow(HWND list_view, int row);

// ---- Resources of another process ----

// Each figure is empty when the system gives no answer for it. Wine 8 answers only the working
// set: its handle count, GDI and USER object counts and private bytes all come back as 0.
struct ResourceUse {
  std::optional<DWORD> handles;       // GetProcessHandleCount
  std::optional<DWORD> gdi_objects;   // GetGuiResources(GR_GDIOBJECTS)
  std::optional<DWORD> user_objects;  // GetGuiResources(GR_USEROBJECTS)
  std::optional<SIZE_T> working_set;  // GetProcessMemoryInfo, bytes
  std::optional<SIZE_T> private_bytes;
};
ResourceUse MeasureResources(HANDLE process);

// ---- Keyboard ----

// Holds Shift down or lets it go: SendInput, and the same key in the X server (xdotool) when a
// display is there, so GetAsyncKeyState of every process sees it at once.
void SetShift(bool down);

// ---- Registry (HKEY_CURRENT_USER unless told) ----

namespace reg {

struct Value {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;  // exactly as stored
};

// Creates the key when missing. Raw bytes, so a test can store what a careless writer would
// (a string without its NUL, with an embedded NUL, an odd byte count, a wrong type).
bool SetRaw(const std::wstring& key, const std::wstring& name, DWORD type,
            const std::vector<std::uint8_t>& data, HKEY root = HKEY_CURRENT_USER);
// REG_SZ with its terminating NUL counted, as most writers store it.
bool SetString(const std::wstring& key, const std::wstring& name, const std::wstring& text,
               HKEY root = HKEY_CURRENT_USER);
bool SetDword(const std::wstring& key, const std::wstring& name, DWORD value,
              HKEY root = HKEY_CURRENT_USER);
std::optional<Value> Read(const std::wstring& key, const std::wstring& name,
                          HKEY root = HKEY_CURRENT_USER);
// A REG_SZ or REG_EXPAND_SZ value's text up to its first NUL; nullopt when missing or not text.
std::optional<std::wstring> ReadString(const std::wstring& key, const std::wstring& name,
                                       HKEY root = HKEY_CURRENT_USER);
bool DeleteValue(const std::wstring& key, const std::wstring& name, HKEY root = HKEY_CURRENT_USER);
// The key with everything under it; true when it is gone afterwards.
bool DeleteTree(const std::wstring& key, HKEY root = HKEY_CURRENT_USER);
bool KeyExists(const std::wstring& key, HKEY root = HKEY_CURRENT_USER);

}  // namespace reg

// ---- Tray spy ----

// One Shell_NotifyIcon call as Wine's shell32 hands it to the tray window (WM_COPYDATA).
struct TrayRecord {
  DWORD message = 0;     // NIM_ADD, NIM_MODIFY, NIM_DELETE, ...
  HWND owner = nullptr;  // the record's window
  UINT id = 0;
  UINT flags = 0;             // NIF_*
  UINT callback_message = 0;  // only when NIF_MESSAGE
  std::wstring tip;           // only when NIF_TIP
  bool has_icon = false;      // icon bits came with the record
  DWORD sender_pid = 0;       // process of `owner`; 0 when that window was already gone
};

// A top-level window of class "Shell_TrayWnd" on its own thread. Wine's shell32 sends every
// Shell_NotifyIcon call of every program to the first such window in Z order, so while a spy
// lives it sees (and answers) them all, and Wine's own tray sees none.
class TraySpy {
 public:
  TraySpy();
  ~TraySpy();
  TraySpy(const TraySpy&) = delete;
  TraySpy& operator=(const TraySpy&) = delete;

  HWND Window() const { return window_; }
  std::vector<TrayRecord> Records() const;
  // Records whose owner window belongs to `pid`, optionally only of one message.
  std::vector<TrayRecord> RecordsOf(DWORD pid, std::optional<DWORD> message = std::nullopt) const;
  // Icons added and not yet deleted, by owner window and id.
  std::vector<TrayRecord> LiveIcons() const;
  void Clear();

  // Parses one WM_COPYDATA payload; nullopt when it is too short to be a record.
  static std::optional<TrayRecord> Parse(DWORD message, const void* data, size_t size);

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  void Run();

  HWND window_ = nullptr;
  UniqueKernelHandle thread_;
  UniqueKernelHandle ready_;
  mutable std::mutex mutex_;
  std::vector<TrayRecord> records_;
};

// ---- Request listener ----

// An HTTP listener on 127.0.0.1 (a port the system picks) that shows which addresses a program
// fetched: it records each request and answers it with an empty "204 No Content". It serves at
// most `max_requests` requests and gives each a few seconds to send its head; destruction ends it.
class RequestListener {
 public:
  explicit RequestListener(int max_requests = 16);
  ~RequestListener();
  RequestListener(const RequestListener&) = delete;
  RequestListener& operator=(const RequestListener&) = delete;

  bool Listening() const;
  // "http://127.0.0.1:<port>", to which a test appends the path it expects to see requested.
  std::wstring Origin() const;
  // Each request's method and target, in arrival order: "GET /a/b?c".
  std::vector<std::string> Requests() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace harness
