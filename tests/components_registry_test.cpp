// Tests of the registry component in the test's own registry (under Wine, the prefix's): keys and
// paths, root changes, every read against every kind of stored value, writes, and the key
// operations nothing in the program calls yet.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "base/WinHandles.h"
#include "wincomponents/kcBase.h"
#include "support/RegistryValues.h"

namespace sequora::test {
namespace {

// What an operation gave: its result as text, or which of the component's errors it raised
// ("type", "get", "set", "create"), checked to name the value or key.
std::string Outcome(const std::string& name, const std::function<std::string()>& read) {
  // Only the component's own exception becomes a result. Anything else thrown by the operation
  // passes through and fails the test that called it.
  try {
    return read();
  } catch (const ERegistryException& error) {
    const std::string message = error.Message();
    // The whole message is compared, name included, so an error raised for another value or key
    // comes back as "unexpected: ..." and cannot match an expected outcome.
    if (message == "Invalid data type for '" + name + "'") return "type";
    if (message == "Failed to get data for '" + name + "'") return "get";
    if (message == "Failed to set data for '" + name + "'") return "set";
    if (message == "Failed to create key " + name) return "create";
    return "unexpected: " + message;
  }
}

// The number of open handles of this process, found by asking for each small handle value
// (the system's own count is not kept under Wine).
int OpenHandleCount() {
  int count = 0;
  DWORD flags = 0;
  // Windows hands out handle values in steps of four, so this asks about 4, 8 and so on up to
  // 0x3FFC, 4095 candidates. Handles above that range are not counted, which is why callers
  // compare a count taken before with one taken after and do not rely on the number itself.
  for (ULONG_PTR value = 4; value < 0x4000; value += 4) {
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return count;
}

// Each test works below a key of its own process, made empty before and removed after.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's keys. The
    // path has no leading backslash because it is compared with GetCurrentPath and handed to the
    // raw helpers; Key() adds the backslash where the component needs it.
    path_ = "Software\\Sequora Tests\\kcBase " + std::to_string(GetCurrentProcessId());
    // Process ids are reused, so a run that was interrupted could have left values under this very
    // path.
    Remove();
  }
  void TearDown() override { Remove(); }

  void Remove() {
    TkcRegistry reg;
    // The result is ignored on purpose: the key is usually missing when SetUp calls this, and
    // deleting a missing key gives false. The leading backslash makes the path count from the
    // root.
    reg.DeleteKey("\\" + path_);
  }

  // The test key from the root, with the leading backslash.
  std::string Key(const std::string& below = "") const {
    // With nothing below, no trailing backslash is added: Key() ends in the process id, and
    // Key("A") ends in the process id followed by \A.
    return "\\" + path_ + (below.empty() ? "" : "\\" + below);
  }

  // Stores a value exactly as given, past the component.
  void SetRaw(const std::string& name, DWORD type, const Bytes& data) {
    // The failed assertion leaves only this helper, not the test that called it. Tests count on
    // the key being created here when it is missing, since several open it with create set to
    // false right after storing a value.
    ASSERT_TRUE(test::SetRaw(Widen(path_), name, type, data)) << name;
  }

  // A value as stored: its type and bytes; type REG_NONE with no bytes when it is missing.
  std::pair<DWORD, Bytes> GetRaw(const std::string& name, const std::string& below = "") {
    // The namespace is spelled out because this member hides the free function of the same name.
    // Reading by path, not through a component, checks what is really stored, whatever key a
    // component has open.
    return test::GetRaw(Widen(path_ + (below.empty() ? "" : "\\" + below)), name);
  }

