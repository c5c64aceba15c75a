// A small program for the harness's own tests: one window with the kinds of controls the real
// program has, each reporting what happened to it in a status line the test can read.
//   harness_target.exe           the window
//   harness_target.exe --tray    the window, with a tray icon added at start and deleted at exit
//   harness_target.exe --play F  no window: plays the wave file F through MCI, exit code 0 on
//   success
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

// Control and menu command ids. target_test.cpp repeats these numbers to find controls and post
// commands, so a change here must be made there too.
enum : int {
  kPress = 101,
  kHidden = 102,
  kDisabled = 103,
  kCombo = 104,
  kList = 105,
  kStatus = 106,
  kShift = 107,
  kAsk = 200,
  kExit = 201,
};
// Timer id for the 10 ms poll that keeps the Shift label in step with the key.
constexpr UINT_PTR kShiftTimer = 1;
// Exit code for leaving through File > Exit. Closing the window any other way leaves exit_code at
// 0, so a test can tell the two paths apart: 7 against 0.
constexpr int kExitMenuCode = 7;

// Both labels stay null until WM_CREATE runs CreateControls, so SetStatus has a window only after
// creation.
HWND status_label = nullptr;
HWND shift_label = nullptr;
// Counts Press clicks over the program's life, so successive clicks read "Pressed 1", then
// "Pressed 2".
int presses = 0;
// Handed to PostQuitMessage on WM_DESTROY, and so it becomes WinMain's return value.
int exit_code = 0;
bool with_tray = false;

void SetStatus(const std::wstring& text) {
  SetWindowTextW(status_label, text.c_str());
}

// Each control is a child whose id travels in the HMENU argument, which is how GetDlgCtrlID and a
// lookup by id find it later. WS_CHILD is always added to the given style.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// The same data, uID 1 on this window, serves both NIM_ADD and NIM_DELETE, because the shell
// identifies the icon by window and uID. Icon events arrive as WM_MOUSEMOVE, which Proc leaves to
// DefWindowProcW.
void TrayIcon(HWND window, DWORD message) {
  NOTIFYICONDATAA data = {};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_MOUSEMOVE;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  std::strcpy(data.szTip, "Harness Tray");
  Shell_NotifyIconA(message, &data);
}

