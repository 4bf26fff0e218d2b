// kcBase: the registry component over the system's registry calls (the W forms), one open key
// at a time, each key handle owned by a TRegKeyHandle.
#include "wincomponents/kcBase.h"

#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Utf16.h"

namespace sequora {

namespace {

// The longest key name and value name the system allows, in UTF-16 units, with the zero.
constexpr DWORD kMaxKeyName = 256;
// In bytes this is 16384 * 2 = 32768, which is why ValueNames takes its buffer from the heap while
// SubKeyNames keeps its own on the stack.
constexpr DWORD kMaxValueName = 16384;

// `code`: what the system said (0 where no call was made: no key open, data too long).
[[noreturn]] void RaiseCreateError(const std::string& key, LONG code) {
  throw ERegistryException("Failed to create key " + key, code);
}
[[noreturn]] void RaiseGetError(const std::string& name, LONG code) {
  throw ERegistryException("Failed to get data for '" + name + "'", code);
}
[[noreturn]] void RaiseSetError(const std::string& name, LONG code) {
  throw ERegistryException("Failed to set data for '" + name + "'", code);
}
// Carries no system code: the value was found, but its type or size does not fit what the caller
// asked for.
[[noreturn]] void RaiseTypeError(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

// Types without a name of their own here, such as REG_MULTI_SZ and REG_QWORD, come out as Unknown;
// ReadBinaryData accepts that kind, so their raw bytes can still be read.
TRegDataType ToDataType(DWORD type) {
  switch (type) {
    case REG_SZ: return TRegDataType::String;
    case REG_EXPAND_SZ: return TRegDataType::ExpandString;
    case REG_DWORD: return TRegDataType::Integer;
    case REG_BINARY: return TRegDataType::Binary;
    default: return TRegDataType::Unknown;
  }
}

// A value's type and the size of its data.
struct TValueShape {
  DWORD Type = REG_NONE;
  DWORD Size = 0;
};

// None when the value is missing (or cannot be asked about).
std::optional<TValueShape> QueryValue(HKEY key, const std::wstring& name) {
  TValueShape shape;
  // With no data buffer the call reports only the type and the size in bytes. The null test lets
  // callers pass currentKey_.Get() without checking first that a key is open.
  if (key == nullptr || RegQueryValueExW(key, name.c_str(), nullptr, &shape.Type, nullptr,
                                         &shape.Size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return shape;
}

// Type and Data come from the same system call in ReadRaw, so they match each other even if the
// value was rewritten after its size was asked.
struct TRawValue {
  DWORD Type = REG_NONE;
  std::vector<std::byte> Data;
};

// A value's type and data, whatever their size; retries while the value grows under the read.
// None when it is missing or cannot be read.
std::optional<TRawValue> ReadRaw(HKEY key, const std::wstring& name) {
  const std::optional<TValueShape> shape = QueryValue(key, name);
  if (!shape) return std::nullopt;
  TRawValue value;
  DWORD size = shape->Size;
  while (true) {
    value.Data.resize(size);
    DWORD got = size;
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.Type,
                                     reinterpret_cast<BYTE*>(value.Data.data()), &got);
    if (rc == ERROR_MORE_DATA) {
      // Normally `got` holds the size now needed: a buffer of 10 with 24 needed goes to 24. If the
      // reported size is no larger than the buffer, it grows by itself, 10 to 36, and the 16 makes
      // it grow even from 0, so no retry repeats the same size.
      size = got > size ? got : size * 2 + 16;
      continue;
    }
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // The value may have shrunk since its size was asked; the bytes beyond what was really read
    // are dropped.
    value.Data.resize(got);
    return value;
  }
}

// A value of exactly the size of T and of type `wanted`; raises for a missing value, another
// type or another size (fewer bytes of an integer are no integer either).
template <typename T>
T ReadFixed(HKEY key, const std::string& name, DWORD wanted) {
  if (!key) RaiseGetError(name, 0);
  T value{};
  DWORD type = REG_NONE, size = sizeof value;
  const LONG rc = RegQueryValueExW(key, Widen(name).c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(&value), &size);
  // A value larger than T ends here, since the system refuses it with ERROR_MORE_DATA. A smaller
  // one is read successfully and is caught by the size test below: 2 bytes of REG_BINARY where 8
  // are wanted raise the type error.
  if (rc != ERROR_SUCCESS) RaiseGetError(name, rc);
  if (type != wanted || size != sizeof value) RaiseTypeError(name);
  return value;
}

// Collects all the names before returning, so a caller may delete or create subkeys while it walks
// the list without upsetting the index of the enumeration.
std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t buffer[kMaxKeyName];
  for (DWORD i = 0;; ++i) {
    // Goes in as the buffer's capacity and comes back as the name's length without the zero, so it
    // has to be set again for each name.
    DWORD length = kMaxKeyName;
    // Any failure ends the list, not just the end of the enumeration: a key that cannot be listed
    // gives an empty or shorter list, never an error.
    if (RegEnumKeyExW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(buffer, length);
  }
  return names;
}

std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  // One buffer of the largest size serves every name, so no name needs a second call; each is
  // copied out with its own length.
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
    // The inner block closes this handle before the key is deleted below: a deleted key lingers in
    // the system until the last handle to it is closed.
    TRegKeyHandle key;
    if (RegOpenKeyExW(base, name.c_str(), 0, KEY_ALL_ACCESS, key.Put()) == ERROR_SUCCESS) {
      const std::vector<std::wstring> subkeys = SubKeyNames(key.Get());
      // The results of the subkeys are not looked at here. RegDeleteKeyW refuses a key that still
      // has subkeys, so one that stays makes the deletion of its parent fail, and the false
      // travels up to the first caller.
      for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) DeleteKeyTree(key.Get(), *it);
    }
  }
  // Tried even when the key could not be opened above; a key without subkeys can still go this
  // way.
  return RegDeleteKeyW(base, name.c_str()) == ERROR_SUCCESS;
}

// Every value of `from` with its type, then every subkey, into `to`. The names are taken before
// anything is written, so what is written is never read back as part of the source.
void CopyKeyTree(HKEY from, HKEY to) {
  for (const std::wstring& name : ValueNames(from)) {
    const std::optional<TRawValue> value = ReadRaw(from, name);
    if (!value) continue;  // gone since the listing
    // The type is passed on as the system's own number, not through TRegDataType, so types this
    // component has no name for are copied unchanged.
    const LONG rc = RegSetValueExW(to, name.c_str(), 0, value->Type,
                                   reinterpret_cast<const BYTE*>(value->Data.data()),
                                   static_cast<DWORD>(value->Data.size()));
    if (rc != ERROR_SUCCESS) RaiseSetError(Narrow(name), rc);
  }
  for (const std::wstring& name : SubKeyNames(from)) {
    TRegKeyHandle source;
    if (RegOpenKeyExW(from, name.c_str(), 0, KEY_READ, source.Put()) != ERROR_SUCCESS) continue;
    TRegKeyHandle target;
    // Opens the subkey if the target already has it and creates it otherwise. A failure raises and
    // stops the whole copy, leaving what was already written in place.
    const LONG rc = RegCreateKeyExW(to, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, target.Put(), nullptr);
    if (rc != ERROR_SUCCESS) RaiseCreateError(Narrow(name), rc);
    CopyKeyTree(source.Get(), target.Get());
  }
}

// Whether `inner` names `outer` or a key below it; registry names ignore case.
bool IsSameOrBelow(const std::string& inner, const std::string& outer) {
  const std::wstring in = Widen(inner), out = Widen(outer);
  // Guards the comparison below, which reads out.size() units from both strings.
  if (in.size() < out.size()) return false;
  if (CompareStringOrdinal(in.data(), static_cast<int>(out.size()), out.data(),
                           static_cast<int>(out.size()), TRUE) != CSTR_EQUAL)
    return false;
  // An equal beginning is not enough; the name must end there or go on with a separator. Against
  // "Software\App" (12 units), "Software\App\Sub" has a backslash at index 12 and counts as below,
  // while "Software\Apple" has an "l" there and does not.
  return in.size() == out.size() || in[out.size()] == L'\\';
}

}  // namespace