  std::string path_;
};

// A value lookup with no key open must answer false and not raise. The default-taking reads depend
// on that to return their default before any key has been opened.
TEST_F(RegistryTest, NewComponentHasCurrentUserLazyWriteAndNoKey) {
  TkcRegistry reg;
  EXPECT_EQ(reg.GetRootKey(), THKEY::HKeyCurrentUser);
  EXPECT_EQ(reg.GetCurrentKey(), THKEY::HKeyCurrentUser);
  EXPECT_TRUE(reg.GetLazyWrite());
  EXPECT_EQ(reg.GetCurrentPath(), "");
  EXPECT_FALSE(reg.ValueExists("anything"));
  reg.SetLazyWrite(false);
  EXPECT_FALSE(reg.GetLazyWrite());
}

// A walk through opens, each step with its result and the path it leaves.
TEST_F(RegistryTest, OpenKeyPathsFollowWhereTheNameIsTaken) {
  struct Step {
    const char* what;
    std::function<bool(TkcRegistry&)> act;
    bool result;
    std::string path;  // "@" stands for the test key's path
  };
  // Replaces the first "@" with the path: "@\A" becomes the test key's path followed by \A. Text
  // without the mark is returned unchanged, so "" and "Software" are compared literally.
  auto at = [this](const std::string& path) {
    const std::size_t mark = path.find('@');
    return mark == std::string::npos ? path : path.substr(0, mark) + path_ + path.substr(mark + 1);
  };
  // The steps share one component and build on each other, so their order matters. "A\B" exists
  // only from the second step on, and the read-only open of "B" finds it only because the step
  // before went back to "A". A failed open must leave the path of the step before it.
  const Step steps[] = {
      {"missing, no create", [&](TkcRegistry& r) { return r.OpenKey(Key("A"), false); }, false, ""},
      {"created with parents", [&](TkcRegistry& r) { return r.OpenKey(Key("A\\B"), true); }, true,
       "@\\A\\B"},
      {"relative, created", [](TkcRegistry& r) { return r.OpenKey("Sub", true); }, true,
       "@\\A\\B\\Sub"},
      {"relative, missing", [](TkcRegistry& r) { return r.OpenKey("Nowhere", false); }, false,
       "@\\A\\B\\Sub"},
      {"empty name reopens", [](TkcRegistry& r) { return r.OpenKey("", false); }, true,
       "@\\A\\B\\Sub"},
      {"from the root", [&](TkcRegistry& r) { return r.OpenKey(Key("A"), false); }, true, "@\\A"},
      {"read-only, relative", [](TkcRegistry& r) { return r.OpenKeyReadOnly("B"); }, true,
       "@\\A\\B"},
      {"read-only, missing", [](TkcRegistry& r) { return r.OpenKeyReadOnly("Gone"); }, false,
       "@\\A\\B"},
      {"closed",
       [](TkcRegistry& r) {
         // CloseKey has no result to compare, so the step reports true itself; what is tested is
         // the empty path afterwards.
         r.CloseKey();
         return true;
       },
       true, ""},
      {"closed again",
       [](TkcRegistry& r) {
         // Closing with no key open must be harmless and leave the path empty.
         r.CloseKey();
         return true;
       },
       true, ""},
      {"no backslash, no key open: from the root",
       [](TkcRegistry& r) { return r.OpenKey("Software", false); }, true, "Software"},
  };
  TkcRegistry reg;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.act(reg), step.result);
    EXPECT_EQ(reg.GetCurrentPath(), at(step.path));
  }
}

TEST_F(RegistryTest, FailedOpenLeavesTheOpenKeyOpen) {
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), true));
  // This value exists only in the key opened first, so finding it after the failed open proves
  // that the handle still points there, not just that the path text was kept.
  reg.WriteInteger("here", 1);
  EXPECT_FALSE(reg.OpenKey(Key("missing"), false));
  EXPECT_TRUE(reg.ValueExists("here"));
  EXPECT_EQ(reg.ReadInteger("here"), 1);
}

TEST_F(RegistryTest, EmptyNameFromTheRootOpensTheRootAndLeavesItUsable) {
  {
    // The scope destroys this component while the root itself is its open key. The second
    // component then has to open a key under the same root, which would fail if the first had made
    // the root unusable on its way out.
    TkcRegistry reg;
    ASSERT_TRUE(reg.OpenKey("", false));
    EXPECT_EQ(reg.GetCurrentPath(), "");
    EXPECT_TRUE(reg.KeyExists("Software"));
  }
  TkcRegistry reg;
  EXPECT_TRUE(reg.OpenKey(Key(), true));
}

TEST_F(RegistryTest, RootChangesCloseTheOpenKeyOnlyWhenTheRootDiffers) {
  struct Case {
    THKEY set;
    THKEY reads;
    bool keyStaysOpen;
  };
  // Each case begins with the current user's root. Setting that root again changes nothing, so the
  // key stays open; 9 is taken as the same root and therefore keeps it open too. The other five
  // really switch and must drop the key.
  const Case cases[] = {
      {THKEY::HKeyCurrentUser, THKEY::HKeyCurrentUser, true},
      {THKEY::HKeyClassesRoot, THKEY::HKeyClassesRoot, false},
      {THKEY::HKeyCurrentConfig, THKEY::HKeyCurrentConfig, false},
      {THKEY::HKeyDynData, THKEY::HKeyDynData, false},
      {THKEY::HKeyLocalMachine, THKEY::HKeyLocalMachine, false},
      {THKEY::HKeyUsers, THKEY::HKeyUsers, false},
      {static_cast<THKEY>(9), THKEY::HKeyCurrentUser, true},  // outside the six: the user's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.set));
    // A fresh component for each case, since the root set by one case would otherwise be the
    // starting point of the next.
    TkcRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key(), true));
    reg.SetRootKey(c.set);
    EXPECT_EQ(reg.GetRootKey(), c.reads);
    EXPECT_EQ(reg.GetCurrentPath(), c.keyStaysOpen ? path_ : "");
    if (c.keyStaysOpen) {
      reg.WriteInteger("v", 3);  // the key is really still open
      EXPECT_EQ(reg.ReadInteger("v"), 3);
    } else {
      // With the key closed there is nothing to read from, which shows as a failed read ("get")
      // and not as a wrong type.
      EXPECT_EQ(Outcome("v", [&] { return std::to_string(reg.ReadInteger("v")); }), "get");
    }
  }
}

