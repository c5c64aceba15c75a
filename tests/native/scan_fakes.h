// Recording fakes of the scan's seams (browser windows, the shell walk, the main window's side)
// and an in-memory captured-address list with the combo box's semantics.
#pragma once
#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "watcher/capture_list.h"
#include "watcher/scan_rules.h"

namespace vantrel {
namespace testing_fakes {

// Everything the fakes are asked, in order: "Start", "w1.LocationName", "PlaySound", ...
using CallLog = std::vector<std::string>;

// A browser window with fixed answers; chosen calls of a member can be made to fail.
struct FakeWindow : ScanWindow {
  std::string id = "w";
  CallLog* log = nullptr;
  Read<std::wstring> name = std::wstring(L"Welcome");
  Read<std::wstring> url = std::wstring(L"http://example.com/");
  std::vector<Read<std::wstring>> urlSequence;  // when set, call k of LocationURL answers item k
  Read<bool> menuBar = true;
  bool documentReadable = true;
  Read<bool> html = true;
  Read<bool> opener = false;
  bool quitWorks = true;
  bool vanishesOnQuit = false;                   // after a Quit that worked, every read fails
  std::map<std::string, std::set<int>> failing;  // member -> its 0-based calls that fail
  std::map<std::string, int> calls;
  bool gone = false;

  template <class T>
  Read<T> Answer(const std::string& member, const Read<T>& value) {
    const int call = calls[member]++;
    if (log != nullptr) log->push_back(id + "." + member);
    if (gone || failing[member].count(call) != 0) return std::nullopt;
    return value;
  }

  Read<std::wstring> LocationName() override { return Answer("LocationName", name); }
  Read<std::wstring> LocationURL() override {
    const std::size_t call = static_cast<std::size_t>(calls["LocationURL"]);
    return Answer("LocationURL", call < urlSequence.size() ? urlSequence[call] : url);
  }
  Read<bool> MenuBar() override { return Answer("MenuBar", menuBar); }
  bool TakeDocument() override {
    return Answer("TakeDocument", documentReadable ? Read<bool>(true) : std::nullopt).has_value();
  }
  Read<bool> DocumentIsHtml() override { return Answer("DocumentIsHtml", html); }
  Read<bool> OpenerIsObject() override { return Answer("OpenerIsObject", opener); }
  bool Quit() override {
    const bool worked = Answer("Quit", quitWorks ? Read<bool>(true) : std::nullopt).has_value();
    if (worked && vanishesOnQuit) gone = true;
    return worked;
  }
  int Count(const std::string& member) const {
    auto it = calls.find(member);
    return it == calls.end() ? 0 : it->second;
  }
};

struct FakeWalk : ShellWalk {
  CallLog* log = nullptr;
  bool startWorks = true;
  std::vector<ScanWindow*> windows;
  std::size_t failNextAt = static_cast<std::size_t>(-1);  // Next() fails when it reaches this one
  std::size_t position = 0;
  int releases = 0;

  bool Start() override {
    if (log != nullptr) log->push_back("Start");
    position = 0;
    return startWorks;
  }
  ScanWindow* Next() override {
    if (position >= windows.size() || position == failNextAt) return nullptr;
    return windows[position++];
  }
  void ReleaseDocument() override {
    if (log != nullptr) log->push_back("ReleaseDocument");
    ++releases;
  }
};

// The hidden combo box: entries in insertion order, a selection, and a current text that only a
// selection changes.
struct MemoryCaptureList : CaptureList {
  std::vector<std::wstring> entries;
  std::wstring text;
  int selected = -1;
  int removalIndex = 0;

  int ListCount() override { return static_cast<int>(entries.size()); }
  void AddItem(const std::wstring& item) override { entries.push_back(item); }
  bool RemoveItem(int index) override {
    if (index < 0 || index >= ListCount()) return false;
    entries.erase(entries.begin() + index);
    if (selected == index) selected = -1;
    if (selected > index) --selected;
    return true;
  }
  bool SetListIndex(int index) override {
    if (index < 0 || index >= ListCount()) return false;
    selected = index;
    text = entries[static_cast<std::size_t>(index)];
    return true;
  }
  std::wstring Text() override { return text; }
  int RemovalIndex() override { return removalIndex; }
};

struct FakeHost : TickHost {
  CallLog* log = nullptr;
  Read<std::wstring> caption = std::wstring(L"Pause");
  Read<int16_t> shift = int16_t{0};
  std::vector<Read<std::wstring>> allowedPages;  // call k answers item k (the last repeats)
  int allowedPageReads = 0;
  int sounds = 0;
  int captures = 0;  // capture passes
  int pageViews = 0;
  MemoryCaptureList captureList;

  void Note(const char* what) {
    if (log != nullptr) log->push_back(what);
  }
  Read<std::wstring> PauseCaption() override {
    Note("PauseCaption");
    return caption;
  }
  Read<int16_t> ShiftState() override {
    Note("ShiftState");
    return shift;
  }
  Read<std::wstring> AllowedPage() override {
    Note("AllowedPage");
    const std::size_t call = static_cast<std::size_t>(allowedPageReads++);
    if (allowedPages.empty()) return std::wstring();
    return allowedPages[std::min(call, allowedPages.size() - 1)];
  }
  void PlaySound() override {
    Note("PlaySound");
    ++sounds;
  }
  CaptureList& Captures() override {
    Note("Captures");
    ++captures;
    return captureList;
  }
  void ShowPageView() override {
    Note("ShowPageView");
    ++pageViews;
  }
};

}  // namespace testing_fakes
}  // namespace vantrel
