// The scan's side of the shell: the collection of open browser windows and the reads and calls on
// one window. It performs them and reports success or failure; the scan rules decide.
#pragma once
#include <exdisp.h>

#include "framework/com_ptr.h"
#include "framework/handles.h"
#include "watcher/scan_rules.h"

namespace vantrel {

// One element of the walk, taken as a browser, with the document of its current turn.
class ShellBrowser : public ScanWindow {
 public:
  void Take(ComPtr<IWebBrowser2> browser) { browser_ = std::move(browser); }
  void Clear() {
    browser_.Reset();
    document_.Reset();
  }
  void ReleaseDocument() { document_.Reset(); }

  Read<std::wstring> LocationName() override;
  Read<std::wstring> LocationURL() override;
  Read<bool> MenuBar() override;
  bool TakeDocument() override;
  Read<bool> DocumentIsHtml() override;
  Read<bool> OpenerIsObject() override;
  bool Quit() override;

 private:
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IDispatch> document_;
};

// Tries to create an object of a COM class on a helper thread, in an apartment of its own, and
// releases it there: activating a class whose server does not answer can take seconds to fail,
// and the thread that asks must not wait on it. At most one try is under way at a time; after a
// failure the next one starts no sooner than kRetryPauseMs later. A try under way never holds up
// the end of the program: nothing waits for it, and ending the process ends it.
class CreationProbe {
 public:
  static constexpr ULONGLONG kRetryPauseMs = 1000;

  CreationProbe(const CLSID& clsid, const IID& iid) : clsid_(clsid), iid_(iid) {}

  // Collects the outcome of a try that has ended; true once a try has succeeded. Otherwise starts
  // a try (a helper thread) when none is under way and the pause after the last failure is over,
  // and gives false without waiting.
  bool PollOrStartTry();
  // The caller's own creation failed after a try had succeeded: try again after the pause.
  void Failed();

 private:
  void StartTry();

  const CLSID clsid_;
  const IID iid_;
  UniqueKernelHandle running_;  // the helper thread of the try under way
  bool succeeded_ = false;
  bool failedBefore_ = false;
  ULONGLONG failedAt_ = 0;  // GetTickCount64 of the last failure
};

// OpenBrowsers and CurBrowser: the collection is created by the first walk that finds it missing
// and then kept for the program's life; a failed creation is tried again at a later walk. The
// walk creates it on its own thread only after a helper's try has succeeded, so that creating it
// is quick; until then the walk cannot start.
class ShellWindowsWalk : public ShellWalk {
 public:
  bool Start() override;
  ScanWindow* Next() override;
  void ReleaseDocument() override { CurBrowser.ReleaseDocument(); }

 private:
  ComPtr<IShellWindows> OpenBrowsers;
  ComPtr<IEnumVARIANT> walk_;
  ShellBrowser CurBrowser;
  CreationProbe creation_{CLSID_ShellWindows, IID_IShellWindows};
};

}  // namespace vantrel
