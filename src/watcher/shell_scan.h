// The scan's side of the shell: the collection of open browser windows and the reads and calls on
// one window. It performs them and reports success or failure; the scan rules decide.
#pragma once
#include <exdisp.h>

#include "framework/com_ptr.h"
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

// OpenBrowsers and CurBrowser: the collection is created by the first walk that finds it missing
// and then kept for the program's life; a failed creation is tried again at the next walk.
class ShellWindowsWalk : public ShellWalk {
 public:
  bool Start() override;
  ScanWindow* Next() override;
  void ReleaseDocument() override { CurBrowser.ReleaseDocument(); }

 private:
  ComPtr<IShellWindows> OpenBrowsers;
  ComPtr<IEnumVARIANT> walk_;
  ShellBrowser CurBrowser;
};

}  // namespace vantrel