TkcCustomRegistry::TkcCustomRegistry() = default;

// Goes through CloseOpenKey rather than leaving it to the handle's own destructor, so that the
// flush asked for by lazyWrite_ also happens when the object goes.
TkcCustomRegistry::~TkcCustomRegistry() { CloseOpenKey(); }

// ---- Properties ----

THKEY TkcCustomRegistry::GetCurrentKey() const { return HKeyToEnum(rootKey_); }
std::string TkcCustomRegistry::GetCurrentPath() const { return currentPath_; }
bool TkcCustomRegistry::GetLazyWrite() const { return lazyWrite_; }
void TkcCustomRegistry::SetLazyWrite(bool value) { lazyWrite_ = value; }
THKEY TkcCustomRegistry::GetRootKey() const { return HKeyToEnum(rootKey_); }
// The predefined roots are not opened by us, so no handle is given to ChangeRoot to own.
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
  // Reached only by a number cast to THKEY that is none of its names.
  return HKEY_CURRENT_USER;
}

THKEY TkcCustomRegistry::HKeyToEnum(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return THKEY::HKeyClassesRoot;
  if (key == HKEY_CURRENT_CONFIG) return THKEY::HKeyCurrentConfig;
  if (key == HKEY_DYN_DATA) return THKEY::HKeyDynData;
  if (key == HKEY_LOCAL_MACHINE) return THKEY::HKeyLocalMachine;
  if (key == HKEY_USERS) return THKEY::HKeyUsers;
  // Takes HKEY_CURRENT_USER and every handle that is not a predefined root, so a root from another
  // computer also answers HKeyCurrentUser.
  return THKEY::HKeyCurrentUser;
}

