// The approved-site window driven through the real program: opened by the main window's hidden
// button, its 61 rows read from the registry slots, "Add", "Remove" and the close picture.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Narrow;

constexpr int kSlots = 61;
// Every slot read lets the main window's scan ticks run, which can be slow on a busy machine:
// functional waits get room to spare.
constexpr DWORD kWaitMs = 60000;
const std::wstring kAppKey = L"Software\\Vantrel";
constexpr wchar_t kValue[] = L"Vantrel";
constexpr wchar_t kLabelText[] = L"  Copy and paste site name below  Example: www.example.com";

std::wstring SlotKey(int n) {
  return kAppKey + L"\\Vantrel" + std::to_wstring(n);
}

// What a slot holds as the program reads it: a REG_SZ value's text up to its first NUL, else "".
std::wstring SlotText(int n) {
  const auto value = harness::reg::Read(SlotKey(n), kValue);
  if (!value || value->type != REG_SZ) return L"";
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

bool SetSlot(int n, const std::wstring& text) {
  return harness::reg::SetString(SlotKey(n), kValue, text);
}

// Every slot's text, keyed by slot number, free slots left out.
std::map<int, std::wstring> StoredSlots() {
  std::map<int, std::wstring> stored;
  for (int n = 0; n < kSlots; ++n) {
    std::wstring text = SlotText(n);
    if (!text.empty()) stored[n] = text;
  }
  return stored;
}

int Px(int twips) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// A picture reports its click to its form as STN_CLICKED; posted, as a click would arrive.
bool ClickPicture(HWND picture) {
  return PostMessageW(GetParent(picture), WM_COMMAND,
                      MAKEWPARAM(GetDlgCtrlID(picture), STN_CLICKED),
                      reinterpret_cast<LPARAM>(picture)) != FALSE;
}

class TrustWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::reg::DeleteTree(kAppKey);
    // The agreement is accepted, so the main window comes up at once.
    ASSERT_TRUE(harness::reg::SetString(kAppKey + L"\\Eula", L"Eula", L"^"));
  }

  void Start() {
    app_ = harness::StartVantrel();
    ASSERT_TRUE(app_) << "start error " << app_.StartError();
    main_ = harness::WaitForTopLevel(app_.Id(), {L"Vantrel", nullptr, true}, kWaitMs);
    ASSERT_NE(main_, nullptr) << "no main window";
  }

  // Presses the main window's hidden "Freesite" button and waits for the list window.
  void Open() {
    HWND freesite = harness::FindChild(main_, L"Change settings for this this site", L"Button");
    ASSERT_NE(freesite, nullptr);
    ASSERT_TRUE(harness::Click(freesite));
    trust_ = harness::WaitForTopLevel(app_.Id(), {L"Approved Sites", nullptr, true}, kWaitMs);
    ASSERT_NE(trust_, nullptr) << "the list window did not show";
    list_ = harness::FindChild(trust_, nullptr, WC_LISTVIEWW);
    add_ = harness::FindChild(trust_, L"Add", L"Button");
    remove_ = harness::FindChild(trust_, L"Remove", L"Button");
    text_ = harness::FindChild(trust_, nullptr, L"Edit");
    close_ = nullptr;
    for (HWND child : harness::ChildWindows(trust_)) {
      if (harness::ClassName(child) == L"Static" && (harness::Style(child) & SS_BITMAP))
        close_ = child;
    }
    ASSERT_TRUE(list_ && add_ && remove_ && text_ && close_);
    // The window shows once its load has filled the list.
    ASSERT_EQ(Rows().size(), static_cast<size_t>(kSlots));
  }

  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> texts;
    for (const auto& row : harness::ListViewRows(list_))
      texts.push_back(row.empty() ? L"" : row[0]);
    return texts;
  }
  size_t RowCount() const { return Rows().size(); }

  // Types the address and presses "Add"; waits until the list has `rowsAfter` rows.
  void Add(const std::wstring& address, size_t rowsAfter) {
    ASSERT_TRUE(harness::SetText(text_, address));
    ASSERT_TRUE(harness::Click(add_));
    ASSERT_TRUE(harness::WaitUntil([&] { return RowCount() == rowsAfter; }, kWaitMs))
        << "rows: " << RowCount() << ", expected " << rowsAfter;
  }

  // Selects a row, then presses "Remove" until the row goes (the list is left with no selection).
  // A press that comes while an "Add" search runs does nothing, so the press that counts also
  // shows that every click posted before it has been handled; later presses find no row selected.
  void RemoveRow(int row) {
    ASSERT_TRUE(harness::SelectListViewRow(list_, row));
    ASSERT_EQ(harness::ListViewSelection(list_), row);
    const auto removed = [&] { return harness::ListViewSelection(list_) == -1; };
    for (DWORD waited = 0; waited < kWaitMs && !removed(); waited += 500) {
      ASSERT_TRUE(harness::Click(remove_));
      harness::WaitUntil(removed, 500);
    }
    ASSERT_TRUE(removed()) << "row " << row << " was not removed";
  }

  void CloseWithPicture() {
    ASSERT_TRUE(ClickPicture(close_));
    ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(trust_); }, kWaitMs))
        << "the list window was not unloaded";
  }

  harness::Process app_;
  HWND main_ = nullptr;
  HWND trust_ = nullptr;
  HWND list_ = nullptr;
  HWND add_ = nullptr;
  HWND remove_ = nullptr;
  HWND text_ = nullptr;
  HWND close_ = nullptr;
};

