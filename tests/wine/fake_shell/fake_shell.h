// Test-side interface of the stand-in shell window collection: the script that scripts its browser
// windows, the log of what the program did to them, and the registration of the stand-in DLL.
//
// clang-format off
// How a test uses it
//   RegisterFakeShell(ToWindowsPath(FAKE_SHELL_DLL));  once per prefix, under HKLM (Wine 8
//                                                      ignores HKCU for this class)
//   set VANTREL_SHELL_SCRIPT and VANTREL_SHELL_LOG (Windows paths) in the program's environment
//   WriteShellScript(script, {window, ...}, flags)     whenever the windows should change
//   ReadShellLog(log)                                  to see "quit <id>" lines
//
// The script: a UTF-8 text file, one item a line, fields separated by TAB characters.
//   # comment                         ignored, as are empty lines
//   generation<TAB>N                  any number; changing it is a content change (see below)
//   fail<TAB>create,newenum           collection faults, comma separated:
//     classobject  DllGetClassObject fails (CLASS_E_CLASSNOTAVAILABLE); with CLSCTX_ALL Wine's
//                  COM then tries the local server: explorer's collection when it runs (S_OK,
//                  and _NewEnum gives E_NOTIMPL)
//     create       IClassFactory::CreateInstance fails (E_FAIL), and so does CoCreateInstance
//     slowcreate   IClassFactory::CreateInstance waits kSlowCreateMs, then fails (E_FAIL): a
//                  shell that does not answer; it logs "create waiting" as it starts and
//                  "create failed" as it gives up
//     newenum      IShellWindows::_NewEnum fails (E_FAIL)
//     next         IEnumVARIANT::Next fails (E_FAIL)
//   log<TAB>reads                     also log every member read as "read <id> <member>"
//   window<TAB>key=value<TAB>...      one browser window, in collection order; keys:
//     id=w1                           name used in the log (default "w<line number>")
//     title=...                       LocationName                      (default empty)
//     url=...                         LocationURL                       (default empty)
//     menubar=0|1                     MenuBar                           (default 1)
//     document=html|folder|none       html: answers to DispHTMLDocument and has parentWindow;
//                                     folder: a document without parentWindow; none: Document
//                                     gives S_OK and a null object      (default html)
//     opener=object|null|empty|string opener of parentWindow: an object (VT_DISPATCH), a null
//                                     object (VT_DISPATCH, null), VT_EMPTY, or VT_BSTR "opener"
//                                                                       (default empty)
//     fail=LocationName,Quit,...      members whose reads (or call) fail with E_ACCESSDENIED:
//                                     LocationName LocationURL Document MenuBar parentWindow
//                                     opener Quit
//     quit=remove|keep|fail           what a successful Quit does: remove the window from the
//                                     collection (its held references still answer); keep it;
//                                     or remove it and make every later read through any
//                                     reference fail with RPC_E_DISCONNECTED   (default remove)
//   In title and url values, \t \n \r and \\ stand for TAB, newline, CR and a backslash.
//   A line with an unknown word, key or value is logged as "script-error <line> <text>" and
//   skipped whole.
//
// The stand-in re-reads the script whenever its content changes (checked at creation, get_Count,
// Item and _NewEnum), and then restores every window as written. A window removed by Quit stays
// removed while the content is unchanged: bump the generation to make it "appear" again. The state
// lives in each process that loaded the stand-in. Write the script with WriteShellScript: it
// replaces the file atomically.
//
// The log: VANTREL_SHELL_LOG names a file that gets one line per event, appended and closed at
// once: "quit <id>" for every Quit call (failing ones too), "read <id> <member>" when reads are
// logged (members as above, plus "DispHTMLDocument" for the document's type test).
// clang-format on
#pragma once

#include <string>
#include <vector>

namespace fake_shell {

// Members of a browser window and of its document, as bits for FakeWindow::failing.
enum Member : unsigned {
  kLocationName = 1u << 0,
  kLocationURL = 1u << 1,
  kDocument = 1u << 2,
  kMenuBar = 1u << 3,
  kParentWindow = 1u << 4,
  kOpener = 1u << 5,
  kQuit = 1u << 6,
};

enum class DocumentKind { kHtml, kFolder, kNone };
enum class OpenerKind { kObject, kNull, kEmpty, kString };
enum class QuitEffect { kRemove, kKeep, kFail };

struct FakeWindow {
  std::string id;
  std::wstring title;
  std::wstring url;
  bool menuBar = true;
  DocumentKind document = DocumentKind::kHtml;
  OpenerKind opener = OpenerKind::kEmpty;
  unsigned failing = 0;  // Member bits
  QuitEffect quit = QuitEffect::kRemove;
};

struct ShellFlags {
  unsigned generation = 0;
  bool failClassObject = false;
  bool failCreate = false;
  bool failNewEnum = false;
  bool failNext = false;
  bool logReads = false;
  bool failCreateSlowly = false;
};

struct ShellScript {
  std::vector<FakeWindow> windows;
  ShellFlags flags;
  std::vector<std::string> errors;  // "<line> <text>" of each line or key not understood
};

constexpr const wchar_t kScriptVariable[] = L"VANTREL_SHELL_SCRIPT";
constexpr const wchar_t kLogVariable[] = L"VANTREL_SHELL_LOG";
// How long the factory takes to fail under "fail slowcreate".
constexpr unsigned long kSlowCreateMs = 3000;

constexpr const wchar_t kShellWindowsClsid[] = L"{9BA05972-F6A8-11CF-A442-00A0C90A8F39}";

// The script's text (UTF-8) and back.
std::string FormatShellScript(const std::vector<FakeWindow>& windows, const ShellFlags& flags);
ShellScript ParseShellScript(const std::string& text);

// Writes the script to a temporary file beside path, then moves it over path.
bool WriteShellScript(const std::wstring& path, const std::vector<FakeWindow>& windows,
                      const ShellFlags& flags = {});

// The log's lines, without line ends; empty when the file does not exist.
std::vector<std::string> ReadShellLog(const std::wstring& path);

// Registers dllPath (a Windows path) as the in-process server of the shell's window collection
// under HKLM\Software\Classes, apartment-threaded. Needs the prefix's administrator (the default).
bool RegisterFakeShell(const std::wstring& dllPath);

// "/a/b" -> "Z:\a\b" (Wine maps Z: to the Unix root); other paths are returned unchanged.
std::wstring ToWindowsPath(const std::string& path);

}  // namespace fake_shell
