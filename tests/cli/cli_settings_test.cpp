// cli_settings_test: sequora-cli --settings starts from the naming values the window keeps in the
// registry (Windows only); the options given still win, and the registry is only read.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestKit.h"
#include "wincomponents/kcBase.h"
#include "settings/StoredSettings.h"
#include "support/StoredNaming.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

using Strings = std::vector<std::string>;

// The settings key holds what the test stores, and is gone before and after.
class CliSettings : public ::testing::Test {
 protected:
  void SetUp() override { ClearSettings(); }
  void TearDown() override { ClearSettings(); }

  // The new names of three files, in list order, with these options.
  Strings NewNames(const Strings& options) {
    Strings args{"--json"};
    args.insert(args.end(), options.begin(), options.end());
    for (const char* name : {"Beach Photo.JPG", "cat.txt", "notes"}) {
      args.push_back(dir_.Write(name, name));
    }
    const TChildResult result = RunCli(args);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    Strings names;
    for (const TJson& row : JsonRows(result.Out, false)) names.push_back(row["new"].Text);
    return names;
  }

  TempDir dir_;
};

// What a user left in the window: every naming value unlike its first-run value.
void StoreUserValues() { StoreNaming({"5", "99", "3", "Trip", "/", "-", false, "Yes"}); }

TEST_F(CliSettings, NothingStoredGivesTheFirstRunValuesAndMakesNoKey) {
  EXPECT_EQ(NewNames({"--settings"}), NewNames({}));
  TkcRegistry reg;
  EXPECT_FALSE(reg.KeyExists(kSettingsKey));
}

// The stored Count gives way to the number of rows, as in the window when files are given.
TEST_F(CliSettings, StoredValuesTakeThePlaceOfTheDefaults) {
  StoreUserValues();
  const Strings expected{"005/007-Trip.JPG", "006/007-Trip.txt", "007/007-Trip"};
  EXPECT_EQ(NewNames({"--settings"}), expected);
  EXPECT_EQ(NewNames({"--start", "5", "--pad", "3", "--base", "Trip", "--of", "/", "--sep", "-",
                      "--keep-ext", "--spaces", "keep"}),
            expected);
  EXPECT_EQ(NewNames({}),
            (Strings{"1_of_3_-_Unknown.jpg", "2_of_3_-_Unknown.txt", "3_of_3_-_Unknown"}));
}

// Options given win over stored values, wherever --settings stands among them.
TEST_F(CliSettings, OptionsGivenStillWin) {
  StoreUserValues();
  const Strings expected{"005/007-Beach_Photo.jpg", "006/007-Beach_Photo.txt",
                         "007/007-Beach_Photo"};
  EXPECT_EQ(NewNames({"--settings", "--base", "Beach Photo", "--lower-ext", "--spaces=underscore"}),
            expected);
  EXPECT_EQ(NewNames({"--base", "Beach Photo", "--lower-ext", "--spaces=underscore", "--settings"}),
            expected);
  EXPECT_EQ(NewNames({"--settings", "--count", "10", "--start", "1"}),
            (Strings{"001/010-Trip.JPG", "002/010-Trip.txt", "003/010-Trip"}));
}

// As at the window's start, a stored value that is not what it should be counts as missing.
TEST_F(CliSettings, BadStoredValuesCountAsMissing) {
  StoreUserValues();
  TkcRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  reg.WriteInteger("BaseName", 7);
  reg.WriteBinaryData("ZeroPad", {});
  reg.WriteString("LowerCase", "0");
  reg.WriteInteger("Spaces", 1);
  reg.CloseKey();
  EXPECT_EQ(NewNames({"--settings"}),
            (Strings{"5/7-Unknown.jpg", "6/7-Unknown.txt", "7/7-Unknown"}));
}

}  // namespace
}  // namespace sequora::test