void CreateControls(HWND window) {
  Child(window, L"Button", L"&Press me", WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 25, kPress);
  // Created without WS_VISIBLE, so only a message can press it, never a mouse on screen.
  Child(window, L"Button", L"Hidden", BS_PUSHBUTTON, 120, 10, 100, 25, kHidden);
  Child(window, L"Button", L"Disabled", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 230, 10, 100, 25,
        kDisabled);
  HWND combo = Child(window, L"ComboBox", L"", WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 45,
                     150, 120, kCombo);
  for (const wchar_t* item : {L"alpha", L"beta", L"gamma"}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  // Selecting index 0 at start makes the combo read "alpha" before any choice is made.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);

  HWND list = Child(window, WC_LISTVIEWW, L"", WS_VISIBLE | WS_BORDER | LVS_REPORT, 10, 80, 300,
                    120, kList);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  // Both columns are 150 wide: the same struct is reused for the second column with only its text
  // changed.
  column.cx = 150;
  column.pszText = const_cast<wchar_t*>(L"Site");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  column.pszText = const_cast<wchar_t*>(L"Slot");
  SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  const wchar_t* rows[][2] = {
      {L"one.example", L"0"}, {L"two.example", L"1"}, {L"three.example", L"2"}};
  // Each row is inserted with its first cell, then sub-item 1 is set with the row index in wparam.
  // Rows 0 to 2 later report as "Row 0" to "Row 2".
  for (int i = 0; i < 3; ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(rows[i][0]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(rows[i][1]);
    SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
  }

  status_label = Child(window, L"Static", L"Ready", WS_VISIBLE, 10, 210, 300, 20, kStatus);
  shift_label = Child(window, L"Static", L"Shift up", WS_VISIBLE, 10, 235, 300, 20, kShift);
  // Every 10 ms the timer re-reads Shift, so the label changes within one tick of the key.
  SetTimer(window, kShiftTimer, 10, nullptr);
}

void OnCommand(HWND window, int id, int code, HWND control) {
  switch (id) {
    case kPress:
      // Pre-increment, so the first click shows "Pressed 1".
      SetStatus(L"Pressed " + std::to_wstring(++presses));
      break;
    case kHidden:
      SetStatus(L"Hidden pressed");
      break;
    case kCombo:
      // Only selection changes are reported; the combo's other notifications fall through.
      if (code == CBN_SELCHANGE) {
        const LRESULT index = SendMessageW(control, CB_GETCURSEL, 0, 0);
        wchar_t text[64] = {};
        // 64 characters hold every item added above.
        SendMessageW(control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        SetStatus(std::wstring(L"Chose ") + text);
      }
      break;
    case kAsk: {
      // MessageBoxW is modal and returns only when a button is pressed, so the status changes only
      // after the test answers. The tests look the box up by its title.
      const int answer =
          MessageBoxW(window, L"Keep going?", L"Harness Question", MB_YESNO | MB_ICONQUESTION);
      SetStatus(answer == IDYES ? L"Answer: Yes" : L"Answer: No");
      break;
    }
    case kExit:
      // Set before DestroyWindow, because WM_DESTROY runs during that call and reads exit_code.
      exit_code = kExitMenuCode;
      DestroyWindow(window);
      break;
  }
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      CreateControls(window);
      if (with_tray) TrayIcon(window, NIM_ADD);
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // LVN_ITEMCHANGED also fires when a row loses selection or focus. The uNewState test reports
      // only rows that gain selection, so clearing every row first reports nothing.
      if (header->idFrom != kList || header->code != LVN_ITEMCHANGED) return 0;
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
      if (change->uNewState & LVIS_SELECTED) SetStatus(L"Row " + std::to_wstring(change->iItem));
      return 0;
    }
    case WM_TIMER:
      SetWindowTextW(shift_label,
                     (GetAsyncKeyState(VK_SHIFT) & 0x8000) ? L"Shift down" : L"Shift up");
      return 0;
    case WM_DESTROY:
      // The icon is removed before quitting so none is left after exit.
      if (with_tray) TrayIcon(window, NIM_DELETE);
      PostQuitMessage(exit_code);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int Play(const wchar_t* file) {
  // Quoting the file name keeps a path with spaces as one argument. The alias "snd" names the
  // device for the play and close commands.
  const std::wstring open = L"open \"" + std::wstring(file) + L"\" type waveaudio alias snd";
  // Exit codes: 2 when the file cannot be opened, 3 when it fails to play, 0 on success.
  if (mciSendStringW(open.c_str(), nullptr, 0, nullptr) != 0) return 2;
  // "wait" blocks until playback ends. The device is closed whether or not playing succeeded.
  const MCIERROR played = mciSendStringW(L"play snd wait", nullptr, 0, nullptr);
  mciSendStringW(L"close snd", nullptr, 0, nullptr);
  return played == 0 ? 0 : 3;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    // --play returns at once with no window; as the last argument it has no file and is ignored.
    // --tray may appear anywhere.
    if (std::wcscmp(argv[i], L"--play") == 0 && i + 1 < argc) return Play(argv[i + 1]);
    if (std::wcscmp(argv[i], L"--tray") == 0) with_tray = true;
  }
  LocalFree(argv);

  // The list-view class must be registered before WM_CREATE builds the list.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class brush can be a system color index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"HarnessTarget";
  RegisterClassW(&wc);

  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kAsk, L"&Ask");
  AppendMenuW(file, MF_STRING, kExit, L"E&xit");
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");

  // The 400 by 320 outer size is what ReadsControlsAsAScreenReaderWould checks.
  HWND window =
      CreateWindowExW(0, L"HarnessTarget", L"Harness Target", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 400, 320, nullptr, menu, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on error; "> 0" stops on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // After WM_QUIT, wParam holds the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}
