// The run time's application services: single-copy test, program folder, screen, message box,
// letting pending events run, and ending the program at once.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace vantrel::app {

constexpr wchar_t kTitle[] = L"Vantrel";

void Init(HINSTANCE instance);
HINSTANCE Instance();

// True when another copy of the program is already running.
bool PrevInstance();

// The folder of the running exe, without a trailing backslash (a drive root keeps its own).
std::wstring Path();

int Dpi();
int ScreenWidthTwips();
int ScreenHeightTwips();

// Message box with style numbers as the MB_ flags; a box without a title of its own bears kTitle.
// Returns the pressed button's code (IDYES = 6, IDNO = 7, ...).
int MsgBox(const std::wstring& text, UINT style = MB_OK, const std::wstring& title = L"");

// Processes the messages already waiting in the thread's queue once, then returns.
void DoEvents();

// Runs the message loop; never returns normally, the program ends through End().
int RunMessageLoop();

// Called by End() before the process goes, e.g. to take the tray icon away.
void SetEndHook(std::function<void()> hook);

// Ends the program at once: no further handler runs and no window is asked.
[[noreturn]] void End();

// The top of every handler: an error that reaches it is shown under the program's title, then the
// program ends.
void RunHandler(const std::function<void()>& handler);
[[noreturn]] void FailAndEnd(const std::wstring& message);

std::wstring Widen(const char* text);

// A text kept in the exe's resources (RCDATA, ASCII or UTF-8), line ends as stored.
std::wstring ResourceText(int id);

}  // namespace vantrel::app
