// Checks of the committed resource files as the windows use them: the agreement, about and
// quick-help texts, the ten sound effects, the program icon and the two pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef VANTREL_RESOURCES_DIR
#error "VANTREL_RESOURCES_DIR must name the resources folder"
#endif

namespace {

std::string ReadResource(const std::string& name) {
  // A missing file leaves the stream failed and yields an empty string, which the tests then
  // catch.
  std::ifstream in(std::string(VANTREL_RESOURCES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian reads; out-of-range reads give 0 so a truncated file fails the checks, not the run.
uint32_t U16(const std::string& s, size_t at) {
  // The range check comes before any indexing, so a short file gives 0 rather than reading past
  // the end.
  if (at + 2 > s.size()) return 0;
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}
uint32_t U32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  // Combines two 16-bit reads; bytes 01 00 02 00 give 0x00020001.
  return U16(s, at) | U16(s, at + 2) << 16;
}
int32_t I32(const std::string& s, size_t at) {
  // Reinterprets the bits, so a stored negative height would read as negative and fail the
  // positive-size checks.
  return static_cast<int32_t>(U32(s, at));
}

// A CR that is not followed by LF, or an LF without its CR, would show as a stray glyph or a
// missing break in a multi-line text box.
bool OnlyCrlfBreaks(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

// Lines of a text whose every line ends with CRLF (the last one included).
std::vector<std::string> TerminatedLines(const std::string& text) {
  // Text after the last CRLF is not returned, so an unterminated last line goes uncounted.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

size_t LeadingBlanks(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

bool IsBlankOnly(const std::string& line) {
  return LeadingBlanks(line) == line.size();
}

bool ContainsWord(const std::string& text, const std::string& word) {
  // Searches again from one past each hit, so a later whole-word occurrence is still found after
  // an embedded one.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    size_t after = at + word.size();
    // Only letters count as word characters, so "Windows95" still matches "Windows" while
    // "MSWindows" does not.
    bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
    bool endsWord = after == text.size() || !std::isalpha(static_cast<unsigned char>(text[after]));
    if (startsWord && endsWord) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Texts

struct TextFile {
  const char* name;
  bool endsWithBreak;  // the agreement's lines are only separated; the other two end every line
};

const TextFile kTextFiles[] = {{"eula.txt", false}, {"about.txt", true}, {"qhelp.txt", true}};

TEST(ResourceTexts, AreAsciiWithCrlfBreaksAndNameNoOtherProduct) {
  const char* const kOtherProducts[] = {"Microsoft", "Windows", "Internet Explorer",
                                        "Netscape",  "Mozilla", "Firefox",
                                        "Chrome",    "Opera",   "Safari"};
  for (const TextFile& file : kTextFiles) {
    SCOPED_TRACE(file.name);
    std::string text = ReadResource(file.name);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(OnlyCrlfBreaks(text));
    // The flag must match exactly: a text that should not end with CRLF fails if it does.
    EXPECT_EQ(file.endsWithBreak,
              text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    for (char c : text) {
      bool printable = c >= 0x20 && c < 0x7F;
      EXPECT_TRUE(printable || c == '\r' || c == '\n' || c == '\t') << "byte " << int(c);
    }
    EXPECT_TRUE(ContainsWord(text, "Vantrel"));
    for (const char* product : kOtherProducts) EXPECT_FALSE(ContainsWord(text, product)) << product;
  }
}

TEST(AgreementText, HasExactLengthAndNamesTheWindowsChoices) {
  std::string text = ReadResource("eula.txt");
  // The exact length pins the agreement text, so any edit to it has to update this number.
  EXPECT_EQ(6672u, text.size());
  EXPECT_EQ(std::string::npos, text.find('\t'));
  EXPECT_NE(std::string::npos, text.find("\"I have read the agreement and approve.\""));
  EXPECT_NE(std::string::npos, text.find("\"I Agree\""));
  EXPECT_NE(std::string::npos, text.find("\"I Disagree\""));
  // The page viewer fetches the address it opens: the agreement must say so, not deny it.
  EXPECT_EQ(std::string::npos, text.find("nothing over any network"));
  EXPECT_NE(std::string::npos, text.find("page viewer"));
}

TEST(Manifest, DeclaresSystemDpiAwareness) {
  // The layouts are scaled once, by the DPI at start, and no window rescales itself when it moves
  // to a monitor of another DPI: per-monitor awareness would leave it at the wrong scale there.
  const std::string manifest = ReadResource("vantrel.manifest");
  // Demands system-wide awareness and rejects both the "PerMonitor" setting and the short "/pm"
  // form.
  EXPECT_NE(std::string::npos, manifest.find(">true</dpiAware>"));
  EXPECT_EQ(std::string::npos, manifest.find("PerMonitor"));
  EXPECT_EQ(std::string::npos, manifest.find("/pm<"));
}

TEST(AboutText, FollowsTheAboutWindowLayout) {
  std::string text = ReadResource("about.txt");
  std::vector<std::string> lines = TerminatedLines(text);
  ASSERT_EQ(18u, lines.size()) << "empty line, heading, then paragraphs of 5 and 11 lines";
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ("\t" + std::string(26, ' ') + "What's Vantrel?", lines[1]);
  for (size_t i = 2; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    bool opensParagraph = i == 2 || i == 7;
    // Only the first line of each paragraph is indented, by 4 spaces.
    EXPECT_EQ(opensParagraph ? 4u : 0u, LeadingBlanks(lines[i]));
    EXPECT_FALSE(IsBlankOnly(lines[i]));
    EXPECT_LE(lines[i].size(), 89u);
    EXPECT_EQ(std::string::npos, lines[i].find('\t'));
  }
  // Allows 10 percent either way around 1300 bytes.
  EXPECT_NEAR(1300.0, static_cast<double>(text.size()), 130.0);
}

TEST(QuickHelpText, FollowsTheQuickHelpWindowLayout) {
  std::string text = ReadResource("qhelp.txt");
  std::vector<std::string> lines = TerminatedLines(text);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ(std::string(71, ' ') + "Vantrel Quick Help", lines[1]);
  EXPECT_EQ("", lines[2]);
  EXPECT_EQ("", lines[3]);
  EXPECT_EQ("", lines[4]);
  EXPECT_EQ(std::string::npos, text.find('\t'));

  // Entries are runs of indented lines parted by blank lines; each opens with "Label:".
  std::vector<std::vector<std::string>> entries;
  bool inEntry = false;
  // Entries start after the blank line, the heading and three more blank lines.
  for (size_t i = 5; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_LE(lines[i].size(), 104u);
    if (IsBlankOnly(lines[i])) {
      inEntry = false;
      continue;
    }
    // Every entry line is indented by 7 to 16 spaces, so a blank-only line is what separates
    // entries.
    EXPECT_GE(LeadingBlanks(lines[i]), 7u);
    EXPECT_LE(LeadingBlanks(lines[i]), 16u);
    if (!inEntry) entries.emplace_back();
    entries.back().push_back(lines[i]);
    inEntry = true;
  }
  ASSERT_EQ(6u, entries.size());
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.front());
    EXPECT_LE(entry.size(), 3u);
    size_t label = LeadingBlanks(entry.front());
    size_t colon = entry.front().find(':');
    ASSERT_NE(std::string::npos, colon);
    // The label between the indentation and the first colon must be all letters and, checked
    // below, not empty.
    for (size_t i = label; i < colon; ++i) {
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(entry.front()[i])));
    }
    EXPECT_GT(colon, label);
  }
  EXPECT_NEAR(1000.0, static_cast<double>(text.size()), 100.0);
}

// ---------------------------------------------------------------------------------------------
// Sound effects

struct WaveInfo {
  bool ok = false;
  uint32_t format = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
  std::string data;
};

// Walks the RIFF chunks; chunks are padded to even sizes.
WaveInfo ParseWave(const std::string& file) {
  WaveInfo w;
  // The RIFF size counts everything after its own first 8 bytes, so it must equal the file size
  // minus 8.
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0 ||
      U32(file, 4) + 8 != file.size()) {
    return w;
  }
  bool haveFormat = false, haveData = false;
  for (size_t at = 12; at + 8 <= file.size();) {
    std::string id = file.substr(at, 4);
    size_t size = U32(file, at + 4), body = at + 8;
    // A chunk that claims more bytes than remain makes the file unreadable rather than being cut
    // short.
    if (body + size > file.size()) return w;
    if (id == "fmt " && size >= 16) {
      w.format = U16(file, body);
      w.channels = U16(file, body + 2);
      w.rate = U32(file, body + 4);
      w.byteRate = U32(file, body + 8);
      w.blockAlign = U16(file, body + 12);
      w.bits = U16(file, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      w.data = file.substr(body, size);
      haveData = true;
    }
    // Odd-sized chunks carry a pad byte, so a chunk of size 5 moves the cursor by 8 + 5 + 1.
    at = body + size + (size & 1);
  }
  w.ok = haveFormat && haveData;
  return w;
}

const char* const kSoundFiles[] = {"aircrash.wav", "beep.wav",       "Drop.wav",     "giggle.wav",
                                   "Gunshot.wav",  "jackhammer.wav", "electric.wav", "Punch.wav",
                                   "Scream.wav",   "whitenoise.wav"};

class SoundFile : public testing::TestWithParam<const char*> {};

TEST_P(SoundFile, IsShortAudible16BitPcm) {
  WaveInfo w = ParseWave(ReadResource(std::string("sounds/") + GetParam()));
  ASSERT_TRUE(w.ok) << "not a readable RIFF/WAVE file with fmt and data chunks";
  EXPECT_EQ(1u, w.format) << "PCM";
  EXPECT_EQ(1u, w.channels);
  ASSERT_EQ(16u, w.bits);
  // 16-bit samples take 2 bytes per channel, so a mono block is 2 bytes.
  EXPECT_EQ(w.channels * 2, w.blockAlign);
  EXPECT_EQ(w.rate * w.blockAlign, w.byteRate);
  ASSERT_GE(w.rate, 8000u);
  ASSERT_EQ(0u, w.data.size() % 2);

  // For example, 8000 Hz mono 16-bit gives a byteRate of 16000, so 16000 data bytes last 1.0 s.
  double seconds = static_cast<double>(w.data.size()) / w.byteRate;
  EXPECT_GE(seconds, 0.3);
  EXPECT_LE(seconds, 1.5);
  int peak = 0;
  // Samples are read as signed little-endian 16-bit values, and the largest absolute value is
  // kept.
  for (size_t i = 0; i + 1 < w.data.size(); i += 2) {
    int sample = static_cast<int16_t>(U16(w.data, i));
    peak = std::max(peak, sample < 0 ? -sample : sample);
  }
  EXPECT_GE(peak, 8000) << "too quiet to hear over a browser";
}

INSTANTIATE_TEST_SUITE_P(AllTen, SoundFile, testing::ValuesIn(kSoundFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // Names each instance by the file name up to its dot, so "aircrash.wav"
                           // gives "aircrash".
                           return name.substr(0, name.find('.'));
                         });

TEST(SoundFiles, SoundDifferentFromEachOther) {
  std::vector<std::string> data;
  for (const char* name : kSoundFiles) {
    data.push_back(ParseWave(ReadResource(std::string("sounds/") + name)).data);
  }
  // Compares every pair once, catching a sound that was copied under another name.
  for (size_t i = 0; i < data.size(); ++i) {
    for (size_t j = i + 1; j < data.size(); ++j) {
      EXPECT_NE(data[i], data[j]) << kSoundFiles[i] << " and " << kSoundFiles[j];
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Icon and pictures

TEST(ProgramIcon, HoldsA32And16PixelImageOf16Colours) {
  std::string ico = ReadResource("vantrel.ico");
  ASSERT_GE(ico.size(), 6u);
  // Header: reserved 0, type 1, and exactly two images.
  EXPECT_EQ(0u, U16(ico, 0));
  EXPECT_EQ(1u, U16(ico, 2)) << "icon, not cursor";
  ASSERT_EQ(2u, U16(ico, 4));

  const uint32_t kSizes[] = {32, 16};
  for (size_t n = 0; n < 2; ++n) {
    const uint32_t size = kSizes[n];
    SCOPED_TRACE(std::to_string(size) + " x " + std::to_string(size));
    // The directory entries are 16 bytes each and follow the 6-byte header.
    size_t entry = 6 + 16 * n;
    EXPECT_EQ(size, static_cast<uint8_t>(ico[entry]));
    EXPECT_EQ(size, static_cast<uint8_t>(ico[entry + 1]));
    EXPECT_EQ(16u, static_cast<uint8_t>(ico[entry + 2])) << "colour count";
    EXPECT_EQ(4u, U16(ico, entry + 6)) << "bits per pixel";
    size_t bytes = U32(ico, entry + 8), at = U32(ico, entry + 12);
    ASSERT_LE(at + bytes, ico.size());

    // Header, 16-entry palette, 4-bit colour rows and 1-bit mask rows, each row padded to 4 bytes.
    size_t xorStride = (size * 4 + 31) / 32 * 4, maskStride = (size + 31) / 32 * 4;
    size_t xorAt = at + 40 + 16 * 4, maskAt = xorAt + xorStride * size;
    ASSERT_EQ(maskAt + maskStride * size - at, bytes);
    EXPECT_EQ(40u, U32(ico, at));
    EXPECT_EQ(static_cast<int32_t>(size), I32(ico, at + 4));
    // The stored height covers both the colour half and the mask half, hence twice the size.
    EXPECT_EQ(static_cast<int32_t>(2 * size), I32(ico, at + 8)) << "colour and mask halves";
    EXPECT_EQ(1u, U16(ico, at + 12));
    EXPECT_EQ(4u, U16(ico, at + 14));
    EXPECT_EQ(0u, U32(ico, at + 16)) << "uncompressed";

    // A transparent pixel must be black in the colour half, or it inverts what lies beneath.
    size_t opaque = 0, transparent = 0, bleeding = 0;
    for (size_t y = 0; y < size; ++y) {
      for (size_t x = 0; x < size; ++x) {
        // Mask bits run from the high bit down, eight pixels per byte.
        bool masked = static_cast<uint8_t>(ico[maskAt + y * maskStride + x / 8]) & (0x80 >> x % 8);
        uint8_t pair = static_cast<uint8_t>(ico[xorAt + y * xorStride + x / 2]);
        // The even pixel sits in the high nibble and the odd pixel in the low one.
        int colour = x % 2 ? pair & 0x0F : pair >> 4;
        if (!masked) ++opaque;
        if (masked) ++transparent;
        if (masked && colour != 0) ++bleeding;
      }
    }
    // More than half of the pixels must be opaque, and at least one must be transparent.
    EXPECT_GT(opaque, size * size / 2);
    EXPECT_GT(transparent, 0u);
    EXPECT_EQ(0u, bleeding);
  }
}

struct Picture {
  const char* name;
  int32_t width, height;
};

TEST(Pictures, Are24BitBitmapsOfTheirSize) {
  const Picture kPictures[] = {{"background.bmp", 800, 534}, {"close.bmp", 25, 25}};
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    std::string bmp = ReadResource(p.name);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ("BM", bmp.substr(0, 2));
    EXPECT_EQ(bmp.size(), U32(bmp, 2));
    // 54 is the 14-byte file header plus the 40-byte info header, with no palette between them.
    EXPECT_EQ(54u, U32(bmp, 10));
    EXPECT_EQ(40u, U32(bmp, 14));
    EXPECT_EQ(p.width, I32(bmp, 18));
    EXPECT_EQ(p.height, I32(bmp, 22)) << "bottom-up rows";
    EXPECT_EQ(1u, U16(bmp, 26));
    EXPECT_EQ(24u, U16(bmp, 28));
    EXPECT_EQ(0u, U32(bmp, 30)) << "uncompressed";
    // Rows are padded to 4 bytes: 25 pixels take 75 bytes, padded to 76, while 800 pixels take
    // 2400 exactly.
    size_t stride = (static_cast<size_t>(p.width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(54 + stride * p.height, bmp.size());
  }
}

TEST(Pictures, CloseMarkBlendsIntoTheDarkGreenWindow) {
  std::string bmp = ReadResource("close.bmp");
  ASSERT_EQ(54u + 76 * 25, bmp.size());
  // The four corner pixels: row 0 at pixels 0 and 24, and row 24 at the same two pixels.
  const size_t kCorners[] = {54, 54 + 24 * 3, 54 + 24 * 76, 54 + 24 * 76 + 24 * 3};
  for (size_t at : kCorners) {  // stored blue, green, red
    EXPECT_EQ(0, static_cast<uint8_t>(bmp[at]));
    EXPECT_EQ(128, static_cast<uint8_t>(bmp[at + 1]));
    EXPECT_EQ(0, static_cast<uint8_t>(bmp[at + 2]));
  }
}

}  // namespace