TEST_F(RegistryTest, RootsOpenTheirOwnKeys) {
  TkcRegistry reg;
  reg.SetRootKey(THKEY::HKeyLocalMachine);
  // Opened for reading only, because an ordinary user may not write to this key of the machine.
  EXPECT_TRUE(reg.OpenKeyReadOnly("Software"));
  EXPECT_EQ(reg.GetCurrentPath(), "Software");
  // Even with "Software" open, GetCurrentKey gives the root and not the opened key.
  EXPECT_EQ(reg.GetCurrentKey(), THKEY::HKeyLocalMachine);
  reg.SetRootKey(THKEY::HKeyCurrentUser);
  EXPECT_EQ(reg.GetCurrentPath(), "");
  EXPECT_TRUE(reg.OpenKey(Key(), true));
}

TEST_F(RegistryTest, RegistryConnectToThisComputerKeepsTheUsersRoot) {
  TkcRegistry reg;
  ASSERT_TRUE(reg.RegistryConnect(""));
  EXPECT_EQ(reg.GetRootKey(), THKEY::HKeyCurrentUser);
  EXPECT_TRUE(reg.OpenKey(Key(), true));
  EXPECT_EQ(reg.GetCurrentPath(), path_);
  // A connection that fails must not disturb the key already open, so the path is the same before
  // and after.
  EXPECT_FALSE(reg.RegistryConnect("\\\\no-such-computer-here"));
  EXPECT_EQ(reg.GetCurrentPath(), path_);
}

// Every read against every kind of stored value. Results: the value read, or "type" ("Invalid
// data type"), "get" ("Failed to get data"); a binary read gives its byte count.
TEST_F(RegistryTest, ReadsOfEveryKindOfValue) {
  struct Case {
    const char* what;
    bool stored;
    DWORD type;
    Bytes data;
    std::array<const char*, 6> expected;  // String, Integer, Bool, Binary (16), Float, Currency
  };
  // Its eight bytes serve two columns: the float read gives 1.5, while the currency read takes the
  // same bits, 0x3FF8000000000000, as a whole number and gives 4609434218613702656.
  const double oneAndHalf = 1.5;
  // For the number reads, size decides the error. Stored data larger than the number (4 bytes for
  // integer and bool, 8 for float and currency) gives "get"; data that fits but has the wrong type
  // or length gives "type". So "abc", 8 bytes with its zero, is "get" as an integer but "type" as
  // a float, while "a", 4 bytes, is "type" for both. A missing value gives "get". The binary read
  // differs: data beyond its 16 bytes gives "type", and a missing value gives 0 bytes.
  const Case cases[] = {
      {"missing", false, REG_NONE, {}, {"", "get", "get", "0", "get", "get"}},
      {"string", true, REG_SZ, Utf16Bytes(L"abc"), {"abc", "get", "get", "type", "type", "type"}},
      {"one-letter string (4 bytes)",
       true,
       REG_SZ,
       Utf16Bytes(L"a"),
       {"a", "type", "type", "type", "type", "type"}},
      {"empty string", true, REG_SZ, Utf16Bytes(L""), {"", "type", "type", "type", "type", "type"}},
      {"string without data", true, REG_SZ, {}, {"", "type", "type", "type", "type", "type"}},
      {"text up to the first zero",
       true,
       REG_SZ,
       Utf16Bytes(std::wstring(L"ab\0cd", 5)),
       {"ab", "get", "get", "type", "get", "get"}},
      {"non-ASCII text",
       true,
       REG_SZ,
       Utf16Bytes(L"Gr\u00fc\u00dfe \u6771\u4eac"),
       {"Gr\xc3\xbc\xc3\x9f"
        "e \xe6\x9d\xb1\xe4\xba\xac",
        "get", "get", "type", "get", "get"}},
      {"string of an odd number of bytes",
       true,
       REG_SZ,
       {'a', 0, 'b'},
       {"type", "type", "type", "type", "type", "type"}},
      {"expandable string, not expanded",
       true,
       REG_EXPAND_SZ,
       Utf16Bytes(L"%TEMP%\\x"),
       {"%TEMP%\\x", "get", "get", "type", "get", "get"}},
      {"integer 5",
       true,
       REG_DWORD,
       BytesOf<std::int32_t>(5),
       {"type", "5", "true", "type", "type", "type"}},
      {"integer 0",
       true,
       REG_DWORD,
       BytesOf<std::int32_t>(0),
       {"type", "0", "false", "type", "type", "type"}},
      {"integer -2",
       true,
       REG_DWORD,
       BytesOf<std::int32_t>(-2),
       {"type", "-2", "true", "type", "type", "type"}},
      {"integer of two bytes",
       true,
       REG_DWORD,
       {1, 0},
       {"type", "type", "type", "type", "type", "type"}},
      {"integer of eight bytes",
       true,
       REG_DWORD,
       BytesOf<std::int64_t>(1),
       {"type", "get", "get", "type", "type", "type"}},
      {"binary, 16 bytes",
       true,
       REG_BINARY,
       Bytes(16, 7),
       {"type", "get", "get", "16", "get", "get"}},
      {"binary, 8 bytes",
       true,
       REG_BINARY,
       BytesOf(oneAndHalf),
       {"type", "get", "get", "8", "1.5", "4609434218613702656"}},
      {"binary, 20 bytes",
       true,
       REG_BINARY,
       Bytes(20, 7),
       {"type", "get", "get", "type", "get", "get"}},
      {"binary, 4 bytes",
       true,
       REG_BINARY,
       Bytes(4, 7),
       {"type", "type", "type", "4", "type", "type"}},
      {"binary without data", true, REG_BINARY, {}, {"", "type", "type", "0", "type", "type"}},
      {"multi-string (unknown type)",
       true,
       REG_MULTI_SZ,
       Utf16Bytes(std::wstring(L"a\0b\0", 4)),
       {"type", "get", "get", "10", "get", "get"}},
      {"64-bit integer (unknown type)",
       true,
       REG_QWORD,
       BytesOf<std::int64_t>(9),
       {"type", "get", "get", "8", "type", "type"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the value of the case before; otherwise the "missing" case, or any case put after
    // another, could read a leftover. SetRaw or the open below makes the key again.
    Remove();
    if (c.stored) SetRaw("v", c.type, c.data);
    TkcRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key(), true));
    std::array<std::byte, 16> buffer;
    // A filler byte that shows which part of the buffer the binary read has touched.
    buffer.fill(std::byte{0xEE});
    // The order here must match the columns of the expected array, as results are compared by
    // position. All six reads use the same open key and only look at the value.
    const std::array<std::string, 6> got = {
        Outcome("v", [&] { return reg.ReadString("v"); }),
        Outcome("v", [&] { return std::to_string(reg.ReadInteger("v")); }),
        Outcome("v", [&] { return std::string(reg.ReadBool("v") ? "true" : "false"); }),
        Outcome("v", [&] { return std::to_string(reg.ReadBinaryData("v", buffer)); }),
        Outcome("v",
                [&] {
                  // The short form prints 1.5 as "1.5", where std::to_string would give
                  // "1.500000".
                  char text[32];
                  std::snprintf(text, sizeof text, "%g", reg.ReadFloat("v"));
                  return std::string(text);
                }),
        Outcome("v", [&] { return std::to_string(reg.ReadCurrency("v")); }),
    };
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.expected[i]) << "read " << i;
    // A binary read copies the value to the buffer's start and leaves the rest alone.
    const std::size_t copied = got[3] == "type" ? 0 : std::stoul(got[3]);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      // For the 8-byte value, bytes 0 to 7 must equal the stored data and bytes 8 to 15 must still
      // be 0xEE. A read refused with "type" counts as nothing copied, so all 16 bytes must be
      // untouched.
      const std::uint8_t expected = i < copied ? c.data[i] : 0xEE;
      EXPECT_EQ(static_cast<std::uint8_t>(buffer[i]), expected) << "byte " << i;
    }
  }
}

