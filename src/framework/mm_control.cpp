// The multimedia control over mciSendCommandW (see mm_control.h).
#include "framework/mm_control.h"

#include <mmsystem.h>

#include <string>

#include "framework/app.h"

namespace vantrel {
namespace {

bool SameCommand(const std::wstring& given, const wchar_t* name) {
  return CompareStringOrdinal(given.c_str(), static_cast<int>(given.size()), name, -1, TRUE) ==
         CSTR_EQUAL;
}

// The device's own text, in the user's language, as the system gives it.
void ThrowOnError(MCIERROR error, const wchar_t* command) {
  if (error == 0) return;
  wchar_t text[MAXERRORLENGTH] = {};
  if (!mciGetErrorStringW(error, text, MAXERRORLENGTH)) text[0] = L'\0';
  throw app::Error(std::wstring(L"MCI ") + command + L": " + text + L" (error " +
                   std::to_wstring(error) + L")");
}

}  // namespace

MMControl::~MMControl() {
  if (deviceId_ != 0) mciSendCommandW(deviceId_, MCI_CLOSE, MCI_WAIT, 0);
}

void MMControl::SetCommand(const std::wstring& command) {
  // Notify and Wait are spent by this command, whether it succeeds or not.
  DWORD flags = (wait_ ? MCI_WAIT : 0) | (notify_ ? MCI_NOTIFY : 0);
  wait_ = false;
  notify_ = false;

  if (SameCommand(command, L"Open")) {
    Open(flags);
  } else if (SameCommand(command, L"Close")) {
    Close(flags);
  } else if (SameCommand(command, L"Play")) {
    Play(flags);
  } else {
    throw app::Error(L"MCI command not supported: " + command);
  }
}

void MMControl::Open(DWORD flags) {
  // A second "Open" replaces the device instead of leaving the first one open unreachable.
  if (deviceId_ != 0) Close(0);

  MCI_OPEN_PARMSW parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow_);
  if (!deviceType_.empty()) {
    parms.lpstrDeviceType = deviceType_.c_str();
    flags |= MCI_OPEN_TYPE;
  }
  if (!fileName_.empty()) {
    parms.lpstrElementName = fileName_.c_str();
    flags |= MCI_OPEN_ELEMENT;
  }
  if (shareable_) flags |= MCI_OPEN_SHAREABLE;
  ThrowOnError(mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms)), L"Open");
  deviceId_ = parms.wDeviceID;
}

void MMControl::Close(DWORD flags) {
  if (deviceId_ == 0) return;
  MCI_GENERIC_PARMS parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow_);
  // The id is gone either way: a device that failed to close is no use to a later command.
  const MCIDEVICEID id = deviceId_;
  deviceId_ = 0;
  ThrowOnError(mciSendCommandW(id, MCI_CLOSE, flags, reinterpret_cast<DWORD_PTR>(&parms)),
               L"Close");
}

void MMControl::Play(DWORD flags) {
  MCI_PLAY_PARMS parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow_);
  parms.dwFrom = 0;  // from the start, also after an earlier play
  ThrowOnError(
      mciSendCommandW(deviceId_, MCI_PLAY, flags | MCI_FROM, reinterpret_cast<DWORD_PTR>(&parms)),
      L"Play");
}

}  // namespace vantrel
