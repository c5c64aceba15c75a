// The sound table and the device steps of one PlaySound.
#include "watcher/sound_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vantrel {
namespace {

// The table matches the whole selector text exactly: each known entry begins with one leading
// space and case counts, so a missing or doubled leading space, a trailing blank, other case, or a
// file's own name such as "Drop" finds no file, and " Silent" and the prompt entry name none.
TEST(SoundTable, NamesTheTenSoundsByTheirWholeSelectorText) {
  struct Case {
    const wchar_t* selector;
    const wchar_t* file;  // nullptr: no sound
  };
  const Case cases[] = {
      {L" Aircrash", L"aircrash.wav"},
      {L" Beep", L"beep.wav"},
      {L" Candrop", L"Drop.wav"},
      {L" Giggle", L"giggle.wav"},
      {L" Gunshot", L"Gunshot.wav"},
      {L" Jackhammer", L"jackhammer.wav"},
      {L" Juiced", L"electric.wav"},
      {L" Punch", L"Punch.wav"},
      {L" Scream", L"Scream.wav"},
      {L" Whitenoise", L"whitenoise.wav"},
      {L" Silent", nullptr},
      {L" Select Sound Options", nullptr},
      {L"Beep", nullptr},
      {L" beep", nullptr},
      {L" Beep ", nullptr},
      {L"  Beep", nullptr},
      {L" Drop", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    const wchar_t* file = SoundFileFor(c.selector);
    if (c.file == nullptr) {
      // The message shows the selector's length, which tells the blank-padded cases apart where
      // their text would look alike.
      EXPECT_EQ(file, nullptr) << "'" << std::wstring(c.selector).size() << "'";
    } else {
      // ASSERT ends this test here, before a std::wstring would be built from a null pointer.
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(std::wstring(file), c.file);
    }
  }
}

// Records every step; throws at the step named in throwAt.
struct RecordingDevice : SoundDevice {
  // Every step is pushed before the check, so the step that throws is itself in the list.
  std::vector<std::wstring> steps;
  // A step whose text equals this one is recorded, then throws std::runtime_error.
  std::wstring throwAt;
  void Step(const std::wstring& step) {
    steps.push_back(step);
    if (step == throwAt) throw std::runtime_error("device refused");
  }
  void SetCommand(const std::wstring& command) override { Step(command); }
  // The prefix keeps the file name apart from the commands in the one list of steps.
  void SetFileName(const std::wstring& name) override { Step(L"FileName=" + name); }
};

// Close goes out first on every call, even when the selector names no sound; only a known one goes
// on to FileName, Open and Play. The path is folder, a backslash, then the file, so folder "C:\"
// gives "C:\\Scream.wav" with the backslash doubled.
TEST(SoundTable, PlayingSendsCloseThenTheFileOpenAndPlay) {
  struct Case {
    const wchar_t* selector;
    const wchar_t* folder;
    std::vector<std::wstring> steps;
    const wchar_t* strfilename;
  };
  const Case cases[] = {
      {L" Beep",
       L"C:\\Vantrel",
       {L"Close", L"FileName=C:\\Vantrel\\beep.wav", L"Open", L"Play"},
       L"C:\\Vantrel\\beep.wav"},
      {L" Candrop",
       L"C:\\Vantrel",
       {L"Close", L"FileName=C:\\Vantrel\\Drop.wav", L"Open", L"Play"},
       L"C:\\Vantrel\\Drop.wav"},
      {L" Scream",
       L"C:\\",
       {L"Close", L"FileName=C:\\\\Scream.wav", L"Open", L"Play"},
       L"C:\\\\Scream.wav"},
      {L" Silent", L"C:\\Vantrel", {L"Close"}, L"earlier"},
      {L" Select Sound Options", L"C:\\Vantrel", {L"Close"}, L"earlier"},
      {L" Beep ", L"C:\\Vantrel", {L"Close"}, L"earlier"},
  };
  for (const Case& c : cases) {
    RecordingDevice device;
    // Starting from "earlier" shows that strfilename stays untouched when no sound is named, and
    // takes the full path when one is.
    std::wstring strfilename = L"earlier";
    PlaySoundSteps(c.selector, c.folder, device, strfilename);
    EXPECT_EQ(device.steps, c.steps);
    EXPECT_EQ(strfilename, c.strfilename);
  }
}

// A device throw passes out of PlaySoundSteps and no later step is sent. strfilename already holds
// the new path when FileName or Open fails, but stays "earlier" when Close fails.
TEST(SoundTable, AFailingStepEndsTheCallAndKeepsWhatWasDone) {
  struct Case {
    const wchar_t* throwAt;
    std::vector<std::wstring> steps;
    const wchar_t* strfilename;
  };
  const Case cases[] = {
      {L"Close", {L"Close"}, L"earlier"},
      {L"FileName=D:\\p\\giggle.wav",
       {L"Close", L"FileName=D:\\p\\giggle.wav"},
       L"D:\\p\\giggle.wav"},
      {L"Open", {L"Close", L"FileName=D:\\p\\giggle.wav", L"Open"}, L"D:\\p\\giggle.wav"},
  };
  for (const Case& c : cases) {
    RecordingDevice device;
    device.throwAt = c.throwAt;
    std::wstring strfilename = L"earlier";
    EXPECT_THROW(PlaySoundSteps(L" Giggle", L"D:\\p", device, strfilename), std::runtime_error);
    EXPECT_EQ(device.steps, c.steps);
    EXPECT_EQ(strfilename, c.strfilename);
  }
}

}  // namespace
}  // namespace vantrel