TEST_F(TrustWindow, OpensBorderlessBesideTheMainWindowWithSixtyOneBlankRows) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Rows(), std::vector<std::wstring>(kSlots, L""));
  EXPECT_TRUE(harness::Visible(main_)) << "the main window stays open beside it";
  EXPECT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == trust_; }, kWaitMs))
      << "the list window came up behind";

  const LONG_PTR style = harness::Style(trust_);
  const LONG_PTR exStyle = harness::ExStyle(trust_);
  EXPECT_EQ(style & WS_CAPTION, 0) << "no title bar";
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0) << "no taskbar button";
  EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0) << "no taskbar button";
  const RECT client = harness::ClientRect(trust_);
  EXPECT_EQ(client.right, Px(9885));
  EXPECT_EQ(client.bottom, Px(4605));

  EXPECT_EQ(harness::Text(harness::FindChild(trust_, nullptr, L"Static")), kLabelText);
  EXPECT_EQ(harness::ListViewColumnCount(list_), 1);
  const LONG_PTR listStyle = harness::Style(list_);
  EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_NE(listStyle & LVS_SINGLESEL, 0);
  EXPECT_EQ(listStyle & (LVS_SORTASCENDING | LVS_SORTDESCENDING), 0);
  const LRESULT extended = SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  EXPECT_NE(extended & LVS_EX_FULLROWSELECT, 0) << "full-row select is switched on at the load";
  EXPECT_EQ(harness::ListViewSelection(list_), -1) << "the load selects no row";

  // Tab order "Add", "Remove", the text box, the list; the close picture takes no focus.
  std::vector<HWND> tabStops;
  for (HWND child : harness::ChildWindows(trust_)) {
    if (harness::Style(child) & WS_TABSTOP) tabStops.push_back(child);
  }
  EXPECT_EQ(tabStops, (std::vector<HWND>{add_, remove_, text_, list_}));
  GUITHREADINFO gui{};
  gui.cbSize = sizeof(gui);
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(trust_, nullptr), &gui));
  EXPECT_EQ(gui.hwndFocus, add_) << "the focus starts on \"Add\"";
}

