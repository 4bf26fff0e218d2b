// Version: the program's version text, the same in the About box and in sequora-cli --version.
#pragma once

namespace sequora {

// The version and its release stage ("1.0 (Beta)"), both set once in CMakeLists.txt.
inline constexpr char kVersionText[] = SEQUORA_VERSION " (" SEQUORA_RELEASE_STAGE ")";

}  // namespace sequora