// ---- Keys ----

TkcCustomRegistry::TKeyName TkcCustomRegistry::Resolve(const std::string& key) const {
  // A leading backslash means "from the root" whatever is open; without one the name is relative
  // to the open key, or to the root when none is open. With "Software" open, "App" is looked up in
  // the open key and "\App" directly under the root.
  const bool fromRoot = key.starts_with('\\') || !currentKey_;
  // The system's calls want no leading backslash, so one is taken off. The view points into `key`,
  // which outlives it; Widen makes the string that is kept.
  const std::string_view name = key.starts_with('\\') ? std::string_view(key).substr(1) : key;
  // Base is borrowed, not owned: when it is the open key's handle, it is good only until
  // CloseOpenKey. The last field tells PathOf whether to build on the current path.
  return TKeyName{fromRoot ? rootKey_ : currentKey_.Get(), Widen(name), !fromRoot};
}

// An empty name opened from the open key opens that key again: its path stays.
std::string TkcCustomRegistry::PathOf(const TKeyName& resolved, const std::string& key) const {
  // The path is kept without the root and without a leading backslash. With "Software" open, "App"
  // gives "Software\App" and "\App" gives "App".
  if (!resolved.FromOpenKey) return key.starts_with('\\') ? key.substr(1) : key;
  return key.empty() ? currentPath_ : currentPath_ + "\\" + key;
}

// Opens a key for the length of one operation, leaving the open key and its path alone. The caller
// gets an empty handle when the key is missing or the access is refused, and the two are not told
// apart.
TRegKeyHandle TkcCustomRegistry::OpenFor(const std::string& key, REGSAM access) const {
  const TKeyName resolved = Resolve(key);
  TRegKeyHandle opened;
  if (RegOpenKeyExW(resolved.Base, resolved.Name.c_str(), 0, access, opened.Put()) != ERROR_SUCCESS)
    opened.Release();  // a failed call leaves nothing of ours in it
  return opened;
}

// Shared by OpenKey and OpenKeyReadOnly. The new key is opened before the old one is closed, so
// after a failure the earlier key is still open with its path unchanged.
bool TkcCustomRegistry::Open(const std::string& key, bool canCreate, REGSAM access) {
  const TKeyName resolved = Resolve(key);
  TRegKeyHandle opened;
  LONG rc;
  // An empty name stands for the base key itself, which already exists, so it is opened even if
  // creating is allowed. RegCreateKeyExW also opens a key that is already there.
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
  // Has to come before CloseOpenKey, which clears the currentPath_ that a relative name is
  // appended to. The old handle must last until here too, as it may be the base the new key was
  // opened from.
  std::string path = PathOf(resolved, key);
  CloseOpenKey();
  currentKey_ = std::move(opened);
  currentPath_ = std::move(path);
  return true;
}

