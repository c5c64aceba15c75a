// What the stand-in collection's objects share: the scripted windows of one script file, the log,
// and the reference counting that keeps the module's live-object count.
#pragma once

#include "fake_shell.h"

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fake_shell {

struct WindowRecord {
  explicit WindowRecord(FakeWindow s) : spec(std::move(s)) {}
  const FakeWindow spec;
  std::atomic<bool> dead{false};  // quit with QuitEffect::kFail: every later read fails
};
using WindowList = std::vector<std::shared_ptr<WindowRecord>>;

// The windows of one script file, shared by every collection of this process made from it, so a
// window removed by Quit stays removed until the script's content changes.
class ShellState {
 public:
  static std::shared_ptr<ShellState> For(const std::wstring& scriptPath);

  void Refresh();  // re-reads the script when its content changed
  ShellFlags Flags() const;
  WindowList Windows() const;
  void Remove(const WindowRecord& window);

  // Logs the read when asked to, then says whether it succeeds.
  HRESULT BeginRead(const WindowRecord& window, Member member, const char* name) const;
  static void Log(const std::string& line);

 private:
  mutable std::mutex mutex_;
  std::wstring path_;
  bool loaded_ = false;
  std::string content_;
  ShellFlags flags_;
  WindowList windows_;
};

// Reference count of one COM object plus the module's count of live objects.
class Counted {
 public:
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 protected:
  Counted();
  virtual ~Counted();
  ULONG AddRefOnce() { return InterlockedIncrement(&refs_); }
  ULONG ReleaseOnce();

 private:
  LONG refs_ = 1;
};

// IDispatch of an object the program binds to through its vtable: no names, no type information.
template <class Interface>
class VtableDispatch : public Interface {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

enum class PageRole { kDocument, kParentWindow, kOpener };

// New objects with one reference each, owned by the caller.
IDispatch* NewBrowserWindow(std::shared_ptr<ShellState> state,
                            std::shared_ptr<WindowRecord> window);
IDispatch* NewPageObject(PageRole role, std::shared_ptr<ShellState> state,
                         std::shared_ptr<WindowRecord> window);

}  // namespace fake_shell
