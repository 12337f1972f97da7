#pragma once
// std::from_chars for float where the standard library lacks it (libc++ of the browser
// build): the same text is accepted (no leading space or '+', no hexadecimal), the same
// nearest value is read, whatever the C locale.

#include <charconv>

namespace engine {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

}  // namespace engine
