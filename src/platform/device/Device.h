#pragma once
// Facts about the device the game runs on, and the few things it can ask of it.
// The desktop build reports what the machine has; the configuration of the current
// World overrides that for testing the phone paths on a desktop (--mobile,
// --system-memory MB, --language CODE, --offline).

#include <string>
#include <string_view>

namespace engine::Device {

// Whether this is a phone (true on phone builds and with config.mobile).
bool IsMobile();

// Whether the screens take their phone layouts (a phone, or a touch-first device such as
// a phone's browser: --touch-first), while the services stay those of the build.
bool IsTouchFirst();

// Total system memory in megabytes (config.systemMemoryMB when >= 0).
int SystemMemoryMB();

// The screen's size in pixels (the output the game draws to).
struct ScreenSize {
    int width = 0;
    int height = 0;
};
ScreenSize GetScreenSize();

// A random identifier made once per installation and kept in the data directory
// (config.dataDir, file "device-id"); never derived from hardware. 32 hex digits.
// With no data directory it lasts for the process.
std::string DeviceUniqueIdentifier();

// The system language as a lower-case two-letter code ("ko", "en", "ja", "zh", ...),
// from config.language, else the system's preferred locale, else LANG; "en" if none.
std::string SystemLanguage();

// For Chinese: which script the system locale asks for.
enum class ChineseScript { Unspecified, Traditional, Simplified };
ChineseScript SystemChineseScript();

// Splits a locale such as "zh-Hant-TW", "zh_CN.UTF-8" or "ko" into its two-letter
// language and the Chinese script it implies (exposed for tests).
struct LocaleInfo {
    std::string language;  // "" if unreadable
    ChineseScript script = ChineseScript::Unspecified;
};
LocaleInfo ParseLocale(std::string_view locale);

// Whether `locale` names a real language (an ISO 639-1 code, with any region or
// script after it): "ko", "zh-Hant", "pt_BR.UTF-8"; not "xx" or "korean".
bool IsKnownLocale(std::string_view locale);

// Whether the internet can be reached (false with config.offline). The desktop
// checks for a default network route; it sends nothing.
bool IsInternetReachable();

// Opens an http or https address in the system's browser. Anything else (file:,
// javascript:, a malformed address) is refused with a log line and returns false.
// Headless runs record the address instead of starting a browser.
bool OpenURL(std::string_view url);
// Whether an address would be opened (the scheme rule above).
bool IsOpenableURL(std::string_view url);
// The last address OpenURL accepted in this process ("" if none).
const std::string& LastOpenedURL();

// Keeps the screen from dimming or locking while the game runs.
void SetKeepScreenOn(bool keepOn);
bool KeepScreenOn();

// Asks the current World to stop after this frame.
void Quit();

}  // namespace engine::Device
