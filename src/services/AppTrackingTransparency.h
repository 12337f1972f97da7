#pragma once
// The phone OS's tracking-authorisation prompt, and the panel that explains it before
// asking. Where the OS has no such prompt the status stays NOT_DETERMINED, the
// updates do nothing and a request only logs that the platform is not supported.
// Nothing in the game opens the panel.

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace duskhouse {

namespace Orbis::Platform::Permission {

class AppTrackingTransparency {
public:
    enum class AuthorizationStatus : int32_t {
        NOT_DETERMINED = 0,
        RESTRICTED = 1,
        DENIED = 2,
        AUTHORIZED = 3
    };
    using Listener = std::function<void(AuthorizationStatus)>;

    static AuthorizationStatus TrackingAuthorizationStatus();
    // The answer arrives through OnAuthorizationRequestDone (main thread).
    static void RequestTrackingAuthorization();
    static std::string IdentifierForAdvertising();
    static void UpdateConversionValue(int value);
    static void RegisterAppForAdNetworkAttribution();

    // OnAuthorizationRequestDone: add returns an id for removal.
    static int AddAuthorizationRequestDone(Listener listener);
    static void RemoveAuthorizationRequestDone(int id);
};

class IDFAMainPanel : public engine::Component {
public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> contentsText;
    std::function<void(AppTrackingTransparency::AuthorizationStatus)> authCallback;

    // Shows the panel; its OK button asks the OS and hands the answer to the callback.
    void OpenIDFA(std::function<void(AppTrackingTransparency::AuthorizationStatus)> callback);
    void OnClickedOK();
    void ActivePanel(bool active);
};

class IDFAManager : public engine::Component {
public:
    engine::Ref<IDFAMainPanel> idfaPanel;

    void OpenIDFA(std::function<void(AppTrackingTransparency::AuthorizationStatus)> callback);
    AppTrackingTransparency::AuthorizationStatus GetNowIDFAStatus() const;
};

}  // namespace Orbis::Platform::Permission

}  // namespace duskhouse
