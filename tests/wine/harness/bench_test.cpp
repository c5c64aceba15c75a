// The rest of the bench: path and text helpers, waiting, the registry helpers, the tray spy
// (a direct Shell_NotifyIconA call and another program's icon) and the run's sound capture.
#include <gtest/gtest.h>

#include "harness.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace harness {
namespace {

std::wstring TargetExe() {
  return ToWindowsPath(Widen(HARNESS_TARGET_EXE));
}

TEST(TextTest, PathsAndMnemonics) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  // Unix paths get the Z: drive and backslashes, so "/" alone becomes "Z:\", while a path already
  // in Windows form and the empty path come back as given.
  for (const Case& c : {Case{L"/tmp/a b/x.exe", L"Z:\\tmp\\a b\\x.exe"}, Case{L"/", L"Z:\\"},
                        Case{L"C:\\x\\y.exe", L"C:\\x\\y.exe"}, Case{L"", L""}}) {
    EXPECT_EQ(ToWindowsPath(c.in), c.out) << Narrow(c.in);
  }
  // An "&" marks the next character, "&&" leaves one literal "&", and a trailing "&" with nothing
  // after it stays.
  for (const Case& c : {Case{L"&Yes", L"Yes"}, Case{L"E&xit", L"Exit"}, Case{L"a&&b", L"a&b"},
                        Case{L"end&", L"end&"}, Case{L"plain", L"plain"}}) {
    EXPECT_EQ(StripMnemonic(c.in), c.out) << Narrow(c.in);
  }
  // The two UTF-8 bytes of "é" become one UTF-16 unit and convert back to the same two bytes.
  EXPECT_EQ(Narrow(Widen("caf\xc3\xa9")), "caf\xc3\xa9");
  EXPECT_EQ(Widen("caf\xc3\xa9"), L"caf\u00e9");

  const std::wstring exe = VantrelExe();
  // "\vantrel.exe" is 12 characters, so finding it 12 from the end means the path ends with it.
  EXPECT_EQ(exe.rfind(L"\\vantrel.exe"), exe.size() - 12) << Narrow(exe);
}

TEST(WaitTest, ReturnsAsSoonAsTheConditionHoldsAndGivesUpAfterTheTimeout) {
  int calls = 0;
  // The condition turns true on its third call; exactly 3 calls show the wait returned at once
  // instead of polling on.
  EXPECT_TRUE(WaitUntil([&] { return ++calls >= 3; }));
  EXPECT_EQ(calls, 3);
  // A condition that never holds makes the wait return false once the 30 ms have passed.
  EXPECT_FALSE(WaitUntil([] { return false; }, 30));
}

// ---- Registry ----

const wchar_t kKey[] = L"Software\\VantrelHarnessTest";

// Copies the raw bytes at data, so the size given decides whether a wide literal's NUL is
// included: Bytes(L"site", 10) is four UTF-16 units of 2 bytes plus the 2-byte NUL.
std::vector<std::uint8_t> Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(p, p + size);
}

TEST(RegistryTest, StoresAndReadsBackExactBytesOfAnyType) {
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<std::uint8_t> data;
    std::optional<std::wstring> text;  // what ReadString gives
  };
  // Each case must come back byte for byte, plus the text ReadString cuts out: "odd bytes" keeps 3
  // bytes, one whole unit "x" and half of "y", so its text is "x"; "inner nul" stops at the
  // embedded NUL; the empty name is the key's default value; the binary and DWORD types give no
  // text.
  const Case cases[] = {
      {L"string", REG_SZ, Bytes(L"site", 10), L"site"},
      {L"no nul", REG_SZ, Bytes(L"abcd", 6), L"abc"},  // the stored text ends at 'c', no NUL
      {L"inner nul", REG_SZ, Bytes(L"ab\0cd", 12), L"ab"},
      {L"empty", REG_SZ, {}, L""},
      {L"odd bytes", REG_SZ, Bytes(L"xy", 3), L"x"},
      {L"expand", REG_EXPAND_SZ, Bytes(L"%TEMP%", 14), L"%TEMP%"},
      {L"binary", REG_BINARY, {1, 2, 0, 255}, std::nullopt},
      {L"dword", REG_DWORD, {0x5e, 0, 0, 0}, std::nullopt},
      {L"", REG_SZ, Bytes(L"default", 16), L"default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    ASSERT_TRUE(reg::SetRaw(kKey, c.name, c.type, c.data));
    const std::optional<reg::Value> back = reg::Read(kKey, c.name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, c.type);
    // Equal data shows SetRaw neither added a NUL nor changed the count it was given.
    EXPECT_EQ(back->data, c.data);
    EXPECT_EQ(reg::ReadString(kKey, c.name), c.text);
  }
  // Removes the test key so the next test starts without it.
  EXPECT_TRUE(reg::DeleteTree(kKey));
}

