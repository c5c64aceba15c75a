// The text rules of registry string values: what a read gives for a value's type and data, and
// what data a write stores. Free of Windows so they build, test and fuzz natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

constexpr std::uint32_t kRegSz = 1;

// The text of a value given as UTF-16 code units: no value unless the type is REG_SZ; otherwise
// the units up to the first NUL wherever it lies, or all of them when there is none. Empty data
// is the empty text, which is a value. Each unit becomes one character (on Windows wchar_t is
// exactly that unit).
std::optional<std::wstring> RegSzText(std::uint32_t type, std::u16string_view units);

// The same rule over the bytes the registry hands back (little-endian units). An odd last byte
// is half a character that was never stored whole, so it is dropped.
std::optional<std::wstring> RegSzText(std::uint32_t type, const unsigned char* bytes,
                                      std::size_t byteCount);

// The data a write stores: every character of the text as one little-endian unit and no
// terminating NUL, so the byte length is twice the character count ("" stores no bytes). Only
// Windows builds write; a native build's wider characters keep their low 16 bits.
std::vector<unsigned char> RegSzData(const std::wstring& text);

}  // namespace vantrel
