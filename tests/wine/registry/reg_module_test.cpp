// The registry string routines against the real registry, under a scratch key of the current user.
#include "registry/reg_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::string_literals;

const std::wstring kTestKey = L"Software\\Vantrel\\RegistryTest";

// The raw side of the registry, so the routines are checked against what is really stored.
struct RawValue {
  bool exists = false;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// RegQueryValueExW, not RegGetValueW: the latter adds a NUL the value may not have.
RawValue QueryRaw(const std::wstring& keyPath, const std::wstring& name) {
  RawValue v;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return v;
  }
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
    v.data.resize(size);
    v.exists = RegQueryValueExW(key, name.c_str(), nullptr, &v.type, v.data.data(), &size) ==
               ERROR_SUCCESS;
    v.data.resize(size);
  }
  RegCloseKey(key);
  return v;
}

bool KeyExists(const std::wstring& keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

DWORD ValueCount(const std::wstring& keyPath) {
  HKEY key = nullptr;
  DWORD count = ~0u;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
  }
  return count;
}

// Stores exactly `size` bytes. RegSetValueExW would count one more NUL for a string whose next
// unit in memory is NUL, so the bytes are copied in front of a non-NUL unit.
void SetRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
  std::vector<BYTE> bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  bytes.insert(bytes.end(), {0xFF, 0xFF});
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, bytes.data(), size), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(QueryRaw(kTestKey, name).data.size(), size) << "stored other data than asked";
}

void SetRawA(const char* name, DWORD type, const std::string& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::wstring FromAnsi(const std::string& s) {
  std::wstring w(s.size(), L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0],
                                    static_cast<int>(w.size()));
  w.resize(n);
  return w;
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str()); }
};

TEST_F(Registry, ReadsStoredValuesByTheTextRules) {
  struct Case {
    const char* name;
    DWORD type;
    std::wstring stored;  // stored as its UTF-16 units, exactly these, no NUL added
    std::optional<std::wstring> read;
  };
  const Case cases[] = {
      {"REG_SZ with terminating NUL", REG_SZ, L"abc\0"s, L"abc"},
      {"REG_SZ without NUL", REG_SZ, L"abc"s, L"abc"},
      {"NUL in the middle", REG_SZ, L"ab\0cd\0"s, L"ab"},
      {"empty", REG_SZ, L""s, L""},
      {"only a NUL", REG_SZ, L"\0"s, L""},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, L"%TEMP%\0"s, std::nullopt},
      {"REG_MULTI_SZ", REG_MULTI_SZ, L"a\0b\0\0"s, std::nullopt},
      {"REG_BINARY", REG_BINARY, L"abc"s, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::wstring name(c.name, c.name + strlen(c.name));
    SetRaw(name, c.type, c.stored.data(), static_cast<DWORD>(2 * c.stored.size()));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, name), c.read) << c.name;
  }

  const DWORD number = 0x005E005E;  // "^^" if it were read as text
  SetRaw(L"dword", REG_DWORD, &number, sizeof number);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"dword"), std::nullopt);

  const BYTE odd[] = {'a', 0, 'b', 0, 'c'};
  SetRaw(L"odd", REG_SZ, odd, sizeof odd);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"odd"), L"ab");

  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"no such value"), std::nullopt);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey + L"\\NoSuchKey", L"x"), std::nullopt);
  EXPECT_FALSE(KeyExists(kTestKey + L"\\NoSuchKey"));
  // The default value of a key, by the empty name.
  SetRaw(L"", REG_SZ, L"default", 14);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L""), L"default");
}

TEST_F(Registry, LongValuesReadWholeOrToTheirFirstNul) {
  const std::wstring big(1 << 19, L'm');  // 1 MB of data
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"big", big));
  EXPECT_EQ(QueryRaw(kTestKey, L"big").data.size(), 1u << 20);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"big"), big);

  std::wstring cut = big;
  cut[40000] = L'\0';  // beyond any 16-bit position
  SetRaw(L"cut", REG_SZ, cut.data(), static_cast<DWORD>(2 * cut.size()));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"cut"), std::wstring(40000, L'm'));
}

TEST_F(Registry, WritesTextWithoutNulAndRoundTripsEveryCharacter) {
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"Eula", L"^"));
  RawValue v = QueryRaw(kTestKey, L"Eula");
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(v.data, (std::vector<BYTE>{'^', 0}));

  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"empty", L""));
  v = QueryRaw(kTestKey, L"empty");
  EXPECT_TRUE(v.exists);
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
  EXPECT_TRUE(v.data.empty());
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"empty"), L"");

  // Outside any ANSI code page: CJK, Greek, an emoji (a surrogate pair), in name and path too.
  const std::wstring text = L"http://\u65E5\u672C.example/\u03B1\u03B2?q=\U0001F600&\u00E9";
  const std::wstring path = kTestKey + L"\\\u00DCber\u65E5";
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, path, L"\u03A9", text));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, path, L"\u03A9"), text);

  // A write replaces a value of any type.
  const DWORD number = 7;
  SetRaw(L"was a number", REG_DWORD, &number, sizeof number);
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"was a number", L"text"));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"was a number"), L"text");
}

