// Times the scan's tick (RunTick over the shell walk) against the stand-in shell with 0, 10 and 100
// windows that stay open, next to a baseline making only the same platform calls on the same
// objects; then what one sound after a close costs the tick. Arguments: [ticks per round] [sounds].
#include <windows.h>
#include <exdisp.h>
#include <ole2.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "fake_shell.h"
#include "framework/app.h"
#include "framework/com_ptr.h"
#include "framework/com_values.h"
#include "framework/controls.h"
#include "framework/mm_control.h"
#include "watcher/capture_list.h"
#include "watcher/scan_rules.h"
#include "watcher/shell_scan.h"

namespace {

using vantrel::ComPtr;
using vantrel::Read;

const IID kDispHtmlDocument = {
    0x3050F55F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

// What the main window's Control::Text calls, so both sides read the controls the same way.
using vantrel::WindowText;

// Stand-ins for Pausebtn and Combo1: real controls, read as the main window reads them.
struct Controls {
  HWND owner = nullptr, pause = nullptr, allowed = nullptr;
  Controls() {
    owner = CreateWindowExW(0, L"STATIC", L"tick bench", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                            nullptr, nullptr, nullptr);
    pause = CreateWindowExW(0, L"BUTTON", L"Pause", WS_CHILD, 0, 0, 80, 20, owner, nullptr, nullptr,
                            nullptr);
    allowed = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN, 0, 30, 80, 200, owner,
                              nullptr, nullptr, nullptr);
  }
  ~Controls() { DestroyWindow(owner); }
};

// The main window's side of a tick with the sound left out.
class BenchHost : public vantrel::TickHost {
 public:
  explicit BenchHost(const Controls& c) : c_(c) {}
  Read<std::wstring> PauseCaption() override { return WindowText(c_.pause); }
  Read<int16_t> ShiftState() override { return GetAsyncKeyState(VK_SHIFT); }
  Read<std::wstring> AllowedPage() override { return WindowText(c_.allowed); }
  vantrel::CaptureList& Captures() override { return captures_; }
  void PlaySound() override {}
  void ShowPageView() override {}

 private:
  // Only closing ticks are timed: nothing is ever captured.
  struct NoCaptures : vantrel::CaptureList {
    int ListCount() override { return 0; }
    void AddItem(const std::wstring&) override {}
    bool RemoveItem(int) override { return false; }
    bool SetListIndex(int) override { return false; }
    std::wstring Text() override { return {}; }
    int RemovalIndex() override { return 0; }
  };
  const Controls& c_;
  NoCaptures captures_;
};

// What one tick of the baseline calls per window that stays open: Document; LocationName x4,
// MenuBar and the type test (gate); MenuBar, parentWindow, opener (first rule); LocationName x3,
// LocationURL, parentWindow, opener (second rule).
class Baseline {
 public:
  Baseline(const Controls& c, ComPtr<IShellWindows> shell) : c_(c), shell_(std::move(shell)) {}

  // Returns the number of windows walked.
  int Tick() {
    WindowText(c_.pause);
    GetAsyncKeyState(VK_SHIFT);
    ComPtr<IUnknown> unknown;
    ComPtr<IEnumVARIANT> walk;
    if (FAILED(shell_->_NewEnum(unknown.Put())) ||
        FAILED(unknown->QueryInterface(IID_PPV_ARGS(walk.Put())))) {
      return -1;
    }
    int windows = 0;
    for (;;) {
      ComPtr<IWebBrowser2> browser;
      {
        vantrel::Variant element;
        ULONG fetched = 0;
        if (walk->Next(1, element.Put(), &fetched) != S_OK || fetched != 1) break;
        element.Get().punkVal->QueryInterface(IID_PPV_ARGS(browser.Put()));
      }
      WindowText(c_.allowed);
      Window(browser.Get());
      ++windows;
    }
    return windows;
  }

