// The client site of the web browser control, and the steps that bring the control to life in a
// window and take it down again without leaving a reference behind.
#include "framework/browser_host.h"

#include "framework/com_values.h"

namespace vantrel {

namespace {

LONG g_live_sites = 0;

// A navigation started after an earlier one has run is posted to the control's own window. Were
// that window closed first, the work would never run nor be dropped, and the control would keep
// itself alive (seen under Wine). So what is already queued for it is delivered before closing;
// the bound keeps a control that posts anew from holding the caller.
void DeliverQueuedWork(HWND control) {
  if (!control) return;
  MSG msg;
  for (int i = 0; i < 64 && PeekMessageW(&msg, control, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE); ++i) {
    DispatchMessageW(&msg);
  }
}

}  // namespace

// Tells the control where it lives: the parent window and its rectangle. The control also asks
// for a frame, so the site is its own frame; it has no menus, tool space or status line to offer.
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  BrowserSite(HWND parent, RECT bounds) : parent_(parent), bounds_(bounds) {
    InterlockedIncrement(&g_live_sites);
  }
  void SetBounds(RECT bounds) { bounds_ = bounds; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite)) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) ||
               IsEqualIID(riid, IID_IOleInPlaceFrame)) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite: nothing is stored, so there is nothing to save, name or contain.
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, shared by the site and the frame.
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = parent_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) override {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    AddRef();
    *frame = this;
    *document = nullptr;
    // The clip equals the position so the control keeps its full size even where it reaches
    // past the parent's client area; the parent window clips what is drawn.
    *position = bounds_;
    *clip = bounds_;
    info->fMDIApp = FALSE;
    info->hwndFrame = GetAncestor(parent_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // The host alone decides the rectangle (SetBounds); the control's wish is not granted.
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or status line.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
    return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
  }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  ~BrowserSite() { InterlockedDecrement(&g_live_sites); }

  LONG refs_ = 1;
  HWND parent_;
  RECT bounds_;
};

BrowserHost::BrowserHost() = default;

BrowserHost::~BrowserHost() {
  Destroy();
}

long BrowserHost::LiveSites() {
  return InterlockedCompareExchange(&g_live_sites, 0, 0);
}

bool BrowserHost::Create(HWND parent, RECT pixels) {
  Destroy();
  if (!IsWindow(parent)) return false;
  if (SUCCEEDED(Activate(parent, pixels))) return true;
  Destroy();
  return false;
}

HRESULT BrowserHost::Activate(HWND parent, RECT pixels) {
  site_ = ComPtr<BrowserSite>(new BrowserSite(parent, pixels));
  IOleClientSite* site = site_.Get();

  HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(object_.Put()));
  if (FAILED(hr)) return hr;
  // The control asks for its site before anything else (OLEMISC_SETCLIENTSITEFIRST).
  hr = object_->SetClientSite(site);
  if (FAILED(hr)) return hr;
  ComPtr<IPersistStreamInit> persist;
  if (SUCCEEDED(object_.As(persist))) {
    hr = persist->InitNew();
    if (FAILED(hr)) return hr;
  }
  hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, parent, &pixels);
  if (FAILED(hr)) return hr;
  return object_.As(browser_);
}

void BrowserHost::SetBounds(RECT pixels) {
  if (!site_) return;
  site_->SetBounds(pixels);
  ComPtr<IOleInPlaceObject> inplace;
  if (object_ && SUCCEEDED(object_.As(inplace))) inplace->SetObjectRects(&pixels, &pixels);
}

HRESULT BrowserHost::Navigate(const std::wstring& address) {
  if (!browser_) return E_UNEXPECTED;
  Bstr url(address);
  if (!url.Get()) return E_OUTOFMEMORY;
  // Flags, target frame, post data and headers are left out, as a caller giving the address
  // alone leaves them.
  Variant omitted;
  return browser_->Navigate(url.Get(), omitted.Put(), omitted.Put(), omitted.Put(), omitted.Put());
}

void BrowserHost::Destroy() {
  // Tear-down goes on past a failing step: every reference below must go whatever the control
  // answers, so the results are not examined.
  if (object_) {
    DeliverQueuedWork(ControlWindow());
    ComPtr<IOleInPlaceObject> inplace;
    if (SUCCEEDED(object_.As(inplace))) inplace->InPlaceDeactivate();
    object_->Close(OLECLOSE_NOSAVE);
    // Close keeps the site for a later DoVerb; this lets it go.
    object_->SetClientSite(nullptr);
  }
  browser_.Reset();
  object_.Reset();
  site_.Reset();
}

HWND BrowserHost::ControlWindow() const {
  ComPtr<IOleInPlaceObject> inplace;
  HWND window = nullptr;
  if (!object_ || FAILED(object_.As(inplace)) || FAILED(inplace->GetWindow(&window))) {
    return nullptr;
  }
  return window;
}

}  // namespace vantrel
