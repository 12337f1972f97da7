#pragma once
// The short notices the services open (popup "SimpleNotice" with a translated text).

#include <string_view>

namespace ServiceNotices {
// Opens "SimpleNotice" with the translation of `localisationKey`.
void OpenSimpleNotice(std::string_view localisationKey);
}  // namespace ServiceNotices
