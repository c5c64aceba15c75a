// An error that reaches the top of a handler is shown under the program's title, and ending the
// program then takes the tray icon away first, so no dead icon stays in the notification area.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr DWORD kPatienceMs = 60000;

TEST(ErrorPath, ShowsTheErrorUnderTheProgramsTitleThenEndsWithoutLeavingTheTrayIcon) {
  harness::TraySpy spy;  // before the probe, so it sees the icon being added
  harness::Process probe = harness::Process::Start(harness::ToWindowsPath(
      harness::Widen(ERROR_PROBE_EXE)));
  ASSERT_TRUE(probe) << "CreateProcess failed: " << probe.StartError();

  HWND box = harness::WaitForMessageBox(probe.Id(), nullptr, kPatienceMs);
  ASSERT_NE(box, nullptr) << "the error was not shown";
  const harness::MessageBoxInfo info = harness::ReadMessageBox(box);
  EXPECT_EQ(info.title, L"Vantrel");
  EXPECT_EQ(info.text, L"The probe's handler failed");
  EXPECT_EQ(info.buttons, std::vector<std::wstring>{L"OK"});
  ASSERT_TRUE(harness::WaitUntil(
      [&] { return !spy.RecordsOf(probe.Id(), NIM_ADD).empty(); }, kPatienceMs));
  EXPECT_TRUE(spy.RecordsOf(probe.Id(), NIM_DELETE).empty()) << "the icon went before the answer";

  ASSERT_TRUE(harness::PressDialogButton(box, L"OK"));
  ASSERT_TRUE(probe.WaitForExit(kPatienceMs)) << "the program did not end after the error";
  EXPECT_NE(probe.ExitCode(), 3u) << "the program went on after the failing handler";
  EXPECT_NE(probe.ExitCode(), 0u) << "the error ended the program as a success";
  EXPECT_TRUE(harness::WaitUntil(
      [&] { return spy.RecordsOf(probe.Id(), NIM_DELETE).size() == 1; }, kPatienceMs))
      << "the tray icon was not removed";
}

}  // namespace