// The one place where the open key is let go of, used by CloseKey, Open, ChangeRoot and the
// destructor. It may be called with no key open; then it only clears the path.
void TkcCustomRegistry::CloseOpenKey() {
  if (currentKey_) {
    // Without lazy writing the changes are forced to disk before the handle goes; with it the
    // system writes them in its own time. The flush needs the handle, so it comes before Reset.
    if (!lazyWrite_) RegFlushKey(currentKey_.Get());
    currentKey_.Reset();
  }
  currentPath_.clear();
}

// `owned` is empty for a predefined root and holds the handle for a connected one, which then
// lives in connectedRoot_ for as long as rootKey_ refers to it.
void TkcCustomRegistry::ChangeRoot(HKEY root, TRegKeyHandle owned) {
  // Choosing the root already in use keeps the open key open.
  if (root == rootKey_) return;
  connectedRoot_ = std::move(owned);  // closes a root an earlier RegistryConnect gave
  rootKey_ = root;
  // The open key and its path belong to the old root, so neither may outlive the change.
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
  // The open key stays as it is: the new key's handle is closed on return. A key that already
  // exists counts as success, and failure is reported by the exception, never by false.
  const TKeyName resolved = Resolve(key);
  TRegKeyHandle created;
  const LONG rc =
      RegCreateKeyExW(resolved.Base, resolved.Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, created.Put(), nullptr);
  if (rc != ERROR_SUCCESS) {
    created.Release();
    RaiseCreateError(key, rc);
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
  // Cleared first, so no figures from an earlier call remain when this one fails.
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
  // In bytes, while the two name lengths above are in UTF-16 units without the zero.
  info.MaxDataLen = static_cast<int>(maxDataLen);
  return true;
}

void TkcCustomRegistry::GetKeyNames(std::vector<std::string>& names) {
  // With no key open the caller gets an empty list, not its old contents.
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
  // Resolve is not used here: a hive is loaded directly under the root, so the name is taken from
  // there even while a key is open. UnLoadKey reads its name the same way.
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
  // Replaces the contents of an existing key with those of the file; the key itself is not
  // created, so a missing one gives false.
  return opened && RegRestoreKeyW(opened.Get(), Widen(fileName).c_str(), 0) == ERROR_SUCCESS;
}

bool TkcCustomRegistry::SaveKey(const std::string& key, const std::string& fileName) {
  const TRegKeyHandle opened = OpenFor(key, KEY_ALL_ACCESS);
  // The system does not overwrite: if the file already exists, the call fails and the answer is
  // false.
  return opened && RegSaveKeyW(opened.Get(), Widen(fileName).c_str(), nullptr) == ERROR_SUCCESS;
}

// Moving a key into itself would copy what it is copying and then delete the copy with the
// original: such a move does nothing.
void TkcCustomRegistry::MoveKey(const std::string& oldName, const std::string& newName,
                                bool deleteOld) {
  const TKeyName from = Resolve(oldName);
  const TKeyName to = Resolve(newName);
  if (from.Name.empty() || to.Name.empty()) return;
  // Full paths are compared because one name may be relative and the other from the root. Moving
  // "App" to "App\Old" stops here, as does moving a key to its own name in other letter case.
  if (IsSameOrBelow(PathOf(to, newName), PathOf(from, oldName))) return;
  TRegKeyHandle source = OpenFor(oldName, KEY_ALL_ACCESS);
  // An existing target is never merged into; the handle opened for this test closes at the end of
  // the statement. A missing source also ends the move quietly, whereas a target that cannot be
  // created raises.
  if (!source || OpenFor(newName, KEY_ALL_ACCESS)) return;
  TRegKeyHandle target;
  const LONG rc = RegCreateKeyExW(to.Base, to.Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, target.Put(), nullptr);
  if (rc != ERROR_SUCCESS) {
    target.Release();
    RaiseCreateError(newName, rc);
  }
  // Raises when something cannot be written, and then the deletion below is not reached: the
  // original stays, beside whatever part of the copy was made.
  CopyKeyTree(source.Get(), target.Get());
  if (deleteOld) {
    // Our own handle has to go first, or the deleted key would linger until the function returned.
    source.Reset();
    DeleteKeyTree(from.Base, from.Name);
  }
}

bool TkcCustomRegistry::RegistryConnect(const std::string& computerName) {
  const std::wstring machine = Widen(computerName);
  HKEY connected = nullptr;
  // rootKey_ says which root of the other computer is wanted, so it is chosen before connecting.
  // An empty name becomes null, which means this computer.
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
  const std::optional<TValueShape> shape = QueryValue(currentKey_.Get(), Widen(name));
  if (!shape) return false;
  // The size is in bytes, and for text it includes the terminating zero if one was stored.
  info = TRegDataInfo{ToDataType(shape->Type), static_cast<int>(shape->Size)};
  return true;
}

int TkcCustomRegistry::GetDataSize(const std::string& name) {
  const std::optional<TValueShape> shape = QueryValue(currentKey_.Get(), Widen(name));
  // -1 tells a missing value, or no open key, from an existing value with no data, which gives 0.
  return shape ? static_cast<int>(shape->Size) : -1;
}

TRegDataType TkcCustomRegistry::GetDataType(const std::string& name) {
  const std::optional<TValueShape> shape = QueryValue(currentKey_.Get(), Widen(name));
  // Unknown has two meanings here: no such value, or a type ToDataType has no name for.
  // GetDataInfo tells them apart by its result.
  return shape ? ToDataType(shape->Type) : TRegDataType::Unknown;
}

bool TkcCustomRegistry::DeleteValue(const std::string& name) {
  return currentKey_ && RegDeleteValueW(currentKey_.Get(), Widen(name).c_str()) == ERROR_SUCCESS;
}

// The new value is written before the old one goes, so a refused write loses nothing.
void TkcCustomRegistry::RenameValue(const std::string& oldName, const std::string& newName) {
  if (!currentKey_) return;
  const HKEY key = currentKey_.Get();
  const std::wstring from = Widen(oldName), to = Widen(newName);
  // An existing value is never overwritten. Value names ignore case, so a new name that differs
  // only in case finds the old value itself and nothing is done.
  if (!QueryValue(key, from) || QueryValue(key, to)) return;
  const std::optional<TRawValue> value = ReadRaw(key, from);
  if (!value || value->Data.empty()) return;
  const LONG rc = RegSetValueExW(key, to.c_str(), 0, value->Type,
                                 reinterpret_cast<const BYTE*>(value->Data.data()),
                                 static_cast<DWORD>(value->Data.size()));
  if (rc != ERROR_SUCCESS) RaiseSetError(newName, rc);
  RegDeleteValueW(key, from.c_str());
}

std::string TkcCustomRegistry::ReadString(const std::string& name) {
  const std::optional<TRawValue> value = ReadRaw(currentKey_.Get(), Widen(name));
  // A missing value reads as empty text, unlike ReadInteger, which raises. This comes before the
  // type test, so a value without data gives empty text whatever its type.
  if (!value || value->Data.empty()) return {};
  const std::vector<std::byte>& data = value->Data;
  if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ) RaiseTypeError(name);
  // Text is made of two-byte units: 5 bytes cannot be text and raise, rather than losing the last
  // byte.
  if (data.size() % sizeof(wchar_t) != 0) RaiseTypeError(name);
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), data.size());
  // Text stored without its terminating zero is read as it stands, as if the zero were there
  // (what the system's own advice says to do).
  const std::size_t end = text.find(L'\0');
  // Cuts at the first zero, wherever it stands. "Test" stored with its zero is 10 bytes, so 5
  // units; the zero is found at 4 and four characters remain.
  if (end != std::wstring::npos) text.resize(end);
  return Narrow(text);
}

