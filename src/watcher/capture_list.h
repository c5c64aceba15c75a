// The captured-address list of a paused tick: the capture pass, its trimming, and the cut of a
// captured script address that the page viewer opens.
#pragma once
#include <functional>
#include <string>

#include "watcher/scan_rules.h"

namespace vantrel {

// The main window's hidden combo box Combo1.
class CaptureList {
 public:
  virtual ~CaptureList() = default;
  virtual int ListCount() = 0;
  virtual void AddItem(const std::wstring& text) = 0;  // appends
  virtual bool RemoveItem(int index) = 0;              // false: no entry at index
  virtual bool SetListIndex(int index) = 0;  // false: no entry at index; on success Text() = entry
  virtual std::wstring Text() = 0;           // current text (unchanged by a failed selection)
  virtual int RemovalIndex() = 0;            // the list's top index (always 0 here)
};

// A script address loses this many characters at its front and 3 at its end before it is shown.
constexpr int kScriptPrefixLength = 28;

// Appends every open window's address that begins with a small "h" or "j", then trims the list.
void CapturePass(ShellWalk& walk, CaptureList& list, const std::function<void()>& showPageView);

// Cuts the list down to its newest entry and selects it; a "java" entry goes on to
// ShowScriptPage. A failing step ends the call and leaves what was done before it.
void TrimCaptures(CaptureList& list, const std::function<void()>& showPageView);

// Turns the selected script address t into E (t less its first 28 characters) and G (E less its
// last 3), leaves the list as E, G with G selected and shows the page viewer.
void ShowScriptPage(CaptureList& list, const std::function<void()>& showPageView);

}  // namespace vantrel
