// The stand-in shell window collection, driven the way the program drives it: registered in the
// prefix, created through COM, walked one element at a time and read member by member.
#include "fake_shell.h"
#include "fake_shell_objects.h"
#include "framework/com_ptr.h"
#include "framework/com_values.h"

#include <exdisp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fake_shell {
namespace {

using vantrel::Bstr;
using vantrel::ComPtr;
using vantrel::Variant;

// The IID the program's type test asks the document for. Only an html document answers it; a
// folder document gives E_NOINTERFACE.
constexpr GUID kDispHTMLDocument = {
    0x3050f55f, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

// One apartment for the whole run, as the program has; it keeps the DLL loaded between tests.
class ComEnvironment : public ::testing::Environment {
 public:
  // Runs once before any test. The apartment stays open for the whole run, and the registration
  // under HKLM lets every test's CoCreateInstance find the DLL.
  void SetUp() override {
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_TRUE(RegisterFakeShell(ToWindowsPath(FAKE_SHELL_DLL)));
  }
  // Pairs with the CoInitializeEx in SetUp, after every test has released its objects.
  void TearDown() override { CoUninitialize(); }
};
::testing::Environment* const kComEnvironment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// The late-bound property read of the program: GetIDsOfNames, then Invoke(DISPATCH_PROPERTYGET).
HRESULT ReadByName(IDispatch* object, const wchar_t* name, Variant& value) {
  // A null object, such as parentWindow read from a failed document, gives E_POINTER instead of a
  // crash.
  if (!object) return E_POINTER;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  // An unknown name fails here rather than in Invoke; the folder document's missing parentWindow
  // comes back as DISP_E_UNKNOWNNAME this way.
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // A property get takes no arguments. Exception info and the argument error index are not asked
  // for, so only the HRESULT reports a failure.
  DISPPARAMS none = {};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Put(),
                        nullptr, nullptr);
}

std::wstring Title(IWebBrowser2* window) {
  Bstr title;
  // A failed read is recorded as a test failure, and whatever text the Bstr holds, empty if
  // nothing was written, is still returned.
  EXPECT_HRESULT_SUCCEEDED(window->get_LocationName(title.Put()));
  return title.Text();
}

// A function exported by the loaded DLL (not the copy of the objects linked into this test).
template <class Function>
Function DllExport(const char* name) {
  // The handle is null until COM has loaded the DLL. The cast through void* turns FARPROC into the
  // requested function type.
  FARPROC found = GetProcAddress(GetModuleHandleW(L"fake_shell.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

LONG DllObjectCount() {
  auto count = DllExport<LONG(WINAPI*)()>("FakeShellObjectCount");
  // -1 stands for a missing export and can never equal a real count, so a comparison against it
  // fails loudly.
  return count ? count() : -1;
}

// Each test gets its own script and log, so it also gets its own windows in the DLL.
class FakeShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the process id and the test name, so no two tests or concurrent
    // runs share a script or a log. Each char of the test name is widened one to one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"fake_shell_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::wstring(info->name(), info->name() + strlen(info->name())) + L"\\";
    CreateDirectoryW(dir_.c_str(), nullptr);
    script_ = dir_ + L"script.txt";
    log_ = dir_ + L"log.txt";
    // Leftover files from an earlier run are removed, so every test starts with no script and an
    // empty log.
    DeleteFileW(script_.c_str());
    DeleteFileW(log_.c_str());
    // The DLL reads both variables from this process's environment when the collection is created,
    // so they must be set before any Create.
    SetEnvironmentVariableW(kScriptVariable, script_.c_str());
    SetEnvironmentVariableW(kLogVariable, log_.c_str());
    // Before the first CoCreateInstance the DLL is not loaded and nothing of it can be alive, so
    // the baseline is 0.
    liveAtStart_ = GetModuleHandleW(L"fake_shell.dll") ? DllObjectCount() : 0;
  }
  // Every test releases all it took before this runs: nothing of the DLL may stay alive. Counted
  // from the start of the test, so one leak fails one test.
  void TearDown() override {
    // The check runs only when the DLL is loaded; otherwise DllObjectCount would give -1.
    if (GetModuleHandleW(L"fake_shell.dll")) {
      EXPECT_EQ(DllObjectCount(), liveAtStart_);
    }
    DeleteFileW(script_.c_str());
    DeleteFileW(log_.c_str());
    RemoveDirectoryW(dir_.c_str());
  }

  void Script(const std::vector<FakeWindow>& windows, const ShellFlags& flags = {}) {
    // WriteShellScript replaces the file atomically, so the DLL never reads a half-written script.
    ASSERT_TRUE(WriteShellScript(script_, windows, flags));
  }

  // Exactly the program's creation call.
  HRESULT Create(ComPtr<IShellWindows>& shell) {
    // CLSCTX_ALL is used as the program uses it. Under "fail classobject", Wine may then fall back
    // to a local server, which is why ClassObjectFaultFailsTheInProcessServer asks for the
    // in-process server alone.
    return CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(shell.Put()));
  }
  ComPtr<IShellWindows> Created() {
    ComPtr<IShellWindows> shell;
    // On failure the failure is recorded and a null ComPtr is returned, which Walk reports as "no
    // walk".
    EXPECT_HRESULT_SUCCEEDED(Create(shell));
    return shell;
  }

  // The program's walk: _NewEnum, then Next for one element at a time, each taken as IWebBrowser2.
  static std::vector<ComPtr<IWebBrowser2>> Walk(IShellWindows* shell) {
    std::vector<ComPtr<IWebBrowser2>> windows;
    ComPtr<IUnknown> unknown;
    ComPtr<IEnumVARIANT> items;
    // _NewEnum answers IUnknown, so the enumerator is reached through As.
    if (!shell || FAILED(shell->_NewEnum(unknown.Put())) || FAILED(unknown.As(items))) {
      ADD_FAILURE() << "no walk";
      return windows;
    }
    for (;;) {
      Variant item;
      ULONG fetched = 0;
      // Any result other than S_OK ends the walk: S_FALSE at the end, or a failure under "fail
      // next".
      if (items->Next(1, item.Put(), &fetched) != S_OK) break;
      EXPECT_EQ(fetched, 1u);
      EXPECT_EQ(item.Get().vt, VT_DISPATCH);
      ComPtr<IWebBrowser2> window;
      EXPECT_HRESULT_SUCCEEDED(item.Get().pdispVal->QueryInterface(IID_PPV_ARGS(window.Put())));
      // The vector holds its own references, so the windows outlive the enumerator and the Variant
      // each one came in.
      windows.push_back(window);
    }
    return windows;
  }
  static std::vector<std::wstring> Titles(IShellWindows* shell) {
    std::vector<std::wstring> titles;
    // Walk and read titles, in collection order.
    for (const auto& window : Walk(shell)) titles.push_back(Title(window.Get()));
    return titles;
  }

  std::vector<std::string> Log() const { return ReadShellLog(log_); }

  std::wstring dir_, script_, log_;
  // The DLL's object count when SetUp ran; TearDown expects the same count.
  LONG liveAtStart_ = 0;
};

FakeWindow Window(const char* id, const wchar_t* title) {
  FakeWindow w;
  w.id = id;
  w.title = title;
  w.url = std::wstring(L"http://example.test/") + title;
  return w;
}

TEST_F(FakeShellTest, ComCreatesTheCollectionFromTheRegisteredDll) {
  Script({Window("a", L"one"), Window("b", L"two")});
  ComPtr<IShellWindows> shell = Created();
  ASSERT_TRUE(shell);
  // A module handle here shows that COM loaded the registered DLL into this process.
  EXPECT_NE(GetModuleHandleW(L"fake_shell.dll"), nullptr);
  LONG count = 0;
  EXPECT_HRESULT_SUCCEEDED(shell->get_Count(&count));
  EXPECT_EQ(count, 2);
  ComPtr<IDispatch> asDispatch;
  EXPECT_HRESULT_SUCCEEDED(shell.As(asDispatch));
}

TEST_F(FakeShellTest, WalkGivesTheScriptedWindowsInOrderWithTheirMembers) {
  // The third title holds a TAB, a backslash, non-ASCII characters and trailing spaces, which must
  // survive the script's escaping and its UTF-8 round trip.
  std::vector<FakeWindow> windows = {Window("plain", L"Some page"), Window("empty", L""),
                                     Window("odd", L"tab\there, back\\slash, \x00fc\x2603  ")};
  windows[1].url = L"";
  windows[1].menuBar = false;
  windows[2].url = L"javascript:window.open('x')";
  Script(windows);
  std::vector<ComPtr<IWebBrowser2>> walked = Walk(Created().Get());
  ASSERT_EQ(walked.size(), windows.size());
  for (size_t i = 0; i < walked.size(); ++i) {
    Bstr url;
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that wrote nothing would show.
    VARIANT_BOOL menuBar = 7;
    EXPECT_EQ(Title(walked[i].Get()), windows[i].title) << i;
    EXPECT_HRESULT_SUCCEEDED(walked[i]->get_LocationURL(url.Put()));
    EXPECT_EQ(url.Text(), windows[i].url) << i;
    EXPECT_HRESULT_SUCCEEDED(walked[i]->get_MenuBar(&menuBar));
    EXPECT_EQ(menuBar, windows[i].menuBar ? VARIANT_TRUE : VARIANT_FALSE) << i;
  }
}

TEST_F(FakeShellTest, NextFillsSeveralItemsAndSaysWhenShortAndItemIndexes) {
  Script({Window("a", L"one"), Window("b", L"two")});
  ComPtr<IShellWindows> shell = Created();
  ComPtr<IUnknown> unknown;
  ComPtr<IEnumVARIANT> items;
  ASSERT_HRESULT_SUCCEEDED(shell->_NewEnum(unknown.Put()));
  ASSERT_HRESULT_SUCCEEDED(unknown.As(items));
  Variant three[3];
  ULONG fetched = 0;
  // Asking for three of two windows fills two and returns S_FALSE. three[1] receives the second
  // element, which must be VT_DISPATCH.
  EXPECT_EQ(items->Next(3, three[0].Put(), &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(three[1].Get().vt, VT_DISPATCH);
  // The enumerator is exhausted, so it returns S_FALSE with nothing fetched.
  EXPECT_EQ(items->Next(1, three[2].Put(), &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  Variant index;
  // number points into index's own VARIANT, so changing lVal later changes the index passed to
  // Item.
  VARIANT* number = index.Put();
  number->vt = VT_I4;
  number->lVal = 1;
  ComPtr<IDispatch> second;
  ComPtr<IWebBrowser2> asBrowser;
  // Indexes start at 0: index 1 gives the second window, "two".
  ASSERT_EQ(shell->Item(index.Get(), second.Put()), S_OK);
  ASSERT_HRESULT_SUCCEEDED(second.As(asBrowser));
  EXPECT_EQ(Title(asBrowser.Get()), L"two");
  number->lVal = 2;
  // Index 2 is past the end: S_FALSE with a null object.
  EXPECT_EQ(shell->Item(index.Get(), second.Put()), S_FALSE);
  EXPECT_FALSE(second);
}

TEST_F(FakeShellTest, DocumentKindsAnswerTheTypeTestAndTheOpenerReadsAsScripted) {
  struct Case {
    DocumentKind document;
    OpenerKind opener;
    VARTYPE openerType;  // VT_ILLEGAL: parentWindow has no such member
    bool openerObject;
  };
  const Case cases[] = {
      {DocumentKind::kHtml, OpenerKind::kObject, VT_DISPATCH, true},
      {DocumentKind::kHtml, OpenerKind::kNull, VT_DISPATCH, false},
      {DocumentKind::kHtml, OpenerKind::kEmpty, VT_EMPTY, false},
      {DocumentKind::kHtml, OpenerKind::kString, VT_BSTR, false},
      {DocumentKind::kFolder, OpenerKind::kObject, VT_ILLEGAL, false},
  };
  for (const Case& c : cases) {
    FakeWindow w = Window("w", L"page");
    w.document = c.document;
    w.opener = c.opener;
    Script({w});
    // The trace shows the case's position in the table.
    SCOPED_TRACE(&c - cases);
    std::vector<ComPtr<IWebBrowser2>> walked = Walk(Created().Get());
    ASSERT_EQ(walked.size(), 1u);
    ComPtr<IDispatch> document;
    ASSERT_HRESULT_SUCCEEDED(walked[0]->get_Document(document.Put()));
    ASSERT_TRUE(document);
    ComPtr<IUnknown> html;
    HRESULT typeTest = document->QueryInterface(kDispHTMLDocument, html.PutVoid());
    Variant parent, opener;
    HRESULT parentRead = ReadByName(document.Get(), L"parentWindow", parent);
    // A folder document has no html type and no parentWindow, so both tests fail and no opener is
    // read.
    if (c.openerType == VT_ILLEGAL) {
      EXPECT_EQ(typeTest, E_NOINTERFACE);
      EXPECT_EQ(parentRead, DISP_E_UNKNOWNNAME);
      continue;
    }
    EXPECT_HRESULT_SUCCEEDED(typeTest);
    ASSERT_HRESULT_SUCCEEDED(parentRead);
    ASSERT_EQ(parent.Get().vt, VT_DISPATCH);
    // The name is in capitals, so the opener read works only if the name lookup ignores case.
    ASSERT_HRESULT_SUCCEEDED(ReadByName(parent.Get().pdispVal, L"OPENER", opener));
    EXPECT_EQ(opener.Get().vt, c.openerType);
    // kNull must give VT_DISPATCH with a null pointer; only kObject gives a real object.
    EXPECT_EQ(opener.Get().vt == VT_DISPATCH && opener.Get().pdispVal != nullptr, c.openerObject);
  }

  FakeWindow none = Window("n", L"no document");
  none.document = DocumentKind::kNone;
  Script({none});
  std::vector<ComPtr<IWebBrowser2>> walked = Walk(Created().Get());
  ASSERT_EQ(walked.size(), 1u);
  ComPtr<IDispatch> document;
  // document=none succeeds with no object, so a caller must check for null as well as for failure.
  EXPECT_EQ(walked[0]->get_Document(document.Put()), S_OK);
  EXPECT_FALSE(document);
}

// Every member read in the program's order; a read that needs a failed one gets its failure.
struct Reads {
  HRESULT name, url, document, menuBar, parentWindow, opener, quit;
};
Reads ReadEverything(IWebBrowser2* window) {
  // Zero-filled, so a member that is never read counts as S_OK.
  Reads r{};
  Bstr name, url;
  VARIANT_BOOL menuBar;
  ComPtr<IDispatch> document;
  Variant parent, opener;
  r.name = window->get_LocationName(name.Put());
  r.url = window->get_LocationURL(url.Put());
  r.document = window->get_Document(document.Put());
  r.menuBar = window->get_MenuBar(&menuBar);
  // parentWindow needs the document and opener needs parentWindow. A failed prerequisite hands its
  // own error down, so one failure can mark several members.
  r.parentWindow =
      FAILED(r.document) ? r.document : ReadByName(document.Get(), L"parentWindow", parent);
  r.opener = FAILED(r.parentWindow) ? r.parentWindow
                                    : ReadByName(parent.Get().pdispVal, L"opener", opener);
  // Quit runs last, so every earlier read sees the window still alive.
  r.quit = window->Quit();
  return r;
}

TEST_F(FakeShellTest, EachFailureFlagFailsItsOwnReadAndWhatDependsOnIt) {
  struct Case {
    unsigned failing, expectFailed;
  };
  const Case cases[] = {
      {0, 0},
      {kLocationName, kLocationName},
      {kLocationURL, kLocationURL},
      {kDocument, kDocument | kParentWindow | kOpener},
      {kMenuBar, kMenuBar},
      {kParentWindow, kParentWindow | kOpener},
      {kOpener, kOpener},
      {kQuit, kQuit},
      {kLocationName | kQuit, kLocationName | kQuit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    FakeWindow w = Window("w", L"page");
    w.opener = OpenerKind::kObject;
    w.failing = c.failing;
    Script({w});
    std::vector<ComPtr<IWebBrowser2>> walked = Walk(Created().Get());
    ASSERT_EQ(walked.size(), 1u);
    Reads r = ReadEverything(walked[0].Get());
    const std::pair<Member, HRESULT> results[] = {
        {kLocationName, r.name}, {kLocationURL, r.url},           {kDocument, r.document},
        {kMenuBar, r.menuBar},   {kParentWindow, r.parentWindow}, {kOpener, r.opener},
        {kQuit, r.quit}};
    for (const auto& result : results) {
      // Each member is checked alone: it must fail with E_ACCESSDENIED when its bit is expected,
      // and succeed otherwise.
      bool failed = (c.expectFailed & result.first) != 0;
      EXPECT_EQ(result.second, failed ? E_ACCESSDENIED : S_OK) << "member " << result.first;
    }
  }
}

TEST_F(FakeShellTest, QuitLogsEveryCallAndActsAsScripted) {
  struct Case {
    QuitEffect effect;
    unsigned failing;
    HRESULT quit;
    bool stays;
    HRESULT laterRead;
  };
  const Case cases[] = {
      {QuitEffect::kRemove, 0, S_OK, false, S_OK},
      {QuitEffect::kKeep, 0, S_OK, true, S_OK},
      {QuitEffect::kFail, 0, S_OK, false, RPC_E_DISCONNECTED},
      {QuitEffect::kRemove, kQuit, E_ACCESSDENIED, true, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    // Clearing the log per case leaves exactly the lines this case produces.
    DeleteFileW(log_.c_str());
    FakeWindow target = Window("target", L"pop-up");
    target.quit = c.effect;
    target.failing = c.failing;
    target.opener = OpenerKind::kObject;
    Script({Window("before", L"first"), target, Window("after", L"last")});
    ComPtr<IShellWindows> shell = Created();
    std::vector<ComPtr<IWebBrowser2>> walked = Walk(shell.Get());
    ASSERT_EQ(walked.size(), 3u);
    ComPtr<IDispatch> document;
    // The document is taken before Quit, so the later parentWindow read tests a reference held
    // across Quit.
    ASSERT_HRESULT_SUCCEEDED(walked[1]->get_Document(document.Put()));

    EXPECT_EQ(walked[1]->Quit(), c.quit);
    // Quit is logged even when it fails, as in the kQuit case.
    EXPECT_EQ(Log(), std::vector<std::string>{"quit target"});
    std::vector<std::wstring> expected = {L"first", L"pop-up", L"last"};
    // Only kKeep and a failing Quit leave "pop-up" in the collection.
    if (!c.stays) expected.erase(expected.begin() + 1);
    EXPECT_EQ(Titles(shell.Get()), expected);

    Bstr url;
    Variant parent;
    // Only quit=fail turns later reads into RPC_E_DISCONNECTED, through the window and through its
    // document alike. After remove or keep, held references still answer.
    EXPECT_EQ(walked[1]->get_LocationURL(url.Put()), c.laterRead);
    EXPECT_EQ(ReadByName(document.Get(), L"parentWindow", parent), c.laterRead);
    // A second Quit is logged whatever it returns, so the log always has two lines.
    walked[1]->Quit();
    EXPECT_EQ(Log().size(), 2u);
  }
}

TEST_F(FakeShellTest, QuitWindowStaysGoneUntilTheScriptChanges) {
  const std::vector<FakeWindow> windows = {Window("a", L"one"), Window("b", L"two")};
  // ShellFlags{1} sets generation 1 and leaves every fault off.
  Script(windows, ShellFlags{1});
  ASSERT_HRESULT_SUCCEEDED(Walk(Created().Get())[0]->Quit());
  // The removal lives in the process's state, not in one collection, so a newly created collection
  // also lacks "one".
  EXPECT_EQ(Titles(Created().Get()), std::vector<std::wstring>{L"two"});  // a new collection too
  Script(windows, ShellFlags{1});                                         // rewritten, same content
  EXPECT_EQ(Titles(Created().Get()), std::vector<std::wstring>{L"two"});
  // Only a changed generation counts as new content and restores the removed window.
  Script(windows, ShellFlags{2});
  EXPECT_EQ(Titles(Created().Get()), (std::vector<std::wstring>{L"one", L"two"}));
}

TEST_F(FakeShellTest, OneCollectionFollowsEveryRewriteWhileOpenWalksKeepTheirWindows) {
  Script({Window("a", L"one")});
  ComPtr<IShellWindows> shell = Created();
  ComPtr<IUnknown> oldWalk;
  // This enumerator is taken before the rewrites and must keep the window it started with.
  ASSERT_HRESULT_SUCCEEDED(shell->_NewEnum(oldWalk.Put()));
  // Quick rewrites of equal length must each be seen.
  const wchar_t* titles[] = {L"two", L"six", L"ten"};
  for (const wchar_t* title : titles) {
    Script({Window("a", title), Window("b", L"extra")});
    LONG count = 0;
    EXPECT_HRESULT_SUCCEEDED(shell->get_Count(&count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Titles(shell.Get()), (std::vector<std::wstring>{title, L"extra"}));
  }
  ComPtr<IEnumVARIANT> items;
  ASSERT_HRESULT_SUCCEEDED(oldWalk.As(items));
  Variant first;
  ComPtr<IWebBrowser2> window;
  // The old walk still gives "one", not the rewritten title.
  ASSERT_EQ(items->Next(1, first.Put(), nullptr), S_OK);
  ASSERT_HRESULT_SUCCEEDED(first.Get().pdispVal->QueryInterface(IID_PPV_ARGS(window.Put())));
  EXPECT_EQ(Title(window.Get()), L"one");
}

TEST_F(FakeShellTest, CollectionFaultsFailTheirStepUntilTheScriptDropsThem) {
  ShellFlags create, newEnum, next;
  create.failCreate = true;
  newEnum.failNewEnum = true;
  next.failNext = true;

  Script({Window("a", L"one")}, create);
  ComPtr<IShellWindows> shell;
  // The failure of CreateInstance reaches the caller unchanged, and plain "fail create" logs
  // nothing.
  EXPECT_EQ(Create(shell), E_FAIL);
  EXPECT_FALSE(shell);
  EXPECT_TRUE(Log().empty());

  ShellFlags slowCreate;
  slowCreate.failCreateSlowly = true;
  Script({Window("a", L"one")}, slowCreate);
  // Under "fail slowcreate", CreateInstance waits kSlowCreateMs before failing. The log is not
  // cleared first, but plain create wrote nothing, so only its two lines appear.
  EXPECT_EQ(Create(shell), E_FAIL);
  EXPECT_FALSE(shell);
  EXPECT_EQ(Log(), (std::vector<std::string>{"create waiting", "create failed"}));

  Script({Window("a", L"one")}, newEnum);
  // Under "fail newenum", creation still succeeds; only the enumeration step fails.
  ASSERT_HRESULT_SUCCEEDED(Create(shell));
  ComPtr<IUnknown> walk;
  EXPECT_EQ(shell->_NewEnum(walk.Put()), E_FAIL);
  EXPECT_FALSE(walk);

  // The same collection re-reads the script at _NewEnum, so the newenum fault is gone and the next
  // fault applies.
  Script({Window("a", L"one")}, next);
  ComPtr<IEnumVARIANT> items;
  ASSERT_HRESULT_SUCCEEDED(shell->_NewEnum(walk.Put()));
  ASSERT_HRESULT_SUCCEEDED(walk.As(items));
  Variant item;
  // 5 shows that a failing Next resets the fetched count to 0.
  ULONG fetched = 5;
  EXPECT_EQ(items->Next(1, item.Put(), &fetched), E_FAIL);
  EXPECT_EQ(fetched, 0u);

  Script({Window("a", L"one")});
  EXPECT_EQ(Titles(shell.Get()), std::vector<std::wstring>{L"one"});
  // The same enumerator succeeds once the script drops the fault, because each call checks the
  // current script.
  EXPECT_EQ(items->Next(1, item.Put(), &fetched), S_OK);  // a fault lasts only while scripted
}

TEST_F(FakeShellTest, ClassObjectFaultFailsTheInProcessServer) {
  ShellFlags flags;
  flags.failClassObject = true;
  Script({Window("a", L"one")}, flags);
  ComPtr<IClassFactory> factory;
  // CLSCTX_INPROC_SERVER asks for the DLL alone, so no local-server fallback can hide the fault.
  EXPECT_EQ(CoGetClassObject(CLSID_ShellWindows, CLSCTX_INPROC_SERVER, nullptr,
                             IID_PPV_ARGS(factory.Put())),
            CLASS_E_CLASSNOTAVAILABLE);
  Script({Window("a", L"one")});
  EXPECT_HRESULT_SUCCEEDED(CoGetClassObject(CLSID_ShellWindows, CLSCTX_INPROC_SERVER, nullptr,
                                            IID_PPV_ARGS(factory.Put())));
}

TEST_F(FakeShellTest, ReadsAreLoggedInOrderOnlyWhenAsked) {
  FakeWindow w = Window("pop", L"page");
  w.opener = OpenerKind::kObject;
  ShellFlags flags;
  flags.logReads = true;
  Script({w}, flags);
  std::vector<ComPtr<IWebBrowser2>> walked = Walk(Created().Get());
  ASSERT_EQ(walked.size(), 1u);
  ComPtr<IDispatch> document;
  ComPtr<IUnknown> html;
  Bstr name;
  VARIANT_BOOL menuBar;
  Variant parent, opener;
  walked[0]->get_Document(document.Put());
  walked[0]->get_LocationName(name.Put());
  walked[0]->get_MenuBar(&menuBar);
  // The type test is logged as "DispHTMLDocument". The log follows call order, so Document comes
  // before LocationName here.
  document->QueryInterface(kDispHTMLDocument, html.PutVoid());
  ReadByName(document.Get(), L"parentWindow", parent);
  ReadByName(parent.Get().pdispVal, L"opener", opener);
  walked[0]->Quit();
  const std::vector<std::string> expected = {"read pop Document",
                                             "read pop LocationName",
                                             "read pop MenuBar",
                                             "read pop DispHTMLDocument",
                                             "read pop parentWindow",
                                             "read pop opener",
                                             "quit pop"};
  EXPECT_EQ(Log(), expected);

  DeleteFileW(log_.c_str());
  // ShellFlags{1} turns logReads off and changes the content, so the script is re-read and only
  // Quit is logged.
  Script({w}, ShellFlags{1});
  Reads r = ReadEverything(Walk(Created().Get()).at(0).Get());
  EXPECT_EQ(r.quit, S_OK);
  EXPECT_EQ(Log(), std::vector<std::string>{"quit pop"});
}

TEST_F(FakeShellTest, ManyWalksWithEveryReadReleaseEveryObject) {
  std::vector<FakeWindow> windows;
  const OpenerKind openers[] = {OpenerKind::kObject, OpenerKind::kNull, OpenerKind::kString};
  for (int i = 0; i < 6; ++i) {
    // Six windows: openers cycle object, null, string; w4 has a folder document; quit=keep keeps
    // every window listed through all 300 rounds.
    FakeWindow w = Window(("w" + std::to_string(i)).c_str(), L"page");
    w.opener = openers[i % 3];
    w.document = i == 4 ? DocumentKind::kFolder : DocumentKind::kHtml;
    w.quit = QuitEffect::kKeep;
    windows.push_back(w);
  }
  Script(windows);
  {
    ComPtr<IShellWindows> shell = Created();
    for (int round = 0; round < 300; ++round) {
      for (const auto& window : Walk(shell.Get())) ReadEverything(window.Get());
    }
    // While the collection is held, some objects of the DLL are alive.
    EXPECT_GT(DllObjectCount(), 0);
  }
  // Zero in absolute terms, not against the test's baseline: every walk, window, document and
  // opener must be released once the collection goes.
  EXPECT_EQ(DllObjectCount(), 0);
  auto canUnload = DllExport<HRESULT(WINAPI*)()>("DllCanUnloadNow");
  ASSERT_NE(canUnload, nullptr);
  // DllCanUnloadNow answers S_OK only with no live objects and no server locks.
  EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(FakeShellTest, LibraryBuildsACollectionWithoutRegistration) {
  Script({Window("a", L"one"), Window("b", L"two")});
  {
    ComPtr<IShellWindows> shell;
    // This copy is linked into the test, so it is counted by this module's FakeShellObjectCount,
    // not the DLL's.
    ASSERT_HRESULT_SUCCEEDED(CreateFakeShellWindows(script_, IID_PPV_ARGS(shell.Put())));
    EXPECT_EQ(Titles(shell.Get()), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_GT(FakeShellObjectCount(), 0);
  }
  EXPECT_EQ(FakeShellObjectCount(), 0);
}

TEST_F(FakeShellTest, MissingScriptGivesAnEmptyCollection) {
  // The variable names a script file that SetUp deleted; next comes no variable at all. Both cases
  // give no windows.
  EXPECT_TRUE(Titles(Created().Get()).empty());
  SetEnvironmentVariableW(kScriptVariable, nullptr);
  EXPECT_TRUE(Titles(Created().Get()).empty());
}

TEST_F(FakeShellTest, ScriptTextRoundTripsAndBadLinesAreLoggedAndSkipped) {
  // The id holds a space, and the title a backslash, a TAB, a newline and a non-ASCII character,
  // all of which the text must escape.
  FakeWindow w = Window("x y", L"t\\i\ttle\n\x00e9");
  w.menuBar = false;
  w.document = DocumentKind::kFolder;
  w.opener = OpenerKind::kNull;
  w.failing = kOpener | kMenuBar | kQuit;
  w.quit = QuitEffect::kFail;
  // The values follow the field order: generation 42, then every fault and logReads set.
  ShellFlags flags{42, true, true, true, true, true, true};
  // The second window is default-built, so the defaults must also survive the round trip.
  ShellScript back = ParseShellScript(FormatShellScript({w, FakeWindow{}}, flags));
  EXPECT_TRUE(back.errors.empty());
  ASSERT_EQ(back.windows.size(), 2u);
  const FakeWindow& r = back.windows[0];
  EXPECT_EQ(r.id, w.id);
  EXPECT_EQ(r.title, w.title);
  EXPECT_EQ(r.url, w.url);
  EXPECT_EQ(r.menuBar, w.menuBar);
  EXPECT_EQ(r.document, w.document);
  EXPECT_EQ(r.opener, w.opener);
  EXPECT_EQ(r.failing, w.failing);
  EXPECT_EQ(r.quit, w.quit);
  EXPECT_EQ(back.windows[1].title, L"");
  EXPECT_EQ(back.flags.generation, 42u);
  EXPECT_TRUE(back.flags.failClassObject && back.flags.failCreate && back.flags.failNewEnum &&
              back.flags.failNext && back.flags.logReads && back.flags.failCreateSlowly);

  const std::string text =
      "window\tid=good\ttitle=kept\n"
      "window\tid=bad\tmenubar=2\n"
      "window\tid=typo\tcolour=red\n"
      "fail\tsometimes\n"
      "bogus line\n";
  // Written directly rather than through FormatShellScript, so that malformed lines reach the
  // parser.
  HANDLE file = CreateFileW(script_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  // Each bad line is skipped whole: window "bad" is dropped for one bad value, not kept with a
  // default.
  EXPECT_EQ(Titles(Created().Get()), std::vector<std::wstring>{L"kept"});
  // Errors are logged with their 1-based line number and the line's text, in file order: a bad
  // value, an unknown key, an unknown fault, an unknown word.
  const std::vector<std::string> errors = {
      "script-error 2 window\tid=bad\tmenubar=2", "script-error 3 window\tid=typo\tcolour=red",
      "script-error 4 fail\tsometimes", "script-error 5 bogus line"};
  EXPECT_EQ(Log(), errors);
}

}  // namespace
}  // namespace fake_shell
