// Registry text rules: which values read as text, where the text ends, and what a write stores.
#include "registry/reg_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace std::string_literals;

std::vector<unsigned char> Bytes(const std::u16string& units) {
  std::vector<unsigned char> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  return bytes;
}

// Each case goes through both the u16string and the raw-byte overloads, which must agree.
TEST(RegText, TypeAndNulRules) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::u16string data;
    std::optional<std::wstring> text;
  };
  // Only type 1 (REG_SZ) yields text. Other types give nullopt even when their data looks like
  // text, while empty REG_SZ data is an empty string rather than nullopt.
  const Case cases[] = {
      {"plain, no NUL", 1, u"abc"s, L"abc"},
      {"terminating NUL", 1, u"abc\0"s, L"abc"},
      {"NUL in the middle", 1, u"ab\0cd\0"s, L"ab"},
      {"NUL first", 1, u"\0abc"s, L""},
      {"only a NUL", 1, u"\0"s, L""},
      {"empty data is a value", 1, u""s, L""},
      {"units beyond one byte", 1, u"\u65E5\u00E9\xD83D\xDE00"s, L"\u65E5\u00E9\xD83D\xDE00"s},
      {"REG_NONE", 0, u"abc"s, std::nullopt},
      {"REG_EXPAND_SZ", 2, u"%TEMP%\0"s, std::nullopt},
      {"REG_BINARY", 3, u"abc"s, std::nullopt},
      {"REG_DWORD", 4, u"\x0001\x0000"s, std::nullopt},
      {"REG_MULTI_SZ", 7, u"a\0b\0\0"s, std::nullopt},
      {"empty REG_EXPAND_SZ", 2, u""s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegSzText(c.type, c.data), c.text) << c.name;
    const std::vector<unsigned char> bytes = Bytes(c.data);
    EXPECT_EQ(RegSzText(c.type, bytes.data(), bytes.size()), c.text) << c.name << " (bytes)";
  }
}

// A NUL at 70000 lies beyond any 16-bit index. The 1<<20-unit value has no NUL at all and must
// come back whole.
TEST(RegText, NulFarBeyondSixteenBitPositions) {
  std::u16string data(100000, u'x');
  data[70000] = u'\0';
  EXPECT_EQ(RegSzText(kRegSz, data), std::wstring(70000, L'x'));
  EXPECT_EQ(RegSzText(kRegSz, std::u16string(1 << 20, u'y')), std::wstring(1 << 20, L'y'));
}

TEST(RegText, OddByteCountDropsTheHalfCharacter) {
  const unsigned char bytes[] = {'a', 0, 'b', 0, 'c'};
  // Five bytes make two whole units plus one stray byte, and the stray byte is dropped.
  EXPECT_EQ(RegSzText(kRegSz, bytes, 5), L"ab");
  EXPECT_EQ(RegSzText(kRegSz, bytes, 1), L"");
  // A null pointer with a zero count is still a REG_SZ value, the empty string.
  EXPECT_EQ(RegSzText(kRegSz, nullptr, 0), L"");
  EXPECT_EQ(RegSzText(4, bytes, 5), std::nullopt);
}

TEST(RegText, WriteStoresCharactersWithoutNul) {
  EXPECT_EQ(RegSzData(L"^"), (std::vector<unsigned char>{'^', 0}));
  EXPECT_TRUE(RegSzData(L"").empty());
  EXPECT_EQ(RegSzData(L"\u00E9\u65E5"), (std::vector<unsigned char>{0xE9, 0x00, 0xE5, 0x65}));
  // A NUL inside the text is stored like any character; the read cuts there.
  const std::vector<unsigned char> data = RegSzData(L"ab\0c"s);
  EXPECT_EQ(data.size(), 8u);
  EXPECT_EQ(RegSzText(kRegSz, data.data(), data.size()), L"ab");
}

TEST(RegText, WrittenTextReadsBackWhole) {
  for (const std::wstring& text :
       {L""s, L"^"s, L"http://example.com/a?b=c"s, L"\u00E9\u65E5\uFFFF"s}) {
    const std::vector<unsigned char> data = RegSzData(text);
    EXPECT_EQ(data.size(), 2 * text.size());
    EXPECT_EQ(RegSzText(kRegSz, data.data(), data.size()), text);
  }
}

}  // namespace
}  // namespace vantrel
