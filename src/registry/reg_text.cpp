// The text rules of registry string values (see reg_text.h).
#include "registry/reg_text.h"

namespace vantrel {

std::optional<std::wstring> RegSzText(std::uint32_t type, std::u16string_view units) {
  if (type != kRegSz) return std::nullopt;
  const std::size_t nul = units.find(u'\0');
  const std::u16string_view kept = units.substr(0, nul);  // npos keeps everything
  return std::wstring(kept.begin(), kept.end());
}

std::optional<std::wstring> RegSzText(std::uint32_t type, const unsigned char* bytes,
                                      std::size_t byteCount) {
  if (type != kRegSz) return std::nullopt;
  std::u16string units(byteCount / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return RegSzText(type, units);
}

std::vector<unsigned char> RegSzData(const std::wstring& text) {
  std::vector<unsigned char> data;
  data.reserve(2 * text.size());
  for (wchar_t c : text) {
    const auto unit = static_cast<std::uint32_t>(c);
    data.push_back(static_cast<unsigned char>(unit & 0xFF));
    data.push_back(static_cast<unsigned char>((unit >> 8) & 0xFF));
  }
  return data;
}

}  // namespace vantrel
