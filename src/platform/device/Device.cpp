/*
 * Answers questions about the machine by asking the current World's configuration first and the
 * system second. Locale queries run through one chain: a configured or system string is parsed,
 * then English fills in for an unreadable one. Browser requests are checked against a scheme rule
 * before SDL sees them, and the last accepted address is kept for later reading. The device
 * identifier is read from or written to the data directory once, then served from a per-directory
 * cache.
 */
#include "platform/device/Device.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/SaveFolder.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace fs = std::filesystem;

namespace engine::Device {

namespace {

// Looked up afresh on each call, so answers follow whichever World is current; with none, a
// default-constructed configuration stands in.
const EngineConfig& Config() {
    static const EngineConfig kDefaults{};
    World* w = World::CurrentOrNull();
    return w ? w->config() : kDefaults;
}

bool gKeepScreenOn = false;
std::string gLastOpenedURL;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which bytes above 0x7f can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool AllAlpha(std::string_view s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    // Empty text does not count as alphabetic, which is how ParseLocale turns away "" and "-US",
    // whose first part is empty.
    return !s.empty();
}

// Printable form of outside text for the log: control characters become '?'.
std::string Printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
    }
    return out;
}

std::string SystemLocaleString() {
    // SDL lists locales by preference, so only the first is read. The text is copied into s before
    // the array is freed.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string s;
        if (locales[0].language) {
            s = locales[0].language;
            if (locales[0].country) s += std::string("-") + locales[0].country;
        }
        SDL_free(locales);
        if (!s.empty()) return s;
    }
    return os::SystemLocaleName();
}

LocaleInfo CurrentLocale() {
    const std::string& forced = Config().language;
    LocaleInfo info = ParseLocale(forced.empty() ? SystemLocaleString() : forced);
    // A forced language that cannot be parsed also ends here: "korean" has six letters, so it
    // yields "en" and not the system's language.
    if (info.language.empty()) info.language = "en";
    return info;
}

bool IsHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Draws four 32-bit values and writes each as eight hex digits from the top down. Going digit by
// digit keeps leading zeros, so 0x2a becomes "0000002a" and the result has the 32 digits IsHex32
// demands.
std::string NewIdentifier() {
    std::random_device rd;
    std::ostringstream out;
    out << std::hex;
    for (int i = 0; i < 4; ++i) {
        uint32_t part = rd();
        for (int shift = 28; shift >= 0; shift -= 4) out << ((part >> shift) & 0xF);
    }
    return out.str();
}

// A default route (IPv4 or IPv6) on an interface that is up means a way out exists.
bool HasDefaultRoute() {
    std::error_code ec;
    // Separates "tables read, no default route" (false) from "no table could be opened" (true).
    bool readable = false;
    if (std::ifstream v4("/proc/net/route"); v4) {
        readable = true;
        std::string line;
        std::getline(v4, line);  // header
        while (std::getline(v4, line)) {
            std::istringstream in(line);
            std::string iface, dest, gateway, flags;
            if (!(in >> iface >> dest >> gateway >> flags)) continue;
            unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
            // Flags are hexadecimal text and the lowest bit marks a route that is up: "0003"
            // passes, "0002" does not. Loopback is left out because it leads nowhere outside.
            if (dest == "00000000" && (f & 0x1) && iface != "lo") return true;
        }
    }
    if (std::ifstream v6("/proc/net/ipv6_route"); v6) {
        readable = true;
        std::string line;
        while (std::getline(v6, line)) {
            std::istringstream in(line);
            std::string dest, destLen, src, srcLen, next, metric, ref, use, flags, iface;
            if (!(in >> dest >> destLen >> src >> srcLen >> next >> metric >> ref >> use >> flags >> iface))
                continue;
            unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
            // The prefix length must be zero as well, since an all-zero destination with a longer
            // prefix is not a default route.
            if (dest == std::string(32, '0') && destLen == "00" && (f & 0x1) && iface != "lo") return true;
        }
    }
    // Where the routing table cannot be read, assume the network is there and let the
    // services report their own failures.
    return !readable;
}

}  // namespace

