// The multimedia control over mciSendCommandW (see mm_control.h).
#include "framework/mm_control.h"

#include <stdexcept>

namespace vantrel {
namespace {

bool SameCommand(const std::wstring& given, const wchar_t* name) {
  return CompareStringOrdinal(given.c_str(), static_cast<int>(given.size()), name, -1, TRUE) ==
         CSTR_EQUAL;
}

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(size - 1);
  return out;
}

void ThrowOnError(MCIERROR error, const char* command) {
  if (error == 0) return;
  wchar_t text[MAXERRORLENGTH] = {};
  if (!mciGetErrorStringW(error, text, MAXERRORLENGTH)) text[0] = L'\0';
  throw std::runtime_error(std::string("MCI ") + command + ": " + Utf8(text) + " (error " +
                           std::to_string(error) + ")");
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
    throw std::runtime_error("MCI command not supported: " + Utf8(command.c_str()));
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
  ThrowOnError(mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms)), "Open");
  deviceId_ = parms.wDeviceID;
}

void MMControl::Close(DWORD flags) {
  if (deviceId_ == 0) return;
  MCI_GENERIC_PARMS parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow_);
  // The id is gone either way: a device that failed to close is no use to a later command.
  const MCIDEVICEID id = deviceId_;
  deviceId_ = 0;
  ThrowOnError(mciSendCommandW(id, MCI_CLOSE, flags, reinterpret_cast<DWORD_PTR>(&parms)), "Close");
}

void MMControl::Play(DWORD flags) {
  MCI_PLAY_PARMS parms = {};
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow_);
  parms.dwFrom = 0;  // from the start, also after an earlier play
  ThrowOnError(
      mciSendCommandW(deviceId_, MCI_PLAY, flags | MCI_FROM, reinterpret_cast<DWORD_PTR>(&parms)),
      "Play");
}

}  // namespace vantrel
