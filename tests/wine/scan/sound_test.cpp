// The road of one pop-up through the real program, heard on the run's sound output: the chosen
// sound follows a Quit that succeeded, and nothing plays when the walk cannot start.
#include <string>
#include <vector>

#include "scan_fixture.h"

namespace scan_test {
namespace {

using SoundTest = ScanTest;

// Each entry is chosen in turn in one running program, and each round checks that the data chunk
// of that entry's wave file reaches the sound output after its pop-up's Quit.
TEST_F(SoundTest, PopupIsQuitAndTheChosenSoundPlays) {
  // Pairs the text shown in the selector with the wave file whose PCM data is expected for it.
  struct Choice {
    const wchar_t* entry;
    const wchar_t* file;
  };
  // Two entries name a file of another name.
  const Choice choices[] = {
      {L" Beep", L"beep.wav"},
      {L" Candrop", L"Drop.wav"},
      {L" Juiced", L"electric.wav"},
  };
  // The program starts with nothing scripted, so any sound can only follow a pop-up scripted
  // inside the loop.
  Script({});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  int n = 0;
  for (const Choice& choice : choices) {
    SCOPED_TRACE(harness::Narrow(choice.entry));
    const std::vector<std::uint8_t> pcm = WavePcm(choice.file);
    ASSERT_FALSE(pcm.empty()) << "no data chunk in " << harness::Narrow(choice.file);
    // Ids run popup1, popup2, popup3, so each round counts Quits for its own pop-up only.
    const std::string id = "popup" + std::to_string(++n);
    SelectSound(choice.entry);
    // Clearing after the choice leaves only this round's output to be searched.
    sound_.Clear();
    Script({Popup(id)});
    ASSERT_TRUE(WaitForQuits(id, 2));
    EXPECT_TRUE(sound_.WaitFor(pcm)) << "the wave file's PCM data never reached the sound output";
    // Checks that the count stays at two, not just that it once reached two.
    EXPECT_EQ(Quits(id), 2);
  }
}

TEST_F(SoundTest, SilentAndTheUntouchedSelectorPlayNothing) {
  Script({});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The selector still shows its start-up text, so no sound has been chosen yet.
  ASSERT_EQ(harness::Text(combo2_), L" Select Sound Options");
  sound_.Clear();
  Script({Popup("untouched")});
  ASSERT_TRUE(WaitForQuits("untouched", 2));
  // Extra ticks give a late sound time to appear before silence is judged.
  LetTicksRun();
  EXPECT_TRUE(sound_.Silent()) << "a sound played with the selector untouched (" << sound_.Size()
                               << " bytes)";

  SelectSound(L" Silent");
  Script({Popup("silent")});
  ASSERT_TRUE(WaitForQuits("silent", 2));
  LetTicksRun();
  EXPECT_TRUE(sound_.Silent()) << "a sound played with Silent chosen (" << sound_.Size()
                               << " bytes)";

  // A final Beep round shows the output still works, so the silence above came from the choices.
  ExpectPopupQuitWithBeep("control");
}

TEST_F(SoundTest, FailingQuitPlaysNothing) {
  Script({});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  SelectSound(L" Beep");
  sound_.Clear();
  FakeWindow refusing = Popup("refusing");
  // Quit is made to fail for this window, yet two attempts must still be counted.
  refusing.failing = fake_shell::kQuit;
  Script({refusing});
  ASSERT_TRUE(WaitForQuits("refusing", 2)) << "Quit was not even tried";
  LetTicksRun();
  EXPECT_TRUE(sound_.Silent()) << "a sound followed a Quit that failed (" << sound_.Size()
                               << " bytes)";

  ExpectPopupQuitWithBeep("control");
}

// With creation failing, the early pop-up is neither quit nor followed by sound; the same pop-up
// is later quit with a beep, so creation was tried again.
TEST_F(SoundTest, CollectionThatCannotBeCreatedIsTriedAgainLater) {
  fake_shell::ShellFlags cannotCreate;
  cannotCreate.failCreate = true;
  Script({Popup("early")}, cannotCreate);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  SelectSound(L" Beep");
  sound_.Clear();
  LetTicksRun();
  EXPECT_EQ(Quits("early"), 0);
  EXPECT_TRUE(sound_.Silent()) << "a sound played although no walk could start (" << sound_.Size()
                               << " bytes)";

  ExpectPopupQuitWithBeep("early");
}

TEST_F(SoundTest, WalkThatCannotStartOrGoOnQuitsAndPlaysNothing) {
  struct Fault {
    const char* name;
    void (*set)(fake_shell::ShellFlags&);
  };
  // Each fault sets one flag on a fresh ShellFlags, so only that step of the walk fails in its
  // round.
  const Fault faults[] = {
      {"newenum", [](fake_shell::ShellFlags& f) { f.failNewEnum = true; }},
      {"next", [](fake_shell::ShellFlags& f) { f.failNext = true; }},
  };
  Script({});
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ExpectPopupQuitWithBeep("first");  // the collection exists from here on
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    const std::string id = std::string("during-") + fault.name;
    fake_shell::ShellFlags flags;
    fault.set(flags);
    sound_.Clear();
    Script({Popup(id)}, flags);
    LetTicksRun();
    // No Quit at all, because the walk failed before it reached the pop-up.
    EXPECT_EQ(Quits(id), 0);
    EXPECT_TRUE(sound_.Silent()) << "a sound played although the walk failed (" << sound_.Size()
                                 << " bytes)";

    ExpectPopupQuitWithBeep(id);  // the fault cleared, the next ticks work
  }
}

}  // namespace
}  // namespace scan_test
