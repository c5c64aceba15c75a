// The ten sounds of the selector and the device steps of one PlaySound.
#include "watcher/sound_table.h"

namespace vantrel {
namespace {

struct SoundRow {
  const wchar_t* selectorText;
  const wchar_t* waveFile;
};

// The file names are used exactly as they lie in the program's folder, capitals included.
constexpr SoundRow kSounds[] = {
    {L" Aircrash", L"aircrash.wav"}, {L" Beep", L"beep.wav"},
    {L" Candrop", L"Drop.wav"},      {L" Giggle", L"giggle.wav"},
    {L" Gunshot", L"Gunshot.wav"},   {L" Jackhammer", L"jackhammer.wav"},
    {L" Juiced", L"electric.wav"},   {L" Punch", L"Punch.wav"},
    {L" Scream", L"Scream.wav"},     {L" Whitenoise", L"whitenoise.wav"},
};

}  // namespace

const wchar_t* SoundFileFor(const std::wstring& selectorText) {
  for (const SoundRow& row : kSounds) {
    if (selectorText == row.selectorText) return row.waveFile;
  }
  return nullptr;
}

void PlaySoundSteps(const std::wstring& selectorText, const std::wstring& programFolder,
                    SoundDevice& device, std::wstring& strfilename) {
  device.SetCommand(L"Close");
  const wchar_t* waveFile = SoundFileFor(selectorText);
  if (waveFile == nullptr) return;
  strfilename = programFolder + L"\\" + waveFile;
  device.SetFileName(strfilename);
  device.SetCommand(L"Open");
  device.SetCommand(L"Play");
}

}  // namespace vantrel
