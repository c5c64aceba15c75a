// One tick of the main window's timer, decision only: the pause and Shift test, the gate, the two
// close rules and the allowed-page exception. The Windows side implements the seams below.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// A read from a browser window or a control: a value, or nothing when the read failed.
template <class T>
using Read = std::optional<T>;

// Titles that begin with this (a scheme, its separator and the start of one ad host) are pop-ups.
inline constexpr wchar_t kHostPrefix[] = L"http://ads";
inline constexpr std::size_t kHostPrefixLength = 10;
static_assert(sizeof(kHostPrefix) / sizeof(kHostPrefix[0]) == kHostPrefixLength + 1,
              "the title test compares exactly ten characters");

// One element of the shell's window collection, taken as a browser. Reads and calls only.
class ScanWindow {
 public:
  virtual ~ScanWindow() = default;
  virtual Read<std::wstring> LocationName() = 0;
  virtual Read<std::wstring> LocationURL() = 0;
  virtual Read<bool> MenuBar() = 0;
  // Reads Document into the current document; false = the read failed. After a failure the scan
  // treats the window as having no document and asks neither document question below.
  virtual bool TakeDocument() = 0;
  virtual Read<bool> DocumentIsHtml() = 0;  // type test on the current document (none -> false)
  // parentWindow then opener, by name; an object (a null one included) -> true.
  virtual Read<bool> OpenerIsObject() = 0;
  virtual bool Quit() = 0;  // false = the call failed
};

// The shell's window collection, created on demand and kept.
class ShellWalk {
 public:
  virtual ~ShellWalk() = default;
  virtual bool Start() = 0;            // create if needed and begin enumerating; false = cannot
  virtual ScanWindow* Next() = 0;      // nullptr at the end or when taking the next element fails
  virtual void ReleaseDocument() = 0;  // end of walk: drop the last document reference
};

class CaptureList;

// The main window's side of a tick: values to read and effects to perform, nothing to decide.
struct TickHost {
  virtual ~TickHost() = default;
  virtual Read<std::wstring> PauseCaption() = 0;  // caption of Pausebtn
  virtual Read<int16_t> ShiftState() = 0;         // GetAsyncKeyState(VK_SHIFT)
  virtual Read<std::wstring> AllowedPage() = 0;   // current text of Combo1
  virtual CaptureList& Captures() = 0;            // Combo1 as the captured-address list
  virtual void PlaySound() = 0;                   // may fail silently inside
  virtual void ShowPageView() = 0;                // may fail silently inside
};

// Title tests, exact and case-sensitive. A title shorter than the pattern never matches.
bool TitleStartsWithHostPrefix(const std::wstring& title);
bool TitleEndsWith(const std::wstring& title, const wchar_t* ending3);

// One tick. While paused or with Shift down it is the capture pass over the same walk; otherwise
// the closing pass. Per window the closing pass reads in this order, each afresh:
//   TakeDocument; gate: LocationName x4, MenuBar, DocumentIsHtml;
//   first rule: MenuBar, OpenerIsObject -> Quit (and PlaySound when Quit succeeded);
//   second rule: LocationName x3, LocationURL, OpenerIsObject; exception: LocationURL
//   -> Quit (and PlaySound when Quit succeeded).
// A failing read passes the gate but never makes a close rule hold.
void RunTick(TickHost& host, ShellWalk& walk);

}  // namespace vantrel
