#pragma once
// The short notices the services open (popup "SimpleNotice" with a translated text).

#include <string>

namespace duskhouse {

namespace ServiceNotices {
// Opens "SimpleNotice" with an already translated text.
void OpenSimpleNotice(const std::string& text);
}  // namespace ServiceNotices

}  // namespace duskhouse
