// Utf8Text: the UTF-8 sequences in file-name bytes, which need not be valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sequora {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one (stray
// continuation byte, truncated sequence, overlong form, surrogate, or beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Whether every byte of the text belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

// The code point of one valid sequence (as Utf8SequenceLength measured it).
char32_t Utf8CodePoint(std::string_view sequence);

// Appends the UTF-8 sequence of a code point.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace sequora