TEST_F(TrustWindow, EachSlotShowsInItsRowAndOtherValueTypesCountAsFree) {
  ASSERT_TRUE(SetSlot(0, L"www.zero.com"));
  ASSERT_TRUE(SetSlot(1, L"  One.Example.COM  "));
  ASSERT_TRUE(SetSlot(5, L"www.five.com"));
  ASSERT_TRUE(SetSlot(20, L"   "));  // blanks are an address
  ASSERT_TRUE(SetSlot(60, L"www.zero.com"));
  const std::wstring expandable = L"www.expand.com";
  ASSERT_TRUE(harness::reg::SetRaw(
      SlotKey(2), kValue, REG_EXPAND_SZ,
      std::vector<std::uint8_t>(
          reinterpret_cast<const std::uint8_t*>(expandable.c_str()),
          reinterpret_cast<const std::uint8_t*>(expandable.c_str() + expandable.size() + 1))));
  ASSERT_TRUE(harness::reg::SetDword(SlotKey(3), kValue, 7));
  ASSERT_TRUE(harness::reg::SetRaw(SlotKey(4), L"Other", REG_SZ, {'x', 0, 0, 0}));  // no "Vantrel"
  // Not slots: a number above 60 and one with a leading zero.
  ASSERT_TRUE(harness::reg::SetString(kAppKey + L"\\Vantrel61", kValue, L"www.sixtyone.com"));
  ASSERT_TRUE(harness::reg::SetString(kAppKey + L"\\Vantrel07", kValue, L"www.leadingzero.com"));

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<std::wstring> expected(kSlots, L"");
  expected[0] = L"www.zero.com";
  expected[1] = L"  One.Example.COM  ";
  expected[5] = L"www.five.com";
  expected[20] = L"   ";
  expected[60] = L"www.zero.com";
  EXPECT_EQ(Rows(), expected);

  // The expandable string, the number and the value-less key are free, lowest first.
  ASSERT_NO_FATAL_FAILURE(Add(L"www.a.com", kSlots + 1));
  ASSERT_NO_FATAL_FAILURE(Add(L"www.b.com", kSlots + 2));
  ASSERT_NO_FATAL_FAILURE(Add(L"www.c.com", kSlots + 3));
  ASSERT_NO_FATAL_FAILURE(Add(L"www.d.com", kSlots + 4));
  const auto a = harness::reg::Read(SlotKey(2), kValue);
  const auto b = harness::reg::Read(SlotKey(3), kValue);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(b->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(SlotText(2), L"www.a.com");
  EXPECT_EQ(SlotText(3), L"www.b.com");
  EXPECT_EQ(SlotText(4), L"www.c.com");
  EXPECT_EQ(SlotText(6), L"www.d.com");
  EXPECT_EQ(harness::reg::ReadString(kAppKey + L"\\Vantrel61", kValue).value_or(L""),
            L"www.sixtyone.com");
  EXPECT_EQ(harness::reg::ReadString(kAppKey + L"\\Vantrel07", kValue).value_or(L""),
            L"www.leadingzero.com");
}

TEST_F(TrustWindow, AddStoresInTheLowestFreeSlotAndReopeningShowsItInPlace) {
  ASSERT_TRUE(SetSlot(0, L"s0"));
  ASSERT_TRUE(SetSlot(1, L"s1"));
  ASSERT_TRUE(SetSlot(3, L"s3"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());

  // An empty box adds nothing: the next add is the only row that comes.
  ASSERT_TRUE(harness::Click(add_));
  const std::wstring address = L"  Www.Example.COM  ";
  ASSERT_NO_FATAL_FAILURE(Add(address, kSlots + 1));
  EXPECT_EQ(SlotText(2), address) << "blanks and case kept";
  EXPECT_EQ(harness::Text(text_), address) << "the box keeps its text";
  ASSERT_NO_FATAL_FAILURE(Add(address, kSlots + 2));  // duplicates allowed
  EXPECT_EQ(SlotText(4), address);

  // The button again while the window is open: no reload, the rows stay as they are.
  ASSERT_TRUE(harness::Click(harness::FindChild(main_, L"Change settings for this this site")));
  ASSERT_NO_FATAL_FAILURE(Add(L"www.third.com", kSlots + 3));
  std::vector<std::wstring> rows(kSlots, L"");
  rows[0] = L"s0";
  rows[1] = L"s1";
  rows[3] = L"s3";
  std::vector<std::wstring> expected = rows;
  expected.insert(expected.end(), {address, address, L"www.third.com"});
  EXPECT_EQ(Rows(), expected);

  ASSERT_NO_FATAL_FAILURE(CloseWithPicture());
  EXPECT_TRUE(harness::Visible(main_));
  EXPECT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == main_; }, kWaitMs))
      << "the user is not back in the main window";
  EXPECT_EQ(harness::FindTopLevel(app_.Id(), {L"Approved Sites", nullptr, false}), nullptr)
      << "unloaded, not merely hidden";

  ASSERT_NO_FATAL_FAILURE(Open());
  rows[2] = address;
  rows[4] = address;
  rows[5] = L"www.third.com";
  EXPECT_EQ(Rows(), rows) << "each address in its slot's place, 61 rows";
}

