// StoredNaming: the window's naming values written to its settings key.
#include "support/StoredNaming.h"

#include <gtest/gtest.h>

#include "settings/StoredSettings.h"
#include "wincomponents/kcBase.h"

namespace sequora::test {

void ClearSettings() {
  TkcRegistry reg;
  reg.DeleteKey(kSettingsKey);
  // Checks the outcome, not what DeleteKey returns, so a key that was absent from the start passes
  // too.
  ASSERT_FALSE(reg.KeyExists(kSettingsKey));
}

void StoreNaming(const TStoredNaming& values) {
  TkcRegistry reg;
  // On failure this leaves only StoreNaming, with nothing written; the calling test runs on unless
  // it checks for the failure.
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  reg.WriteString("StartAt", values.StartAt);
  reg.WriteString("Count", values.Count);
  reg.WriteString("ZeroPad", values.ZeroPad);
  reg.WriteString("BaseName", values.BaseName);
  reg.WriteString("OfText", values.OfText);
  reg.WriteString("SeperatorText", values.SeperatorText);
  reg.WriteBool("LowerCase", values.LowerCase);
  reg.WriteString("Spaces", values.Spaces);
}

}  // namespace sequora::test
