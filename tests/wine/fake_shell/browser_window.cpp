// One scripted browser window as the collection hands it out: IWebBrowser2 with the members the
// program uses; every other member answers E_NOTIMPL.
#include "shell_state.h"

#include <exdisp.h>

namespace fake_shell {
namespace {

// Serves one scripted window of the shared ShellState. Both the state and the WindowRecord are
// held by shared_ptr, so a reference the program keeps still answers after Quit has taken the
// record out of the collection.
class BrowserWindow final : public VtableDispatch<IWebBrowser2>, public Counted {
 public:
  BrowserWindow(std::shared_ptr<ShellState> state, std::shared_ptr<WindowRecord> window)
      : state_(std::move(state)), window_(std::move(window)) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IWebBrowser2 derives in turn from IWebBrowserApp, IWebBrowser, IDispatch and IUnknown, so
    // the one cast below serves all five identities. Any other IID, the DispHTMLDocument type test
    // included, gets E_NOINTERFACE with *out left null.
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IWebBrowser &&
        riid != IID_IWebBrowserApp && riid != IID_IWebBrowser2) {
      return E_NOINTERFACE;
    }
    *out = static_cast<IWebBrowser2*>(this);
    // A successful QueryInterface must hand out a counted reference, which the caller later
    // releases.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefOnce(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseOnce(); }

  // The members the program reads and calls.
  STDMETHODIMP get_LocationName(BSTR* out) override {
    // LocationName answers the script's title and LocationURL its url. Both go through ReadText,
    // so failing bits, the dead state and read logging apply to them alike.
    return ReadText(kLocationName, "LocationName", window_->spec.title, out);
  }
  STDMETHODIMP get_LocationURL(BSTR* out) override {
    return ReadText(kLocationURL, "LocationURL", window_->spec.url, out);
  }
  STDMETHODIMP get_MenuBar(VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    // BeginRead runs before any value is written, so a scripted failure, a window dead after
    // quit=fail, or a logged read all come first. On failure *out is left as the caller passed it.
    HRESULT hr = state_->BeginRead(*window_, kMenuBar, "MenuBar");
    if (FAILED(hr)) return hr;
    *out = window_->spec.menuBar ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_Document(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = state_->BeginRead(*window_, kDocument, "Document");
    // A failed read returns its error with *out null. For document=none, BeginRead's success code
    // comes back with a null object, which the tests see as S_OK and no document.
    if (FAILED(hr) || window_->spec.document == DocumentKind::kNone) return hr;
    *out = NewPageObject(PageRole::kDocument, state_, window_);
    return S_OK;
  }
  STDMETHODIMP Quit() override {
    // The call is logged before any check, so every Quit, failing or not, gives one "quit <id>"
    // line. Quit does not go through BeginRead, so it is never logged as a read.
    ShellState::Log("quit " + window_->spec.id);
    // The checks run in order: a dead window answers RPC_E_DISCONNECTED; then a scripted kQuit
    // failure gives E_ACCESSDENIED and leaves the window listed; then quit=keep succeeds and
    // changes nothing.
    if (window_->dead) return RPC_E_DISCONNECTED;
    if (window_->spec.failing & kQuit) return E_ACCESSDENIED;
    if (window_->spec.quit == QuitEffect::kKeep) return S_OK;
    // Remove takes the record out of the collection. With quit=fail the record is also marked
    // dead, so later reads through any reference to it, and a second Quit, answer
    // RPC_E_DISCONNECTED.
    state_->Remove(*window_);
    if (window_->spec.quit == QuitEffect::kFail) window_->dead = true;
    return S_OK;
  }

  // IWebBrowser
  STDMETHODIMP GoBack() override { return E_NOTIMPL; }
  // Members the program does not use answer E_NOTIMPL without touching the state, so they are
  // never logged and no script setting affects them.
  STDMETHODIMP GoForward() override { return E_NOTIMPL; }
  STDMETHODIMP GoHome() override { return E_NOTIMPL; }
  STDMETHODIMP GoSearch() override { return E_NOTIMPL; }
  STDMETHODIMP Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP Refresh() override { return E_NOTIMPL; }
  STDMETHODIMP Refresh2(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP Stop() override { return E_NOTIMPL; }
  STDMETHODIMP get_Application(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Parent(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Container(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Type(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Left(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Left(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Top(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Top(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Width(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Width(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Height(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Height(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }

  // IWebBrowserApp
  STDMETHODIMP ClientToWindow(int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_FullName(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Path(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_StatusText(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StatusText(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_ToolBar(int*) override { return E_NOTIMPL; }
  STDMETHODIMP put_ToolBar(int) override { return E_NOTIMPL; }
  STDMETHODIMP put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }

  // IWebBrowser2
  STDMETHODIMP Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
  STDMETHODIMP ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  // Clears *out first so that every failure leaves null there, then asks BeginRead. The text is
  // copied by its length, so TAB or embedded nulls survive, and an empty title gives a zero-length
  // BSTR rather than null. Only a failed allocation gives E_OUTOFMEMORY.
  HRESULT ReadText(Member member, const char* name, const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = state_->BeginRead(*window_, member, name);
    if (FAILED(hr)) return hr;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  std::shared_ptr<ShellState> state_;
  std::shared_ptr<WindowRecord> window_;
};

}  // namespace

// Returns the window as IDispatch, the form an element takes inside a VT_DISPATCH. The conversion
// goes through the IWebBrowser2 base.
IDispatch* NewBrowserWindow(std::shared_ptr<ShellState> state,
                            std::shared_ptr<WindowRecord> window) {
  return new BrowserWindow(std::move(state), std::move(window));
}

}  // namespace fake_shell