// String data stored without its terminating zero reads as its text, whether or not the system's
// read adds the zero (Windows never does; Wine does when the buffer has room for it).
TEST_F(RegistryTest, StringWithoutItsZeroReadsAsItsText) {
  // The false leaves the terminating zero off: "abc" is stored as 6 bytes, not 8.
  SetRaw("plain", REG_SZ, Utf16Bytes(L"abc", false));
  SetRaw("expandable", REG_EXPAND_SZ, Utf16Bytes(L"%TEMP%", false));
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), false));
  EXPECT_EQ(Outcome("plain", [&] { return reg.ReadString("plain"); }), "abc");
  // The overload with a default must also return the stored text, since the value exists.
  EXPECT_EQ(Outcome("plain", [&] { return reg.ReadString("plain", "default"); }), "abc");
  EXPECT_EQ(Outcome("expandable", [&] { return reg.ReadString("expandable"); }), "%TEMP%");
}

TEST_F(RegistryTest, DateTimeReadsAndWritesAreEightByteNumbers) {
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), true));
  // The numbers have fractions of halves and quarters at most, which a double holds exactly, so
  // the reads below can be compared for equality without a tolerance.
  reg.WriteDate("d", 43831.0);
  reg.WriteTime("t", 0.75);
  reg.WriteDateTime("dt", 43831.75);
  reg.WriteFloat("f", -2.25);
  reg.WriteCurrency("c", -12345678);
  EXPECT_EQ(reg.ReadDate("d"), 43831.0);
  EXPECT_EQ(reg.ReadTime("t"), 0.75);
  EXPECT_EQ(reg.ReadDateTime("dt"), 43831.75);
  EXPECT_EQ(reg.ReadFloat("f"), -2.25);
  EXPECT_EQ(reg.ReadCurrency("c"), -12345678);
  for (const char* name : {"d", "t", "dt", "f", "c"}) {
    EXPECT_EQ(GetRaw(name).first, static_cast<DWORD>(REG_BINARY)) << name;
    EXPECT_EQ(GetRaw(name).second.size(), 8u) << name;
  }
  // Currency is stored as the plain 64-bit integer it was given, with no scaling and no conversion
  // to a double.
  EXPECT_EQ(GetRaw("c").second, BytesOf<std::int64_t>(-12345678));
}