 private:
  static void Name(IWebBrowser2* b) {
    vantrel::Bstr s;
    b->get_LocationName(s.Put());
  }
  static void Url(IWebBrowser2* b) {
    vantrel::Bstr s;
    b->get_LocationURL(s.Put());
  }
  static void MenuBar(IWebBrowser2* b) {
    VARIANT_BOOL shown = VARIANT_FALSE;
    b->get_MenuBar(&shown);
  }
  static void ByName(IDispatch* object, const wchar_t* name, VARIANT* out) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    DISPPARAMS none{};
    object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr,
                   nullptr);
  }
  static void Opener(IDispatch* document) {
    vantrel::Variant parent, opener;
    ByName(document, L"parentWindow", parent.Put());
    ByName(parent.Get().pdispVal, L"opener", opener.Put());
  }
  static void Window(IWebBrowser2* b) {
    ComPtr<IDispatch> document;
    b->get_Document(document.Put());
    for (int i = 0; i < 4; ++i) Name(b);
    MenuBar(b);
    ComPtr<IUnknown> html;
    document->QueryInterface(kDispHtmlDocument, html.PutVoid());
    MenuBar(b);
    Opener(document.Get());
    for (int i = 0; i < 3; ++i) Name(b);
    Url(b);
    Opener(document.Get());
  }

  const Controls& c_;
  ComPtr<IShellWindows> shell_;
};

// Microseconds per call of `tick`, the best of a few rounds (the least disturbed by the rest of
// the machine).
template <class Tick>
double MicrosPerTick(int ticks, Tick tick) {
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const double start = Seconds();
    for (int i = 0; i < ticks; ++i) tick();
    best = std::min(best, (Seconds() - start) * 1e6 / ticks);
  }
  return best;
}

std::vector<fake_shell::FakeWindow> OrdinaryWindows(int count) {
  std::vector<fake_shell::FakeWindow> windows;
  for (int i = 0; i < count; ++i) {
    fake_shell::FakeWindow w;
    w.id = "w" + std::to_string(i);
    w.title = L"Ordinary page " + std::to_wstring(i);
    w.url = L"http://example.com/page" + std::to_wstring(i);
    w.menuBar = true;
    w.document = fake_shell::DocumentKind::kHtml;
    w.opener = fake_shell::OpenerKind::kEmpty;
    w.quit = fake_shell::QuitEffect::kKeep;
    windows.push_back(w);
  }
  return windows;
}

// The wave files lie beside the program: build/<dir>/dist, next to this bench's folder.
std::wstring WaveFolder() {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe);
  folder.resize(folder.find_last_of(L"\\/"));
  return folder.substr(0, folder.find_last_of(L"\\/")) + L"\\dist";
}

// PlaySound's steps for Beep (Close, FileName, Open, Play) on the device as start-up prepares it:
// the time a tick spends on each sound after a close, step by step.
void TimeSounds(int sounds) {
  if (sounds <= 0) return;
  vantrel::MMControl device;
  device.SetNotify(false);
  device.SetWait(true);
  device.SetShareable(false);
  device.SetDeviceType(L"WaveAudio");
  const std::wstring file = WaveFolder() + L"\\beep.wav";
  double close = 0, open = 0, play = 0;
  try {
    device.SetCommand(L"Open");
    for (int i = 0; i < sounds; ++i) {
      double t = Seconds();
      device.SetCommand(L"Close");
      close += Seconds() - t;
      device.SetFileName(file);
      t = Seconds();
      device.SetCommand(L"Open");
      open += Seconds() - t;
      t = Seconds();
      device.SetCommand(L"Play");
      play += Seconds() - t;
    }
  } catch (const vantrel::app::Error& e) {
    std::printf("sound not timed: %ls\n", e.Message().c_str());
    return;
  }
  auto ms = [&](double s) { return s * 1000 / sounds; };
  std::printf("one sound after a close: %.2f ms (Close %.2f, Open %.2f, Play %.2f), mean of %d\n",
              ms(close + open + play), ms(close), ms(open), ms(play), sounds);
}

