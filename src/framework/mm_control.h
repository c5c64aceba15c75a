// The hidden multimedia control: a small stand-in over MCI with the properties the program sets,
// where setting Command carries the command out at once, as the classic control does.
#pragma once
#include <windows.h>

#include <string>

#include "framework/sound_device.h"

namespace vantrel {

class MMControl : public SoundDevice {
 public:
  MMControl() = default;
  MMControl(const MMControl&) = delete;
  MMControl& operator=(const MMControl&) = delete;
  ~MMControl() override;  // closes a device still open; errors are dropped there

  void SetDeviceType(const std::wstring& deviceType) { deviceType_ = deviceType; }
  // The element "Open" opens; empty opens the device without a file.
  void SetFileName(const std::wstring& fileName) override { fileName_ = fileName; }
  void SetShareable(bool shareable) { shareable_ = shareable; }
  // Notify and Wait hold for the next command only; Notify posts MM_MCINOTIFY to this window.
  void SetNotify(bool notify) { notify_ = notify; }
  void SetWait(bool wait) { wait_ = wait; }
  void SetNotifyWindow(HWND window) { notifyWindow_ = window; }

  // "Open", "Close" or "Play" (any case). A command the device refuses throws app::Error with the
  // MCI error text; "Close" of a closed device does nothing.
  void SetCommand(const std::wstring& command) override;

  // The open device (an MCIDEVICEID), 0 while closed. <mmsystem.h> stays out of this header: it
  // defines PlaySound as PlaySoundW, which would rename the main window's PlaySound in every unit
  // that sees it.
  UINT DeviceId() const { return deviceId_; }

 private:
  void Open(DWORD flags);
  void Close(DWORD flags);
  void Play(DWORD flags);

  std::wstring deviceType_;
  std::wstring fileName_;
  bool shareable_ = false;
  bool notify_ = false;
  bool wait_ = false;
  HWND notifyWindow_ = nullptr;
  UINT deviceId_ = 0;
};

}  // namespace vantrel
