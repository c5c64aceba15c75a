// What a sound device takes: the two properties that playing one sound sets. The multimedia
// control implements it; the sound effects drive it without knowing what is behind it.
#pragma once
#include <string>

namespace vantrel {

// Either setter may throw when the device refuses it.
struct SoundDevice {
  virtual ~SoundDevice() = default;
  virtual void SetCommand(const std::wstring& command) = 0;
  virtual void SetFileName(const std::wstring& fileName) = 0;
};

}  // namespace vantrel