// Only a missing value yields the default; a value of the wrong type raises as the plain read.
TEST_F(RegistryTest, DefaultTakingReadsGiveTheDefaultOnlyForMissingValues) {
  struct Case {
    const char* what;
    bool stored;
    DWORD type;
    Bytes data;
    const char* stringRead;  // ReadString with default "Unknown"
    const char* boolRead;    // ReadBool with default true
  };
  // The bool default is true, so "integer 0" reading as false shows that the stored value wins
  // over the default. "Trip" takes 10 bytes with its zero, too many for an integer, hence "get";
  // the empty string takes 2 and gives "type".
  const Case cases[] = {
      {"missing", false, REG_NONE, {}, "Unknown", "true"},
      {"empty string", true, REG_SZ, Utf16Bytes(L""), "", "type"},
      {"string", true, REG_SZ, Utf16Bytes(L"Trip"), "Trip", "get"},
      {"integer 0", true, REG_DWORD, BytesOf<std::int32_t>(0), "type", "false"},
      {"integer 2", true, REG_DWORD, BytesOf<std::int32_t>(2), "type", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Remove();
    if (c.stored) SetRaw("v", c.type, c.data);
    TkcRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key(), true));
    EXPECT_EQ(Outcome("v", [&] { return reg.ReadString("v", "Unknown"); }), c.stringRead);
    EXPECT_EQ(Outcome("v", [&] { return std::string(reg.ReadBool("v", true) ? "true" : "false"); }),
              c.boolRead);
  }
  // With no key open the value counts as missing, so these reads return the default where the
  // plain integer read raises.
  TkcRegistry closed;
  EXPECT_EQ(closed.ReadString("v", "Unknown"), "Unknown");
  EXPECT_TRUE(closed.ReadBool("v", true));
}

// A component that answers ValueExists and the plain reads itself.
class TAnsweringRegistry : public TkcRegistry {
 public:
  using TkcCustomRegistry::ReadBool;
  using TkcCustomRegistry::ReadString;

  // The answer given for any name, whatever the registry holds.
  bool exists = false;
  // The names ValueExists was asked about, in order, so a test can see how often and for what it
  // was called.
  std::vector<std::string> asked;

  bool ValueExists(const std::string& name) override {
    asked.push_back(name);
    return exists;
  }
  // The result carries the name and differs from the stored text, so a caller can tell that this
  // override ran and not the component's own read.
  std::string ReadString(const std::string& name) override { return "plain " + name; }
  // The opposite of the default the test passes, so the two cannot be confused.
  bool ReadBool(const std::string&) override { return false; }
};

TEST_F(RegistryTest, DefaultTakingReadsGoThroughTheOverridableOperations) {
  // The value really exists, yet the first two reads must return their defaults: the override's
  // answer counts, not the registry's.
  SetRaw("v", REG_SZ, Utf16Bytes(L"stored"));
  TAnsweringRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), false));
  EXPECT_EQ(reg.ReadString("v", "default"), "default");  // "not there", says the override
  EXPECT_TRUE(reg.ReadBool("v", true));
  reg.exists = true;
  EXPECT_EQ(reg.ReadString("w", "default"), "plain w");
  EXPECT_FALSE(reg.ReadBool("w", true));
  // Four reads, four questions: each default-taking read asks once whether the value exists, and
  // the plain read it then calls does not ask again.
  EXPECT_EQ(reg.asked, (std::vector<std::string>{"v", "v", "w", "w"}));
}