std::string TkcCustomRegistry::ReadString(const std::string& name,
                                          const std::string& defaultValue) {
  // The default stands in only for a value that is absent or when no key is open. A value that
  // exists with another type still raises; the ReadBool with a default works alike.
  return ValueExists(name) ? ReadString(name) : defaultValue;
}

std::int32_t TkcCustomRegistry::ReadInteger(const std::string& name) {
  return ReadIntegerValue(name);
}

std::int32_t TkcCustomRegistry::ReadIntegerValue(const std::string& name) {
  return ReadFixed<std::int32_t>(currentKey_.Get(), name, REG_DWORD);
}

// Any number but 0 is true, not just the 1 that WriteBool stores.
bool TkcCustomRegistry::ReadBool(const std::string& name) { return ReadIntegerValue(name) != 0; }

bool TkcCustomRegistry::ReadBool(const std::string& name, bool defaultValue) {
  return ValueExists(name) ? ReadBool(name) : defaultValue;
}

int TkcCustomRegistry::ReadBinaryData(const std::string& name, std::span<std::byte> buffer) {
  const std::wstring wideName = Widen(name);
  const std::optional<TValueShape> shape = QueryValue(currentKey_.Get(), wideName);
  if (!shape) return 0;
  const TRegDataType kind = ToDataType(shape->Type);
  // Text and integers are refused, and so is a value larger than the buffer; nothing is cut short.
  // A 12-byte value raises with a buffer of 8; with one of 16 it returns 12 and the last 4 bytes
  // are left alone.
  if ((kind != TRegDataType::Binary && kind != TRegDataType::Unknown) ||
      shape->Size > buffer.size())
    RaiseTypeError(name);
  // The limit given is the size just checked against the buffer. If the value grows in between,
  // the call fails and raises instead of writing more than was checked.
  DWORD type = REG_NONE, got = shape->Size;
  const LONG rc = RegQueryValueExW(currentKey_.Get(), wideName.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer.data()), &got);
  if (rc != ERROR_SUCCESS) RaiseGetError(name, rc);
  return static_cast<int>(got);
}

