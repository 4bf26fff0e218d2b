// FileFacts (Win32): attributes, last-write time and length of one path, without a search.
#include "platform/FileFacts.h"
#include "platform/PinnedFolder.h"

#include <windows.h>

#include <limits>

#include "base/WinHandles.h"
#include "platform/win32/WinPath.h"

namespace sequora::platform {
namespace {

// Exact to the second for any year the system can express, with the daylight-saving rule of
// the time's own date (not today's), as the shell shows it.
std::optional<TLocalTime> LocalTimeOf(const FILETIME& fileTime) {
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&fileTime, &utc)) return std::nullopt;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return std::nullopt;
  return TLocalTime{local.wYear, local.wMonth,  local.wDay,
                    local.wHour, local.wMinute, local.wSecond};
}

}  // namespace

std::optional<TLocalTime> LocalTimeOfStamp(std::int64_t stamp) {
  FILETIME time{};
  time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(stamp) & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(stamp) >> 32);
  return LocalTimeOf(time);
}

std::int64_t UnixSecondsOfStamp(std::int64_t stamp) {
  // FILETIME counts 100 ns since 1601 (UTC).
  constexpr std::int64_t kUnixEpoch = 116444736000000000;
  constexpr std::int64_t kPerSecond = 10000000;
  const std::int64_t since = stamp - kUnixEpoch;
  return since / kPerSecond - (since % kPerSecond < 0 ? 1 : 0);
}

std::optional<TLocalTime> LocalTimeOfUnixSeconds(std::int64_t seconds) {
  // FILETIME counts 100 ns since 1601 (UTC), in 63 bits.
  constexpr std::int64_t kUnixEpochSeconds = 11644473600;
  constexpr std::int64_t kPerSecond = 10000000;
  if (seconds < -kUnixEpochSeconds ||
      seconds > std::numeric_limits<std::int64_t>::max() / kPerSecond - kUnixEpochSeconds)
    return std::nullopt;
  return LocalTimeOfStamp((seconds + kUnixEpochSeconds) * kPerSecond);
}

TFileFacts ReadFileFacts(const std::string& path) {
  TFileFacts facts;
  const std::wstring winPath = ToWinPath(path);
  const DWORD attributes = GetFileAttributesW(winPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.Attributes = static_cast<std::int32_t>(attributes);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return facts;

  // The attribute query reads the time of exactly this path; a directory search would treat
  // '*' and '?' in the name as wildcards and could report another file.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(winPath.c_str(), GetFileExInfoStandard, &data)) {
    facts.Time = LocalTimeOf(data.ftLastWriteTime);
  }

  const TKernelHandle file(CreateFileW(winPath.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size)) {
    facts.ReadError = true;
    return facts;
  }
  facts.Size = size.QuadPart;
  return facts;
}

}  // namespace sequora::platform
