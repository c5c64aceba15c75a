// In-process use of the stand-in shell window collection: build one from a script without the
// DLL or its registration (benchmarks), and count the live COM objects of this module.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>

namespace fake_shell {

// Creates a collection scripted by the file at scriptPath (a Windows path; an empty path or a
// missing file gives no windows), exactly as the DLL's class factory does for the path in
// VANTREL_SHELL_SCRIPT, failing as it does when the script says "fail create" or "fail slowcreate".
HRESULT CreateFakeShellWindows(const std::wstring& scriptPath, REFIID riid, void** out);

// What the DLL works from: VANTREL_SHELL_SCRIPT of this process, or empty.
std::wstring ScriptPathFromEnvironment();

// Whether the script at scriptPath asks DllGetClassObject to fail.
bool ClassObjectFails(const std::wstring& scriptPath);

}  // namespace fake_shell

// Live COM objects (collections, enumerators, windows, documents...) of this module; the DLL
// exports it, so a test can see that every reference the program took was released.
extern "C" LONG WINAPI FakeShellObjectCount();
