// The capture pass of a paused tick, the trimming of the captured-address list and the cut of a
// script address, on an in-memory combo box; ends with a seeded random run against a model.
#include "watcher/capture_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scan_fakes.h"

namespace vantrel {
namespace {

using testing_fakes::FakeWalk;
using testing_fakes::FakeWindow;
using testing_fakes::MemoryCaptureList;
using Entries = std::vector<std::wstring>;

// 28 characters of script before the address and 3 after it.
const std::wstring kScriptHead = L"javascript:top.window.open('";
const std::wstring kScriptTail = L"');";

// Builds a string of exactly length characters that starts with "java" and continues with letters
// cycling by position, so JavaText(6) is "javaef". Lengths under 4 cut "java" itself down. The
// result has the prefix the trim looks for, but no real address in it, so only the fixed cut
// offsets decide the outcome.
std::wstring JavaText(std::size_t length) {
  std::wstring text = L"java";
  while (text.size() < length) text += static_cast<wchar_t>(L'a' + text.size() % 26);
  return text.substr(0, length);
}

// One TrimCaptures run as seen from outside: the entries left, the selected text, and how often
// the viewer callback ran.
struct TrimResult {
  Entries entries;
  std::wstring text;
  int shows = 0;
};

TrimResult Trim(const Entries& start) {
  MemoryCaptureList list;
  list.entries = start;
  // Seeded so that a case in which selection fails shows up as this text staying unchanged.
  list.text = L"old text";
  int shows = 0;
  TrimCaptures(list, [&shows] { ++shows; });
  return {list.entries, list.text, shows};
}

TEST(CaptureList, TrimKeepsTheNewestEntryAndCutsScriptAddresses) {
  // The cases below cut at 28 characters, so this pins the script head to the length the trim
  // uses.
  ASSERT_EQ(kScriptHead.size(), static_cast<std::size_t>(kScriptPrefixLength));
  // These lengths straddle the cut: 27 is too short to cut, 28 and 30 leave a tail under 3
  // characters, and 31 leaves exactly the 3-character tail to strip.
  const std::wstring j27 = JavaText(27), j28 = JavaText(28), j30 = JavaText(30), j31 = JavaText(31);
  const std::wstring page = L"http://example.com/a.htm";
  const std::wstring script = kScriptHead + page + kScriptTail;
  struct Case {
    const char* what;
    Entries start;
    Entries entries;
    std::wstring text;
    int shows;
  };
  // Worked case: j31 keeps its 3 characters after position 28 as E, drops those 3 to get an empty
  // G, selects G and opens the viewer once. The script case does the same with the page and its
  // "');" tail.
  const Case cases[] = {
      {"empty list: selection fails, text stays", {}, {}, L"old text", 0},
      {"one entry", {L"http://a/"}, {L"http://a/"}, L"http://a/", 0},
      {"several entries: the newest stays",
       {L"http://a/", L"jb", L"http://c/"},
       {L"http://c/"},
       L"http://c/",
       0},
      {"an empty entry", {L"http://a/", L""}, {L""}, L"", 0},
      {"java of 4 characters", {L"java"}, {L"java"}, L"java", 0},
      {"java of 27 characters: nothing changes", {j27}, {j27}, j27, 0},
      {"java of 28: t and an empty E, E selected", {j28}, {j28, L""}, L"", 0},
      {"java of 30: t and E of 2, E selected", {j30}, {j30, j30.substr(28)}, j30.substr(28), 0},
      {"java of 31: E of 3 and an empty G, G shown", {j31}, {j31.substr(28), L""}, L"", 1},
      {"script address: the viewer opens the page",
       {L"http://a/", script},
       {page + kScriptTail, page},
       page,
       1},
      {"Java in capitals is not cut",
       {L"J" + script.substr(1)},
       {L"J" + script.substr(1)},
       L"J" + script.substr(1),
       0},
      {"an older script entry is trimmed away",
       {script, L"http://b/"},
       {L"http://b/"},
       L"http://b/",
       0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh list, so no state leaks between cases.
    const TrimResult r = Trim(c.start);
    EXPECT_EQ(r.entries, c.entries) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.shows, c.shows) << c.what;
  }
}

TEST(CaptureList, LongScriptAddressesAreCutWhole) {
  const std::wstring page = L"http://example.com/" + std::wstring(40000, L'x');
  const TrimResult r = Trim({kScriptHead + page + kScriptTail});
  EXPECT_EQ(r.entries, (Entries{page + kScriptTail, page}));
  EXPECT_EQ(r.text, page);
  EXPECT_EQ(r.shows, 1);
}

TEST(CaptureList, AFailingRemovalEndsTheTrimWithWhatWasDone) {
  // A removal index that names no entry after the first removal.
  MemoryCaptureList list;
  list.entries = {L"http://a/", L"http://b/", L"http://c/"};
  list.text = L"old text";
  list.removalIndex = 2;
  TrimCaptures(list, [] { FAIL() << "viewer shown"; });
  EXPECT_EQ(list.entries, (Entries{L"http://a/", L"http://b/"}));
  EXPECT_EQ(list.text, L"old text");
  EXPECT_EQ(list.selected, -1);
}

TEST(CaptureList, ShowScriptPageStopsBeforeTheViewerWhenItsRemovalFails) {
  MemoryCaptureList list;
  list.entries = {kScriptHead + L"http://p/" + kScriptTail};
  list.SetListIndex(0);
  // The cut pieces are appended first; the removal at index 5 then fails, so the viewer is never
  // reached.
  list.removalIndex = 5;
  int shows = 0;
  ShowScriptPage(list, [&shows] { ++shows; });
  EXPECT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.text, L"http://p/" + kScriptTail);  // entry 1 stays selected
  EXPECT_EQ(shows, 0);
}

TEST(CaptureList, CapturesSmallHAndJAddressesAsTheyReadAtTheAppend) {
  std::vector<FakeWindow> windows(8);
  // Only addresses whose first character is a small h or j are captured. Capitals, an empty
  // address, ftp and a failed read (nullopt) are skipped.
  const Read<std::wstring> urls[] = {std::wstring(L"http://a/"),
                                     std::wstring(L"javascript:x"),
                                     std::wstring(L"Http://b/"),
                                     std::wstring(L"Javascript:y"),
                                     std::wstring(),
                                     std::wstring(L"ftp://c/"),
                                     std::nullopt,
                                     std::wstring(L"hx")};
  for (std::size_t i = 0; i < windows.size(); ++i) windows[i].url = urls[i];
  // The address changes between the test and the append: the append takes the new one.
  windows[7].urlSequence = {std::wstring(L"http://before/"), std::wstring(L"http://after/")};
  FakeWalk walk;
  for (FakeWindow& w : windows) walk.windows.push_back(&w);

  // Records each append before the trim at the end of the pass removes all but the newest entry.
  struct Spy : MemoryCaptureList {
    Entries added;
    void AddItem(const std::wstring& item) override {
      added.push_back(item);
      MemoryCaptureList::AddItem(item);
    }
  } spy;
  CapturePass(walk, spy, [] {});
  EXPECT_EQ(spy.added, (Entries{L"http://a/", L"javascript:x", L"http://after/"}));
  EXPECT_EQ(spy.entries, (Entries{L"http://after/"}));
  EXPECT_EQ(spy.text, L"http://after/");
  // Each test reads afresh and each append reads again.
  EXPECT_EQ(windows[0].Count("LocationURL"), 3);
  EXPECT_EQ(windows[1].Count("LocationURL"), 3);
  EXPECT_EQ(windows[2].Count("LocationURL"), 2);
  EXPECT_EQ(windows[6].Count("LocationURL"), 2);
}

TEST(CaptureList, AWalkThatCannotStartStillTrims) {
  FakeWindow window;
  FakeWalk walk;
  walk.windows = {&window};
  // A walk that cannot start reads no window, but the entries already in the list are still
  // trimmed to the newest.
  walk.startWorks = false;
  MemoryCaptureList list;
  list.entries = {L"http://a/", L"http://b/"};
  CapturePass(walk, list, [] {});
  EXPECT_EQ(window.Count("LocationURL"), 0);
  EXPECT_EQ(list.entries, (Entries{L"http://b/"}));
  EXPECT_EQ(list.text, L"http://b/");
}

// What the list must hold after one capture tick, stated from the outcome rather than the steps.
struct ModelList {
  Entries entries;
  std::wstring text;
  int shows = 0;

