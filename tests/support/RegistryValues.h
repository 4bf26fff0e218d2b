// RegistryValues: registry values stored and read back exactly as bytes, past the program's own
// registry code, and the bytes of the kinds of data the tests store (Windows only).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace sequora::test {

using Bytes = std::vector<std::uint8_t>;

// The UTF-16 units of a text, with its terminating zero unless `withZero` is false.
Bytes Utf16Bytes(const std::wstring& text, bool withZero = true);

// Signed 32-bit little-endian integers, one after the other.
Bytes Int32Bytes(std::initializer_list<std::int32_t> values);

// A value's bytes as it lies in memory.
template <typename T>
Bytes BytesOf(T value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Stores a value under HKEY_CURRENT_USER\`keyPath` (made when missing) with exactly this type and
// these bytes: not even the zero that the system adds on its own to string data that seems to
// have forgotten it. False when the system refuses.
bool SetRaw(const std::wstring& keyPath, const std::string& name, DWORD type, const Bytes& data);

// A value under HKEY_CURRENT_USER\`keyPath` as stored: its type and bytes; REG_NONE and no bytes
// when it is missing.
std::pair<DWORD, Bytes> GetRaw(const std::wstring& keyPath, const std::string& name);

}  // namespace sequora::test