namespace {
const FlagRegistrar kTouchFirstFlag{
    "--touch-first", "", "the phone's layouts and camera on this build (a browser on a touch-first device)"};
}  // namespace

bool IsTouchFirst() {
    // Only the key's presence counts; its value is not looked at.
    return IsMobile() || Config().extra.count("touch-first") > 0;
}

bool IsMobile() {
    // SDL's platform macros: __IPHONEOS__ is iOS (and iPadOS).
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    return true;
#else
    return Config().mobile;
#endif
}

int SystemMemoryMB() {
    // Zero is a valid override; only a negative value defers to SDL.
    if (Config().systemMemoryMB >= 0) return Config().systemMemoryMB;
    return SDL_GetSystemRAM();
}

ScreenSize GetScreenSize() {
    return {ScreenWidth(), ScreenHeight()};
}

std::string DeviceUniqueIdentifier() {
    // Keeps repeated calls in agreement even when nothing is on disk, including the case of an
    // empty directory name.
    static std::map<std::string, std::string> cache;  // by data directory
    const std::string& dir = Config().dataDir;
    if (auto it = cache.find(dir); it != cache.end()) return it->second;

    std::string id;
    if (!dir.empty()) {
        const fs::path file = os::PathFromUtf8(dir) / "device-id";
        const std::string where = os::Utf8(file);
        std::error_code ec;
        if (fs::exists(file, ec)) {
            std::ifstream in(file);
            std::getline(in, id);
            // An empty or cut-short file fails this test too, and is replaced below.
            if (!IsHex32(id)) {
                Log::Warning("Device identifier in " + where + " is damaged; making a new one");
                id.clear();
            }
        }
        if (id.empty()) {
            id = NewIdentifier();
            fs::create_directories(file.parent_path(), ec);
            // The text goes to a neighbouring temporary file that is then renamed over the real
            // one, so an interrupted write cannot leave half an identifier under the final name.
            fs::path tmp = file;
            tmp += ".tmp";
            bool ok = false;
            {
                std::ofstream out(tmp, std::ios::trunc);
                out << id << '\n';
                out.flush();
                // Checked after the flush so that a failed write shows up here. The block then
                // closes the stream before the rename.
                ok = static_cast<bool>(out);
            }
            if (ok) fs::rename(tmp, file, ec);
            if (!ok || ec) {
                fs::remove(tmp, ec);
                Log::Error("Cannot store the device identifier in " + where + "; it lasts for this run only");
            } else {
                SaveFolderChanged();
            }
        }
    } else {
        id = NewIdentifier();
    }
    // Cached even when storing failed, so the identifier stays the same for the rest of the run
    // and the write is not tried again.
    cache[dir] = id;
    return id;
}

