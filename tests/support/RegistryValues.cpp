// RegistryValues: registry values stored and read back exactly as bytes.
#include "RegistryValues.h"

#include "base/Utf16.h"
#include "base/WinHandles.h"

namespace sequora::test {

Bytes Utf16Bytes(const std::wstring& text, bool withZero) {
  Bytes bytes((text.size() + (withZero ? 1 : 0)) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

Bytes Int32Bytes(std::initializer_list<std::int32_t> values) {
  Bytes bytes;
  for (std::int32_t value : values) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

bool SetRaw(const std::wstring& keyPath, const std::string& name, DWORD type, const Bytes& data) {
  TRegKeyHandle key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      key.Put(), nullptr) != ERROR_SUCCESS)
    return false;
  // String data whose last unit is not zero gets a zero counted in when the unit after it in
  // memory is one (Windows and Wine alike): the unit after the data here never is.
  Bytes buffer = data;
  buffer.insert(buffer.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  return RegSetValueExW(key.Get(), Widen(name).c_str(), 0, type, buffer.data(),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

std::pair<DWORD, Bytes> GetRaw(const std::wstring& keyPath, const std::string& name) {
  TRegKeyHandle key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS)
    return {REG_NONE, {}};
  const std::wstring wideName = Widen(name);
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return {REG_NONE, {}};
  // A buffer of the stored size exactly: with room to spare, the system may end string data
  // with a zero that is not stored.
  Bytes data(size);
  RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, data.data(), &size);
  data.resize(size);
  return {type, data};
}

}  // namespace sequora::test