// The walk makes its collection only after a try on a helper thread has succeeded; until then it
// cannot start. Wait for that, so every tick timed below walks the collection.
bool WaitForWalk(vantrel::ShellWalk& walk) {
  for (int i = 0; i < 3000; ++i) {
    const bool started = walk.Start();
    walk.ReleaseDocument();
    if (started) return true;
    Sleep(10);
  }
  return false;
}

std::wstring ScratchFolder() {
  wchar_t buffer[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"VANTREL_RUN_DIR", buffer, MAX_PATH) > 0) return buffer;
  GetTempPathW(MAX_PATH, buffer);
  return buffer;
}

// Every COM object of the run lives in here, so all are gone before the apartment is.
int RunBench(int ticks, int sounds) {
  if (!fake_shell::RegisterFakeShell(fake_shell::ToWindowsPath(FAKE_SHELL_DLL))) {
    std::fprintf(stderr, "cannot register the stand-in shell (HKLM)\n");
    return 2;
  }
  const std::wstring script = ScratchFolder() + L"\\tick-bench-shell.txt";
  SetEnvironmentVariableW(fake_shell::kScriptVariable, script.c_str());
  SetEnvironmentVariableW(fake_shell::kLogVariable, nullptr);

  Controls controls;
  BenchHost host(controls);
  vantrel::ShellWindowsWalk walk;
  ComPtr<IShellWindows> shell;
  if (FAILED(
          CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(shell.Put())))) {
    std::fprintf(stderr, "cannot create the stand-in shell's collection\n");
    return 2;
  }
  Baseline baseline(controls, shell);
  if (!WaitForWalk(walk)) {
    std::fprintf(stderr, "the walk cannot start\n");
    return 2;
  }

  std::printf("tick bench: %d ticks per round, best of 5 rounds\n", ticks);
  std::printf("per window = (tick - tick with no window) / windows\n");
  std::printf("%8s %14s %14s %16s %16s %7s\n", "windows", "ours us/tick", "base us/tick",
              "ours us/window", "base us/window", "ratio");
  double emptyOurs = 0, emptyBase = 0;
  for (int count : {0, 10, 100}) {
    if (!fake_shell::WriteShellScript(script, OrdinaryWindows(count))) return 2;
    // Both sides must really walk every window, or the figures mean nothing.
    int walked = 0;
    if (walk.Start()) {
      while (walk.Next()) ++walked;
    }
    walk.ReleaseDocument();
    if (walked != count || baseline.Tick() != count) {
      std::fprintf(stderr, "walked %d windows, expected %d\n", walked, count);
      return 2;
    }
    for (int i = 0; i < 50; ++i) vantrel::RunTick(host, walk);  // warm up
    const double ours = MicrosPerTick(ticks, [&] { vantrel::RunTick(host, walk); });
    const double base = MicrosPerTick(ticks, [&] { baseline.Tick(); });
    if (count == 0) {
      emptyOurs = ours;
      emptyBase = base;
    }
    // Per window: what each window adds to a tick beyond the walk's fixed cost.
    const double perOurs = count ? (ours - emptyOurs) / count : 0;
    const double perBase = count ? (base - emptyBase) / count : 0;
    std::printf("%8d %14.2f %14.2f %16.3f %16.3f %7.3f\n", count, ours, base, perOurs, perBase,
                ours / base);
  }
  std::printf("goal: ours <= 1.25 x baseline (reported, not enforced)\n");
  TimeSounds(sounds);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int ticks = argc > 1 ? std::max(1, _wtoi(argv[1])) : 2000;
  const int sounds = argc > 2 ? _wtoi(argv[2]) : 20;
  if (FAILED(OleInitialize(nullptr))) return 2;
  const int result = RunBench(ticks, sounds);
  OleUninitialize();
  return result;
}