// Wine, as Windows NT, counts a string's NUL that the writer left out when a NUL follows the
// counted bytes in memory: a C string written "without its NUL" is stored with it (reg::SetRaw
// guards against that, so it stores exactly what it is given).
TEST(RegistryTest, AStringWithItsNulLeftOutOfTheCountIsStoredWithIt) {
  const char ansi[] = "abc";
  vantrel::UniqueHKey key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            key.Put(), nullptr),
            ERROR_SUCCESS);
  // Only 3 bytes are counted, "abc" without its NUL.
  ASSERT_EQ(RegSetValueExA(key.Get(), "ansi", 0, REG_SZ, reinterpret_cast<const BYTE*>(ansi), 3),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key.Get(), L"wide", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"), 6),
            ERROR_SUCCESS);
  // Both come back as UTF-16 with the NUL, 4 units of 2 bytes making 8, although the ANSI call
  // counted 3 bytes and the wide call 6.
  EXPECT_EQ(reg::Read(kKey, L"ansi")->data, Bytes(L"abc", 8));
  EXPECT_EQ(reg::Read(kKey, L"wide")->data, Bytes(L"abc", 8));
  EXPECT_TRUE(reg::DeleteTree(kKey));
}

TEST(RegistryTest, TypedSettersDeletionAndMissingValues) {
  ASSERT_TRUE(reg::SetString(kKey, L"text", L"Vantrel"));
  // "Vantrel" is 7 units; with the NUL that makes 8 units, or 16 bytes.
  EXPECT_EQ(reg::Read(kKey, L"text")->data.size(), 16u);  // NUL counted
  ASSERT_TRUE(reg::SetDword(kKey, L"number", 0x01020304));
  // The DWORD is stored little-endian, lowest byte first.
  EXPECT_EQ(reg::Read(kKey, L"number")->data, (std::vector<std::uint8_t>{4, 3, 2, 1}));

  EXPECT_TRUE(reg::DeleteValue(kKey, L"text"));
  EXPECT_FALSE(reg::Read(kKey, L"text"));
  // A second deletion of the same value fails, as it is already gone.
  EXPECT_FALSE(reg::DeleteValue(kKey, L"text"));
  EXPECT_TRUE(reg::KeyExists(kKey));  // deleting a value leaves the key

  // Two levels below the test key, so DeleteTree has to remove nested subkeys, not only an empty
  // key.
  const std::wstring sub = std::wstring(kKey) + L"\\deeper\\still";
  ASSERT_TRUE(reg::SetString(sub, L"v", L"x"));
  EXPECT_TRUE(reg::DeleteTree(kKey));
  EXPECT_FALSE(reg::KeyExists(sub));
  EXPECT_FALSE(reg::KeyExists(kKey));
  EXPECT_FALSE(reg::Read(kKey, L"number"));
  EXPECT_FALSE(reg::ReadString(kKey, L"number"));
  // An empty key name is refused, and "Software" afterwards still exists.
  EXPECT_FALSE(reg::DeleteTree(L""));
  EXPECT_TRUE(reg::KeyExists(L"Software"));
}

// ---- Tray ----

