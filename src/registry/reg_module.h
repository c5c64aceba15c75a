// The program's only way into the registry: read, write and delete one string value of a key.
// Each call opens its key, works and closes it again; nothing is kept between calls.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace vantrel {

// The value's text up to its first NUL, or no value when the key or value is missing,
// unreadable, not REG_SZ, or changed under the read. Callers take no value as the empty text.
std::optional<std::wstring> ReadRegString(HKEY root, const std::wstring& keyPath,
                                          const std::wstring& valueName);

// Stores the text as REG_SZ without a terminating NUL, creating the key and every missing parent.
// Returns whether the value was stored; a failure leaves no trace and most callers ignore it.
bool WriteRegString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                    const std::wstring& text);

// Deletes one value and leaves its key in place, empty or not. A missing key or value is no error.
void DeleteRegValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);

}  // namespace vantrel
