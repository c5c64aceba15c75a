// Fuzz target of the registry text rules. With libFuzzer it is the entry point; in other builds a
// small driver feeds it a fixed-seed stream of random values so the normal test run covers it.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "registry/reg_text.h"

namespace {

void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "reg_text property broken: %s\n", property);
  std::abort();
}

}  // namespace

// First byte: the value type (small numbers, so REG_SZ comes often); the rest: the data bytes.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* input, std::size_t size) {
  const std::uint32_t type = size > 0 ? input[0] % 8 : 0;
  const unsigned char* bytes = size > 0 ? input + 1 : input;
  const std::size_t byteCount = size > 0 ? size - 1 : 0;

  const std::optional<std::wstring> text = vantrel::RegSzText(type, bytes, byteCount);
  Require(text.has_value() == (type == vantrel::kRegSz), "a value exactly for REG_SZ");
  if (!text) return 0;

  Require(text->find(L'\0') == std::wstring::npos, "no NUL in the text");
  Require(2 * text->size() <= byteCount, "no longer than the data");
  for (std::size_t i = 0; i < text->size(); ++i) {
    const unsigned unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
    Require(static_cast<unsigned>((*text)[i]) == unit, "a prefix of the data");
  }
  const bool cutAtNul = 2 * text->size() + 1 < byteCount;
  if (cutAtNul) {
    Require(bytes[2 * text->size()] == 0 && bytes[2 * text->size() + 1] == 0, "cut at a NUL");
  }

  const std::vector<unsigned char> written = vantrel::RegSzData(*text);
  Require(written.size() == 2 * text->size(), "written without a NUL");
  Require(vantrel::RegSzText(vantrel::kRegSz, written.data(), written.size()) == *text,
          "written text reads back");
  return 0;
}

#ifndef VANTREL_LIBFUZZER
int main() {
  std::mt19937 rng(20240601u);
  std::vector<unsigned char> input;
  for (int run = 0; run < 200000; ++run) {
    // Mostly short inputs, now and then a long one; zeros are common so NULs fall everywhere.
    const std::size_t size = run % 1000 == 0 ? rng() % 70000 : rng() % 40;
    input.resize(size);
    for (unsigned char& b : input) b = rng() % 4 == 0 ? 0 : static_cast<unsigned char>(rng());
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("reg_text: 200000 random values checked\n");
  return 0;
}
#endif
