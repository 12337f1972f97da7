#pragma once
// Values the advertising and purchase services hand back to the game (carried on the
// event bus and stored in scene data, hence fixed 32-bit values).

#include <cstdint>
#include <string_view>

// What a rewarded video pays for.
enum class RewardAdsType : int32_t {
    Empty = 0,
    Revive = 1,
};

// The products on sale; the only one removes advertisements.
enum class IAPProductType : int32_t {
    NoAds = 0,
};

// The enumerator's name ("Revive"), sent as text to the attribution service.
constexpr std::string_view ToString(RewardAdsType type) {
    switch (type) {
        case RewardAdsType::Empty:
            return "Empty";
        case RewardAdsType::Revive:
            return "Revive";
    }
    return "Unknown";
}

constexpr std::string_view ToString(IAPProductType type) {
    switch (type) {
        case IAPProductType::NoAds:
            return "NoAds";
    }
    return "Unknown";
}