// The close picture takes the user back to the main window, also when another program's window
// lies between the two: the main window, visible all along, must come to the front.
TEST_F(TrustWindow, ClosePictureBringsTheMainWindowForwardPastAnotherWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const harness::StandInWindow elsewhere;
  ASSERT_NE(elsewhere.Get(), nullptr);
  const auto bringForward = [](HWND window) {
    return harness::WaitUntil(
        [&] {
          SetForegroundWindow(window);
          return GetForegroundWindow() == window;
        },
        kWaitMs);
  };
  ASSERT_TRUE(bringForward(main_));
  ASSERT_TRUE(bringForward(elsewhere.Get()));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(bringForward(trust_));
  // From the top: the list window, the other window, then the main window.
  ASSERT_TRUE(harness::Above(trust_, elsewhere.Get()) && harness::Above(elsewhere.Get(), main_))
      << "the windows are not stacked as the test needs";

  ASSERT_NO_FATAL_FAILURE(CloseWithPicture());
  EXPECT_TRUE(harness::WaitUntil(
      [&] { return GetForegroundWindow() == main_ && harness::Above(main_, elsewhere.Get()); },
      kWaitMs))
      << "the foreground is \"" << Narrow(harness::Text(GetForegroundWindow()))
      << "\"; the main window is " << (harness::Above(main_, elsewhere.Get()) ? "above" : "below")
      << " the other window";
}

