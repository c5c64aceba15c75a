// The tray record shared by start-up and every way of ending the program.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace vantrel {

// The first, smallest layout of the record: the size the record names is that layout's.
extern NOTIFYICONDATAA TrayData;

// Fills the record for the main window: id 1, message + icon + tip, callback WM_MOUSEMOVE,
// tip "Vantrel Active" then a NUL, the rest of the 64-character field spaces.
void FillTrayData(HWND mainWindow, HICON icon);
void TrayAdd();
void TrayDelete();

}  // namespace vantrel
