// The harness driving a real program in another process: starting and ending it, reading its
// controls, pressing buttons, answering its message box, choosing combo and list-view items, Shift.
#include <gtest/gtest.h>

#include "harness.h"

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <utility>

namespace harness {
namespace {

// The path comes from the HARNESS_TARGET_EXE macro, widened and turned into a Windows path for
// starting the program.
std::wstring TargetExe() {
  return ToWindowsPath(Widen(HARNESS_TARGET_EXE));
}

// Must match the enum in harness_target.cpp, since controls are found and commands posted by these
// numbers.
constexpr int kPress = 101, kHidden = 102, kDisabled = 103, kCombo = 104, kList = 105,
              kStatus = 106, kShift = 107, kAsk = 200, kExit = 201;

class TargetTest : public ::testing::Test {
 protected:
  // Each test starts a fresh target and waits for its visible main window by caption and class. An
  // ASSERT failing here stops the test before its body runs.
  void SetUp() override {
    target_ = Process::Start(TargetExe());
    ASSERT_TRUE(target_) << "CreateProcess error " << target_.StartError();
    main_ = WaitForTopLevel(target_.Id(), {L"Harness Target", L"HarnessTarget", true});
    ASSERT_NE(main_, nullptr);
  }

  HWND Control(int id) const { return FindChildById(main_, id); }
  // True once the target's status line reads `text`.
  bool StatusBecomes(const std::wstring& text) const {
    // The target handles messages in its own process, so its status changes later; polling waits
    // for it.
    return WaitUntil([&] { return Text(Control(kStatus)) == text; });
  }

  Process target_;
  HWND main_ = nullptr;
};

TEST(ProcessTest, ExitCodeAndWaitFollowTheProgram) {
  Process target = Process::Start(TargetExe());
  ASSERT_TRUE(target);
  HWND main = WaitForTopLevel(target.Id(), {L"Harness Target"});
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(target.Running());
  EXPECT_EQ(target.ExitCode(), STILL_ACTIVE);
  // A 50 ms wait on a live program must time out.
  EXPECT_FALSE(target.WaitForExit(50));

  // Posting kExit acts like choosing File > Exit: the target records 7 and destroys its window.
  ASSERT_TRUE(PostCommand(main, kExit));
  ASSERT_TRUE(target.WaitForExit());
  EXPECT_FALSE(target.Running());
  EXPECT_EQ(target.ExitCode(), 7u);
}

// A handle of our own, to see a program end after its Process is gone.
UniqueKernelHandle Watch(const Process& process) {
  // SYNCHRONIZE is enough for WaitForSingleObject, and the copy outlives the Process's own handle.
  // If duplication fails, copy stays null and the ASSERT below catches the empty watch.
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), process.Handle(), GetCurrentProcess(), &copy, SYNCHRONIZE,
                  FALSE, 0);
  return UniqueKernelHandle(copy);
}

TEST(ProcessTest, DestructionAndReassignmentEndTheProgram) {
  UniqueKernelHandle first_watch;
  UniqueKernelHandle second_watch;
  {
    Process first = Process::Start(TargetExe());
    Process second = Process::Start(TargetExe());
    ASSERT_TRUE(first && second);
    first_watch = Watch(first);
    second_watch = Watch(second);
    ASSERT_TRUE(first_watch && second_watch);

    // Move assignment must end first's old program and hand second's program to first, leaving
    // second empty.
    first = std::move(second);
    // A 0 ms wait: the old program is expected to have ended by the time the assignment returns.
    EXPECT_EQ(WaitForSingleObject(first_watch.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second_watch.Get(), 0), WAIT_TIMEOUT);
    EXPECT_TRUE(first.Running());
    EXPECT_FALSE(second);
  }
  // Leaving the scope destroys first, which now owns the second program.
  EXPECT_EQ(WaitForSingleObject(second_watch.Get(), 0), WAIT_OBJECT_0);
}

TEST(ProcessTest, MissingProgramGivesAnEmptyProcessWithTheError) {
  // A path that does not exist; StartError keeps the error from starting it.
  Process missing = Process::Start(L"Z:\\no\\such\\program.exe");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.StartError(), 0u);
  EXPECT_FALSE(missing.Running());
  EXPECT_FALSE(missing.WaitForExit(0));
}

