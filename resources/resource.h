// Resource ids shared by the resource script and the program.
#pragma once

#define IDI_VANTREL 1
#define IDB_BACKGROUND 101
#define IDB_CLOSE 102
#define IDR_EULA_TEXT 201
#define IDR_ABOUT_TEXT 202
#define IDR_QHELP_TEXT 203

// Menu commands of the main window; tests choose them by posting WM_COMMAND with these ids.
#define IDM_WHAT 2001
#define IDM_EXIT 2002
