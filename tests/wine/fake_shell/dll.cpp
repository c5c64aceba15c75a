// The in-process server: one class factory for the shell's window collection, backed by the
// script named in VANTREL_SHELL_SCRIPT.
#include "fake_shell_objects.h"

#include <exdisp.h>

namespace {

LONG g_serverLocks = 0;

// One static factory for the module's life, so it counts no references of its own.
class ShellWindowsFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (out) *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return fake_shell::CreateFakeShellWindows(fake_shell::ScriptPathFromEnvironment(), riid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&g_serverLocks);
    else
      InterlockedDecrement(&g_serverLocks);
    return S_OK;
  }
};

ShellWindowsFactory g_factory;

}  // namespace

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_ShellWindows) return CLASS_E_CLASSNOTAVAILABLE;
  if (fake_shell::ClassObjectFails(fake_shell::ScriptPathFromEnvironment())) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return g_factory.QueryInterface(riid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
  bool idle = FakeShellObjectCount() == 0 && InterlockedCompareExchange(&g_serverLocks, 0, 0) == 0;
  return idle ? S_OK : S_FALSE;
}
