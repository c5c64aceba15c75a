// Application services of the window framework.
#include "framework/app.h"

#include <exception>
#include <stdexcept>

#include "framework/handles.h"
#include "framework/twips.h"

namespace vantrel::app {

namespace {
// Set by Init; until then Instance falls back to the module handle of the running executable.
HINSTANCE g_instance = nullptr;
std::function<void()> g_endHook;
UniqueKernelHandle g_singleCopyMutex;
}  // namespace

void Init(HINSTANCE instance) {
  g_instance = instance;
}
HINSTANCE Instance() {
  return g_instance ? g_instance : GetModuleHandleW(nullptr);
}

bool PrevInstance() {
  // The first copy creates and keeps the mutex for its whole life; any later copy finds it.
  static bool answer = [] {
    // The static initializer runs once, so repeated calls return the first answer and never create
    // a second mutex handle.
    g_singleCopyMutex.Reset(CreateMutexW(nullptr, FALSE, L"Local\\Vantrel.SingleCopy"));
    return GetLastError() == ERROR_ALREADY_EXISTS;
  }();
  return answer;
}

std::wstring Path() {
  std::wstring buffer(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the full buffer size when it truncates, so the buffer doubles until
  // the path fits: a 300-character path fills 260, then fits in 520 with n = 300.
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  size_t slash = buffer.find_last_of(L"\\/");
  // With no separator at all, the whole module name is returned as it is.
  if (slash == std::wstring::npos) return buffer;
  // "C:\vantrel.exe" gives "C:\", as the folder of a drive root keeps its backslash.
  if (slash == 2 && buffer[1] == L':') return buffer.substr(0, 3);
  return buffer.substr(0, slash);
}

int Dpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A zero or failed reading falls back to 96, so the twips conversions always get a positive
  // scale.
  return dpi > 0 ? dpi : 96;
}

int ScreenWidthTwips() {
  return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), Dpi());
}
int ScreenHeightTwips() {
  return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), Dpi());
}

int MsgBox(const std::wstring& text, UINT style, const std::wstring& title) {
  // Task-modal without an owner: every window of the program waits for the answer, while the
  // timer keeps ticking inside the box's own message loop.
  return MessageBoxW(nullptr, text.c_str(), title.empty() ? kTitle : title.c_str(),
                     style | MB_TASKMODAL);
}

namespace {
bool TranslateForForm(MSG& msg) {
  // Tab and arrow keys move between a form's controls as in a dialog.
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // Only root windows with WS_EX_CONTROLPARENT get dialog navigation; a message IsDialogMessageW
  // handles is not translated or dispatched again.
  return root && (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) &&
         IsDialogMessageW(root, &msg);
}

void Dispatch(MSG& msg) {
  if (TranslateForForm(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}
}  // namespace

void DoEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message is posted again, so the main loop's GetMessageW still sees it and ends.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
    // Returns after dispatching one timer message, leaving any later messages to the next call or
    // to the main loop.
    if (msg.message == WM_TIMER) return;
  }
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  End();
}

void SetEndHook(std::function<void()> hook) {
  g_endHook = std::move(hook);
}

void End(UINT exitCode) {
  if (g_endHook) {
    // The hook is taken out before it runs, so an End reached from inside the hook skips it and
    // goes straight to ExitProcess.
    auto hook = std::move(g_endHook);
    g_endHook = nullptr;
    hook();
  }
  ExitProcess(exitCode);
}

std::wstring Widen(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return L"";
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  // The length counts the terminating null: "abc" gives n = 4, so the string is cut to 3.
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::wstring ResourceText(int id) {
  HRSRC info = FindResourceW(Instance(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL data = info ? LoadResource(Instance(), info) : nullptr;
  const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
  if (!bytes) throw std::runtime_error("A resource text is missing");
  int size = static_cast<int>(SizeofResource(Instance(), info));
  // The resource carries no terminator, so its byte size bounds the conversion, and it is always
  // read as UTF-8 whatever the code page.
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes, size, text.data(), n);
  return text;
}

void FailAndEnd(const std::wstring& message) {
  MessageBoxW(nullptr, message.c_str(), kTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL);
  End(kErrorExitCode);
}

void RunHandler(const std::function<void()>& handler) {
  // Any exception a handler throws ends the process through an error box and kErrorExitCode; none
  // reaches the message loop.
  try {
    handler();
  } catch (const Error& e) {
    FailAndEnd(e.Message());
  } catch (const std::exception& e) {
    FailAndEnd(Widen(e.what()));
  } catch (...) {
    FailAndEnd(L"Unexpected error");
  }
}

}  // namespace vantrel::app
