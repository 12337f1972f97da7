#pragma once
// Values the advertising and purchase services hand back to the game (carried on the
// event bus and stored in scene data, hence fixed 32-bit values).

#include <cstdint>
#include <string_view>

namespace duskhouse {

// What a rewarded video pays for.
enum class RewardAdsType : int32_t {
    Empty = 0,
    Revive = 1,
};

// The products on sale; the only one removes advertisements.
enum class IAPProductType : int32_t {
    NoAds = 0,
};

// Gameplay analytics events; the name sent is the enumerator's name.
enum class AnalyticsEventType : int32_t {
    enter_title = 0,
    create_map = 1,
    game_over = 2,
    game_ending = 3,
    click_retry_ads = 4,
    click_retry_start = 5,
};

// Funnel events sent by trigger objects placed in the level.
enum class FunnelEventType : int32_t {
    start_game = 0,
    gain_flash = 1,
    reach_lp_corner = 2,
    reach_first_open_door = 3,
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

constexpr std::string_view ToString(AnalyticsEventType type) {
    switch (type) {
        case AnalyticsEventType::enter_title:
            return "enter_title";
        case AnalyticsEventType::create_map:
            return "create_map";
        case AnalyticsEventType::game_over:
            return "game_over";
        case AnalyticsEventType::game_ending:
            return "game_ending";
        case AnalyticsEventType::click_retry_ads:
            return "click_retry_ads";
        case AnalyticsEventType::click_retry_start:
            return "click_retry_start";
    }
    return "Unknown";
}

constexpr std::string_view ToString(FunnelEventType type) {
    switch (type) {
        case FunnelEventType::start_game:
            return "start_game";
        case FunnelEventType::gain_flash:
            return "gain_flash";
        case FunnelEventType::reach_lp_corner:
            return "reach_lp_corner";
        case FunnelEventType::reach_first_open_door:
            return "reach_first_open_door";
    }
    return "Unknown";
}

}  // namespace duskhouse
