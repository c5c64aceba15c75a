// The stand-in collection (IShellWindows) and its enumerator: each walk sees the script's windows
// as they are when it starts and hands out a fresh reference for every element.
#include "fake_shell_objects.h"
#include "shell_state.h"

#include <exdisp.h>

#include "framework/com_values.h"

namespace fake_shell {
namespace {

// Walks a fixed copy of the window list taken when the enumerator was made, so later script
// changes or Quit removals do not shift its position.
class WindowEnum final : public IEnumVARIANT, public Counted {
 public:
  WindowEnum(std::shared_ptr<ShellState> state, WindowList windows, size_t next = 0)
      : state_(std::move(state)), windows_(std::move(windows)), next_(next) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumVARIANT) return E_NOINTERFACE;
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefOnce(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseOnce(); }

  STDMETHODIMP Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    // A null fetched count is allowed only when exactly one item is asked for.
    if (!items || (!fetched && count != 1)) return E_POINTER;
    // The failNext flag is read again on every call, so a script rewritten mid-walk can make later
    // calls fail.
    if (state_->Flags().failNext) return E_FAIL;
    ULONG n = 0;
    for (; n < count && next_ < windows_.size(); ++n, ++next_) {
      VariantInit(&items[n]);
      items[n].vt = VT_DISPATCH;
      // Each element gets its own new browser-window object, whose single reference belongs to the
      // caller.
      items[n].pdispVal = NewBrowserWindow(state_, windows_[next_]);
    }
    if (fetched) *fetched = n;
    // Example: with three windows, next_ at 2 and count 2, one item is returned, fetched is 1, and
    // the result is S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    // Skipping is clamped at the end: with three windows, next_ at 2 and Skip(5), next_ becomes 3
    // and the result is S_FALSE.
    size_t left = windows_.size() - next_;
    next_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    next_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = new WindowEnum(state_, windows_, next_);
    return S_OK;
  }

 private:
  std::shared_ptr<ShellState> state_;
  const WindowList windows_;
  size_t next_;
};

class ShellWindows final : public VtableDispatch<IShellWindows>, public Counted {
 public:
  explicit ShellWindows(std::shared_ptr<ShellState> state) : state_(std::move(state)) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IShellWindows) {
      return E_NOINTERFACE;
    }
    *out = static_cast<IShellWindows*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefOnce(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseOnce(); }

  STDMETHODIMP get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    // Each query re-reads the script first, so the count follows the file's current content.
    state_->Refresh();
    *count = static_cast<LONG>(state_->Windows().size());
    return S_OK;
  }
  STDMETHODIMP Item(VARIANT index, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    vantrel::Variant number;
    // Any index type that the OLE conversion turns into a 32-bit integer is accepted; other types
    // give E_INVALIDARG.
    if (FAILED(VariantChangeType(number.Put(), &index, 0, VT_I4))) return E_INVALIDARG;
    const LONG at = number.Get().lVal;
    state_->Refresh();
    WindowList windows = state_->Windows();
    // An index outside the list yields S_FALSE with a null result, not an error.
    if (at < 0 || static_cast<size_t>(at) >= windows.size()) return S_FALSE;
    *out = NewBrowserWindow(state_, windows[at]);
    return S_OK;
  }
  STDMETHODIMP _NewEnum(IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Refreshing before the flag check lets a newly written newenum fault take effect.
    state_->Refresh();
    if (state_->Flags().failNewEnum) return E_FAIL;
    *out = static_cast<IEnumVARIANT*>(new WindowEnum(state_, state_->Windows()));
    return S_OK;
  }

  // Registration and navigation callbacks are not scripted; they all report E_NOTIMPL.
  STDMETHODIMP Register(IDispatch*, LONG, int, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP RegisterPending(LONG, VARIANT*, VARIANT*, int, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Revoke(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP OnNavigate(LONG, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP OnActivated(LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP FindWindowSW(VARIANT*, VARIANT*, int, LONG*, int, IDispatch**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP OnCreated(LONG, IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP ProcessAttachDetach(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<ShellState> state_;
};

}  // namespace

HRESULT CreateFakeShellWindows(const std::wstring& scriptPath, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::shared_ptr<ShellState> state = ShellState::For(scriptPath);
  state->Refresh();
  // The slow failure is checked before the plain one. It logs both before and after its wait, so a
  // test can see that creation was in progress.
  if (state->Flags().failCreateSlowly) {
    ShellState::Log("create waiting");
    Sleep(kSlowCreateMs);
    ShellState::Log("create failed");
    return E_FAIL;
  }
  if (state->Flags().failCreate) return E_FAIL;
  IShellWindows* windows = new ShellWindows(state);
  // The new object holds one reference. QueryInterface adds the caller's reference and Release
  // drops the initial one, so for an unsupported riid the object is deleted and out stays null.
  HRESULT hr = windows->QueryInterface(riid, out);
  windows->Release();
  return hr;
}

}  // namespace fake_shell
