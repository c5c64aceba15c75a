// Registry helpers for tests: store values of any type and read back exactly what is stored.
#include "harness.h"

#include <algorithm>

namespace harness {
namespace reg {
namespace {

vantrel::UniqueHKey Open(HKEY root, const std::wstring& key, REGSAM access) {
  vantrel::UniqueHKey handle;
  if (RegOpenKeyExW(root, key.c_str(), 0, access, handle.Put()) != ERROR_SUCCESS) handle.Reset();
  return handle;
}

}  // namespace

bool SetRaw(const std::wstring& key, const std::wstring& name, DWORD type,
            const std::vector<std::uint8_t>& data, HKEY root) {
  vantrel::UniqueHKey handle;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, handle.Put(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // Wine, as Windows NT, counts a string's NUL that the caller left out whenever one follows the
  // counted bytes in memory. A non-NUL guard after the data keeps the count as given.
  std::vector<std::uint8_t> guarded = data;
  guarded.insert(guarded.end(), {0xFF, 0xFF});
  return RegSetValueExW(handle.Get(), name.c_str(), 0, type, guarded.data(),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

bool SetString(const std::wstring& key, const std::wstring& name, const std::wstring& text,
               HKEY root) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.c_str());
  return SetRaw(key, name, REG_SZ,
                std::vector<std::uint8_t>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t)),
                root);
}

bool SetDword(const std::wstring& key, const std::wstring& name, DWORD value, HKEY root) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  return SetRaw(key, name, REG_DWORD, std::vector<std::uint8_t>(bytes, bytes + sizeof value), root);
}

std::optional<Value> Read(const std::wstring& key, const std::wstring& name, HKEY root) {
  vantrel::UniqueHKey handle = Open(root, key, KEY_QUERY_VALUE);
  if (!handle) return std::nullopt;
  Value value;
  DWORD size = 0;
  if (RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &value.type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Exactly the stored size: with room to spare, RegQueryValueExW would add a NUL to a string
  // stored without one.
  value.data.resize(size);
  if (RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &value.type, value.data.data(),
                       &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.data.resize(size);
  return value;
}

std::optional<std::wstring> ReadString(const std::wstring& key, const std::wstring& name,
                                       HKEY root) {
  std::optional<Value> value = Read(key, name, root);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  std::copy(value->data.begin(), value->data.begin() + text.size() * sizeof(wchar_t),
            reinterpret_cast<std::uint8_t*>(text.data()));
  return text.substr(0, text.find(L'\0'));
}

bool DeleteValue(const std::wstring& key, const std::wstring& name, HKEY root) {
  vantrel::UniqueHKey handle = Open(root, key, KEY_SET_VALUE);
  return handle && RegDeleteValueW(handle.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool DeleteTree(const std::wstring& key, HKEY root) {
  if (key.empty()) return false;  // would empty the whole root
  RegDeleteTreeW(root, key.c_str());
  RegDeleteKeyW(root, key.c_str());
  return !KeyExists(key, root);
}

bool KeyExists(const std::wstring& key, HKEY root) {
  return static_cast<bool>(Open(root, key, KEY_READ));
}

}  // namespace reg
}  // namespace harness
