// The sound effects: which wave file a selector text names, and the device steps of one PlaySound.
#pragma once
#include <string>

#include "framework/sound_device.h"

namespace vantrel {

// The wave file (a bare name in the program's folder) that a selector text names, compared whole,
// exactly and case-sensitively; nullptr when it names no sound (" Silent" among them).
const wchar_t* SoundFileFor(const std::wstring& selectorText);

// "Close" always comes first, so an earlier sound stops; a text that names no sound leaves the
// device closed and strfilename unchanged. Otherwise strfilename becomes folder + "\" + file
// (the backslash is added even after a trailing one), then FileName, "Open" and "Play".
// A throwing step ends the call; what the steps before it did stays done.
void PlaySoundSteps(const std::wstring& selectorText, const std::wstring& programFolder,
                    SoundDevice& device, std::wstring& strfilename);

}  // namespace vantrel
