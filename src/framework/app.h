// The run time's application services: single-copy test, program folder, screen, message box,
// letting pending events run, and ending the program at once.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace vantrel::app {

// An error that reaches the top of a handler with its text kept wide all the way to the message
// that shows it, so no letter is lost to a code-page round trip.
class Error : public std::exception {
 public:
  explicit Error(std::wstring message) : message_(std::move(message)) {}
  const std::wstring& Message() const { return message_; }
  const char* what() const noexcept override { return "vantrel::app::Error"; }

 private:
  std::wstring message_;
};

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

// One pass over the messages waiting in the thread's queue, then returns. A timer message comes
// only once nothing else waits, so the pass ends after the first one: a tick that outlasts the
// timer's interval would otherwise find the next one due and keep the caller from going on.
void DoEvents();

// Runs the message loop; never returns normally, the program ends through End().
int RunMessageLoop();

// Called by End() before the process goes, e.g. to take the tray icon away.
void SetEndHook(std::function<void()> hook);

// Ends the program at once: no further handler runs and no window is asked.
[[noreturn]] void End(UINT exitCode = 0);

// The exit code of a program ended by an error.
constexpr UINT kErrorExitCode = 1;

// The top of every handler: an error that reaches it is shown under the program's title, then the
// program ends with kErrorExitCode, so whoever started it learns that it failed.
void RunHandler(const std::function<void()>& handler);
[[noreturn]] void FailAndEnd(const std::wstring& message);

std::wstring Widen(const char* text);

// A text kept in the exe's resources (RCDATA, ASCII or UTF-8), line ends as stored.
std::wstring ResourceText(int id);

}  // namespace vantrel::app
