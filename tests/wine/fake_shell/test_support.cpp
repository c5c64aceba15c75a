// Test-side helpers: writing the script atomically, reading the log, registering the DLL.
#include "fake_shell.h"

#include "framework/handles.h"

namespace fake_shell {

bool WriteShellScript(const std::wstring& path, const std::vector<FakeWindow>& windows,
                      const ShellFlags& flags) {
  const std::string text = FormatShellScript(windows, flags);
  // The script is written beside its target and then moved over it, so a reader sees either the
  // old content or the new, never a partial file.
  const std::wstring temporary = path + L".new";
  {
    // The handle is closed at the end of this block, before the move, so the move does not run
    // against an open, unshared handle.
    HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    vantrel::UniqueKernelHandle file(h);
    DWORD written = 0;
    if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      return false;
    }
  }
  // A reader of another process may hold the old file for a moment.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    Sleep(10);
  }
  return false;
}

std::vector<std::string> ReadShellLog(const std::wstring& path) {
  std::vector<std::string> lines;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lines;
  vantrel::UniqueKernelHandle file(h);
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  size_t start = 0;
  // Only complete lines count: text after the last newline, such as a line still being written, is
  // left out.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool RegisterFakeShell(const std::wstring& dllPath) {
  // Registers the DLL as the in-process server of the collection's class, under the class root of
  // HKLM.
  const std::wstring key =
      std::wstring(L"Software\\Classes\\CLSID\\") + kShellWindowsClsid + L"\\InprocServer32";
  vantrel::UniqueHKey server;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      server.Put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  auto setText = [&](const wchar_t* name, const std::wstring& value) {
    // The REG_SZ size in bytes includes the terminating null.
    DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(server.Get(), name, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
  };
  return setText(nullptr, dllPath) && setText(L"ThreadingModel", L"Apartment");
}

std::wstring ToWindowsPath(const std::string& path) {
  std::wstring out(path.begin(), path.end());
  // Relative paths and Windows-style paths pass through unchanged. An absolute Unix path gets
  // backslashes and a Z: prefix, so /tmp/a.dll becomes Z:\tmp\a.dll.
  if (out.empty() || out[0] != L'/') return out;
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return L"Z:" + out;
}

}  // namespace fake_shell