TEST_F(RegistryTest, WritesStoreTheirTypesAndBytes) {
  struct Case {
    const char* name;
    std::function<void(TkcRegistry&)> write;
    DWORD type;
    Bytes data;
  };
  const std::array<std::byte, 3> three{std::byte{1}, std::byte{2}, std::byte{3}};
  // Each row's name must equal the one its function writes, since the check looks the value up by
  // that name. Text is stored as UTF-16 with its zero: "" takes 2 bytes, "ab" takes 6, and the
  // UTF-8 pair C3 A9 becomes the single unit E9 00 before the zero. Integers are stored lowest
  // byte first. The empty name is the key's default value.
  const Case cases[] = {
      {"empty", [](TkcRegistry& r) { r.WriteString("empty", ""); }, REG_SZ, {0, 0}},
      {"text", [](TkcRegistry& r) { r.WriteString("text", "ab"); }, REG_SZ, {'a', 0, 'b', 0, 0, 0}},
      {"wide", [](TkcRegistry& r) { r.WriteString("wide", "\xc3\xa9"); }, REG_SZ, {0xe9, 0, 0, 0}},
      {"expand", [](TkcRegistry& r) { r.WriteExpandString("expand", "%A%"); }, REG_EXPAND_SZ,
       Utf16Bytes(L"%A%")},
      {"true", [](TkcRegistry& r) { r.WriteBool("true", true); }, REG_DWORD, {1, 0, 0, 0}},
      {"false", [](TkcRegistry& r) { r.WriteBool("false", false); }, REG_DWORD, {0, 0, 0, 0}},
      {"int",
       [](TkcRegistry& r) { r.WriteInteger("int", -1); },
       REG_DWORD,
       {0xff, 0xff, 0xff, 0xff}},
      {"bin", [&](TkcRegistry& r) { r.WriteBinaryData("bin", three); }, REG_BINARY, {1, 2, 3}},
      {"", [](TkcRegistry& r) { r.WriteString("", "default value"); }, REG_SZ,
       Utf16Bytes(L"default value")},
  };
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write(reg);
    EXPECT_EQ(GetRaw(c.name).first, c.type);
    EXPECT_EQ(GetRaw(c.name).second, c.data);
  }
  // A write replaces a value of another type.
  reg.WriteInteger("text", 7);
  EXPECT_EQ(GetRaw("text").first, static_cast<DWORD>(REG_DWORD));
}

// Without an open key, or with a key opened for reading only, every write is refused.
TEST_F(RegistryTest, WritesWithoutAWritableKeyRaise) {
  const std::array<std::byte, 1> one{};
  // The name in each pair must be the name its function writes, because Outcome accepts the error
  // only if it names that value.
  const std::vector<std::pair<const char*, std::function<void(TkcRegistry&)>>> writes = {
      {"a", [](TkcRegistry& r) { r.WriteString("a", "x"); }},
      {"b", [](TkcRegistry& r) { r.WriteExpandString("b", "x"); }},
      {"c", [](TkcRegistry& r) { r.WriteInteger("c", 1); }},
      {"d", [](TkcRegistry& r) { r.WriteBool("d", true); }},
      {"e", [&](TkcRegistry& r) { r.WriteBinaryData("e", one); }},
      {"f", [](TkcRegistry& r) { r.WriteFloat("f", 1); }},
      {"g", [](TkcRegistry& r) { r.WriteCurrency("g", 1); }},
      {"h", [](TkcRegistry& r) { r.WriteDate("h", 1); }},
      {"i", [](TkcRegistry& r) { r.WriteTime("i", 1); }},
      {"j", [](TkcRegistry& r) { r.WriteDateTime("j", 1); }},
  };
  {
    // The key has to exist beforehand, as opening for reading only does not create it. The scope
    // closes this writable handle before the refused writes are tried.
    TkcRegistry make;
    ASSERT_TRUE(make.OpenKey(Key(), true));
  }
  for (bool readOnly : {false, true}) {
    TkcRegistry reg;
    // In the first round no key is opened at all; in the second the key is open but without the
    // right to write.
    if (readOnly) {
      ASSERT_TRUE(reg.OpenKeyReadOnly(Key()));
    }
    for (const auto& [name, write] : writes) {
      SCOPED_TRACE(::testing::Message() << name << (readOnly ? " read-only" : " no key"));
      EXPECT_EQ(Outcome(name,
                        [&] {
                          write(reg);
                          return std::string("written");
                        }),
                "set");
      // Raising is not enough: the value must also not have been stored. In the round without a
      // key this shows that nothing landed in the test key.
      EXPECT_EQ(GetRaw(name).first, static_cast<DWORD>(REG_NONE));
    }
  }
}

TEST_F(RegistryTest, DestroyingTheComponentClosesItsOpenKey) {
  for (bool lazy : {true, false}) {
    SCOPED_TRACE(lazy);
    // The system may cache a handle for the current user's root in the process. SetUp has already
    // used that root, so such a handle is in this count and does not disturb the difference.
    const int before = OpenHandleCount();
    {
      TkcRegistry reg;
      reg.SetLazyWrite(lazy);
      ASSERT_TRUE(reg.OpenKey(Key(), true));
      reg.WriteString("v", "kept");
      EXPECT_EQ(OpenHandleCount(), before + 1);
    }
    EXPECT_EQ(OpenHandleCount(), before);
    // Read after the component is gone: with lazy writing on or off, the value must be in the
    // registry once the key is closed.
    EXPECT_EQ(GetRaw("v").second, Utf16Bytes(L"kept"));
  }
}

TEST_F(RegistryTest, CloseKeyAndReopeningCloseTheHandle) {
  const int before = OpenHandleCount();
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key("A"), true));
  ASSERT_TRUE(reg.OpenKey(Key("B"), true));
  // One handle more, not two: opening "B" has to close the handle of "A".
  EXPECT_EQ(OpenHandleCount(), before + 1);
  reg.CloseKey();
  EXPECT_EQ(OpenHandleCount(), before);
}

