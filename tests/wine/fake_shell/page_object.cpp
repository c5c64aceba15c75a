// The script objects behind a browser window: its document (the HTML type test and parentWindow),
// the document's window (opener) and the opener itself, all reached by name through IDispatch.
#include "shell_state.h"

namespace fake_shell {
namespace {

// {3050F55F-98B5-11CF-BB82-00AA00BDCE0B}: the default interface of an HTML document.
constexpr GUID kDispHTMLDocument = {
    0x3050f55f, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};
// The one DISPID each role answers to; which name maps to it depends on the role, as MemberName
// shows.
constexpr DISPID kOnlyMember = 1;

// One class plays three roles: the document, the window returned by its parentWindow, and that
// window's opener. Every object made for one window shares the same ShellState and WindowRecord,
// so a failing or dead window fails reads through any of them.
class PageObject final : public IDispatch, public Counted {
 public:
  PageObject(PageRole role, std::shared_ptr<ShellState> state, std::shared_ptr<WindowRecord> window)
      : role_(role), state_(std::move(state)), window_(std::move(window)) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool answers = riid == IID_IUnknown || riid == IID_IDispatch;
    // A DispHTMLDocument query is logged before it is answered, and it succeeds only on a document
    // whose script kind is html. For the other roles the GUID matches nothing, so it yields
    // E_NOINTERFACE.
    if (riid == kDispHTMLDocument && role_ == PageRole::kDocument) {
      if (state_->Flags().logReads)
        ShellState::Log("read " + window_->spec.id + " DispHTMLDocument");
      answers = window_->spec.document == DocumentKind::kHtml;
    }
    if (!answers) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefOnce(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseOnce(); }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  // Script names are not case-sensitive.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Every id is set to DISPID_UNKNOWN first, so a failed lookup never leaves stale values; only
    // a request for a single name can succeed.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const wchar_t* member = MemberName();
    if (count != 1 || !member || !names[0] || lstrcmpiW(names[0], member) != 0) {
      return DISP_E_UNKNOWNNAME;
    }
    ids[0] = kOnlyMember;
    return S_OK;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    // The PROPERTYGET bit only has to be present, so a call flagged both METHOD and PROPERTYGET is
    // accepted as well.
    if (id != kOnlyMember || !MemberName() || !(flags & DISPATCH_PROPERTYGET)) {
      return DISP_E_MEMBERNOTFOUND;
    }
    if (params && (params->cArgs != 0 || params->cNamedArgs != 0)) return DISP_E_BADPARAMCOUNT;
    if (!result) return E_POINTER;
    // Clearing the result first means the kEmpty opener case returns VT_EMPTY without setting
    // anything.
    VariantInit(result);
    return role_ == PageRole::kDocument ? ReadParentWindow(*result) : ReadOpener(*result);
  }

 private:
  // An html document answers to parentWindow and a parent window answers to opener. Opener objects
  // and non-html documents have no name, so every lookup and invoke on them fails.
  const wchar_t* MemberName() const {
    if (role_ == PageRole::kDocument && window_->spec.document == DocumentKind::kHtml) {
      return L"parentWindow";
    }
    return role_ == PageRole::kParentWindow ? L"opener" : nullptr;
  }

  HRESULT ReadParentWindow(VARIANT& result) {
    // BeginRead may log the read. It then fails with RPC_E_DISCONNECTED for a dead window, or with
    // E_ACCESSDENIED when this member is in the window's failing set.
    HRESULT hr = state_->BeginRead(*window_, kParentWindow, "parentWindow");
    if (FAILED(hr)) return hr;
    result.vt = VT_DISPATCH;
    // The new object carries one reference, which passes to the caller through the VARIANT.
    result.pdispVal = NewPageObject(PageRole::kParentWindow, state_, window_);
    return S_OK;
  }

  HRESULT ReadOpener(VARIANT& result) {
    HRESULT hr = state_->BeginRead(*window_, kOpener, "opener");
    if (FAILED(hr)) return hr;
    // Each opener kind yields a different VARIANT: a fresh object, a null VT_DISPATCH, VT_EMPTY,
    // or the text opener as a BSTR.
    switch (window_->spec.opener) {
      case OpenerKind::kObject:
        result.vt = VT_DISPATCH;
        result.pdispVal = NewPageObject(PageRole::kOpener, state_, window_);
        break;
      case OpenerKind::kNull:
        result.vt = VT_DISPATCH;
        result.pdispVal = nullptr;
        break;
      case OpenerKind::kEmpty:
        break;
      case OpenerKind::kString:
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocString(L"opener");
        if (!result.bstrVal) return E_OUTOFMEMORY;
        break;
    }
    return S_OK;
  }

  const PageRole role_;
  std::shared_ptr<ShellState> state_;
  std::shared_ptr<WindowRecord> window_;
};

}  // namespace

IDispatch* NewPageObject(PageRole role, std::shared_ptr<ShellState> state,
                         std::shared_ptr<WindowRecord> window) {
  return new PageObject(role, std::move(state), std::move(window));
}

}  // namespace fake_shell
