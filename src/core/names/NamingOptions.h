// NamingOptions: the eight inputs of a new name, as the window's fields hold them.
#pragma once

#include <cstdint>
#include <string>

namespace sequora {

// The "Allow spaces" box: unchecked removes blanks, checked keeps them, grayed makes them '_'.
enum class TSpacesState { Unchecked, Checked, Grayed };

// Where the number (with its "of" part) stands: before the name body, as the window has it, or
// after it, before the extension ("Holiday 001.jpg").
enum class TNumberPlace : std::uint8_t { Front, End };

// Field texts exactly as typed; integers are read from them at composition time.
// The defaults are the first-run values. The last two are the command line's; the window keeps
// their defaults.
struct TNamingOptions {
  std::string StartAt = "1";
  std::string Count = "0";
  std::string ZeroPad = "0";
  std::string OfText = " of ";
  std::string Separator = " - ";
  std::string BaseName = "Unknown";
  bool LowerCaseExt = true;
  TSpacesState Spaces = TSpacesState::Grayed;
  TNumberPlace NumberAt = TNumberPlace::Front;
  // Before an old name becomes the body, the number, "of" part and separator that a composition
  // with these options would have put there are taken off it, so that a numbered set can be
  // numbered again without stacking numbers ("01 - a.jpg" stays "01 - a.jpg").
  bool Renumber = false;
};

}  // namespace sequora