TEST_F(RegistryTest, ValueInformation) {
  SetRaw("s", REG_SZ, Utf16Bytes(L"abc"));
  SetRaw("x", REG_EXPAND_SZ, Utf16Bytes(L"x"));
  SetRaw("i", REG_DWORD, BytesOf<std::int32_t>(1));
  SetRaw("b", REG_BINARY, Bytes(5, 1));
  SetRaw("m", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0", 2)));
  struct Case {
    const char* name;
    bool exists;
    TRegDataType type;
    int size;
  };
  // Sizes are in bytes and include the terminating zeros: "abc" is 4 units or 8 bytes, and the
  // multi-string is 3 units or 6 bytes. For a missing value GetDataSize gives -1, while
  // GetDataInfo sets the size to 0.
  const Case cases[] = {
      {"s", true, TRegDataType::String, 8},  {"x", true, TRegDataType::ExpandString, 4},
      {"i", true, TRegDataType::Integer, 4}, {"b", true, TRegDataType::Binary, 5},
      {"m", true, TRegDataType::Unknown, 6}, {"missing", false, TRegDataType::Unknown, -1},
  };
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with values that no case expects together, so a missing value passes only if
    // GetDataInfo resets both fields.
    TRegDataInfo info{TRegDataType::Binary, 99};
    EXPECT_EQ(reg.GetDataInfo(c.name, info), c.exists);
    EXPECT_EQ(info.RegData, c.type);
    EXPECT_EQ(info.DataSize, c.exists ? c.size : 0);
    EXPECT_EQ(reg.GetDataSize(c.name), c.size);
    EXPECT_EQ(reg.GetDataType(c.name), c.type);
    EXPECT_EQ(reg.ValueExists(c.name), c.exists);
  }
  // The list must be replaced, not added to, so "stale" has to vanish. The names are sorted before
  // comparing because the registry promises no order.
  std::vector<std::string> names{"stale"};
  reg.GetValueNames(names);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "i", "m", "s", "x"}));
  EXPECT_TRUE(reg.DeleteValue("s"));
  // The second delete finds nothing and must report that.
  EXPECT_FALSE(reg.DeleteValue("s"));
  EXPECT_FALSE(reg.ValueExists("s"));
}

TEST_F(RegistryTest, KeysAreCreatedListedAndDeletedWithWhatIsBelow) {
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), true));
  EXPECT_FALSE(reg.HasSubKeys());
  // One call creates both levels, "One" and "Deep" below it.
  EXPECT_TRUE(reg.CreateKey("One\\Deep"));
  EXPECT_TRUE(reg.CreateKey(Key("Two")));
  EXPECT_EQ(reg.GetCurrentPath(), path_);  // creating leaves the open key as it was
  EXPECT_TRUE(reg.KeyExists("One\\Deep"));
  EXPECT_TRUE(reg.KeyExists(Key("Two")));
  EXPECT_FALSE(reg.KeyExists("Three"));
  EXPECT_TRUE(reg.HasSubKeys());
  reg.WriteString("value", "x");
  TRegKeyInfo info;
  ASSERT_TRUE(reg.GetKeyInfo(info));
  // Only direct subkeys count, so "Deep" is left out. The name lengths are in characters, 3 for
  // "One" and 5 for "value"; the data length is in bytes, 4 for "x" with its zero.
  EXPECT_EQ(info.NumSubKeys, 2);
  EXPECT_EQ(info.MaxSubKeyLen, 3);
  EXPECT_EQ(info.NumValues, 1);
  EXPECT_EQ(info.MaxValueLen, 5);
  EXPECT_EQ(info.MaxDataLen, 4);
  std::vector<std::string> names{"stale"};
  reg.GetKeyNames(names);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));

  EXPECT_FALSE(reg.DeleteKey(""));  // never the open key itself, nor a root
  EXPECT_TRUE(reg.KeyExists("One\\Deep"));
  // "One" still holds "Deep", so this succeeds only if the keys below are deleted too.
  EXPECT_TRUE(reg.DeleteKey("One"));
  EXPECT_FALSE(reg.KeyExists("One"));
  EXPECT_FALSE(reg.DeleteKey("One"));
  EXPECT_TRUE(reg.DeleteKey(Key("Two")));
  EXPECT_FALSE(reg.HasSubKeys());

  // Windows allows at most 255 characters in a key name, so the system refuses this one.
  const std::string tooLong(300, 'k');
  EXPECT_EQ(Outcome(tooLong, [&] { return std::to_string(reg.CreateKey(tooLong)); }), "create");

  TkcRegistry closed;
  // The structure still holds the counts from above; a failed call must reset them as well as
  // return false.
  EXPECT_FALSE(closed.GetKeyInfo(info));
  EXPECT_EQ(info.NumSubKeys, 0);
  EXPECT_FALSE(closed.HasSubKeys());
  // The list holds "One" and "Two" here and must come back empty when no key is open.
  closed.GetKeyNames(names);
  EXPECT_TRUE(names.empty());
}

