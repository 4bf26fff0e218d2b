// kcBase: TkcCustomRegistry / TkcRegistry, values under one key of the Windows registry at a time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/WinHandles.h"
#include "components/kcTypes.h"

namespace sequora {

// A data read, a write or a key creation the system refused, or data of a kind the read does not
// take. The message names the value or key as the caller gave it.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// Value types as the operations see them; every other system type is Unknown.
enum class TRegDataType { Unknown, String, ExpandString, Integer, Binary };

struct TRegDataInfo {
  TRegDataType RegData = TRegDataType::Unknown;
  int DataSize = 0;  // in bytes, as stored (texts are stored as UTF-16)
};

// Lengths count UTF-16 units, as the system reports them.
struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  int MaxValueLen = 0;
  int MaxDataLen = 0;
  FILETIME FileTime{};
};

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;
// A fixed-point amount in ten-thousandths.
using TCurrency = std::int64_t;

// Reads and writes the values of one open key under a root key. Key and value names are UTF-8.
// A key name that starts with '\' is taken from the root; any other from the open key when one
// is open, else from the root. An empty value name is the key's default value.
//
// Every operation is virtual, so a derived class can change any of them; the two reads that
// take a default ask the overridable ValueExists and then the overridable plain read.
// Operations with a Boolean result report failure by false (the information queries fill their
// out-parameter, as callers of this interface expect); data reads, writes and CreateKey raise
// ERegistryException, with the system's code where the system refused.
class TkcCustomRegistry {
 public:
  // Root HKEY_CURRENT_USER, lazy write on, no key open.
  TkcCustomRegistry();
  // Closes an open key as CloseKey does.
  virtual ~TkcCustomRegistry();
  TkcCustomRegistry(const TkcCustomRegistry&) = delete;
  TkcCustomRegistry& operator=(const TkcCustomRegistry&) = delete;

  virtual void CloseKey();
  virtual bool CreateKey(const std::string& key);
  // Deletes the key with everything below it. An empty name deletes nothing.
  virtual bool DeleteKey(const std::string& key);
  virtual bool DeleteValue(const std::string& name);
  virtual bool GetDataInfo(const std::string& name, TRegDataInfo& info);
  // -1 when the value is missing.
  virtual int GetDataSize(const std::string& name);
  virtual TRegDataType GetDataType(const std::string& name);
  virtual bool GetKeyInfo(TRegKeyInfo& info);
  virtual void GetKeyNames(std::vector<std::string>& names);
  virtual void GetValueNames(std::vector<std::string>& names);
  virtual bool HasSubKeys();
  virtual bool KeyExists(const std::string& key);
  virtual bool LoadKey(const std::string& key, const std::string& fileName);
  // Copies the key with its values and subkeys to a new key that does not exist yet, then deletes
  // the old one when `deleteOld`. A new key that would lie inside the old one is refused.
  virtual void MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld);
  virtual bool OpenKey(const std::string& key, bool canCreate);
  virtual bool OpenKeyReadOnly(const std::string& key);
  virtual bool ReadBool(const std::string& name, bool defaultValue);
  // A binary or unknown-type value that fits is copied to the buffer's start; its size is the
  // result. A missing value gives 0 and leaves the buffer alone.
  virtual int ReadBinaryData(const std::string& name, std::span<std::byte> buffer);
  virtual bool ReadBool(const std::string& name);
  virtual TCurrency ReadCurrency(const std::string& name);
  virtual TDateTime ReadDate(const std::string& name);
  virtual TDateTime ReadDateTime(const std::string& name);
  virtual double ReadFloat(const std::string& name);
  virtual std::int32_t ReadInteger(const std::string& name);
  // A missing or empty value gives "". A string or expandable string (not expanded) gives its
  // text up to the first zero, or all of it when it was stored without its zero; string data
  // that is not whole UTF-16 units is no text and raises, as another type with data does.
  virtual std::string ReadString(const std::string& name);
  virtual TDateTime ReadTime(const std::string& name);
  virtual bool RegistryConnect(const std::string& computerName);
  // The old value's data and type under the new name, then the old value deleted; only when the
  // old value exists with data and the new one does not.
  virtual void RenameValue(const std::string& oldName, const std::string& newName);
  virtual bool ReplaceKey(const std::string& key, const std::string& fileName,
                          const std::string& backupFileName);
  virtual bool RestoreKey(const std::string& key, const std::string& fileName);
  virtual bool SaveKey(const std::string& key, const std::string& fileName);
  virtual bool UnLoadKey(const std::string& key);
  virtual bool ValueExists(const std::string& name);
  virtual void WriteBinaryData(const std::string& name, std::span<const std::byte> data);
  virtual void WriteBool(const std::string& name, bool value);
  virtual void WriteCurrency(const std::string& name, TCurrency value);
  virtual void WriteDate(const std::string& name, TDateTime value);
  virtual void WriteDateTime(const std::string& name, TDateTime value);
  virtual void WriteExpandString(const std::string& name, const std::string& value);
  virtual void WriteFloat(const std::string& name, double value);
  virtual void WriteInteger(const std::string& name, std::int32_t value);
  virtual void WriteString(const std::string& name, const std::string& value);
  virtual void WriteTime(const std::string& name, TDateTime value);

  // The default when the value does not exist, else the plain read (whose errors it raises).
  std::string ReadString(const std::string& name, const std::string& defaultValue);

 protected:
  // The properties' accessors. CurrentKey is the root the open key lies under (the root the
  // next key would be opened under when none is open); CurrentPath is the open key's path
  // from the root without a leading '\', empty when none is open.
  virtual THKEY GetCurrentKey() const;
  virtual std::string GetCurrentPath() const;
  virtual bool GetLazyWrite() const;
  virtual void SetLazyWrite(bool value);
  virtual THKEY GetRootKey() const;
  virtual void SetRootKey(THKEY value);

 private:
  static HKEY EnumToHKey(THKEY key);
  static THKEY HKeyToEnum(HKEY key);

  struct TKeyName {
    HKEY Base;
    std::wstring Name;
    bool FromOpenKey;
  };
  // Where a key name is taken from, and the name to hand to the system.
  TKeyName Resolve(const std::string& key) const;
  // The key's path from the root, as CurrentPath would show it once opened.
  std::string PathOf(const TKeyName& resolved, const std::string& key) const;
  bool Open(const std::string& key, bool canCreate, REGSAM access);
  TRegKeyHandle OpenFor(const std::string& key, REGSAM access) const;
  void CloseOpenKey();
  void ChangeRoot(HKEY root, TRegKeyHandle owned);
  void PutData(const std::string& name, const void* data, std::size_t size, DWORD type);
  std::int32_t ReadIntegerValue(const std::string& name);
  // The eight bytes of a binary value of exactly that size.
  std::uint64_t ReadEightBytes(const std::string& name);

  HKEY rootKey_ = HKEY_CURRENT_USER;
  TRegKeyHandle connectedRoot_;  // the root RegistryConnect gave, closed when the root changes
  TRegKeyHandle currentKey_;
  std::string currentPath_;
  bool lazyWrite_ = true;
};

// The component as a form carries it: the four properties public.
class TkcRegistry : public TkcCustomRegistry {
 public:
  using TkcCustomRegistry::GetCurrentKey;
  using TkcCustomRegistry::GetCurrentPath;
  using TkcCustomRegistry::GetLazyWrite;
  using TkcCustomRegistry::GetRootKey;
  using TkcCustomRegistry::SetLazyWrite;
  using TkcCustomRegistry::SetRootKey;
};

}  // namespace sequora