// The list shows a few of its 61 loaded rows; an added row goes below them all and must come into
// sight, or the click looks as if it did nothing.
TEST_F(TrustWindow, AnAddedRowComesIntoSight) {
  ASSERT_TRUE(SetSlot(0, L"s0"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto topRow = [&] { return static_cast<int>(harness::Send(list_, LVM_GETTOPINDEX)); };
  const auto rowsShownWhole = [&] {
    return static_cast<int>(harness::Send(list_, LVM_GETCOUNTPERPAGE));
  };
  ASSERT_EQ(topRow(), 0);
  ASSERT_LT(rowsShownWhole(), kSlots) << "the list shows every row: nothing to scroll";

  for (int added = 1; added <= 2; ++added) {
    const std::wstring address = L"www.added" + std::to_wstring(added) + L".com";
    ASSERT_NO_FATAL_FAILURE(Add(address, kSlots + added));
    const int row = kSlots + added - 1;
    EXPECT_LE(topRow(), row) << "add " << added;
    EXPECT_LE(row, topRow() + rowsShownWhole() - 1)
        << "add " << added << ": row " << row << " out of sight; rows " << topRow() << " to "
        << topRow() + rowsShownWhole() - 1 << " shown";
    EXPECT_EQ(SlotText(added), address);
  }
  // Only the view moved: the rows keep their order and no row is selected.
  std::vector<std::wstring> rows(kSlots, L"");
  rows[0] = L"s0";
  rows.insert(rows.end(), {L"www.added1.com", L"www.added2.com"});
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(harness::ListViewSelection(list_), -1);
}

TEST_F(TrustWindow, AddWithEverySlotTakenChangesNothing) {
  std::map<int, std::wstring> seeded;
  for (int n = 0; n < kSlots; ++n) {
    seeded[n] = L"site" + std::to_wstring(n);
    ASSERT_TRUE(SetSlot(n, seeded[n]));
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(harness::SetText(text_, L"www.onetoomany.com"));
  ASSERT_TRUE(harness::Click(add_));
  ASSERT_NO_FATAL_FAILURE(RemoveRow(60));  // handled only once the search has ended

  seeded.erase(60);
  EXPECT_EQ(StoredSlots(), seeded);
  EXPECT_EQ(RowCount(), static_cast<size_t>(kSlots - 1)) << "no row added";
  EXPECT_EQ(harness::FindMessageBox(app_.Id()), nullptr) << "no message";
}

TEST_F(TrustWindow, RemoveDeletesTheSelectedRowsOwnSlotAfterRowsHaveMoved) {
  std::map<int, std::wstring> stored;
  std::vector<std::wstring> rows(kSlots, L"");
  for (int n = 0; n <= 5; ++n) {
    stored[n] = L"s" + std::to_wstring(n);
    rows[static_cast<size_t>(n)] = stored[n];
    ASSERT_TRUE(SetSlot(n, stored[n]));
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());

  // No row selected: nothing happens (the first removal below shows it was handled).
  ASSERT_TRUE(harness::Click(remove_));

  struct Step {
    const char* what;
    int removeRow;  // -1: add `address` instead
    const wchar_t* address;
    int slot;  // the slot removed or filled
  };
  const Step steps[] = {
      {"row 2 of the load, slot 1", 1, nullptr, 1},
      {"row 3 now shows slot 3", 2, nullptr, 3},
      {"a blank row deletes nothing stored", 10, nullptr, 12},
      {"the add fills the lowest free slot", -1, L"www.new.com", 1},
      {"the added row, at the end, stands for slot 1", 58, nullptr, 1},
      {"row 3 now shows slot 4", 2, nullptr, 4},
  };
  for (const Step& step : steps) {
    if (step.removeRow >= 0) {
      ASSERT_EQ(Rows()[static_cast<size_t>(step.removeRow)],
                stored.count(step.slot) ? stored[step.slot] : L"")
          << step.what;
      ASSERT_NO_FATAL_FAILURE(RemoveRow(step.removeRow));
      rows.erase(rows.begin() + step.removeRow);
      stored.erase(step.slot);
    } else {
      ASSERT_NO_FATAL_FAILURE(Add(step.address, rows.size() + 1));
      rows.push_back(step.address);
      stored[step.slot] = step.address;
    }
    EXPECT_EQ(StoredSlots(), stored) << step.what;
    EXPECT_EQ(Rows(), rows) << step.what;
  }
  // A removal deletes the value and leaves the slot's key.
  EXPECT_TRUE(harness::reg::KeyExists(SlotKey(1)));
  EXPECT_FALSE(harness::reg::Read(SlotKey(1), kValue).has_value());
}

TEST_F(TrustWindow, RemovingTheBlankRowOfASlotThatAddFilledKeepsTheAddress) {
  ASSERT_TRUE(SetSlot(0, L"s0"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::wstring kept = L"http://kept.example/";
  ASSERT_NO_FATAL_FAILURE(Add(kept, kSlots + 1));
  ASSERT_EQ(SlotText(1), kept);

  // Row 2 was loaded blank for slot 1, which "Add" has filled since: it stands for nothing now.
  ASSERT_NO_FATAL_FAILURE(RemoveRow(1));
  EXPECT_EQ(SlotText(1), kept) << "removing the old blank row deleted the address";
  std::vector<std::wstring> rows(kSlots - 1, L"");
  rows[0] = L"s0";
  rows.push_back(kept);
  EXPECT_EQ(Rows(), rows);

  // The row "Add" appended is the one that stands for slot 1.
  ASSERT_NO_FATAL_FAILURE(RemoveRow(kSlots - 1));
  EXPECT_EQ(SlotText(1), L"");
}

TEST_F(TrustWindow, APastedAddressOfAnyLengthIsStoredWhole) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  std::wstring address = L"http://long.example/?q=";
  address.resize(35000, L'x');
  // Pasted from the clipboard, as a user would: an edit control's own limit applies to pastes.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (address.size() + 1) * sizeof(wchar_t));
  ASSERT_NE(memory, nullptr);
  std::memcpy(GlobalLock(memory), address.c_str(), (address.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
  harness::Send(text_, WM_PASTE);
  EXPECT_EQ(harness::Text(text_).size(), address.size()) << "the box cut the paste";

  ASSERT_TRUE(harness::Click(add_));
  ASSERT_TRUE(harness::WaitUntil([&] { return RowCount() == kSlots + 1; }, kWaitMs));
  EXPECT_EQ(SlotText(0).size(), address.size());
  EXPECT_TRUE(SlotText(0) == address);
}

TEST_F(TrustWindow, ADoubleClickOnAddNeverOverwritesAnAddress) {
  // Slot 0 free: a second search entering the first would find it free as well.
  ASSERT_TRUE(SetSlot(1, L"s1"));
  ASSERT_TRUE(SetSlot(3, L"s3"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::wstring address = L"www.twice.com";
  ASSERT_TRUE(harness::SetText(text_, address));
  ASSERT_TRUE(harness::Click(add_));
  ASSERT_TRUE(harness::Click(add_));
  ASSERT_NO_FATAL_FAILURE(RemoveRow(3));  // slot 3; handled only once no search runs

  std::vector<int> holding;
  for (const auto& [slot, text] : StoredSlots()) {
    if (text == address) holding.push_back(slot);
  }
  const bool once = holding == std::vector<int>{0};
  const bool twice = holding == std::vector<int>{0, 2};
  EXPECT_TRUE(once || twice) << "slots holding it: " << holding.size();
  EXPECT_EQ(SlotText(1), L"s1");
  EXPECT_FALSE(harness::reg::Read(SlotKey(3), kValue).has_value());
  size_t shown = 0;
  for (const std::wstring& row : Rows()) shown += row == address ? 1 : 0;
  EXPECT_EQ(shown, holding.size()) << "one row per stored address";
}

TEST_F(TrustWindow, AFailedWriteIsReportedAndAddsNoRow) {
  // Below a volatile key only volatile keys can be created, so no slot key can be made.
  ASSERT_TRUE(harness::reg::DeleteTree(kAppKey));
  for (const std::wstring& path : {kAppKey, kAppKey + L"\\Eula"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  ASSERT_TRUE(harness::reg::SetString(kAppKey + L"\\Eula", L"Eula", L"^"));
  ASSERT_FALSE(harness::reg::SetString(SlotKey(9), kValue, L"x")) << "the key could be created";

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(harness::SetText(text_, L"www.nowhere.com"));
  ASSERT_TRUE(harness::Click(add_));
  HWND box = harness::WaitForMessageBox(app_.Id(), L"Vantrel", kWaitMs);
  ASSERT_NE(box, nullptr) << "no message";
  const harness::MessageBoxInfo info = harness::ReadMessageBox(box);
  EXPECT_NE(info.text.find(L"could not be stored"), std::wstring::npos) << Narrow(info.text);
  EXPECT_EQ(info.buttons, std::vector<std::wstring>{L"OK"});
  ASSERT_TRUE(harness::PressDialogButton(box, L"OK"));
  ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(box); }, kWaitMs));
  EXPECT_EQ(RowCount(), static_cast<size_t>(kSlots)) << "no row for an address not stored";
  EXPECT_FALSE(harness::reg::KeyExists(SlotKey(0)));
}

}  // namespace