LocaleInfo ParseLocale(std::string_view locale) {
    LocaleInfo info;
    // Drop the encoding and modifier ("zh_TW.UTF-8@euro").
    if (auto cut = locale.find_first_of(".@"); cut != std::string_view::npos) locale = locale.substr(0, cut);
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound is inclusive, so empty input still gives one empty part. For "ko" the only part
    // ends at 2, start becomes 3 and the loop stops.
    while (start <= locale.size()) {
        size_t end = locale.find_first_of("-_", start);
        if (end == std::string_view::npos) end = locale.size();
        parts.emplace_back(locale.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty() || !AllAlpha(parts[0]) || parts[0].size() < 2 || parts[0].size() > 3) return info;
    info.language = Lower(parts[0]);
    if (info.language == "zh") {
        // The first telling part wins, so a script outranks a region after it: "zh-Hans-HK" is
        // Simplified, "zh_TW" Traditional, and plain "zh" stays Unspecified.
        for (size_t i = 1; i < parts.size(); ++i) {
            std::string p = Lower(parts[i]);
            if (p == "hant" || p == "tw" || p == "hk" || p == "mo") {
                info.script = ChineseScript::Traditional;
                break;
            }
            if (p == "hans" || p == "cn" || p == "sg") {
                info.script = ChineseScript::Simplified;
                break;
            }
        }
    }
    return info;
}

bool IsKnownLocale(std::string_view locale) {
    // ISO 639-1, two letters each.
    static constexpr std::string_view kCodes =
        "aaabaeafakamanarasavayazbabebgbhbibmbnbobrbscacechcocrcscucvcydadedvdzeeeleneoeseteufafffifjfofrfy"
        "gagdglgngugvhahehihohrhthuhyhziaidieigiiikioisitiujajvkakgkikjkkklkmknkokrkskukvkwkylalblglilnlolt"
        "lulvmgmhmimkmlmnmrmsmtmynanbndnengnlnnnonrnvnyocojomorospapiplpsptqurmrnrorurwsascsdsesgsiskslsmsn"
        "sosqsrssstsusvswtatetgthtitktltntotrtstttwtyugukuruzvevivowawoxhyiyozazhzu";
    LocaleInfo info = ParseLocale(locale);
    // ParseLocale also accepts three-letter languages such as "fil"; the table holds only pairs,
    // so those stop here.
    if (info.language.size() != 2) return false;
    // Steps by two to compare whole codes only; the "ba" straddling "ab" and "ae" at the start is
    // never tested.
    for (size_t i = 0; i + 1 < kCodes.size(); i += 2)
        if (kCodes.substr(i, 2) == info.language) return true;
    return false;
}

std::string SystemLanguage() {
    return CurrentLocale().language;
}

ChineseScript SystemChineseScript() {
    LocaleInfo info = CurrentLocale();
    return info.language == "zh" ? info.script : ChineseScript::Unspecified;
}

bool IsInternetReachable() {
    if (Config().offline) return false;
    return HasDefaultRoute();
}

bool IsOpenableURL(std::string_view url) {
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;  // no spaces or control characters
    }
    std::string lower = Lower(url.substr(0, 8));
    size_t rest;
    if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    // A host must follow the scheme.
    return url.size() > rest && url[rest] != '/';
}

bool OpenURL(std::string_view url) {
    if (!IsOpenableURL(url)) {
        // The refused text may hold control characters, so it is made printable before it reaches
        // the log.
        Log::Warning("Refused to open \"" + Printable(url) + "\": only http and https addresses are opened");
        return false;
    }
    // A string_view need not end in a null, which SDL's C interface requires.
    const std::string address(url);
    // Without a World this acts as a headless run: the address is recorded and the call succeeds.
    if (Config().headless || !World::CurrentOrNull()) {
        gLastOpenedURL = address;
        Log::Info("Open URL (headless, not started): " + address);
        return true;
    }
    // SDL starts the desktop's URL handler directly (no shell in between).
    if (SDL_OpenURL(address.c_str()) != 0) {
        // A failed start leaves the previously recorded address in place.
        Log::Error("Cannot open " + address + ": " + SDL_GetError());
        return false;
    }
    gLastOpenedURL = address;
    return true;
}

const std::string& LastOpenedURL() {
    return gLastOpenedURL;
}

void SetKeepScreenOn(bool keepOn) {
    gKeepScreenOn = keepOn;
    // Applies to a window made later as well as to the one already open.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, keepOn ? "0" : "1");
    // The direct calls need a running video subsystem; before that, the hint alone carries the
    // choice.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (keepOn)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

bool KeepScreenOn() {
    return gKeepScreenOn;
}

void Quit() {
    // With no current World there is nothing to stop, and the call does nothing.
    if (World* w = World::CurrentOrNull()) w->RequestQuit();
}

}  // namespace engine::Device
