/*
 * Turns a page address's query into command-line flags and a speed, working through it one
 * '&'-separated part at a time. Key and value are decoded only after the part has been split, so
 * an encoded '&' or '=' stays inside its value. A part that fails its check adds a line to the
 * ignored list and parsing goes on with the next, so one bad part does not spoil the others.
 */
#include "app/WebQuery.h"

#include <algorithm>
#include <cctype>

#include "platform/device/Device.h"

namespace duskhouse {

namespace {

constexpr int kMaxSpeed = 16;

// Returns -1 for anything but a hex digit. The cast to unsigned char is needed because tolower is
// undefined for most negative values.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// %XX and '+' as a form encodes them; a broken escape stays as it is.
std::string Decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            // For %41 this is 4 * 16 + 1 = 65, the letter A; the two digits are then skipped.
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A scene's name as the game's own scenes are named: letters, digits and '_'.
bool IsSceneName(const std::string& s) {
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

}  // namespace

WebQuery ParseWebQuery(std::string_view query) {
    WebQuery q;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        // With no '&' left, amp is npos and substr takes the whole rest.
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        const std::string key = Decode(part.substr(0, eq));
        const bool hasValue = eq != std::string_view::npos;
        const std::string value = hasValue ? Decode(part.substr(eq + 1)) : "";
        auto ignore = [&](const std::string& why) {
            q.ignored.push_back("'" + std::string(part) + "': " + why);
        };
        if (key == "autopilot" || key == "mobile") {
            // A browser is never the phone build: "mobile" is its layouts, not its services.
            const std::string flag = key == "mobile" ? "--touch-first" : "--autopilot";
            // A key given twice still passes its flag once.
            if (std::find(q.flags.begin(), q.flags.end(), flag) == q.flags.end()) q.flags.push_back(flag);
        } else if (key == "scene") {
            if (!IsSceneName(value)) {
                ignore("a scene is named by letters, digits and '_'");
                continue;
            }
            q.flags.insert(q.flags.end(), {"--scene", value});
        } else if (key == "language") {
            if (!engine::Device::IsKnownLocale(value)) {
                ignore("not a language code such as en, ko, ja, zh-TW or zh-CN");
                continue;
            }
            q.flags.insert(q.flags.end(), {"--language", value});
        } else if (key == "speed") {
            const bool digits =
                !value.empty() && value.size() <= 2 &&
                std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
            // The two-character limit keeps stoi within int. Text that is not all digits becomes 0
            // and is refused below, so 16 passes and 17 does not; a later valid speed replaces an
            // earlier one.
            const int n = digits ? std::stoi(value) : 0;
            if (n < 1 || n > kMaxSpeed) {
                ignore("speed is a whole number from 1 to " + std::to_string(kMaxSpeed));
                continue;
            }
            q.speed = n;
        } else {
            ignore("not a flag the page knows");
        }
    }
    return q;
}

}  // namespace duskhouse
