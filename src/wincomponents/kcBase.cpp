// kcBase: the registry component over the system's registry calls (the W forms), one open key
// at a time, each key handle owned by a TRegKeyHandle.
#include "wincomponents/kcBase.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/Utf16.h"

namespace sequora {

namespace {

// The longest key name and value name the system allows, in UTF-16 units, with the zero.
constexpr DWORD kMaxKeyName = 256;
constexpr DWORD kMaxValueName = 16384;

[[noreturn]] void RaiseCreateError(const std::string& key) {
  throw ERegistryException("Failed to create key " + key);
}
[[noreturn]] void RaiseGetError(const std::string& name) {
  throw ERegistryException("Failed to get data for '" + name + "'");
}
[[noreturn]] void RaiseSetError(const std::string& name) {
  throw ERegistryException("Failed to set data for '" + name + "'");
}
[[noreturn]] void RaiseTypeError(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

TRegDataType ToDataType(DWORD type) {
  switch (type) {
    case REG_SZ: return TRegDataType::String;
    case REG_EXPAND_SZ: return TRegDataType::ExpandString;
    case REG_DWORD: return TRegDataType::Integer;
    case REG_BINARY: return TRegDataType::Binary;
    default: return TRegDataType::Unknown;
  }
}

// The type and size of a value; false when it is missing (or cannot be asked about).
bool QueryValue(HKEY key, const std::wstring& name, DWORD& type, DWORD& size) {
  type = REG_NONE;
  size = 0;
  return key != nullptr &&
         RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

// A value's type and data, whatever their size; retries while the value grows under the read.
LONG ReadRaw(HKEY key, const std::wstring& name, DWORD& type, std::vector<std::byte>& data) {
  DWORD size = 0;
  if (!QueryValue(key, name, type, size)) return ERROR_FILE_NOT_FOUND;
  while (true) {
    data.resize(size);
    DWORD got = size;
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &got);
    if (rc == ERROR_MORE_DATA) {
      size = got > size ? got : size * 2 + 16;
      continue;
    }
    if (rc == ERROR_SUCCESS) data.resize(got);
    return rc;
  }
}

std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t buffer[kMaxKeyName];
  for (DWORD i = 0;; ++i) {
    DWORD length = kMaxKeyName;
    if (RegEnumKeyExW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(buffer, length);
  }
  return names;
}

std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  std::wstring buffer(kMaxValueName, L'\0');
  for (DWORD i = 0;; ++i) {
    DWORD length = kMaxValueName;
    if (RegEnumValueW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.emplace_back(buffer.data(), length);
  }
  return names;
}

// Deletes the subkeys (the last first) and then the key itself.
bool DeleteKeyTree(HKEY base, const std::wstring& name) {
  {
    TRegKeyHandle key;
    if (RegOpenKeyExW(base, name.c_str(), 0, KEY_ALL_ACCESS, key.Put()) == ERROR_SUCCESS) {
      const std::vector<std::wstring> subkeys = SubKeyNames(key.Get());
      for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) DeleteKeyTree(key.Get(), *it);
    }
  }
  return RegDeleteKeyW(base, name.c_str()) == ERROR_SUCCESS;
}

// Every value of `from` with its type, then every subkey, into `to`. The names are taken before
// anything is written, so what is written is never read back as part of the source.
void CopyKeyTree(HKEY from, HKEY to) {
  for (const std::wstring& name : ValueNames(from)) {
    DWORD type = REG_NONE;
    std::vector<std::byte> data;
    if (ReadRaw(from, name, type, data) != ERROR_SUCCESS) continue;  // gone since the listing
    if (RegSetValueExW(to, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
      RaiseSetError(Narrow(name));
  }
  for (const std::wstring& name : SubKeyNames(from)) {
    TRegKeyHandle source;
    if (RegOpenKeyExW(from, name.c_str(), 0, KEY_READ, source.Put()) != ERROR_SUCCESS) continue;
    TRegKeyHandle target;
    if (RegCreateKeyExW(to, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, target.Put(), nullptr) != ERROR_SUCCESS)
      RaiseCreateError(Narrow(name));
    CopyKeyTree(source.Get(), target.Get());
  }
}

// Whether `inner` names `outer` or a key below it; registry names ignore case.
bool IsSameOrBelow(const std::string& inner, const std::string& outer) {
  const std::wstring in = Widen(inner), out = Widen(outer);
  if (in.size() < out.size()) return false;
  if (CompareStringOrdinal(in.data(), static_cast<int>(out.size()), out.data(),
                           static_cast<int>(out.size()), TRUE) != CSTR_EQUAL)
    return false;
  return in.size() == out.size() || in[out.size()] == L'\\';
}

}  // namespace

TkcCustomRegistry::TkcCustomRegistry() = default;

TkcCustomRegistry::~TkcCustomRegistry() { CloseOpenKey(); }

// ---- Properties ----

THKEY TkcCustomRegistry::GetCurrentKey() const { return HKeyToEnum(rootKey_); }
std::string TkcCustomRegistry::GetCurrentPath() const { return currentPath_; }
bool TkcCustomRegistry::GetLazyWrite() const { return lazyWrite_; }
void TkcCustomRegistry::SetLazyWrite(bool value) { lazyWrite_ = value; }
THKEY TkcCustomRegistry::GetRootKey() const { return HKeyToEnum(rootKey_); }
void TkcCustomRegistry::SetRootKey(THKEY value) { ChangeRoot(EnumToHKey(value), {}); }

HKEY TkcCustomRegistry::EnumToHKey(THKEY key) {
  switch (key) {
    case THKEY::HKeyClassesRoot: return HKEY_CLASSES_ROOT;
    case THKEY::HKeyCurrentConfig: return HKEY_CURRENT_CONFIG;
    case THKEY::HKeyCurrentUser: return HKEY_CURRENT_USER;
    case THKEY::HKeyDynData: return HKEY_DYN_DATA;
    case THKEY::HKeyLocalMachine: return HKEY_LOCAL_MACHINE;
    case THKEY::HKeyUsers: return HKEY_USERS;
  }
  return HKEY_CURRENT_USER;
}

THKEY TkcCustomRegistry::HKeyToEnum(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return THKEY::HKeyClassesRoot;
  if (key == HKEY_CURRENT_CONFIG) return THKEY::HKeyCurrentConfig;
  if (key == HKEY_DYN_DATA) return THKEY::HKeyDynData;
  if (key == HKEY_LOCAL_MACHINE) return THKEY::HKeyLocalMachine;
  if (key == HKEY_USERS) return THKEY::HKeyUsers;
  return THKEY::HKeyCurrentUser;
}

// ---- Keys ----

TkcCustomRegistry::TKeyName TkcCustomRegistry::Resolve(const std::string& key) const {
  const bool fromRoot = key.starts_with('\\') || !currentKey_;
  const std::string_view name = key.starts_with('\\') ? std::string_view(key).substr(1) : key;
  return TKeyName{fromRoot ? rootKey_ : currentKey_.Get(), Widen(name), !fromRoot};
}

// An empty name opened from the open key opens that key again: its path stays.
std::string TkcCustomRegistry::PathOf(const TKeyName& resolved, const std::string& key) const {
  if (!resolved.FromOpenKey) return key.starts_with('\\') ? key.substr(1) : key;
  return key.empty() ? currentPath_ : currentPath_ + "\\" + key;
}

TRegKeyHandle TkcCustomRegistry::OpenFor(const std::string& key, REGSAM access) const {
  const TKeyName resolved = Resolve(key);
  TRegKeyHandle opened;
  if (RegOpenKeyExW(resolved.Base, resolved.Name.c_str(), 0, access, opened.Put()) != ERROR_SUCCESS)
    opened.Release();  // a failed call leaves nothing of ours in it
  return opened;
}

bool TkcCustomRegistry::Open(const std::string& key, bool canCreate, REGSAM access) {
  const TKeyName resolved = Resolve(key);
  TRegKeyHandle opened;
  LONG rc;
  if (canCreate && !resolved.Name.empty()) {
    rc = RegCreateKeyExW(resolved.Base, resolved.Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         access, nullptr, opened.Put(), nullptr);
  } else {
    rc = RegOpenKeyExW(resolved.Base, resolved.Name.c_str(), 0, access, opened.Put());
  }
  if (rc != ERROR_SUCCESS) {
    opened.Release();  // a failed call leaves nothing of ours in it
    return false;
  }
  std::string path = PathOf(resolved, key);
  CloseOpenKey();
  currentKey_ = std::move(opened);
  currentPath_ = std::move(path);
  return true;
}

void TkcCustomRegistry::CloseOpenKey() {
  if (currentKey_) {
    if (!lazyWrite_) RegFlushKey(currentKey_.Get());
    currentKey_.Reset();
  }
  currentPath_.clear();
}

void TkcCustomRegistry::ChangeRoot(HKEY root, TRegKeyHandle owned) {
  if (root == rootKey_) return;
  connectedRoot_ = std::move(owned);  // closes a root an earlier RegistryConnect gave
  rootKey_ = root;
  CloseOpenKey();
}

bool TkcCustomRegistry::OpenKey(const std::string& key, bool canCreate) {
  return Open(key, canCreate, KEY_ALL_ACCESS);
}

bool TkcCustomRegistry::OpenKeyReadOnly(const std::string& key) {
  return Open(key, false, KEY_READ);
}

void TkcCustomRegistry::CloseKey() { CloseOpenKey(); }

bool TkcCustomRegistry::CreateKey(const std::string& key) {
  const TKeyName resolved = Resolve(key);
  TRegKeyHandle created;
  if (RegCreateKeyExW(resolved.Base, resolved.Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, created.Put(), nullptr) != ERROR_SUCCESS) {
    created.Release();
    RaiseCreateError(key);
  }
  return true;
}

// An empty name would name the base key itself, the root included: deleting a whole hive
// because a name came out empty is never what a caller meant.
bool TkcCustomRegistry::DeleteKey(const std::string& key) {
  const TKeyName resolved = Resolve(key);
  if (resolved.Name.empty()) return false;
  return DeleteKeyTree(resolved.Base, resolved.Name);
}

bool TkcCustomRegistry::KeyExists(const std::string& key) {
  return static_cast<bool>(OpenFor(key, KEY_ALL_ACCESS));
}

bool TkcCustomRegistry::GetKeyInfo(TRegKeyInfo& info) {
  info = TRegKeyInfo{};
  DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueLen = 0, maxDataLen = 0;
  if (!currentKey_ || RegQueryInfoKeyW(currentKey_.Get(), nullptr, nullptr, nullptr, &subKeys,
                                       &maxSubKeyLen, nullptr, &values, &maxValueLen, &maxDataLen,
                                       nullptr, &info.FileTime) != ERROR_SUCCESS)
    return false;
  info.NumSubKeys = static_cast<int>(subKeys);
  info.MaxSubKeyLen = static_cast<int>(maxSubKeyLen);
  info.NumValues = static_cast<int>(values);
  info.MaxValueLen = static_cast<int>(maxValueLen);
  info.MaxDataLen = static_cast<int>(maxDataLen);
  return true;
}

void TkcCustomRegistry::GetKeyNames(std::vector<std::string>& names) {
  names.clear();
  if (!currentKey_) return;
  for (const std::wstring& name : SubKeyNames(currentKey_.Get())) names.push_back(Narrow(name));
}

void TkcCustomRegistry::GetValueNames(std::vector<std::string>& names) {
  names.clear();
  if (!currentKey_) return;
  for (const std::wstring& name : ValueNames(currentKey_.Get())) names.push_back(Narrow(name));
}

bool TkcCustomRegistry::HasSubKeys() {
  DWORD subKeys = 0;
  return currentKey_ &&
         RegQueryInfoKeyW(currentKey_.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subKeys > 0;
}

bool TkcCustomRegistry::LoadKey(const std::string& key, const std::string& fileName) {
  const std::string name = key.starts_with('\\') ? key.substr(1) : key;
  return RegLoadKeyW(rootKey_, Widen(name).c_str(), Widen(fileName).c_str()) == ERROR_SUCCESS;
}

bool TkcCustomRegistry::UnLoadKey(const std::string& key) {
  const std::string name = key.starts_with('\\') ? key.substr(1) : key;
  return RegUnLoadKeyW(rootKey_, Widen(name).c_str()) == ERROR_SUCCESS;
}

bool TkcCustomRegistry::ReplaceKey(const std::string& key, const std::string& fileName,
                                   const std::string& backupFileName) {
  const TKeyName resolved = Resolve(key);
  return RegReplaceKeyW(resolved.Base, resolved.Name.c_str(), Widen(fileName).c_str(),
                        Widen(backupFileName).c_str()) == ERROR_SUCCESS;
}

bool TkcCustomRegistry::RestoreKey(const std::string& key, const std::string& fileName) {
  const TRegKeyHandle opened = OpenFor(key, KEY_ALL_ACCESS);
  return opened && RegRestoreKeyW(opened.Get(), Widen(fileName).c_str(), 0) == ERROR_SUCCESS;
}

bool TkcCustomRegistry::SaveKey(const std::string& key, const std::string& fileName) {
  const TRegKeyHandle opened = OpenFor(key, KEY_ALL_ACCESS);
  return opened && RegSaveKeyW(opened.Get(), Widen(fileName).c_str(), nullptr) == ERROR_SUCCESS;
}

// Moving a key into itself would copy what it is copying and then delete the copy with the
// original: such a move does nothing.
void TkcCustomRegistry::MoveKey(const std::string& oldName, const std::string& newName,
                                bool deleteOld) {
  const TKeyName from = Resolve(oldName);
  const TKeyName to = Resolve(newName);
  if (from.Name.empty() || to.Name.empty()) return;
  if (IsSameOrBelow(PathOf(to, newName), PathOf(from, oldName))) return;
  TRegKeyHandle source = OpenFor(oldName, KEY_ALL_ACCESS);
  if (!source || OpenFor(newName, KEY_ALL_ACCESS)) return;
  TRegKeyHandle target;
  if (RegCreateKeyExW(to.Base, to.Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, target.Put(), nullptr) != ERROR_SUCCESS) {
    target.Release();
    RaiseCreateError(newName);
  }
  CopyKeyTree(source.Get(), target.Get());
  if (deleteOld) {
    source.Reset();
    DeleteKeyTree(from.Base, from.Name);
  }
}

bool TkcCustomRegistry::RegistryConnect(const std::string& computerName) {
  const std::wstring machine = Widen(computerName);
  HKEY connected = nullptr;
  if (RegConnectRegistryW(machine.empty() ? nullptr : machine.c_str(), rootKey_, &connected) !=
      ERROR_SUCCESS)
    return false;
  // Connecting to this computer may hand back the predefined root itself, which is not ours.
  ChangeRoot(connected, TRegKeyHandle(connected));
  return true;
}

// ---- Values ----

bool TkcCustomRegistry::ValueExists(const std::string& name) {
  return currentKey_ && RegQueryValueExW(currentKey_.Get(), Widen(name).c_str(), nullptr, nullptr,
                                         nullptr, nullptr) == ERROR_SUCCESS;
}

bool TkcCustomRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) {
  info = TRegDataInfo{};
  DWORD type = REG_NONE, size = 0;
  if (!QueryValue(currentKey_.Get(), Widen(name), type, size)) return false;
  info.RegData = ToDataType(type);
  info.DataSize = static_cast<int>(size);
  return true;
}

int TkcCustomRegistry::GetDataSize(const std::string& name) {
  DWORD type = REG_NONE, size = 0;
  return QueryValue(currentKey_.Get(), Widen(name), type, size) ? static_cast<int>(size) : -1;
}

TRegDataType TkcCustomRegistry::GetDataType(const std::string& name) {
  DWORD type = REG_NONE, size = 0;
  return QueryValue(currentKey_.Get(), Widen(name), type, size) ? ToDataType(type)
                                                                : TRegDataType::Unknown;
}

bool TkcCustomRegistry::DeleteValue(const std::string& name) {
  return currentKey_ && RegDeleteValueW(currentKey_.Get(), Widen(name).c_str()) == ERROR_SUCCESS;
}

// The new value is written before the old one goes, so a refused write loses nothing.
void TkcCustomRegistry::RenameValue(const std::string& oldName, const std::string& newName) {
  if (!currentKey_) return;
  const HKEY key = currentKey_.Get();
  const std::wstring from = Widen(oldName), to = Widen(newName);
  DWORD type = REG_NONE, size = 0;
  if (!QueryValue(key, from, type, size) || QueryValue(key, to, type, size)) return;
  std::vector<std::byte> data;
  if (ReadRaw(key, from, type, data) != ERROR_SUCCESS || data.empty()) return;
  if (RegSetValueExW(key, to.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
    RaiseSetError(newName);
  RegDeleteValueW(key, from.c_str());
}

std::string TkcCustomRegistry::ReadString(const std::string& name) {
  DWORD type = REG_NONE;
  std::vector<std::byte> data;
  if (ReadRaw(currentKey_.Get(), Widen(name), type, data) != ERROR_SUCCESS || data.empty())
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) RaiseTypeError(name);
  if (data.size() % sizeof(wchar_t) != 0) RaiseTypeError(name);
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), data.size());
  // Text stored without its terminating zero is read as it stands, as if the zero were there
  // (what the system's own advice says to do).
  const std::size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return Narrow(text);
}

std::string TkcCustomRegistry::ReadString(const std::string& name,
                                          const std::string& defaultValue) {
  return ValueExists(name) ? ReadString(name) : defaultValue;
}

std::int32_t TkcCustomRegistry::ReadInteger(const std::string& name) {
  return ReadIntegerValue(name);
}

std::int32_t TkcCustomRegistry::ReadIntegerValue(const std::string& name) {
  std::int32_t value = 0;
  DWORD type = REG_NONE, size = sizeof value;
  if (!currentKey_ || RegQueryValueExW(currentKey_.Get(), Widen(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
    RaiseGetError(name);
  // Fewer than four bytes of an integer are no integer either.
  if (type != REG_DWORD || size != sizeof value) RaiseTypeError(name);
  return value;
}

bool TkcCustomRegistry::ReadBool(const std::string& name) { return ReadIntegerValue(name) != 0; }

bool TkcCustomRegistry::ReadBool(const std::string& name, bool defaultValue) {
  return ValueExists(name) ? ReadBool(name) : defaultValue;
}

int TkcCustomRegistry::ReadBinaryData(const std::string& name, std::span<std::byte> buffer) {
  const std::wstring wideName = Widen(name);
  DWORD type = REG_NONE, size = 0;
  if (!QueryValue(currentKey_.Get(), wideName, type, size)) return 0;
  const TRegDataType kind = ToDataType(type);
  if ((kind != TRegDataType::Binary && kind != TRegDataType::Unknown) || size > buffer.size())
    RaiseTypeError(name);
  DWORD got = size;
  if (RegQueryValueExW(currentKey_.Get(), wideName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()), &got) != ERROR_SUCCESS)
    RaiseGetError(name);
  return static_cast<int>(got);
}

std::uint64_t TkcCustomRegistry::ReadEightBytes(const std::string& name) {
  std::uint64_t bytes = 0;
  DWORD type = REG_NONE, size = sizeof bytes;
  if (!currentKey_ || RegQueryValueExW(currentKey_.Get(), Widen(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(&bytes), &size) != ERROR_SUCCESS)
    RaiseGetError(name);
  if (type != REG_BINARY || size != sizeof bytes) RaiseTypeError(name);
  return bytes;
}

TCurrency TkcCustomRegistry::ReadCurrency(const std::string& name) {
  return std::bit_cast<TCurrency>(ReadEightBytes(name));
}
double TkcCustomRegistry::ReadFloat(const std::string& name) {
  return std::bit_cast<double>(ReadEightBytes(name));
}
TDateTime TkcCustomRegistry::ReadDate(const std::string& name) {
  return std::bit_cast<TDateTime>(ReadEightBytes(name));
}
TDateTime TkcCustomRegistry::ReadDateTime(const std::string& name) {
  return std::bit_cast<TDateTime>(ReadEightBytes(name));
}
TDateTime TkcCustomRegistry::ReadTime(const std::string& name) {
  return std::bit_cast<TDateTime>(ReadEightBytes(name));
}

void TkcCustomRegistry::PutData(const std::string& name, const void* data, std::size_t size,
                                DWORD type) {
  if (!currentKey_ || size > MAXDWORD ||
      RegSetValueExW(currentKey_.Get(), Widen(name).c_str(), 0, type,
                     static_cast<const BYTE*>(data), static_cast<DWORD>(size)) != ERROR_SUCCESS)
    RaiseSetError(name);
}

void TkcCustomRegistry::WriteBinaryData(const std::string& name, std::span<const std::byte> data) {
  PutData(name, data.data(), data.size(), REG_BINARY);
}

void TkcCustomRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  PutData(name, &value, sizeof value, REG_DWORD);
}

void TkcCustomRegistry::WriteBool(const std::string& name, bool value) {
  const std::int32_t number = value ? 1 : 0;
  PutData(name, &number, sizeof number, REG_DWORD);
}

void TkcCustomRegistry::WriteString(const std::string& name, const std::string& value) {
  const std::wstring text = Widen(value);
  PutData(name, text.c_str(), (text.size() + 1) * sizeof(wchar_t), REG_SZ);
}

void TkcCustomRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  const std::wstring text = Widen(value);
  PutData(name, text.c_str(), (text.size() + 1) * sizeof(wchar_t), REG_EXPAND_SZ);
}

void TkcCustomRegistry::WriteCurrency(const std::string& name, TCurrency value) {
  PutData(name, &value, sizeof value, REG_BINARY);
}
void TkcCustomRegistry::WriteFloat(const std::string& name, double value) {
  PutData(name, &value, sizeof value, REG_BINARY);
}
void TkcCustomRegistry::WriteDate(const std::string& name, TDateTime value) {
  PutData(name, &value, sizeof value, REG_BINARY);
}
void TkcCustomRegistry::WriteDateTime(const std::string& name, TDateTime value) {
  PutData(name, &value, sizeof value, REG_BINARY);
}
void TkcCustomRegistry::WriteTime(const std::string& name, TDateTime value) {
  PutData(name, &value, sizeof value, REG_BINARY);
}

}  // namespace sequora
