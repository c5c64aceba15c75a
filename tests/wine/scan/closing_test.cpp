// Which browser windows the real program's scan quits, and how often: the gate and both close
// rules, failing reads, the allowed page, and pause.
#include <functional>
#include <string>
#include <vector>

#include "scan_fixture.h"

namespace scan_test {
namespace {

using fake_shell::DocumentKind;
using fake_shell::OpenerKind;
using fake_shell::QuitEffect;

struct Case {
  FakeWindow window;
  int quits;  // "quit <id>" lines once the scan has judged it
  const char* why;
};

// Takes the window by value, so the change lands on a copy and whatever Popup or Ordinary built is
// left untouched. This lets each table row build its variant in one expression.
FakeWindow Change(FakeWindow w, const std::function<void(FakeWindow&)>& change) {
  change(w);
  return w;
}

// Starts from an Ordinary window, which has a menu bar and no opener. Only the title changes, so
// any quit this window gets comes from what its title matches.
FakeWindow Titled(const std::string& id, const std::wstring& title) {
  return Change(Ordinary(id), [&](FakeWindow& w) { w.title = title; });
}

// Each row is checked on its own, so one wrong count does not hide the others. The counter is
// passed in, so this helper needs nothing from the fixture.
void ExpectQuits(const std::vector<Case>& cases,
                 const std::function<int(const std::string&)>& quits) {
  for (const Case& c : cases) {
    EXPECT_EQ(quits(c.window.id), c.quits) << c.window.id << ": " << c.why;
  }
}

// Keeps the table order. The scan walks the windows in collection order, and ScriptAndJudge
// appends its judging pop-up after the last of them.
std::vector<FakeWindow> WindowsOf(const std::vector<Case>& cases) {
  std::vector<FakeWindow> windows;
  for (const Case& c : cases) windows.push_back(c.window);
  return windows;
}

// A count of 2 means both rules quit the same window in one judgement, as the first row's reason
// says. A count of 1 means one rule quit it, and 0 means nothing did.
TEST_F(ScanTest, ClosesWhatTheRulesNameAndNothingOnAFailedRead) {
  // A folder view is no HTML page. Per the rows below, it gets past the gate only through an asp,
  // ad-host, Gif or Swf title.
  const auto asFolder = [](FakeWindow& w) { w.document = DocumentKind::kFolder; };
  const std::vector<Case> cases = {
      {Popup("popup"), 2, "both rules hold; the second is tested again on the quit window"},
      {Change(Popup("null-opener"), [](FakeWindow& w) { w.opener = OpenerKind::kNull; }), 2,
       "a null object is an object"},
      {Change(Popup("text-opener"), [](FakeWindow& w) { w.opener = OpenerKind::kString; }), 0,
       "an opener that is text is no object"},
      {Change(Popup("no-opener"), [](FakeWindow& w) { w.opener = OpenerKind::kEmpty; }), 0,
       "no menu bar alone closes nothing"},
      {Change(Popup("menu-bar-opener"), [](FakeWindow& w) { w.menuBar = true; }), 1,
       "opened by script but with a menu bar: the second rule only"},
      {Ordinary("ordinary"), 0, "menu bar, no opener"},
      {Titled("gif", L"banner.Gif"), 1, "the title ends in Gif"},
      {Titled("gif-small", L"banner.gif"), 0, "gif in small letters is not Gif"},
      {Titled("swf", L"movie.Swf"), 1, "the title ends in Swf"},
      {Titled("ad-host", L"http://ads.example.com/banner"), 1, "the title begins with the ad host"},
      {Titled("ad-host-capital", L"http://Ads.example.com/banner"), 0, "case counts"},
      {Titled("asp", L"default.asp"), 0, "asp only opens the gate"},
      {Change(Titled("folder-asp", L"reports.asp"),
              [](FakeWindow& w) { w.document = DocumentKind::kFolder; }),
       0, "asp lets a folder view through the gate, but its missing parentWindow holds no rule"},
      {Change(Titled("folder-ad-host", L"http://ads.example.com/list"), asFolder), 1,
       "a folder view with a menu bar passes the gate through its title alone"},
      {Change(Titled("folder-gif", L"pictures.Gif"), asFolder), 1, "likewise, ending in Gif"},
      {Change(Titled("folder-swf", L"clips.Swf"), asFolder), 1, "likewise, ending in Swf"},
      {Change(Popup("folder"), [](FakeWindow& w) { w.document = DocumentKind::kFolder; }), 0,
       "a folder view without a menu bar: no parentWindow, so no opener"},
      {Change(Popup("no-document"), [](FakeWindow& w) { w.document = DocumentKind::kNone; }), 0,
       "no document, so no opener"},
      {Change(Popup("opener-fails"), [](FakeWindow& w) { w.failing = fake_shell::kOpener; }), 0,
       "an opener that cannot be read holds no rule"},
      {Change(Popup("menu-bar-fails"), [](FakeWindow& w) { w.failing = fake_shell::kMenuBar; }), 1,
       "the first rule needs the menu bar read; the second holds on the opener"},
      {Change(Popup("unreadable"),
              [](FakeWindow& w) {
                // Sets every read flag at once. Per its reason the gate still lets the window
                // through, but no rule can hold without a value it has read.
                w.failing = fake_shell::kLocationName | fake_shell::kLocationURL |
                            fake_shell::kDocument | fake_shell::kMenuBar |
                            fake_shell::kParentWindow | fake_shell::kOpener;
              }),
       0, "every read fails: the gate passes, no rule holds"},
      {Change(Popup("gone-after-quit"), [](FakeWindow& w) { w.quit = QuitEffect::kFail; }), 1,
       "after the first Quit its reads fail, so the second rule does not hold"},
  };
  // Scripts an empty collection before the program starts, so its first ticks find nothing to quit
  // before the table is scripted.
  Script({});
  // StartProgram's own ASSERTs only return from StartProgram itself. Without this wrapper the test
  // would go on with null window handles.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The table is scripted as one generation. Once the judging pop-up after it has been quit, every
  // row has been judged at least once.
  ASSERT_TRUE(ScriptAndJudge(WindowsOf(cases)));
  // Quits reads the shell's log afresh on every call.
  ExpectQuits(cases, [&](const std::string& id) { return Quits(id); });
}

TEST_F(ScanTest, EachWindowIsJudgedByItsOwnDocument) {
  // Each window whose Document cannot be read follows a pop-up with an opener; it must not be
  // judged by that pop-up's document.
  auto keptPopup = [](const std::string& id) {
    // With kKeep the pop-up stays in the collection after Quit. It therefore stands right before
    // the window under test on every tick.
    return Change(Popup(id), [](FakeWindow& w) { w.quit = QuitEffect::kKeep; });
  };
  const std::vector<Case> cases = {
      {Change(Popup("no-menu-bar"), [](FakeWindow& w) { w.failing = fake_shell::kDocument; }), 0,
       "no document of its own: no opener"},
      {Change(Ordinary("menu-bar"), [](FakeWindow& w) { w.failing = fake_shell::kDocument; }), 0,
       "no document of its own: not an HTML page"},
  };
  Script({});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // Each window whose Document read fails directly follows a kept pop-up that has a document and
  // an opener. A document carried over from that pop-up would give the next window a quit, or make
  // it count as an HTML page.
  ASSERT_TRUE(ScriptAndJudge(
      {keptPopup("before-1"), cases[0].window, keptPopup("before-2"), cases[1].window}));
  ExpectQuits(cases, [&](const std::string& id) { return Quits(id); });
  // At least 2 proves the preceding pop-up was judged, so the zeros above come from a walk that
  // reached them. Because the pop-up is kept, later ticks can quit it again, hence GE.
  EXPECT_GE(Quits("before-1"), 2);
}

TEST_F(ScanTest, AllowedPageIsSparedByTheSecondRuleOnly) {
  const std::wstring allowed = L"http://wanted.example.com/offer";
  // Copies the window and gives the copy a new address; it is the address, not the title, that is
  // compared with the allowed page.
  auto at = [](FakeWindow w, const std::wstring& url) {
    w.url = url;
    return w;
  };
  auto withMenuBar = [](FakeWindow w) {
    w.menuBar = true;
    return w;
  };
  // While the list is empty, the allowed page is the empty address.
  const std::vector<Case> emptyList = {
      {at(Titled("swf-no-address", L"clip.Swf"), L""), 0, "its address is the allowed page"},
      {at(Titled("gif-no-address", L"a.Gif"), L""), 0, "its address is the allowed page"},
      {Titled("swf-address", L"clip.Swf"), 1, "another address"},
      {at(Popup("popup-no-address"), L""), 1, "the first rule knows no allowed page"},
  };
  // Scripts an empty collection before the start, as in the first test, so nothing is quit before
  // the first list is scripted.
  Script({});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(ScriptAndJudge(WindowsOf(emptyList)));
  ExpectQuits(emptyList, [&](const std::string& id) { return Quits(id); });

  // Writes the address into the hidden captured-address list, which makes it the allowed page for
  // the second rule. Reading it back confirms the hidden combo took the text before any window is
  // scripted.
  ASSERT_TRUE(harness::SetText(combo1_, allowed));
  ASSERT_EQ(harness::Text(combo1_), allowed);
  const std::vector<Case> withAllowed = {
      {at(withMenuBar(Popup("allowed-script")), allowed), 0, "opened by script, allowed"},
      {at(Titled("allowed-swf", L"clip.Swf"), allowed), 0, "Swf title, allowed"},
      {at(Titled("allowed-gif", L"a.Gif"), allowed), 0, "Gif title, allowed"},
      {at(Titled("allowed-ad", L"http://ads.example.com/x"), allowed), 0, "ad title, allowed"},
      {at(Popup("allowed-popup"), allowed), 1, "the first rule still quits it, once"},
      {withMenuBar(Popup("other-script")), 1, "opened by script at another address"},
      {at(Titled("swf-no-address-now", L"clip.Swf"), L""), 1,
       "the empty address is no longer allowed"},
  };
  // ScriptAndJudge names its judge after the next generation, so this wait cannot be met by the
  // quits of the first list's judge.
  ASSERT_TRUE(ScriptAndJudge(WindowsOf(withAllowed)));
  ExpectQuits(withAllowed, [&](const std::string& id) { return Quits(id); });
}

TEST_F(ScanTest, PauseQuitsNothingAndPlaysNothingUntilResumed) {
  // Addresses that the paused ticks do not capture, so the allowed page stays empty.
  auto popupAt = [](const std::string& id, QuitEffect quit) {
    // The lambda captures id and quit by reference, which holds only because it runs inside Change
    // before popupAt returns.
    return Change(Popup(id), [&](FakeWindow& w) {
      w.url = L"about:" + harness::Widen(id);
      w.quit = quit;
    });
  };
  // The kept pop-up comes back after every Quit, so every closing tick quits it again.
  Script({popupAt("kept", QuitEffect::kKeep)});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // With Beep chosen, every closing makes a sound, which gives the silence check below something
  // to catch.
  SelectSound(L" Beep");
  ASSERT_TRUE(WaitForQuits("kept", 2));

  // While running, the button reads Pause, and clicking it pauses the scan. The wait is for the
  // caption to turn into Resume.
  ClickPause(L"Resume");
  // A tick under way at the click may still finish, so the count is taken only after the caption
  // has changed.
  const int whilePaused = Quits("kept");
  EXPECT_EQ(whilePaused % 2, 0) << "every closing tick quits the kept pop-up twice";
  // Empties the sound file so that only sounds made while paused can show up in it.
  sound_.Clear();
  // A new generation with a pop-up that Quit removes, so any quit of "new" can only come from a
  // tick that ran during the pause.
  Script({popupAt("kept", QuitEffect::kKeep), popupAt("new", QuitEffect::kRemove)});
  LetTicksRun();
  EXPECT_EQ(Quits("kept"), whilePaused);
  EXPECT_EQ(Quits("new"), 0);
  EXPECT_TRUE(sound_.Silent()) << "a sound played while paused (" << sound_.Size() << " bytes)";

  // Clicking again resumes the scan, and the caption reads Pause again.
  ClickPause(L"Pause");
  EXPECT_TRUE(WaitForQuits("new", 2));
  EXPECT_GT(Quits("kept"), whilePaused);
}

TEST_F(ScanTest, PopupsCloseWhileTheAgreementWaits) {
  // A first start: the agreement window is up and the main window is loaded but hidden.
  ASSERT_TRUE(harness::reg::DeleteValue(L"Software\\Vantrel\\Eula", L"Eula"));
  Script({Ordinary("page"), Popup("early")});
  // The program is started directly because StartProgram waits for a visible main window, which
  // does not come before the agreement.
  program_ = harness::StartVantrel();
  ASSERT_TRUE(program_) << "CreateProcess failed: " << program_.StartError();
  ASSERT_NE(
      harness::WaitForTopLevel(program_.Id(), {L"Vantrel Eula", L"VantrelForm", true}, kPatienceMs),
      nullptr);
  EXPECT_TRUE(WaitForQuits("early", 2));
  // The ordinary page has a menu bar and no opener, so a quit here would mean the agreement state
  // changes which windows are judged.
  EXPECT_EQ(Quits("page"), 0);
  // Searches only for a visible main window, so the hidden one loaded behind the agreement does
  // not count.
  EXPECT_EQ(harness::FindTopLevel(program_.Id(), {L"Vantrel", L"VantrelForm", true}), nullptr)
      << "the main window showed before the agreement was accepted";
}

TEST_F(ScanTest, TheAgreementGoesOnWhilePopupsKeepComing) {
  // A pop-up that comes back after every Quit, each close with a sound: every tick then outlasts
  // the timer's interval. "I Agree" lets pending events run once and must still go on.
  ASSERT_TRUE(harness::reg::DeleteValue(L"Software\\Vantrel\\Eula", L"Eula"));
  // With kKeep the pop-up is back on every tick, and each tick closes it with a sound.
  Script({Change(Popup("recurring"), [](FakeWindow& w) { w.quit = QuitEffect::kKeep; })});
  program_ = harness::StartVantrel();
  ASSERT_TRUE(program_) << "CreateProcess failed: " << program_.StartError();
  HWND eula =
      harness::WaitForTopLevel(program_.Id(), {L"Vantrel Eula", L"VantrelForm", true}, kPatienceMs);
  ASSERT_NE(eula, nullptr);
  // The main window exists but is hidden, so it is looked up with the visibility flag false.
  HWND hiddenMain = harness::FindTopLevel(program_.Id(), {L"Vantrel", L"VantrelForm", false});
  ASSERT_NE(hiddenMain, nullptr);
  // StartProgram was not used, so the sound selector is found by hand here; SelectSound needs
  // combo2_.
  combo2_ = harness::FindChild(hiddenMain, L" Select Sound Options", L"ComboBox");
  ASSERT_NE(combo2_, nullptr);
  SelectSound(L" Beep");
  sound_.Clear();
  // Waits for beep.wav's data chunk in the output, which proves the ticks are closing the pop-up
  // with a sound before I Agree is pressed.
  ASSERT_TRUE(sound_.WaitFor(WavePcm(L"beep.wav")))
      << "the pop-up is not being closed with a sound";

  ASSERT_TRUE(harness::Click(harness::FindChild(eula, L"Option1", L"Button")));
  HWND agree = harness::FindChild(eula, L"I Agree", L"Button");
  // I Agree can be enabled only some time after Option1 is clicked, so the test waits for it
  // instead of clicking at once.
  ASSERT_TRUE(harness::WaitUntil([&] { return harness::Enabled(agree); }, kPatienceMs));
  ASSERT_TRUE(harness::Click(agree));
  EXPECT_NE(
      harness::WaitForTopLevel(program_.Id(), {L"Vantrel", L"VantrelForm", true}, kPatienceMs),
      nullptr)
      << "the main window did not come";
  EXPECT_TRUE(harness::WaitUntil([&] { return !IsWindow(eula); }, kPatienceMs));
  // Takes the count once the agreement window is gone; two more quits then show that the ticks
  // went on after the agreement.
  const int quits = Quits("recurring");
  EXPECT_TRUE(WaitForQuits("recurring", quits + 2)) << "the scan stopped";
}

}  // namespace
}  // namespace scan_test
