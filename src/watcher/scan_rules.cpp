// One tick of the main window's timer: which browser windows the closing pass quits, and when the
// sound plays. Every member is read afresh for every test, and every test reads all its parts.
#include "watcher/scan_rules.h"

#include <utility>

#include "watcher/capture_list.h"

namespace vantrel {
namespace {

bool HoldsTrue(const Read<bool>& r) {
  return r && *r;
}
bool HoldsFalse(const Read<bool>& r) {
  return r && !*r;
}

bool StartsWithPrefix(const Read<std::wstring>& title) {
  return title && TitleStartsWithHostPrefix(*title);
}
bool EndsWith(const Read<std::wstring>& title, const wchar_t* ending3) {
  return title && TitleEndsWith(*title, ending3);
}

// Without a document of its own the window has no opener to read: that part fails.
Read<bool> OpenerOf(ScanWindow& window, bool hasDocument) {
  if (!hasDocument) return std::nullopt;
  return window.OpenerIsObject();
}

// The gate only keeps windows not worth a closer look out of the rules, so a failing read lets
// the window through; the rules themselves never hold on a failed read.
bool GatePasses(ScanWindow& window, bool hasDocument) {
  const Read<std::wstring> forPrefix = window.LocationName();
  const Read<std::wstring> forAsp = window.LocationName();
  const Read<std::wstring> forGif = window.LocationName();
  const Read<std::wstring> forSwf = window.LocationName();
  const Read<bool> menuBar = window.MenuBar();
  const Read<bool> html = hasDocument ? window.DocumentIsHtml() : Read<bool>(false);
  if (!forPrefix || !forAsp || !forGif || !forSwf || !menuBar || !html) return true;
  return *html || TitleStartsWithHostPrefix(*forPrefix) || TitleEndsWith(*forAsp, L"asp") ||
         TitleEndsWith(*forGif, L"Gif") || TitleEndsWith(*forSwf, L"Swf") || !*menuBar;
}

// A window without a menu bar whose page was opened by script.
bool FirstRuleHolds(ScanWindow& window, bool hasDocument) {
  const Read<bool> menuBar = window.MenuBar();
  const Read<bool> opener = OpenerOf(window, hasDocument);
  return HoldsFalse(menuBar) && HoldsTrue(opener);
}

// Opened by script, or a title of a known pop-up kind; "asp" only opens the gate.
bool SecondRuleHolds(ScanWindow& window, bool hasDocument, const std::wstring& allowedPage) {
  const Read<std::wstring> forPrefix = window.LocationName();
  const Read<std::wstring> forGif = window.LocationName();
  const Read<std::wstring> forSwf = window.LocationName();
  const Read<std::wstring> url = window.LocationURL();
  const Read<bool> opener = OpenerOf(window, hasDocument);
  const bool gifElsewhere = EndsWith(forGif, L"Gif") && url && *url != allowedPage;
  return HoldsTrue(opener) || StartsWithPrefix(forPrefix) || gifElsewhere ||
         EndsWith(forSwf, L"Swf");
}

void QuitWithSound(ScanWindow& window, TickHost& host) {
  if (window.Quit()) host.PlaySound();
}

bool IsCaptureTick(TickHost& host) {
  const Read<std::wstring> caption = host.PauseCaption();
  if (!caption || *caption == L"Resume") return true;
  // Any bit counts: the key is down now, or was pressed since the previous query.
  return host.ShiftState().value_or(0) != 0;
}

void JudgeWindow(ScanWindow& window, TickHost& host, const std::wstring& allowedPage) {
  const bool hasDocument = window.TakeDocument();
  if (!GatePasses(window, hasDocument)) return;
  if (FirstRuleHolds(window, hasDocument)) QuitWithSound(window, host);
  // Tested also on a window just quit: a pop-up that still answers is quit a second time.
  if (!SecondRuleHolds(window, hasDocument, allowedPage)) return;
  const Read<std::wstring> url = window.LocationURL();
  // The rule already held on reads that succeeded, so an unreadable address does not spare it.
  if (url && *url == allowedPage) return;
  QuitWithSound(window, host);
}

}  // namespace

bool TitleStartsWithHostPrefix(const std::wstring& title) {
  return title.compare(0, kHostPrefixLength, kHostPrefix) == 0;
}

bool TitleEndsWith(const std::wstring& title, const wchar_t* ending3) {
  constexpr std::size_t kLength = 3;
  return title.size() >= kLength && title.compare(title.size() - kLength, kLength, ending3) == 0;
}

void RunTick(TickHost& host, ShellWalk& walk) {
  if (IsCaptureTick(host)) {
    CapturePass(walk, host.Captures(), [&host] { host.ShowPageView(); });
    return;
  }
  if (walk.Start()) {
    std::wstring allowedPage;  // keeps the previous window's value when a read fails
    for (ScanWindow* window = walk.Next(); window != nullptr; window = walk.Next()) {
      if (Read<std::wstring> page = host.AllowedPage()) allowedPage = std::move(*page);
      JudgeWindow(*window, host, allowedPage);
    }
  }
  walk.ReleaseDocument();
}

}  // namespace vantrel
