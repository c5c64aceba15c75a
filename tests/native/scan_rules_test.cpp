// The closing pass of a tick: the pause and Shift head, the gate, both close rules, the
// allowed-page exception, failing reads, and the order in which a window is read.
#include "watcher/scan_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "scan_fakes.h"

namespace vantrel {
namespace {

using testing_fakes::CallLog;
using testing_fakes::FakeHost;
using testing_fakes::FakeWalk;
using testing_fakes::FakeWindow;

// Turns a default FakeWindow into a script pop-up: no menu bar and an opener object. With the
// default HTML document and plain title, one tick quits it once under each rule, so it gets two
// quits and two sounds.
void ScriptPopup(FakeWindow& w) {
  w.menuBar = false;
  w.opener = true;
}

// One row of the table: a setup applied to a default window, the one allowed-page text the host
// answers, and the Quit calls and sounds expected after a single tick.
struct WindowCase {
  const char* what;
  std::function<void(FakeWindow&)> setup;  // applied to a plain page with a menu bar
  const wchar_t* allowedPage;
  int quits;
  // Sounds follow only quits that worked, so a row can expect more quits than sounds; the "Quit
  // fails" row expects 2 against 0.
  int sounds;
};

// Call indices in the failing sets follow the read order pinned by
// ReadsAPopupInOrderWithEveryPartOfEveryTest. LocationName calls 0 to 3 are the gate and 4 to 6
// the second rule. MenuBar 0 is the gate and 1 the first rule. OpenerIsObject 0 is the first rule
// and 1 the second. LocationURL 0 is the second rule and 1 the exception.
const WindowCase kWindowCases[] = {
    {"plain page with a menu bar stays", [](FakeWindow&) {}, L"", 0, 0},
    {"gate closed: menu bar, no HTML, plain title",
     [](FakeWindow& w) {
       // With no HTML document, a menu bar and a plain title, nothing opens the gate, so even a
       // set opener closes nothing.
       w.html = false;
       w.opener = true;
     },
     L"", 0, 0},
    {"script pop-up: both rules quit it", ScriptPopup, L"", 2, 2},
    {"script pop-up gone after the first quit",
     [](FakeWindow& w) {
       ScriptPopup(w);
       // After the first quit that works, every read fails, so the second rule can no longer hold.
       w.vanishesOnQuit = true;
     },
     L"", 1, 1},
    {"script pop-up at the allowed page: only the first rule",
     [](FakeWindow& w) {
       ScriptPopup(w);
       // The allowed-page exception spares the window from the second rule but not from the first,
       // so one quit remains.
       w.url = std::wstring(L"http://ok/");
     },
     L"http://ok/", 1, 1},
    {"script window with a menu bar: second rule only", [](FakeWindow& w) { w.opener = true; }, L"",
     1, 1},
    {"script window with a menu bar at the allowed page stays",
     [](FakeWindow& w) {
       // An opener alone makes the second rule hold; the menu bar keeps the first rule from
       // holding.
       w.opener = true;
       w.url = std::wstring(L"http://ok/");
     },
     L"http://ok/", 0, 0},
    {"title begins with the host prefix",
     [](FakeWindow& w) { w.name = std::wstring(L"http://ads.example.com/b"); }, L"", 1, 1},
    {"title is exactly the host prefix",
     [](FakeWindow& w) { w.name = std::wstring(L"http://ads"); }, L"", 1, 1},
    {"title of 9 characters never matches the prefix",
     [](FakeWindow& w) { w.name = std::wstring(L"http://ad"); }, L"", 0, 0},
    {"host prefix in capitals", [](FakeWindow& w) { w.name = std::wstring(L"HTTP://ADS.example"); },
     L"", 0, 0},
    {"title ends in Gif", [](FakeWindow& w) { w.name = std::wstring(L"banner.Gif"); }, L"", 1, 1},
    {"title is exactly Gif", [](FakeWindow& w) { w.name = std::wstring(L"Gif"); }, L"", 1, 1},
    {"title ends in gif", [](FakeWindow& w) { w.name = std::wstring(L"banner.gif"); }, L"", 0, 0},
    {"title ends in GIF", [](FakeWindow& w) { w.name = std::wstring(L"banner.GIF"); }, L"", 0, 0},
    {"title of 2 characters", [](FakeWindow& w) { w.name = std::wstring(L"if"); }, L"", 0, 0},
    {"Gif at the allowed page",
     [](FakeWindow& w) {
       // A Gif title is spared at the allowed page, as Swf is below.
       w.name = std::wstring(L"a.Gif");
       w.url = std::wstring(L"http://ok/");
     },
     L"http://ok/", 0, 0},
    {"title ends in Swf", [](FakeWindow& w) { w.name = std::wstring(L"movie.Swf"); }, L"", 1, 1},
    {"title ends in swf", [](FakeWindow& w) { w.name = std::wstring(L"movie.swf"); }, L"", 0, 0},
    {"Swf at the allowed page is spared by the exception",
     [](FakeWindow& w) {
       w.name = std::wstring(L"m.Swf");
       w.url = std::wstring(L"http://ok/");
     },
     L"http://ok/", 0, 0},
    {"asp only opens the gate",
     [](FakeWindow& w) {
       // An asp title opens the gate for a non-HTML page but closes nothing by itself; one of the
       // rules still has to hold.
       w.html = false;
       w.name = std::wstring(L"default.asp");
     },
     L"", 0, 0},
    {"asp opens the gate for a script window with a menu bar",
     [](FakeWindow& w) {
       w.html = false;
       w.opener = true;
       w.name = std::wstring(L"a.asp");
     },
     L"", 1, 1},
    {"asp, no HTML page, opener unreadable: stays",
     [](FakeWindow& w) {
       w.html = false;
       w.name = std::wstring(L"a.asp");
       // Both opener reads fail (calls 0 and 1), so neither rule can hold through the opener.
       w.failing["OpenerIsObject"] = {0, 1};
     },
     L"", 0, 0},
    // A page that is not HTML and shows its menu bar passes the gate only through its title.
    {"no HTML page, menu bar: a prefixed title opens the gate",
     [](FakeWindow& w) {
       w.html = false;
       w.name = std::wstring(L"http://ads.example.com/b");
     },
     L"", 1, 1},
    {"no HTML page, menu bar: a Gif title opens the gate",
     [](FakeWindow& w) {
       w.html = false;
       w.name = std::wstring(L"banner.Gif");
     },
     L"", 1, 1},
    {"no HTML page, menu bar: a Swf title opens the gate",
     [](FakeWindow& w) {
       w.html = false;
       w.name = std::wstring(L"movie.Swf");
     },
     L"", 1, 1},
    {"gate opened by a missing menu bar alone",
     [](FakeWindow& w) {
       // Without an HTML document, the missing menu bar alone opens the gate, and both rules still
       // quit the window.
       ScriptPopup(w);
       w.html = false;
     },
     L"", 2, 2},
    {"empty allowed page spares an empty address",
     [](FakeWindow& w) {
       w.name = std::wstring(L"http://ads.x");
       // The empty allowed page matches the empty address, so the exception spares a prefixed
       // title.
       w.url = std::wstring();
     },
     L"", 0, 0},

    // Failing reads and calls.
    {"document unreadable: no opener to test",
     [](FakeWindow& w) {
       ScriptPopup(w);
       // Without a readable document the opener is never asked, so neither rule holds for this
       // pop-up.
       w.documentReadable = false;
     },
     L"", 0, 0},
    {"document unreadable, prefixed title",
     [](FakeWindow& w) {
       ScriptPopup(w);
       w.documentReadable = false;
       // The prefixed title still closes it once under the second rule, with no document read.
       w.name = std::wstring(L"http://ads.x");
     },
     L"", 1, 1},
    {"failing gate title read opens the gate",
     [](FakeWindow& w) {
       w.html = false;
       w.opener = true;
       // Call 2 is the third of the gate's four title reads. A failed gate read counts as opening
       // the gate, and the opener then makes the second rule quit.
       w.failing["LocationName"] = {2};
     },
     L"", 1, 1},
    {"failing gate MenuBar read opens the gate",
     [](FakeWindow& w) {
       w.html = false;
       w.opener = true;
       // Call 0 is the gate's MenuBar read. The first rule's own read (call 1) still finds a menu
       // bar, so only the second rule quits.
       w.failing["MenuBar"] = {0};
     },
     L"", 1, 1},
    {"failing type test opens the gate",
     [](FakeWindow& w) {
       w.html = false;
       w.opener = true;
       // The single type test fails and counts as an open gate.
       w.failing["DocumentIsHtml"] = {0};
     },
     L"", 1, 1},
    {"first rule: failing MenuBar read does not hold",
     [](FakeWindow& w) {
       ScriptPopup(w);
       // Call 1 is the first rule's MenuBar read. When it fails the rule does not hold, and the
       // opener makes the second rule quit once.
       w.failing["MenuBar"] = {1};
     },
     L"", 1, 1},
    {"first rule: failing opener read does not hold",
     [](FakeWindow& w) {
       ScriptPopup(w);
       // Call 0 is the first rule's opener read, so only the second rule's read (call 1) finds the
       // opener.
       w.failing["OpenerIsObject"] = {0};
     },
     L"", 1, 1},
    {"second rule: failing opener read, prefixed title still holds",
     [](FakeWindow& w) {
       w.opener = true;
       w.name = std::wstring(L"http://ads.x");
       // Call 1 is the second rule's opener read; the prefixed title alone still makes it hold.
       w.failing["OpenerIsObject"] = {1};
     },
     L"", 1, 1},
    {"second rule: failing opener read and nothing else",
     [](FakeWindow& w) {
       w.opener = true;
       // With its opener read failing and a plain title, the second rule has nothing to hold on,
       // and the menu bar keeps the first rule out.
       w.failing["OpenerIsObject"] = {1};
     },
     L"", 0, 0},
    {"second rule: failing title reads, opener still holds",
     [](FakeWindow& w) {
       w.opener = true;
       // Calls 4 to 6 are all three of the second rule's title reads; the opener still makes it
       // hold.
       w.failing["LocationName"] = {4, 5, 6};
     },
     L"", 1, 1},
    {"second rule: Gif with an unreadable address",
     [](FakeWindow& w) {
       w.name = std::wstring(L"a.Gif");
       // Call 0 is the second rule's own address read. When it fails, a Gif title no longer closes
       // the window.
       w.failing["LocationURL"] = {0};
     },
     L"", 0, 0},
    {"second rule: Gif title read fails",
     [](FakeWindow& w) {
       w.name = std::wstring(L"a.Gif");
       // Call 5 is the second of the rule's three title reads, and its failure alone stops the Gif
       // match.
       w.failing["LocationName"] = {5};
     },
     L"", 0, 0},
    {"exception: unreadable address quits the window",
     [](FakeWindow& w) {
       w.name = std::wstring(L"http://ads.x");
       w.url = std::wstring(L"http://ok/");
       // Call 1 is the exception's address read. When it fails the window is not spared, even
       // though its address is the allowed page.
       w.failing["LocationURL"] = {1};
     },
     L"http://ok/", 1, 1},
    {"Quit fails: no sound, tried again by the second rule",
     [](FakeWindow& w) {
       ScriptPopup(w);
       // Each rule tries Quit on its own. A failing Quit plays no sound and does not keep the
       // second rule from trying again.
       w.quitWorks = false;
     },
     L"", 2, 0},
    {"every read fails: never closed",
     [](FakeWindow& w) {
       // A failing gate read opens the gate, yet no rule holds on reads that all failed.
       w.documentReadable = false;
       w.name = std::nullopt;
       w.url = std::nullopt;
       w.menuBar = std::nullopt;
       w.html = std::nullopt;
       w.opener = std::nullopt;
     },
     L"", 0, 0},
};

// Each row gets fresh fakes and one tick over a one-window collection. The document is released
// exactly once per tick, whatever the row.
TEST(ScanRules, JudgesEachWindowByItsReads) {
  for (const WindowCase& c : kWindowCases) {
    FakeWindow window;
    c.setup(window);
    FakeHost host;
    // FakeHost repeats its last item, so every AllowedPage read in the tick gets this text.
    host.allowedPages = {std::wstring(c.allowedPage)};
    FakeWalk walk;
    walk.windows = {&window};
    RunTick(host, walk);
    EXPECT_EQ(window.Count("Quit"), c.quits) << c.what;
    EXPECT_EQ(host.sounds, c.sounds) << c.what;
    EXPECT_EQ(walk.releases, 1) << c.what;
  }
}

// Pins the full order of host, walk and window calls for a script pop-up. The failing-call indices
// in kWindowCases depend on this order.
TEST(ScanRules, ReadsAPopupInOrderWithEveryPartOfEveryTest) {
  CallLog log;
  FakeWindow window;
  window.log = &log;
  ScriptPopup(window);
  FakeHost host;
  host.log = &log;
  FakeWalk walk;
  walk.log = &log;
  walk.windows = {&window};
  RunTick(host, walk);
  // The allowed page is read after Start and before the window's TakeDocument.
  const CallLog expected = {"PauseCaption", "ShiftState", "Start", "AllowedPage", "w.TakeDocument",
                            // gate
                            "w.LocationName", "w.LocationName", "w.LocationName", "w.LocationName",
                            "w.MenuBar", "w.DocumentIsHtml",
                            // first rule
                            "w.MenuBar", "w.OpenerIsObject", "w.Quit", "PlaySound",
                            // second rule, then the exception
                            "w.LocationName", "w.LocationName", "w.LocationName", "w.LocationURL",
                            "w.OpenerIsObject", "w.LocationURL", "w.Quit", "PlaySound",
                            "ReleaseDocument"};
  EXPECT_EQ(log, expected);
}

// A page that stays is asked every question of both rules, up to the second rule's opener read. A
// window whose gate stays shut gets only the gate's questions. Only the windows log here.
TEST(ScanRules, ReadsBothRulesOfAPageThatStaysAndNoRuleWhenTheGateIsShut) {
  CallLog log;
  FakeWindow open;
  open.id = "open";
  FakeWindow shut;
  shut.id = "shut";
  shut.html = false;
  FakeWalk walk;
  walk.windows = {&open, &shut};
  for (FakeWindow* w : {&open, &shut}) w->log = &log;
  FakeHost host;
  RunTick(host, walk);
  const CallLog expected = {"open.TakeDocument",   "open.LocationName",   "open.LocationName",
                            "open.LocationName",   "open.LocationName",   "open.MenuBar",
                            "open.DocumentIsHtml", "open.MenuBar",        "open.OpenerIsObject",
                            "open.LocationName",   "open.LocationName",   "open.LocationName",
                            "open.LocationURL",    "open.OpenerIsObject", "shut.TakeDocument",
                            "shut.LocationName",   "shut.LocationName",   "shut.LocationName",
                            "shut.LocationName",   "shut.MenuBar",        "shut.DocumentIsHtml"};
  EXPECT_EQ(log, expected);
}

// A window whose TakeDocument fails gets no DocumentIsHtml or OpenerIsObject call, even right
// after a pop-up whose document could be read.
TEST(ScanRules, AsksNoDocumentQuestionOfAWindowWhoseDocumentIsUnreadable) {
  FakeWindow before;
  ScriptPopup(before);
  FakeWindow unreadable;
  ScriptPopup(unreadable);
  unreadable.documentReadable = false;
  FakeHost host;
  FakeWalk walk;
  walk.windows = {&before, &unreadable};
  RunTick(host, walk);
  EXPECT_EQ(unreadable.Count("DocumentIsHtml"), 0);
  EXPECT_EQ(unreadable.Count("OpenerIsObject"), 0);
  EXPECT_EQ(unreadable.Count("Quit"), 0);  // not judged by the document of the window before it
  EXPECT_EQ(before.Count("Quit"), 2);
}

TEST(ScanRules, AllowedPageKeepsThePreviousValueWhenTheListCannotBeRead) {
  FakeWindow first;
  FakeWindow second;
  for (FakeWindow* w : {&first, &second}) {
    w->name = std::wstring(L"http://ads.example");
    w->url = std::wstring(L"http://ok/");
  }
  FakeHost host;
  // Read 0 answers the address; read 1, for the second window, fails.
  host.allowedPages = {std::wstring(L"http://ok/"), std::nullopt};
  FakeWalk walk;
  walk.windows = {&first, &second};
  RunTick(host, walk);
  EXPECT_EQ(first.Count("Quit"), 0);
  EXPECT_EQ(second.Count("Quit"), 0);
  EXPECT_EQ(host.allowedPageReads, 2);

  // At the first window of a tick there is no previous value: the empty text.
  FakeWindow emptyAddress;
  emptyAddress.name = std::wstring(L"http://ads.example");
  emptyAddress.url = std::wstring();
  FakeWindow otherAddress;
  otherAddress.name = emptyAddress.name;
  FakeHost failing;
  // A single failing item makes every read fail, because FakeHost repeats the last item.
  failing.allowedPages = {std::nullopt};
  // The walk is reused; Start resets its position to 0, so this tick walks the new windows from
  // the beginning.
  walk.windows = {&emptyAddress, &otherAddress};
  RunTick(failing, walk);
  EXPECT_EQ(emptyAddress.Count("Quit"), 0);
  EXPECT_EQ(otherAddress.Count("Quit"), 1);
}

// Sounds add up over windows (2 + 0 + 1). The allowed page is read once per window, and the
// document is released once per tick.
TEST(ScanRules, WalksEveryWindowOfTheCollection) {
  FakeWindow popup;
  ScriptPopup(popup);
  FakeWindow plain;
  FakeWindow vanishing;
  ScriptPopup(vanishing);
  vanishing.vanishesOnQuit = true;
  FakeHost host;
  FakeWalk walk;
  walk.windows = {&popup, &plain, &vanishing};
  RunTick(host, walk);
  EXPECT_EQ(popup.Count("Quit"), 2);
  EXPECT_EQ(plain.Count("Quit"), 0);
  EXPECT_EQ(vanishing.Count("Quit"), 1);
  EXPECT_EQ(host.sounds, 3);
  EXPECT_EQ(host.allowedPageReads, 3);
  EXPECT_EQ(walk.releases, 1);
}

// A tick whose Start fails reads neither the allowed page nor any window, yet still releases the
// document. The pop-up left standing is closed when the same walk starts on the next tick.
TEST(ScanRules, AWalkThatCannotStartClosesAndPlaysNothingUntilItCan) {
  CallLog log;
  FakeWindow popup;
  ScriptPopup(popup);
  popup.log = &log;
  FakeHost host;
  host.log = &log;
  FakeWalk walk;
  walk.log = &log;
  walk.windows = {&popup};
  walk.startWorks = false;
  RunTick(host, walk);
  EXPECT_EQ(log, (CallLog{"PauseCaption", "ShiftState", "Start", "ReleaseDocument"}));
  EXPECT_EQ(host.sounds, 0);

  // host.sounds counts across both ticks, so both expected sounds come from this second tick.
  walk.startWorks = true;
  RunTick(host, walk);
  EXPECT_EQ(popup.Count("Quit"), 2);
  EXPECT_EQ(host.sounds, 2);
}

TEST(ScanRules, AFailingNextEndsTheWalk) {
  FakeWindow a, b, c;
  for (FakeWindow* w : {&a, &b, &c}) ScriptPopup(*w);
  FakeHost host;
  FakeWalk walk;
  walk.windows = {&a, &b, &c};
  // Next returns nullptr at position 1, so b and c are never reached, while a is still judged and
  // the document released.
  walk.failNextAt = 1;
  RunTick(host, walk);
  EXPECT_EQ(a.Count("Quit"), 2);
  EXPECT_EQ(b.Count("TakeDocument"), 0);
  EXPECT_EQ(c.Count("TakeDocument"), 0);
  EXPECT_EQ(walk.releases, 1);
}

// Only the walk logs here. With no windows it starts, releases the document and does nothing else.
TEST(ScanRules, AnEmptyCollectionOnlyReleasesTheDocument) {
  CallLog log;
  FakeHost host;
  FakeWalk walk;
  walk.log = &log;
  RunTick(host, walk);
  EXPECT_EQ(log, (CallLog{"Start", "ReleaseDocument"}));
}

// The tick becomes a capture pass when the pause caption is exactly "Resume" or cannot be read, or
// when the Shift state is non-zero. Shift is not read once the caption has decided.
TEST(ScanRules, PauseOrShiftTurnsTheTickIntoACapturePass) {
  struct Case {
    const char* what;
    Read<std::wstring> caption;
    Read<int16_t> shift;
    bool capture;
    int shiftReads;
  };
  // -32768 sets only the sign bit, -32767 sets the sign bit and bit 0, and 1 sets bit 0 alone;
  // each counts as Shift down. An unreadable state counts as up, and "resume" in small letters
  // does not pause.
  const Case cases[] = {
      {"watching, Shift up", std::wstring(L"Pause"), int16_t{0}, false, 1},
      {"paused", std::wstring(L"Resume"), int16_t{0}, true, 0},
      {"caption unreadable", std::nullopt, int16_t{0}, true, 0},
      {"Shift down now", std::wstring(L"Pause"), int16_t(-32768), true, 1},
      {"Shift down and pressed since", std::wstring(L"Pause"), int16_t(-32767), true, 1},
      {"Shift pressed since the last query (low bit alone)", std::wstring(L"Pause"), int16_t{1},
       true, 1},
      {"Shift unreadable counts as up", std::wstring(L"Pause"), std::nullopt, false, 1},
      {"caption resume in small letters", std::wstring(L"resume"), int16_t{0}, false, 1},
      {"empty caption", std::wstring(), int16_t{0}, false, 1},
  };
  for (const Case& c : cases) {
    CallLog log;
    FakeWindow popup;
    ScriptPopup(popup);
    FakeHost host;
    host.log = &log;
    host.caption = c.caption;
    host.shift = c.shift;
    FakeWalk walk;
    walk.windows = {&popup};
    RunTick(host, walk);
    // Captures() is called exactly once in a capture pass and never in a closing tick.
    EXPECT_EQ(host.captures, c.capture ? 1 : 0) << c.what;
    // The capture pass walks the same collection: the pop-up's address is captured.
    EXPECT_EQ(host.captureList.entries,
              c.capture ? std::vector<std::wstring>{*popup.url} : std::vector<std::wstring>{})
        << c.what;
    EXPECT_EQ(std::count(log.begin(), log.end(), "ShiftState"), c.shiftReads) << c.what;
    // A capture pass neither quits nor plays a sound.
    EXPECT_EQ(popup.Count("Quit"), c.capture ? 0 : 2) << c.what;
    EXPECT_EQ(host.sounds, c.capture ? 0 : 2) << c.what;
  }
}

TEST(ScanRules, TitleTestsAreExactAndCaseSensitive) {
  EXPECT_EQ(std::wstring(kHostPrefix).size(), 10u);
  struct Case {
    const wchar_t* title;
    bool prefix, asp, gif, swf;
  };
  const Case cases[] = {
      {L"", false, false, false, false},
      {L"Gif", false, false, true, false},
      {L"if", false, false, false, false},
      {L"http://ad", false, false, false, false},
      {L"http://ads", true, false, false, false},
      {L"http://ads.example/x.Swf", true, false, false, true},
      {L"Http://ads.example", false, false, false, false},
      {L"page.asp", false, true, false, false},
      {L"page.ASP", false, false, false, false},
      {L"a.Gif ", false, false, false, false},
      {L"a.Swf", false, false, false, true},
  };
  for (const Case& c : cases) {
    const std::wstring title = c.title;
    // The title's length identifies the failing row in the message.
    EXPECT_EQ(TitleStartsWithHostPrefix(title), c.prefix) << title.size();
    EXPECT_EQ(TitleEndsWith(title, L"asp"), c.asp) << title.size();
    EXPECT_EQ(TitleEndsWith(title, L"Gif"), c.gif) << title.size();
    EXPECT_EQ(TitleEndsWith(title, L"Swf"), c.swf) << title.size();
  }
}

}  // namespace
}  // namespace vantrel