// The common read behind currency, float, date and time: exactly 8 bytes of REG_BINARY, as the
// matching Write methods store them. std::bit_cast compiles only for equal sizes, so TCurrency and
// TDateTime must stay 8 bytes long.
std::uint64_t TkcCustomRegistry::ReadEightBytes(const std::string& name) {
  return ReadFixed<std::uint64_t>(currentKey_.Get(), name, REG_BINARY);
}

TCurrency TkcCustomRegistry::ReadCurrency(const std::string& name) {
  return std::bit_cast<TCurrency>(ReadEightBytes(name));
}
double TkcCustomRegistry::ReadFloat(const std::string& name) {
  return std::bit_cast<double>(ReadEightBytes(name));
}
// The stored bits come back whole, with no part masked off; ReadDate, ReadDateTime and ReadTime
// therefore read one another's values alike.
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
  // The size is tested before the cast to DWORD, which would otherwise drop its upper bits and
  // store a shorter value without an error. No system call was made yet, hence the code 0.
  if (!currentKey_ || size > MAXDWORD) RaiseSetError(name, 0);
  const LONG rc = RegSetValueExW(currentKey_.Get(), Widen(name).c_str(), 0, type,
                                 static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  if (rc != ERROR_SUCCESS) RaiseSetError(name, rc);
}

void TkcCustomRegistry::WriteBinaryData(const std::string& name, std::span<const std::byte> data) {
  PutData(name, data.data(), data.size(), REG_BINARY);
}

void TkcCustomRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  PutData(name, &value, sizeof value, REG_DWORD);
}

void TkcCustomRegistry::WriteBool(const std::string& name, bool value) {
  // Stored as a full 32-bit number, because ReadBool goes through ReadIntegerValue, which accepts
  // only a REG_DWORD of 4 bytes.
  const std::int32_t number = value ? 1 : 0;
  PutData(name, &number, sizeof number, REG_DWORD);
}

void TkcCustomRegistry::WriteString(const std::string& name, const std::string& value) {
  const std::wstring text = Widen(value);
  // The size is in bytes and counts the terminating zero, which c_str() guarantees: "abc" is
  // stored as (3 + 1) * 2 = 8 bytes. ReadString takes the zero off again.
  PutData(name, text.c_str(), (text.size() + 1) * sizeof(wchar_t), REG_SZ);
}

void TkcCustomRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  const std::wstring text = Widen(value);
  // Stored as given: names such as %PATH% are not expanded here, nor by ReadString when it reads
  // them back.
  PutData(name, text.c_str(), (text.size() + 1) * sizeof(wchar_t), REG_EXPAND_SZ);
}

void TkcCustomRegistry::WriteCurrency(const std::string& name, TCurrency value) {
  // The value's bytes are stored as they lie in memory, under REG_BINARY, the only type
  // ReadEightBytes accepts; a change of type or size here would make ReadCurrency raise.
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
