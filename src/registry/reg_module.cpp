// The registry string routines over the Unicode registry functions, so no character is lost;
// values stored by the ANSI functions read back the same, since Windows stores those as Unicode.
#include "registry/reg_module.h"

#include <vector>

#include "framework/handles.h"
#include "registry/reg_text.h"

namespace vantrel {
namespace {

// A failed open may leave anything in the out-parameter, so only a success is adopted.
UniqueHKey OpenKey(HKEY root, const std::wstring& keyPath, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, access, &key) != ERROR_SUCCESS) return UniqueHKey();
  return UniqueHKey(key);
}

}  // namespace

std::optional<std::wstring> ReadRegString(HKEY root, const std::wstring& keyPath,
                                          const std::wstring& valueName) {
  const UniqueHKey key = OpenKey(root, keyPath, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;

  // First ask only for type and size, so other types never have their data read.
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }

  // The value may change between the two queries; a different size or type means the data
  // read is not the value that was measured, so it reads as no value.
  std::vector<unsigned char> data(size);
  DWORD secondType = REG_NONE;
  DWORD secondSize = size;
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &secondType, data.data(),
                       &secondSize) != ERROR_SUCCESS ||
      secondSize != size) {
    return std::nullopt;
  }
  return RegSzText(secondType, data.data(), data.size());
}

bool WriteRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                    const std::wstring& text) {
  std::vector<unsigned char> data = RegSzData(text);
  const std::size_t size = data.size();
  if (size > MAXDWORD) return false;
  // RegSetValueExW counts one more character when the unit just past a REG_SZ's data is NUL
  // (Windows does this for callers that forgot the terminator), so a non-NUL unit follows.
  data.push_back(0xFF);
  data.push_back(0xFF);

  HKEY created = nullptr;
  if (RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const UniqueHKey key(created);
  return RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_SZ, data.data(),
                        static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

void DeleteRegValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName) {
  const UniqueHKey key = OpenKey(root, keyPath, KEY_SET_VALUE);
  if (key) RegDeleteValueW(key.Get(), valueName.c_str());
}

}  // namespace vantrel
