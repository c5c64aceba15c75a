// Hosts the system's web browser control inside a window as an in-place active OLE object,
// with our own small client site and no ATL.
#pragma once
#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include <string>

#include "framework/com_ptr.h"

namespace vantrel {

class BrowserSite;

// One browser control in one parent window. The calling thread must have called OleInitialize,
// and every call must come from that thread. Create and Destroy may repeat any number of times.
class BrowserHost {
 public:
  BrowserHost();
  ~BrowserHost();
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // Places the control at `pixels` in the parent's client coordinates; false leaves nothing behind.
  bool Create(HWND parent, RECT pixels);
  // The rectangle is not clipped to the parent: the control may reach past its client area.
  void SetBounds(RECT pixels);
  // Starts loading `address` as given; what becomes of the page is the control's affair.
  HRESULT Navigate(const std::wstring& address);
  void Destroy();
  HWND ControlWindow() const;

  // Client sites alive in this process: a site outliving Destroy means the control kept a
  // reference to it.
  static long LiveSites();

 private:
  HRESULT Activate(HWND parent, RECT pixels);

  ComPtr<BrowserSite> site_;
  ComPtr<IOleObject> object_;
  ComPtr<IWebBrowser2> browser_;
};

}  // namespace vantrel