TEST_F(RegistryTest, RenameValueKeepsDataAndTypeAndNeverLosesTheValue) {
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(), true));
  // A type the component has no read for, so the rename must carry over the raw type and bytes.
  // Both zeros inside the text have to survive.
  SetRaw("multi", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0b\0", 4)));
  reg.RenameValue("multi", "renamed");
  EXPECT_FALSE(reg.ValueExists("multi"));
  EXPECT_EQ(GetRaw("renamed").first, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(GetRaw("renamed").second, Utf16Bytes(std::wstring(L"a\0b\0", 4)));

  reg.WriteInteger("a", 1);
  reg.WriteInteger("b", 2);
  reg.RenameValue("a", "b");  // the new name is taken: nothing happens
  EXPECT_EQ(reg.ReadInteger("a"), 1);
  EXPECT_EQ(reg.ReadInteger("b"), 2);
  SetRaw("empty", REG_BINARY, {});
  reg.RenameValue("empty", "c");  // no data: nothing happens
  EXPECT_TRUE(reg.ValueExists("empty"));
  EXPECT_FALSE(reg.ValueExists("c"));
  reg.RenameValue("missing", "d");
  EXPECT_FALSE(reg.ValueExists("d"));

  // The system refuses the new name: the old value is still there.
  const std::string refused(20000, 'n');
  EXPECT_EQ(Outcome(refused,
                    [&] {
                      reg.RenameValue("a", refused);
                      return std::string();
                    }),
            "set");
  EXPECT_EQ(reg.ReadInteger("a"), 1);
}

TEST_F(RegistryTest, MoveKeyCopiesEverythingOnlyToANewPlace) {
  TkcRegistry reg;
  // Builds a tree that shows whether a copy is complete: a default value, a named integer, and a
  // subkey with a string of another type.
  ASSERT_TRUE(reg.OpenKey(Key("From"), true));
  reg.WriteString("", "default");
  reg.WriteInteger("n", 5);
  ASSERT_TRUE(reg.OpenKey("Sub", true));
  reg.WriteExpandString("e", "%X%");
  // Goes back to the test key, because the names given to MoveKey below are relative to the open
  // key.
  ASSERT_TRUE(reg.OpenKey(Key(), false));

  // The copy comes first because it leaves "From" in place; the move after it deletes "From".
  reg.MoveKey("From", "Copy", false);
  reg.MoveKey("From", "Moved", true);
  EXPECT_FALSE(reg.KeyExists("From"));
  for (const char* target : {"Copy", "Moved"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(GetRaw("", target).second, Utf16Bytes(L"default"));
    EXPECT_EQ(GetRaw("n", target).second, BytesOf<std::int32_t>(5));
    EXPECT_EQ(GetRaw("e", std::string(target) + "\\Sub").first, static_cast<DWORD>(REG_EXPAND_SZ));
  }

  // Nothing happens when the old key is missing, the new one exists, or the new one would lie
  // inside the old one.
  reg.MoveKey("Nowhere", "Other", true);
  EXPECT_FALSE(reg.KeyExists("Other"));
  reg.WriteInteger("marker", 1);
  ASSERT_TRUE(reg.OpenKey("Moved", false));
  // Makes the two trees differ: "Copy" keeps 5 while "Moved" has 6, so a move that wrongly
  // overwrote "Copy" would show there as 6.
  reg.WriteInteger("n", 6);
  ASSERT_TRUE(reg.OpenKey(Key(), false));
  reg.MoveKey("Moved", "Copy", true);
  EXPECT_EQ(GetRaw("n", "Copy").second, BytesOf<std::int32_t>(5));
  EXPECT_TRUE(reg.KeyExists("Moved"));
  // The small "m" is deliberate. Registry names ignore case, so this target lies inside "Moved",
  // and a comparison that respected case would miss it.
  reg.MoveKey("Moved", "moved\\Inner", true);
  EXPECT_TRUE(reg.KeyExists("Moved"));
  EXPECT_FALSE(reg.KeyExists("Moved\\Inner"));
  EXPECT_EQ(GetRaw("n", "Moved").second, BytesOf<std::int32_t>(6));
}

// Hive files need privileges the test does not hold; what the component decides itself is
// checked: a key that cannot be opened is neither saved nor restored.
TEST_F(RegistryTest, HiveOperationsOnMissingKeysFail) {
  TkcRegistry reg;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // GetTempPathA ends its result with a backslash, so the file name can follow directly.
  const std::string file = std::string(folder) + "sequora-kcbase-test.hiv";
  EXPECT_FALSE(reg.SaveKey(Key("missing"), file));
  EXPECT_FALSE(reg.RestoreKey(Key("missing"), file));
  // The hive file does not exist, so loading fails whatever privileges the test has. As nothing is
  // loaded under that name, unloading it must fail too.
  EXPECT_FALSE(reg.LoadKey("Sequora Test Hive", file + ".missing"));
  EXPECT_FALSE(reg.UnLoadKey("Sequora Test Hive"));
  // The refused save must not leave an empty file behind.
  EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace sequora::test