TEST_F(TargetTest, FindsWindowsByCaptionClassAndVisibility) {
  EXPECT_EQ(FindTopLevel(target_.Id(), {L"Harness Target"}), main_);
  EXPECT_EQ(FindTopLevel(target_.Id(), {nullptr, L"HarnessTarget"}), main_);
  EXPECT_EQ(FindTopLevel(target_.Id(), {L"No such caption"}), nullptr);
  // The same caption searched in this process finds nothing, because the search is limited to the
  // given process.
  EXPECT_EQ(FindTopLevel(GetCurrentProcessId(), {L"Harness Target"}), nullptr);
  EXPECT_EQ(ProcessOf(main_), target_.Id());

  // The async hide does not wait on the target, so the test polls for the change.
  ShowWindowAsync(main_, SW_HIDE);
  ASSERT_TRUE(WaitUntil([&] { return !Visible(main_); }));
  // A third field of true asks for visible windows only; false also takes hidden ones.
  EXPECT_EQ(FindTopLevel(target_.Id(), {L"Harness Target", nullptr, true}), nullptr);
  EXPECT_EQ(FindTopLevel(target_.Id(), {L"Harness Target", nullptr, false}), main_);
}

TEST_F(TargetTest, ReadsControlsAsAScreenReaderWould) {
  HWND press = FindChild(main_, L"Press me", L"Button");
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press, Control(kPress));
  // Matching accepts the caption with or without its "&", while Text returns the caption
  // unchanged.
  EXPECT_EQ(FindChild(main_, L"&Press me"), press);
  EXPECT_EQ(Text(press), L"&Press me");
  EXPECT_EQ(ClassName(press), L"Button");
  EXPECT_EQ(FindChild(main_, L"Press me", L"Static"), nullptr);

  struct Case {
    int id;
    bool visible;
    bool enabled;
  };
  // The three buttons differ only in WS_VISIBLE and WS_DISABLED, as the target creates them.
  for (const Case& c :
       {Case{kPress, true, true}, Case{kHidden, false, true}, Case{kDisabled, true, false}}) {
    SCOPED_TRACE(c.id);
    HWND control = Control(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Visible(control), c.visible);
    EXPECT_EQ(Enabled(control), c.enabled);
    EXPECT_TRUE(Style(control) & WS_CHILD);
  }

  EXPECT_EQ(Style(main_) & WS_OVERLAPPEDWINDOW, static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(Style(Control(kList)) & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_EQ(ExStyle(press) & WS_EX_TOPMOST, 0);
  const RECT outer = WindowRect(main_);
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 320);
  const RECT client = ClientRect(main_);
  EXPECT_EQ(client.left, 0);
  EXPECT_GT(client.right, 0);
  // Caption, menu and borders make the client area shorter than the outer rectangle.
  EXPECT_LT(client.bottom, outer.bottom - outer.top);  // caption and menu take their share
  EXPECT_EQ(Text(Control(kStatus)), L"Ready");
}

TEST_F(TargetTest, ClickPressesVisibleAndHiddenButtons) {
  ASSERT_TRUE(Click(Control(kPress)));
  EXPECT_TRUE(StatusBecomes(L"Pressed 1"));
  ASSERT_TRUE(Click(Control(kPress)));
  EXPECT_TRUE(StatusBecomes(L"Pressed 2"));
  // Click must also press a hidden button, which a mouse on screen could not reach.
  ASSERT_TRUE(Click(Control(kHidden)));
  EXPECT_TRUE(StatusBecomes(L"Hidden pressed"));
}

TEST_F(TargetTest, SetTextTypesIntoAControl) {
  ASSERT_TRUE(SetText(Control(kStatus), L"typed by the test"));
  EXPECT_EQ(Text(Control(kStatus)), L"typed by the test");
}

TEST_F(TargetTest, ReadsAndAnswersTheMessageBox) {
  // "No" first, then "Yes", so both answers reach the status line. Each pass must leave the box
  // closed for the next one.
  for (const wchar_t* answer : {L"No", L"Yes"}) {
    SCOPED_TRACE(Narrow(answer));
    ASSERT_TRUE(PostCommand(main_, kAsk));
    HWND box = WaitForMessageBox(target_.Id(), L"Harness Question");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(FindMessageBox(target_.Id()), box);
    EXPECT_EQ(FindMessageBox(target_.Id(), L"Another title"), nullptr);

    const MessageBoxInfo info = ReadMessageBox(box);
    EXPECT_EQ(info.title, L"Harness Question");
    EXPECT_EQ(info.text, L"Keep going?");
    // MB_YESNO lays out Yes then No. With no Cancel button, pressing it fails and the box stays
    // open.
    EXPECT_EQ(info.buttons, (std::vector<std::wstring>{L"Yes", L"No"}));
    EXPECT_FALSE(PressDialogButton(box, L"Cancel"));

    ASSERT_TRUE(PressDialogButton(box, answer));
    EXPECT_TRUE(StatusBecomes(std::wstring(L"Answer: ") + answer));
    EXPECT_TRUE(WaitUntil([&] { return FindMessageBox(target_.Id()) == nullptr; }));
  }
}

