// A program whose handler fails after its tray icon is in place, as the real program's would.
#include <windows.h>

#include <stdexcept>

#include "framework/app.h"
#include "watcher/module1.h"

int main() {
  HWND window = CreateWindowExW(0, L"STATIC", L"error probe", WS_OVERLAPPED, 0, 0, 100, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  vantrel::FillTrayData(window, LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));  // IDI_APPLICATION
  vantrel::TrayAdd();
  vantrel::app::RunHandler([] { throw std::runtime_error("The probe's handler failed"); });
  return 3;  // not reached: the error ends the program
}
