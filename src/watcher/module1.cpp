// The tray icon: added once at start-up, removed on the way out.
#include "watcher/module1.h"

#include <cstring>

#include "framework/app.h"

namespace vantrel {

NOTIFYICONDATAA TrayData{};

namespace {
bool g_trayShown = false;
}

void FillTrayData(HWND mainWindow, HICON icon) {
  TrayData.cbSize = NOTIFYICONDATAA_V1_SIZE;
  TrayData.hWnd = mainWindow;
  TrayData.uID = 1;
  TrayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  TrayData.uCallbackMessage = WM_MOUSEMOVE;
  TrayData.hIcon = icon;
  static const char kTip[] = "Vantrel Active";
  std::memset(TrayData.szTip, ' ', sizeof(TrayData.szTip));
  std::memcpy(TrayData.szTip, kTip, sizeof(kTip));  // the text and its NUL
}

void TrayAdd() {
  Shell_NotifyIconA(NIM_ADD, &TrayData);
  g_trayShown = true;
  // Whatever ends the program takes the icon with it, so no dead icon stays in the tray.
  app::SetEndHook([] { TrayDelete(); });
}

void TrayDelete() {
  if (!g_trayShown) return;
  Shell_NotifyIconA(NIM_DELETE, &TrayData);
  g_trayShown = false;
}

}  // namespace vantrel