TEST_F(TargetTest, ReadsAndChoosesComboItems) {
  HWND combo = Control(kCombo);
  EXPECT_EQ(ComboItems(combo), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
  EXPECT_EQ(ComboSelection(combo), 0);
  EXPECT_EQ(Text(combo), L"alpha");

  // SelectComboItem also posts CBN_SELCHANGE, which is how the target's status comes to read
  // "Chose gamma".
  ASSERT_TRUE(SelectComboItem(combo, 2));
  EXPECT_EQ(ComboSelection(combo), 2);
  EXPECT_EQ(Text(combo), L"gamma");
  EXPECT_TRUE(StatusBecomes(L"Chose gamma"));

  // With three items, CB_SETCURSEL on 5 returns CB_ERR rather than 5, so the call returns false.
  EXPECT_FALSE(SelectComboItem(combo, 5));
}

TEST_F(TargetTest, ReadsAndSelectsListViewRows) {
  HWND list = Control(kList);
  EXPECT_EQ(ListViewColumnCount(list), 2);
  const std::vector<std::vector<std::wstring>> expected = {
      {L"one.example", L"0"}, {L"two.example", L"1"}, {L"three.example", L"2"}};
  EXPECT_EQ(ListViewRows(list), expected);
  // The target creates the list with no row selected, so LVM_GETNEXTITEM answers -1.
  EXPECT_EQ(ListViewSelection(list), -1);

  // The order 1, 2, 0 moves each pass off an earlier selection. A selected count of 1 shows the
  // old row was cleared.
  for (int row : {1, 2, 0}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(SelectListViewRow(list, row));
    EXPECT_EQ(ListViewSelection(list), row);
    EXPECT_EQ(Send(list, LVM_GETSELECTEDCOUNT), 1);
    EXPECT_TRUE(StatusBecomes(L"Row " + std::to_wstring(row)));
  }
}

TEST_F(TargetTest, ShiftReachesTheOtherProcess) {
  HWND shift = Control(kShift);
  EXPECT_EQ(Text(shift), L"Shift up");
  // The target's 10 ms timer reads Shift with GetAsyncKeyState. Releasing it afterwards keeps the
  // key up for later tests.
  SetShift(true);
  EXPECT_TRUE(WaitUntil([&] { return Text(shift) == L"Shift down"; }));
  SetShift(false);
  EXPECT_TRUE(WaitUntil([&] { return Text(shift) == L"Shift up"; }));
}

TEST_F(TargetTest, CloseEndsTheProgram) {
  // Closing leaves exit_code at 0, unlike the 7 that File > Exit records.
  ASSERT_TRUE(PostClose(main_));
  ASSERT_TRUE(target_.WaitForExit());
  EXPECT_EQ(target_.ExitCode(), 0u);
}

// Which figures Wine answers: printed, so a run's log says what a leak test could rely on.
TEST_F(TargetTest, ResourceFigures) {
  // Only printed: no figure of the target is checked, since any of them may be unanswered.
  const ResourceUse use = MeasureResources(target_.Handle());
  auto show = [](const char* name, auto figure) {
    std::printf("%-14s %s\n", name, figure ? std::to_string(*figure).c_str() : "not answered");
  };
  show("handles", use.handles);
  show("gdi objects", use.gdi_objects);
  show("user objects", use.user_objects);
  show("working set", use.working_set);
  show("private bytes", use.private_bytes);

  // With a null handle every query fails or gives 0, so every figure must be left empty.
  const ResourceUse none = MeasureResources(nullptr);
  EXPECT_FALSE(none.handles || none.gdi_objects || none.user_objects || none.working_set ||
               none.private_bytes);
}

}  // namespace
}  // namespace harness
