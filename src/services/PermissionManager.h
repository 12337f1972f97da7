#pragma once
// The first-start terms-and-privacy notice: picks the description's section by the
// device's region, shows its clauses, stores the choices ("PermissionSaveData") and
// switches the services' tracking by the EU's optional privacy clause. Later starts
// find the stored choices and report PermissionEnded without showing anything.
//
//   PermissionManager::Instance()->OnPermission([](PermissionState s) { ...go on... });

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/text/Font.h"
#include "platform/ui/RectTransform.h"
#include "services/PermissionPopup.h"
#include "services/PermissionToast.h"
#include "services/PermissionTypes.h"

namespace duskhouse {

namespace Orbis::Content {

class PermissionManager : public engine::Component {
public:
    using Callback = std::function<void(PermissionState)>;

    static constexpr float kNotchRatio = 1.78f;
    static constexpr float kNotchHeight = 200.0f;
    static constexpr float kDestroyDelaySeconds = 5.0f;
    static constexpr const char* kNoticeResource = "Orbis/UI/Permission";
    static constexpr const char* kViewResource = "Orbis/UI/PermissionView";
    static const std::array<std::string_view, 28> EU_CODES;

    std::vector<PermissionData> listPermissionDatas;
    engine::Ref<engine::RectTransform> canvas, panelNotch, panelBase;
    engine::Ref<PermissionPopup> permissionPopup;
    engine::Ref<PermissionToast> permissionToast;
    std::string strTitle, strAllAgree, strStart, strAgree, strDisagree, strAgainSetting, strTimeFormat;
    Callback endCallback;
    engine::Asset<engine::Font> textFont;
    int GDPRIndex = -1;
    std::string regionKey = "US";
    engine::Ref<engine::GameObject> popupSource;
    std::optional<std::vector<PermissionResultData>> listClauseState;
    // The description the notice reads: the one built into the program.
    std::string_view description = PermissionJson::permissionJsonData;

    // The manager, created (and kept across scenes) when the scene has none.
    static PermissionManager* Instance();

    // The title's entry: PermissionEnded at once when choices are stored, else the notice.
    void OnPermission(Callback callback);
    // Shows the view-only notice again (forgetting the choices held in memory).
    void OnForcePermission(Callback callback);
    void StartPermissionPopup(Callback callback, bool justView);
    void LoadLocalData();
    void SaveLocalData();
    // Whether tracking may be switched on.
    bool CheckGDPR() const;
    const engine::Asset<engine::Font>& GetFont() const { return textFont; }
    const std::optional<std::vector<PermissionResultData>>& GetPermissionResultData() const {
        return listClauseState;
    }
    void OnToastAgree(const std::vector<std::string>& labels);
    void OnToastDisagree(const std::string& label);
    void OnPopupEnded(const std::vector<PermissionResultData>& choices);
    void ClosePopup();
    void EndPermission(PermissionState state);

    // The stored text for a list of choices ("175;True;192;False;").
    static std::string FormatChoices(const std::vector<PermissionResultData>& choices);
    // The description section a region reads: its own, "EU" for an EU code, else "US".
    static std::optional<std::string> ChooseSection(const std::vector<std::string>& sections,
                                                    const std::string& regionCode);
    // A date pattern with MM, dd, yyyy, hh (12-hour), HH, mm and ss.
    static std::string FormatTime(const std::string& pattern, const std::tm& time);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void AdjustNotch();
    std::string NowText() const;
    static inline engine::Ref<PermissionManager> inst;
};

// The services' tracking switches, set together when a notice ends.
struct GDPRActive {
    static void Action(bool state);
};

}  // namespace Orbis::Content

}  // namespace duskhouse
