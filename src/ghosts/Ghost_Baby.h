#pragma once
// Red light, green light. The Baby is a head resting at home. While the child is in
// its near zone a song plays; when the song stops the Baby watches for freezeTime
// seconds, and if the child moves meanwhile the song breaks off and the head flies at
// the child along the navigation surface. Leaving the near zone sends the head home.
// Its catch zone is live only while the head is away from home. The silence after the
// song reads by eye and by caption too: a cold light about the head ("WatchCue" under a
// child) is on only while it watches, and the silence has a caption of its own.

#include <string>
#include "ghosts/Ghost.h"

#include "platform/core/Sequence.h"

namespace duskhouse {

class Ghost_Baby : public Ghost {
public:
    engine::Ref<engine::GameObject> gameOverCollider;
    engine::Vector3 firstHeadPos;  // home, recorded on the first frame
    float freezeTime = 5.0f;       // seconds of watching
    bool isMoveToPlayer = false;   // the child moved while watched
    bool isPlayMugunghwa = false;  // the song plays: moving is safe
    engine::Ref<engine::AudioSource> footprintSound;
    engine::Ref<engine::AudioSource> mugunghwaSound;
    engine::Ref<engine::AudioSource> breathSound;
    bool isFirstPosHead = true;  // the head is home
    engine::SequenceHandle mugunghwaCor;
    // Shown only while the Baby watches (found by name on creation; may be missing).
    engine::Ref<engine::GameObject> watchCue;
    // The caption line for the silence while it watches (captions on); empty: none.
    std::string silenceCaptionKey;

    // Whether it watches now: home, the child near, the song over.
    bool IsWatching() const { return watching_; }

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param) override;
    void MoveDrag();
    void MoveDragEnd() {}
    // Sings, then watches, over and over.
    engine::Sequence MugunghwaCor();

    void ChangeState(GhostState targetState) override;
    void UpdateState(GhostState targetState) override;
    void GameOver() override;
    void GameRevive() override;
    void GameOverTrigger() override;

protected:
    void Awake() override;
    void Start() override;
    void ExtraEvents(std::vector<KestrelLibrary::EventSystem::EVENT_TYPE>& out) const override;

private:
    // What the Baby shows at home with the child near, by eye alone: singing, or
    // watching the child. The animator's "isSing" / "isWatch" pick the pose.
    enum class Pose { None, Sing, Watch };
    void ShowPose(Pose pose);
    Pose pose_ = Pose::None;
    void StopSong();
    void SetWatching(bool watching);
    bool watching_ = false;
    void SetCatchZoneActive(bool active);
    float HeadDistanceFromHome() const;
};

}  // namespace duskhouse
