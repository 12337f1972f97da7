#include "platform/core/FloatChars.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
#if defined(_LIBCPP_VERSION)
    std::from_chars_result fail{first, std::errc::invalid_argument};
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // What from_chars refuses and strtof would take.
    if (p == last ||
        !((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return fail;
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = 0;
        return {p + 1, std::errc()};  // "0" and then an 'x' from_chars stops at
    }
    std::string text(first, last);
    // strtof reads the locale's decimal point; the game's texts always use '.'.
    if (const std::lconv* lc = std::localeconv(); lc && lc->decimal_point && lc->decimal_point[0] != '.')
        return fail;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return fail;
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace engine
