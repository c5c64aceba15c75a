// Reads and calls on the shell's browser windows through COM. Every call's HRESULT becomes a
// value or a failure here, in one place; nothing is decided.
#include "watcher/shell_scan.h"

#include <oleauto.h>

#include <memory>

#include "framework/com_values.h"

namespace vantrel {

namespace {

// The default interface of an HTML document: answering to it is the scan's type test.
const IID kDispHtmlDocument = {
    0x3050F55F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

// A property read by name at run time, as a script would do it.
HRESULT GetByName(IDispatch* object, const wchar_t* name, Variant& out) {
  if (!object) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out.Put(),
                        nullptr, nullptr);
}

template <class Getter>
Read<std::wstring> ReadText(IWebBrowser2* browser, Getter get) {
  if (!browser) return std::nullopt;
  Bstr text;
  if (FAILED((browser->*get)(text.Put()))) return std::nullopt;
  return text.Text();
}

// What one try creates, owned by its helper thread.
struct CreationRequest {
  CLSID clsid;
  IID iid;
};

// The helper thread of one try: its exit code is the creation's HRESULT.
DWORD WINAPI TryCreation(void* param) {
  const std::unique_ptr<CreationRequest> request(static_cast<CreationRequest*>(param));
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return static_cast<DWORD>(hr);
  {
    ComPtr<IUnknown> made;
    hr = CoCreateInstance(request->clsid, nullptr, CLSCTX_ALL, request->iid, made.PutVoid());
  }
  CoUninitialize();
  return static_cast<DWORD>(SUCCEEDED(hr) ? S_OK : hr);
}

}  // namespace

bool CreationProbe::PollOrStartTry() {
  if (running_) {
    if (WaitForSingleObject(running_.Get(), 0) == WAIT_TIMEOUT) return false;
    DWORD code = STILL_ACTIVE;
    if (!GetExitCodeThread(running_.Get(), &code) || code == STILL_ACTIVE) {
      code = static_cast<DWORD>(E_FAIL);
    }
    running_.Reset();
    if (SUCCEEDED(static_cast<HRESULT>(code))) {
      succeeded_ = true;
    } else {
      Failed();
    }
  }
  if (succeeded_) return true;
  if (!failedBefore_ || GetTickCount64() - failedAt_ >= kRetryPauseMs) StartTry();
  return false;
}

void CreationProbe::Failed() {
  succeeded_ = false;
  failedBefore_ = true;
  failedAt_ = GetTickCount64();
}

void CreationProbe::StartTry() {
  auto request = std::make_unique<CreationRequest>(CreationRequest{clsid_, iid_});
  running_.Reset(CreateThread(nullptr, 0, TryCreation, request.get(), 0, nullptr));
  if (running_) {
    request.release();  // the thread owns it now
  } else {
    Failed();
  }
}

Read<std::wstring> ShellBrowser::LocationName() {
  return ReadText(browser_.Get(), &IWebBrowser2::get_LocationName);
}

Read<std::wstring> ShellBrowser::LocationURL() {
  return ReadText(browser_.Get(), &IWebBrowser2::get_LocationURL);
}

Read<bool> ShellBrowser::MenuBar() {
  VARIANT_BOOL shown = VARIANT_FALSE;
  if (!browser_ || FAILED(browser_->get_MenuBar(&shown))) return std::nullopt;
  return shown != VARIANT_FALSE;
}

bool ShellBrowser::TakeDocument() {
  // A window is judged by its own document only: a failed read leaves it with none.
  document_.Reset();
  return browser_ && SUCCEEDED(browser_->get_Document(document_.Put()));
}

Read<bool> ShellBrowser::DocumentIsHtml() {
  if (!document_) return false;
  ComPtr<IUnknown> html;
  return SUCCEEDED(document_->QueryInterface(kDispHtmlDocument, html.PutVoid()));
}

Read<bool> ShellBrowser::OpenerIsObject() {
  Variant parent;
  if (FAILED(GetByName(document_.Get(), L"parentWindow", parent))) return std::nullopt;
  const VARIANT& p = parent.Get();
  if (p.vt != VT_DISPATCH || !p.pdispVal) return std::nullopt;  // no window to ask
  Variant opener;
  if (FAILED(GetByName(p.pdispVal, L"opener", opener))) return std::nullopt;
  VARTYPE type = opener.Get().vt;
  // An object reference, a null one included, counts; any other kind of value does not.
  return type == VT_DISPATCH || type == VT_UNKNOWN;
}

bool ShellBrowser::Quit() {
  return browser_ && SUCCEEDED(browser_->Quit());
}

bool ShellWindowsWalk::Start() {
  walk_.Reset();
  if (!OpenBrowsers) {
    if (!creation_.PollOrStartTry()) return false;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL,
                                IID_PPV_ARGS(OpenBrowsers.Put())))) {
      creation_.Failed();
      return false;
    }
  }
  ComPtr<IUnknown> enumerator;
  if (FAILED(OpenBrowsers->_NewEnum(enumerator.Put())) || !enumerator) return false;
  return SUCCEEDED(enumerator->QueryInterface(IID_PPV_ARGS(walk_.Put())));
}

ScanWindow* ShellWindowsWalk::Next() {
  CurBrowser.Clear();
  Variant element;
  ULONG fetched = 0;
  if (!walk_ || walk_->Next(1, element.Put(), &fetched) != S_OK || fetched != 1) {
    walk_.Reset();
    return nullptr;
  }
  // An element that is not a browser ends the walk, as taking the next element failed.
  const VARIANT& v = element.Get();
  ComPtr<IWebBrowser2> browser;
  if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !v.punkVal ||
      FAILED(v.punkVal->QueryInterface(IID_PPV_ARGS(browser.Put())))) {
    walk_.Reset();
    return nullptr;
  }
  CurBrowser.Take(std::move(browser));
  return &CurBrowser;
}

}  // namespace vantrel
