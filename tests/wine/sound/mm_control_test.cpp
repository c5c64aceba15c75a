// The sound device driven as start-up and PlaySound drive it, checked by what reaches the sound
// output (VANTREL_SOUND_OUT, the raw file the run's default audio device writes).
#include "framework/mm_control.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/app.h"

namespace vantrel {
namespace {

constexpr int kRate = 8000;

// 16-bit mono samples that never repeat within a file, so finding them all in the output means
// this sound was played, in order and unchanged.
std::vector<std::uint8_t> Pattern(int samples) {
  std::vector<std::uint8_t> pcm;
  std::uint32_t x = 12345;
  for (int i = 0; i < samples; ++i) {
    x = x * 1103515245u + 12345u;
    const std::uint16_t s = static_cast<std::uint16_t>(x >> 16) | 1;  // never a silent 0
    pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>(s >> 8));
  }
  return pcm;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// A 16-bit mono PCM wave file of the given data.
std::wstring WriteWave(const wchar_t* name, const std::vector<std::uint8_t>& pcm) {
  std::vector<std::uint8_t> file;
  PutTag(file, "RIFF");
  Put32(file, static_cast<std::uint32_t>(36 + pcm.size()));
  PutTag(file, "WAVE");
  PutTag(file, "fmt ");
  Put32(file, 16);
  Put16(file, 1);  // PCM
  Put16(file, 1);  // mono
  Put32(file, kRate);
  Put32(file, kRate * 2);  // bytes per second
  Put16(file, 2);          // block align
  Put16(file, 16);         // bits per sample
  PutTag(file, "data");
  Put32(file, static_cast<std::uint32_t>(pcm.size()));
  file.insert(file.end(), pcm.begin(), pcm.end());

  const std::wstring path = TempPath(name);
  std::ofstream(std::filesystem::path(path), std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

DWORD_PTR Status(const MMControl& device, DWORD item) {
  MCI_STATUS_PARMS parms = {};
  parms.dwItem = item;
  if (mciSendCommandW(device.DeviceId(), MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&parms)) != 0) {
    return ~DWORD_PTR(0);
  }
  return parms.dwReturn;
}

void WaitWhilePlaying(const MMControl& device) {
  for (int i = 0; i < 500 && Status(device, MCI_STATUS_MODE) == MCI_MODE_PLAY; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<std::uint8_t> ReadAll(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Start-up's five puts, in their order.
void StartUp(MMControl& device) {
  device.SetNotify(false);
  device.SetWait(true);
  device.SetShareable(false);
  device.SetDeviceType(L"WaveAudio");
  device.SetCommand(L"Open");
}

class SoundDeviceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::wstring& path : files_) DeleteFileW(path.c_str());
  }
  std::wstring Wave(const wchar_t* name, const std::vector<std::uint8_t>& pcm) {
    files_.push_back(WriteWave(name, pcm));
    return files_.back();
  }
  std::vector<std::wstring> files_;
};

TEST_F(SoundDeviceTest, StartUpOpensWaveAudioWithoutAFileAndCloseIsIdempotent) {
  MMControl device;
  StartUp(device);
  ASSERT_NE(device.DeviceId(), 0u);
  EXPECT_EQ(Status(device, MCI_STATUS_READY), static_cast<DWORD_PTR>(TRUE));
  MCI_GETDEVCAPS_PARMS caps = {};
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  ASSERT_EQ(mciSendCommandW(device.DeviceId(), MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT,
                            reinterpret_cast<DWORD_PTR>(&caps)),
            0u);
  EXPECT_EQ(caps.dwReturn, static_cast<DWORD>(MCI_DEVTYPE_WAVEFORM_AUDIO));

  device.SetCommand(L"Close");
  EXPECT_EQ(device.DeviceId(), 0u);
  EXPECT_NO_THROW(device.SetCommand(L"Close"));
  EXPECT_NO_THROW(device.SetCommand(L"Close"));
}

TEST_F(SoundDeviceTest, PlaysTheWaveFilesPcmToTheSoundOutput) {
  char out[MAX_PATH] = {};
  if (GetEnvironmentVariableA("VANTREL_SOUND_OUT", out, MAX_PATH) == 0) {
    GTEST_SKIP() << "VANTREL_SOUND_OUT is not set: no captured sound output in this run";
  }
  const std::vector<std::uint8_t> pcm = Pattern(kRate / 2);
  const std::wstring wave = Wave(L"vantrel-pattern.wav", pcm);

  MMControl device;
  StartUp(device);
  // PlaySound's order: Close, FileName, Open, Play.
  device.SetCommand(L"Close");
  device.SetFileName(wave);
  device.SetCommand(L"Open");
  device.SetCommand(L"Play");
  WaitWhilePlaying(device);
  device.SetCommand(L"Close");

  const std::wstring outPath(out, out + strlen(out));
  const std::vector<std::uint8_t> played = ReadAll(outPath);
  EXPECT_NE(std::search(played.begin(), played.end(), pcm.begin(), pcm.end()), played.end())
      << "the " << pcm.size() << " PCM bytes are not among the " << played.size()
      << " bytes of the sound output";
}

// Start-up's Wait holds for its "Open" alone: the later "Play" of the scan returns at once,
// while the sound goes on, and "Close" stops it.
TEST_F(SoundDeviceTest, WaitHoldsForOneCommandSoPlayReturnsWhileTheSoundRuns) {
  const std::wstring wave = Wave(L"vantrel-long.wav", Pattern(3 * kRate));
  MMControl device;
  device.SetFileName(wave);
  device.SetWait(true);
  device.SetDeviceType(L"WaveAudio");
  device.SetCommand(L"Open");
  device.SetCommand(L"Play");
  EXPECT_EQ(Status(device, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));
  EXPECT_NO_THROW(device.SetCommand(L"Close"));
  EXPECT_EQ(device.DeviceId(), 0u);

  // With Wait set for it, "Play" comes back only after the sound has ended.
  const std::wstring shortWave = Wave(L"vantrel-short.wav", Pattern(kRate / 2));
  device.SetFileName(shortWave);
  device.SetCommand(L"Open");
  device.SetWait(true);
  device.SetCommand(L"Play");
  EXPECT_NE(Status(device, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));
  // "Play" again starts from the beginning, as each sound after a pop-up does.
  device.SetCommand(L"Play");
  EXPECT_EQ(Status(device, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));
}

TEST_F(SoundDeviceTest, RefusedCommandsThrowWithTheMciText) {
  MMControl device;
  device.SetDeviceType(L"WaveAudio");

  device.SetFileName(TempPath(L"vantrel-no-such-sound.wav"));
  try {
    device.SetCommand(L"Open");
    ADD_FAILURE() << "Open of a missing file did not throw";
  } catch (const app::Error& e) {
    EXPECT_NE(e.Message().find(L"Open"), std::wstring::npos);
  }
  EXPECT_EQ(device.DeviceId(), 0u);
  EXPECT_THROW(device.SetCommand(L"Play"), app::Error);  // nothing is open
  EXPECT_NO_THROW(device.SetCommand(L"Close"));

  // Not a wave file at all.
  const std::wstring junk = Wave(L"vantrel-junk.wav", {});
  std::ofstream(std::filesystem::path(junk), std::ios::binary) << "not a wave file";
  device.SetFileName(junk);
  EXPECT_THROW(device.SetCommand(L"Open"), app::Error);

  EXPECT_THROW(device.SetCommand(L"Eject"), app::Error);
}

TEST_F(SoundDeviceTest, OpenAgainReplacesTheOpenDevice) {
  const std::wstring wave = Wave(L"vantrel-again.wav", Pattern(kRate / 4));
  MMControl device;
  device.SetDeviceType(L"WaveAudio");
  device.SetFileName(wave);
  device.SetCommand(L"Open");
  const MCIDEVICEID first = device.DeviceId();
  device.SetCommand(L"Open");
  ASSERT_NE(device.DeviceId(), 0u);
  MCI_STATUS_PARMS parms = {};
  parms.dwItem = MCI_STATUS_READY;
  if (device.DeviceId() != first) {
    EXPECT_NE(mciSendCommandW(first, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                              reinterpret_cast<DWORD_PTR>(&parms)),
              0u)
        << "the first device is still open";
  }
}

}  // namespace
}  // namespace vantrel
