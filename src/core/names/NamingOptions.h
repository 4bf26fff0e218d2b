// NamingOptions: the eight inputs of a new name, as the window's fields hold them.
#pragma once

#include <string>

namespace sequora {

// The "Allow spaces" box: unchecked removes blanks, checked keeps them, grayed makes them '_'.
enum class TSpacesState { Unchecked, Checked, Grayed };

// Field texts exactly as typed; integers are read from them at composition time.
// The defaults are the first-run values.
struct TNamingOptions {
  std::string StartAt = "1";
  std::string Count = "0";
  std::string ZeroPad = "0";
  std::string OfText = " of ";
  std::string Separator = " - ";
  std::string BaseName = "Unknown";
  bool LowerCaseExt = true;
  TSpacesState Spaces = TSpacesState::Grayed;
};

}  // namespace sequora