  // Appends this tick's captures, keeps only the newest entry and, if that entry starts with
  // "java" and has at least 28 characters, applies the cut. For example, newest = JavaText(30)
  // gives E = "cd" (2 characters), so entries become {newest, E} with no viewer. JavaText(31)
  // gives E of 3 characters and G empty, so the viewer opens.
  void Tick(const Entries& captured) {
    entries.insert(entries.end(), captured.begin(), captured.end());
    if (entries.empty()) return;
    const std::wstring newest = entries.back();
    entries = {newest};
    text = newest;
    // The prefix test is case-sensitive and anchored at position 0.
    if (newest.rfind(L"java", 0) != 0 || newest.size() < 28) return;
    const std::wstring e = newest.substr(28);
    if (e.size() < 3) {
      entries = {newest, e};
      text = e;
      return;
    }
    const std::wstring g = e.substr(0, e.size() - 3);
    entries = {e, g};
    text = g;
    ++shows;
  }
};

TEST(CaptureList, RandomCaptureTicksMatchTheModel) {
  // A fixed seed makes every failing iteration repeatable.
  std::mt19937 random(20240611);
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Mixes failed reads, empty addresses, small and capital http, ftp, "jscript:" addresses that
  // start with j but not "java", and JavaText lengths 20 to 39, which cross both the 28 and 31
  // boundaries.
  auto randomAddress = [&]() -> Read<std::wstring> {
    switch (pick(8)) {
      case 0:
        return std::nullopt;
      case 1:
        return std::wstring();
      case 2:
        return L"http://site" + std::to_wstring(pick(100)) + L"/";
      case 3:
        return std::wstring(L"Http://caps/");
      case 4:
        return std::wstring(L"ftp://files/");
      case 5:
        return std::wstring(L"jscript:") + std::wstring(static_cast<std::size_t>(pick(4)), L'j');
      default:
        return JavaText(static_cast<std::size_t>(20 + pick(20)));
    }
  };
  for (int iteration = 0; iteration < 3000; ++iteration) {
    MemoryCaptureList list;
    ModelList model;
    int shows = 0;
    // One to three ticks run on the same list, so the entries kept by one tick feed the next.
    for (int tick = 0, ticks = 1 + pick(3); tick < ticks; ++tick) {
      std::vector<FakeWindow> windows(static_cast<std::size_t>(pick(5)));
      FakeWalk walk;
      // One walk in ten fails to start; its windows then contribute nothing to the model.
      walk.startWorks = pick(10) != 0;
      Entries captured;
      for (FakeWindow& w : windows) {
        w.url = randomAddress();
        walk.windows.push_back(&w);
        // The same capture rule as CapturePass: a successful, non-empty read whose first character
        // is a small h or j.
        const bool small = w.url && !w.url->empty() && ((*w.url)[0] == L'h' || (*w.url)[0] == L'j');
        if (walk.startWorks && small) captured.push_back(*w.url);
      }
      CapturePass(walk, list, [&shows] { ++shows; });
      model.Tick(captured);
      // ASSERT stops the run at the first divergence, and the message names the iteration and tick
      // to replay.
      ASSERT_EQ(list.entries, model.entries) << "iteration " << iteration << " tick " << tick;
      ASSERT_EQ(list.text, model.text) << "iteration " << iteration << " tick " << tick;
      ASSERT_EQ(shows, model.shows) << "iteration " << iteration << " tick " << tick;
    }
  }
}

}  // namespace
}  // namespace vantrel
