#pragma once
// The short notices the services open (popup "SimpleNotice" with a translated text).

#include <string>

namespace ServiceNotices {
// Opens "SimpleNotice" with an already translated text.
void OpenSimpleNotice(const std::string& text);
}  // namespace ServiceNotices
