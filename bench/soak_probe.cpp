// Keeps pop-ups appearing in the stand-in shell for some minutes while the real program watches
// it, and prints the program's handles, GUI objects and memory at the start, every minute and at
// the end, with how many windows it quit. Figures only. Arguments: [minutes] [silent]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "resource.h"
#include "harness.h"

namespace {

using fake_shell::FakeWindow;

constexpr int kExitMenuId = IDM_EXIT;

std::string Figure(const std::optional<DWORD>& v) {
  return v ? std::to_string(*v) : std::string("n/a");
}
std::string Megabytes(const std::optional<SIZE_T>& v) {
  if (!v) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(*v) / (1024.0 * 1024.0));
  return text;
}

void Sample(const char* when, double minutes, HANDLE program) {
  const harness::ResourceUse use = harness::MeasureResources(program);
  std::printf("%-6s %7.2f %8s %6s %6s %9s %11s\n", when, minutes, Figure(use.handles).c_str(),
              Figure(use.gdi_objects).c_str(), Figure(use.user_objects).c_str(),
              Megabytes(use.working_set).c_str(), Megabytes(use.private_bytes).c_str());
  std::fflush(stdout);
}

// One generation of the shell: fresh pop-ups (one that goes away on Quit, one that no longer
// answers after it, one that refuses it), a Gif window, and pages that stay.
std::vector<FakeWindow> Generation(unsigned g) {
  const std::string n = std::to_string(g);
  std::vector<FakeWindow> windows;
  auto popup = [&](const std::string& id, fake_shell::QuitEffect quit, unsigned failing) {
    FakeWindow w;
    w.id = id;
    w.title = L"Special offer";
    w.url = L"http://popup.example/" + harness::Widen(id);
    w.menuBar = false;
    w.opener = fake_shell::OpenerKind::kObject;
    w.quit = quit;
    w.failing = failing;
    windows.push_back(w);
  };
  popup("popup-" + n, fake_shell::QuitEffect::kRemove, 0);
  popup("gone-" + n, fake_shell::QuitEffect::kFail, 0);
  if (g % 10 == 0) popup("refusing-" + n, fake_shell::QuitEffect::kRemove, fake_shell::kQuit);
  FakeWindow gif;
  gif.id = "gif-" + n;
  gif.title = L"banner.Gif";
  gif.url = L"http://example.com/banner" + harness::Widen(n);
  windows.push_back(gif);
  for (int i = 0; i < 3; ++i) {
    FakeWindow page;
    page.id = "page-" + std::to_string(i);
    page.title = L"Ordinary page";
    page.url = L"http://example.com/page" + std::to_wstring(i);
    windows.push_back(page);
  }
  return windows;
}

HWND SoundSelector(HWND main) {
  for (HWND child : harness::ChildWindows(main)) {
    if (GetParent(child) == main && harness::ClassName(child) == L"ComboBox" &&
        harness::Visible(child)) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const double minutes = argc > 1 ? std::max(0.1, _wtof(argv[1])) : 10.0;
  if (!harness::reg::SetString(L"Software\\Vantrel\\Eula", L"Eula", L"^") ||
      !fake_shell::RegisterFakeShell(fake_shell::ToWindowsPath(FAKE_SHELL_DLL))) {
    std::fprintf(stderr, "cannot prepare the registry\n");
    return 2;
  }
  std::wstring folder = harness::Env(L"VANTREL_RUN_DIR");
  if (folder.empty()) folder = L".";
  const std::wstring script = folder + L"\\soak-shell.txt", log = folder + L"\\soak-log.txt";
  SetEnvironmentVariableW(fake_shell::kScriptVariable, script.c_str());
  SetEnvironmentVariableW(fake_shell::kLogVariable, log.c_str());
  unsigned generation = 0;
  fake_shell::ShellFlags flags;
  flags.generation = generation;
  fake_shell::WriteShellScript(script, Generation(generation), flags);

  harness::Process program = harness::StartVantrel();
  HWND main = harness::WaitForTopLevel(program.Id(), {L"Vantrel", L"VantrelForm", true}, 120000);
  if (!main) {
    std::fprintf(stderr, "the main window did not show\n");
    return 1;
  }
  // A sound after every close, so the sound device is exercised too, unless told "silent".
  const bool silent = argc > 2 && std::wstring(argv[2]) == L"silent";
  if (HWND selector = SoundSelector(main); selector && !silent) {
    harness::SelectComboItem(selector, 2);  // " Beep"
  }
  Sleep(2000);

  std::printf("soak: %.1f minutes, a new shell generation every 100 ms, sound %s\n", minutes,
              silent ? "Silent" : "Beep");
  std::printf("%-6s %7s %8s %6s %6s %9s %11s\n", "when", "minutes", "handles", "GDI", "USER",
              "WS MB", "private MB");
  Sample("start", 0, program.Handle());
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG end = start + static_cast<ULONGLONG>(minutes * 60000);
  ULONGLONG nextSample = start + 60000;
  while (GetTickCount64() < end && program.Running()) {
    flags.generation = ++generation;
    fake_shell::WriteShellScript(script, Generation(generation), flags);
    Sleep(100);
    if (GetTickCount64() >= nextSample && GetTickCount64() < end) {
      Sample("", (GetTickCount64() - start) / 60000.0, program.Handle());
      nextSample += 60000;
    }
  }
  if (!program.Running()) {
    std::printf("the program ended during the soak (exit code %lu)\n", program.ExitCode());
    return 1;
  }
  Sample("end", (GetTickCount64() - start) / 60000.0, program.Handle());

  // How many generations the program met: each one's first pop-up is quit twice when met.
  const std::vector<std::string> lines = fake_shell::ReadShellLog(log);
  const auto quits = std::count_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("quit ", 0) == 0; });
  const auto met = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("quit popup-", 0) == 0;
  });
  std::printf("%u generations written, %lld met (pop-up quit), %lld Quit calls in all\n",
              generation, static_cast<long long>(met / 2), static_cast<long long>(quits));
  harness::PostCommand(main, kExitMenuId);
  program.WaitForExit(30000);
  return 0;
}