// A window of this process to own the icons of the direct calls.
struct OwnerWindow {
  // A 1×1 popup of the system Static class, never shown; it only has to exist so Shell_NotifyIconA
  // has an owner window of this process.
  OwnerWindow() {
    window = CreateWindowExW(0, L"Static", L"tray owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
  }
  ~OwnerWindow() { DestroyWindow(window); }
  HWND window;
};

// Builds one icon record with id 5, a callback message, the stock application icon and a tip; size
// goes into cbSize so the test can pass the older, shorter layouts too.
NOTIFYICONDATAA IconData(HWND owner, DWORD size, const char* tip) {
  NOTIFYICONDATAA data = {};
  data.cbSize = size;
  data.hWnd = owner;
  data.uID = 5;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_MOUSEMOVE;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  std::strcpy(data.szTip, tip);
  return data;
}

TEST(TraySpyTest, RecordsADirectShellNotifyIconCall) {
  TraySpy spy;
  ASSERT_NE(spy.Window(), nullptr);
  // The spy's window must be the first Shell_TrayWnd in Z order, since only that one receives the
  // calls.
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr), spy.Window());
  OwnerWindow owner;

  // The full record, the oldest one (tip of 64 characters), and an 88-byte one, which a 64-bit
  // shell32 does not know: Wine then sends the oldest record's fields.
  for (DWORD size : {DWORD(sizeof(NOTIFYICONDATAA)), DWORD(NOTIFYICONDATAA_V1_SIZE), DWORD(88)}) {
    SCOPED_TRACE(size);
    // Clears earlier records so each size sees exactly its own three calls.
    spy.Clear();
    NOTIFYICONDATAA data = IconData(owner.window, size, "Harness Tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    std::strcpy(data.szTip, "Changed tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
    // Between the modify and the delete the icon is live once, carrying the changed tip.
    ASSERT_EQ(spy.LiveIcons().size(), 1u);
    EXPECT_EQ(spy.LiveIcons()[0].tip, L"Changed tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));

    const std::vector<TrayRecord> records = spy.Records();
    ASSERT_EQ(records.size(), 3u);
    const TrayRecord& add = records[0];
    EXPECT_EQ(add.message, DWORD(NIM_ADD));
    EXPECT_EQ(add.owner, owner.window);
    EXPECT_EQ(add.id, 5u);
    EXPECT_EQ(add.flags, UINT(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(add.callback_message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(add.tip, L"Harness Tip");
    EXPECT_TRUE(add.has_icon);
    // The owner window belongs to this process, so the sender is the test itself.
    EXPECT_EQ(add.sender_pid, GetCurrentProcessId());
    EXPECT_EQ(records[1].message, DWORD(NIM_MODIFY));
    EXPECT_EQ(records[2].message, DWORD(NIM_DELETE));
    EXPECT_EQ(records[2].id, 5u);
    EXPECT_TRUE(spy.LiveIcons().empty());
    // RecordsOf filters by the owner's process and by message, leaving only this size's one add.
    EXPECT_EQ(spy.RecordsOf(GetCurrentProcessId(), NIM_ADD).size(), 1u);
  }
}

TEST(TraySpyTest, RejectsARecordTooShortToParse) {
  // 100 zero bytes are fewer than a record needs, and a null pointer with size 0 does not parse
  // either.
  const std::vector<std::uint8_t> short_record(100, 0);
  EXPECT_FALSE(TraySpy::Parse(NIM_ADD, short_record.data(), short_record.size()));
  EXPECT_FALSE(TraySpy::Parse(NIM_ADD, nullptr, 0));
}

TEST(TraySpyTest, SeesAnotherProgramAddAndDeleteItsIcon) {
  TraySpy spy;
  // "--tray" makes the target add a tray icon owned by its main window.
  Process target = Process::Start(TargetExe(), L"--tray");
  ASSERT_TRUE(target);
  HWND main = WaitForTopLevel(target.Id(), {L"Harness Target"});
  ASSERT_NE(main, nullptr);
  // The add comes from another process at its own pace, so the test polls for it rather than
  // reading at once.
  ASSERT_TRUE(WaitUntil([&] { return !spy.RecordsOf(target.Id(), NIM_ADD).empty(); }));
  const TrayRecord add = spy.RecordsOf(target.Id(), NIM_ADD)[0];
  EXPECT_EQ(add.owner, main);
  EXPECT_EQ(add.tip, L"Harness Tray");
  EXPECT_EQ(spy.LiveIcons().size(), 1u);

  // Closing the main window ends the target; its exit has to bring exactly one delete for that
  // icon.
  ASSERT_TRUE(PostClose(main));
  ASSERT_TRUE(target.WaitForExit());
  ASSERT_EQ(spy.RecordsOf(target.Id(), NIM_DELETE).size(), 1u);
  EXPECT_TRUE(spy.LiveIcons().empty());
}

// ---- Sound ----

// 16-bit mono PCM that never repeats, so equal bytes mean this very sound was played whole.
std::vector<std::uint8_t> Pattern(int samples) {
  // The low bit of each sample is forced to 1 so no sample is zero, which WithoutSilence relies
  // on; each sample is stored low byte first, so 4000 samples give 8000 bytes.
  std::vector<std::uint8_t> pcm;
  std::uint32_t x = 2024;
  for (int i = 0; i < samples; ++i) {
    x = x * 1103515245u + 12345u;
    const std::uint16_t s = static_cast<std::uint16_t>(x >> 16) | 1;
    pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>(s >> 8));
  }
  return pcm;
}

// Appends the lowest bytes of value, least significant first, as WAVE files store numbers:
// Put(out, 8036, 4) appends 0x64, 0x1F, 0, 0.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Wave(const std::vector<std::uint8_t>& pcm, std::uint32_t rate) {
  std::vector<std::uint8_t> file;
  auto tag = [&](const char* t) { file.insert(file.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size counts everything after these 8 bytes, the 36 header bytes that follow plus the
  // samples: 8000 bytes of PCM give 8036.
  Put(file, static_cast<std::uint32_t>(36 + pcm.size()), 4);
  tag("WAVE");
  tag("fmt ");
  Put(file, 16, 4);
  Put(file, 1, 2);  // PCM
  Put(file, 1, 2);  // mono
  Put(file, rate, 4);
  // Bytes per second are 2 per mono 16-bit sample, 16000 at 8000 Hz; then come 2 bytes per block
  // and 16 bits per sample.
  Put(file, rate * 2, 4);
  Put(file, 2, 2);
  Put(file, 16, 2);
  tag("data");
  Put(file, static_cast<std::uint32_t>(pcm.size()), 4);
  file.insert(file.end(), pcm.begin(), pcm.end());
  return file;
}

// A loaded machine can starve the device, and Wine fills the gap with silence: zero samples,
// which the pattern never has.
std::vector<std::uint8_t> WithoutSilence(const std::vector<std::uint8_t>& pcm) {
  std::vector<std::uint8_t> kept;
  // Walks whole 16-bit samples; an odd last byte is left out.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    if (pcm[i] == 0 && pcm[i + 1] == 0) continue;
    kept.push_back(pcm[i]);
    kept.push_back(pcm[i + 1]);
  }
  return kept;
}

std::vector<std::uint8_t> ReadAll(const std::wstring& path) {
  // Opened in binary mode so no byte is changed; a missing file yields an empty vector.
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(SoundTest, AProgramStartedByTheTestPlaysIntoTheRunsSoundFile) {
  // The run's capture file is named by VANTREL_SOUND_OUT; without it the test is skipped.
  const std::wstring out = Env(L"VANTREL_SOUND_OUT");
  if (out.empty()) GTEST_SKIP() << "not run through wine-run.sh";
  // 4000 samples at 8000 Hz make half a second of sound.
  const std::vector<std::uint8_t> pcm = Pattern(4000);
  wchar_t temp[MAX_PATH] = {};
  // GetTempPathW ends its path with a backslash, so the file name is appended directly.
  GetTempPathW(MAX_PATH, temp);
  const std::wstring wav = std::wstring(temp) + L"harness-tone.wav";
  {
    // Written inside a block so the stream is closed and the file complete before the player opens
    // it.
    const std::vector<std::uint8_t> file = Wave(pcm, 8000);
    std::ofstream(std::filesystem::path(wav), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  // The path is quoted so a temp folder with spaces stays one argument.
  Process player = Process::Start(TargetExe(), L"--play \"" + wav + L"\"");
  ASSERT_TRUE(player);
  ASSERT_TRUE(player.WaitForExit(30000));
  EXPECT_EQ(player.ExitCode(), 0u);
  // The capture can grow after the player exits, so the test waits until at least as many
  // non-silent bytes as the pattern have arrived.
  EXPECT_TRUE(WaitUntil([&] { return WithoutSilence(ReadAll(out)).size() >= pcm.size(); }));
  // Equal bytes once silence is removed mean the whole pattern, in order, and nothing else reached
  // the capture.
  EXPECT_EQ(WithoutSilence(ReadAll(out)), pcm) << ReadAll(out).size() << " bytes captured";
}

}  // namespace
}  // namespace harness
