// Compose: the rule that turns a row's index and old name into its new name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/names/NamingOptions.h"

namespace sequora {

// Characters of the signed decimal text of `value`, a minus sign included.
int DigitCount(std::int32_t value);

// The old name's extension: from its last '.' to the end when that '.' follows every path
// delimiter; empty otherwise.
std::string_view ExtensionOf(std::string_view oldName);

// Reads the options' integers once and composes any number of rows of a list of `rowCount`
// rows. Composing through one composer gives exactly what composing each row afresh gives.
class TComposer {
 public:
  TComposer(const TNamingOptions& options, std::int32_t rowCount);
  // The same with the "of N" count given (a folder numbered on its own counts its own rows).
  TComposer(const TNamingOptions& options, std::int32_t rowCount, std::int32_t count);
  std::string Compose(std::int32_t index, std::string_view oldName) const;
  // Appends the same name to `out`, leaving what is there before it.
  void AppendTo(std::string& out, std::int32_t index, std::string_view oldName) const;
  // The old name's body (its name without the extension) without the number a composition with
  // these options put at its front, or its end (TNumberPlace::End): a run of digits, the "of"
  // text and digits when they follow, and the separator, the texts as the blanks rule left
  // them. Any run of digits is a number, so that a set numbered with another width or count
  // loses its numbers too; a body without them is returned whole.
  std::string_view WithoutNumber(std::string_view body) const;

 private:
  const TNamingOptions& options_;
  std::int32_t start_;
  std::int32_t count_;
  std::int32_t width_;
  std::string total_;  // the padded total, when Count is not 0
  std::string trimmedBase_;
  std::string shownOf_;  // the Of Text and the separator as the blanks rule leaves them
  std::string shownSeparator_;
  enum class BodyKind { OldNameBody, NumberOnly, BaseBody } body_;
};

// The new name of the row at `index` of a list of `rowCount` rows.
std::string ComposeNewName(const TNamingOptions& options, std::int32_t rowCount, std::int32_t index,
                           std::string_view oldName);

}  // namespace sequora