TEST_F(Registry, ValuesOfTheAnsiFunctionsStayCompatible) {
  // As the ANSI routines stored them: the flag without NUL, text with and without one.
  SetRawA("flag", REG_SZ, "^");
  SetRawA("with nul", REG_SZ, std::string("Caf\xE9 x", 6) + '\0');
  SetRawA("plain", REG_SZ, "http://a.example/");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"flag"), L"^");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"with nul"), FromAnsi("Caf\xE9 x"));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"plain"), L"http://a.example/");

  // And the other way: what the routines store reads through the ANSI functions as before.
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"new flag", L"^"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  char buffer[8] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  EXPECT_EQ(
      RegQueryValueExA(key, "new flag", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
      ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(buffer, size), "^");
}

TEST_F(Registry, WriteCreatesTheKeyWithItsParents) {
  const std::wstring deep = kTestKey + L"\\A\\B\\C";
  ASSERT_FALSE(KeyExists(kTestKey));
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, deep, L"Vantrel", L"http://x.example/"));
  EXPECT_TRUE(KeyExists(kTestKey + L"\\A"));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, deep, L"Vantrel"), L"http://x.example/");
}

TEST_F(Registry, FailedWritesAndReadsLeaveNoTrace) {
  const HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7ff0));
  EXPECT_FALSE(WriteRegString(bogus, kTestKey, L"x", L"y"));
  EXPECT_EQ(ReadRegString(bogus, kTestKey, L"x"), std::nullopt);
  DeleteRegValue(bogus, kTestKey, L"x");
  EXPECT_FALSE(KeyExists(kTestKey));
}

TEST_F(Registry, DeleteRemovesOneValueAndLeavesTheKey) {
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"Vantrel", L"a"));
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"other", L"b"));

  DeleteRegValue(HKEY_CURRENT_USER, kTestKey, L"no such value");
  EXPECT_EQ(ValueCount(kTestKey), 2u);

  DeleteRegValue(HKEY_CURRENT_USER, kTestKey, L"Vantrel");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"Vantrel"), std::nullopt);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, L"other"), L"b");

  DeleteRegValue(HKEY_CURRENT_USER, kTestKey, L"other");
  EXPECT_TRUE(KeyExists(kTestKey));
  EXPECT_EQ(ValueCount(kTestKey), 0u);

  DeleteRegValue(HKEY_CURRENT_USER, kTestKey + L"\\Missing", L"Vantrel");
  EXPECT_FALSE(KeyExists(kTestKey + L"\\Missing"));
}

// A value rewritten between the two queries of a read must never give a mix of old and new.
TEST_F(Registry, ValueChangingUnderTheReadGivesOneWholeTextOrNothing) {
  const std::wstring shortText = L"short";
  const std::wstring longText(3000, L'L');
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"v", shortText));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      WriteRegString(HKEY_CURRENT_USER, kTestKey, L"v", i % 2 ? longText : shortText);
    }
  });
  int odd = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::optional<std::wstring> read = ReadRegString(HKEY_CURRENT_USER, kTestKey, L"v");
    if (read && *read != shortText && *read != longText) ++odd;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(odd, 0);
}

// Wine's GetProcessHandleCount reports 0, so there the measure is the handles fresh opens get:
// a handle takes the lowest free slot, so a key left open by any call shifts a block of fresh
// handles (a single one could land in the hole below the leak).
TEST_F(Registry, NoKeyHandleOutlivesACall) {
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kTestKey, L"Vantrel", L"warm-up"));
  const auto probe = [] {
    std::vector<HKEY> keys(16);
    for (HKEY& key : keys) RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey.c_str(), 0, KEY_READ, &key);
    for (HKEY key : keys) RegCloseKey(key);
    return keys;
  };
  DWORD countBefore = 0;
  GetProcessHandleCount(GetCurrentProcess(), &countBefore);
  const std::vector<HKEY> probeBefore = probe();

  for (int i = 0; i < 2000; ++i) {
    WriteRegString(HKEY_CURRENT_USER, kTestKey, L"Vantrel", L"http://a.example/");
    ReadRegString(HKEY_CURRENT_USER, kTestKey, L"Vantrel");
    ReadRegString(HKEY_CURRENT_USER, kTestKey, L"missing");
    ReadRegString(HKEY_CURRENT_USER, kTestKey + L"\\Missing", L"Vantrel");
    DeleteRegValue(HKEY_CURRENT_USER, kTestKey, L"Vantrel");
  }

  DWORD countAfter = 0;
  GetProcessHandleCount(GetCurrentProcess(), &countAfter);
  if (countBefore > 0) {
    EXPECT_EQ(countAfter, countBefore) << "process handles after 10,000 calls";
  } else {
    EXPECT_EQ(probe(), probeBefore) << "fresh key handles after 10,000 calls";
  }
}

}  // namespace
}  // namespace vantrel
