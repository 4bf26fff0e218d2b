// StoredNaming: the naming values the window keeps in the registry, written by the tests that
// start the window or sequora-cli --settings from them (Windows only).
#pragma once

#include <string>

namespace sequora::test {

// The eight naming values as the settings key holds them.
struct TStoredNaming {
  std::string StartAt, Count, ZeroPad, BaseName, OfText, SeperatorText;
  bool LowerCase = false;
  std::string Spaces;  // "Yes", "No" or "Grayed": the check box's state
};

// Nothing stored: what a first start finds.
void ClearSettings();
// Writes the values under the settings key, made when missing, beside whatever is there.
void StoreNaming(const TStoredNaming& values);

}  // namespace sequora::test
