// The phone on the desktop (--mobile): an ad network and a store that show
// themselves on screen, answering after short delays, every callback on the main
// thread (from the services' late-frame tick).

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/services/Backends_internal.h"
#include "platform/services/ReceiptValidator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenStrip.h"
#include "platform/ui/Text.h"

namespace engine::services {

// Declared outside the unnamed namespace below, since a declaration inside it would name a
// different function local to this file. It supplies the prompt when the simulated phone is not an
// iOS one.
std::unique_ptr<ITrackingPrompt> MakeNoTrackingPrompt();

namespace {

// Timed callbacks in real seconds, run from Tick.
class Timers {
public:
    // Nothing runs from here, even with a delay of 0: the callback waits for the next Advance.
    // That is how a click handler or a Show call moves its event out of the current call and into
    // the tick.
    void After(float seconds, std::function<void()> fn) {
        pending_.push_back({now_ + seconds, std::move(fn)});
    }
    void Advance(float dt) {
        // Time moves first, so a callback due exactly now runs in this pass. Due callbacks run in
        // the order they were added, not by due time: after one long frame, a 1.0 s timer added
        // first runs before a 0.5 s timer added second.
        now_ += dt;
        // A callback may add timers: take the due ones first.
        std::vector<std::function<void()>> due;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->at <= now_) {
                due.push_back(std::move(it->fn));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        // Runs after the loop over pending_ has ended, because a push_back from a callback would
        // invalidate its iterator. A timer of 0 seconds added by a callback therefore runs in the
        // next tick, not this one.
        for (auto& fn : due) fn();
    }
    void Clear() { pending_.clear(); }

private:
    struct Entry {
        // Absolute time on the now_ clock, not seconds left. It is a double, so short frame steps
        // still add up accurately in a long session.
        double at;
        std::function<void()> fn;
    };
    double now_ = 0;
    std::vector<Entry> pending_;
};

// Small builder for the simulated screens (drawn above everything the game shows).
struct Screen {
    static constexpr int kSortingOrder = 5000;

    // Survives scene changes, so an open advertisement or purchase sheet is not lost when the game
    // loads another scene. Anchors from 0 to 1 with a zero size delta stretch it over the whole
    // canvas.
    static GameObject* Root(World& world, const std::string& name) {
        auto* root = world.CreateObject(name);
        world.DontDestroyOnLoad(root);
        auto* rt = root->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
        return root;
    }
    // Both anchors are the same point, so size is the real size and pos the offset from that
    // point. The vertical axis runs downward: anchor {1, 0} with pos {-80, 80} puts a close button
    // 80 units in from the right edge and 80 below the top.
    static RectTransform* Rect(GameObject* o, Vector2 anchor, Vector2 pos, Vector2 size,
                               Vector2 pivot = {0.5f, 0.5f}) {
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    static GameObject* Fill(World& world, GameObject* parent, const std::string& name, Color color) {
        auto* o = world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        o->AddComponent<Image>()->color = color;  // blocks the pointer from the game below
        return o;
    }
    static Image* Picture(World& world, GameObject* parent, const std::string& name, const char* sprite,
                          Vector2 anchor, Vector2 pos, Vector2 size) {
        auto* o = world.CreateObject(name, parent);
        Rect(o, anchor, pos, size);
        auto* image = o->AddComponent<Image>();
        image->sprite = Asset<Sprite>::Load(sprite);
        return image;
    }
    static Text* Label(World& world, GameObject* parent, const std::string& name, const std::string& text,
                       Vector2 anchor, Vector2 pos, Vector2 size, int fontSize, Color color) {
        auto* o = world.CreateObject(name, parent);
        Rect(o, anchor, pos, size);
        auto* t = o->AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        t->color = color;
        t->alignment = TextAnchor::MiddleCenter;
        // The text must not catch the pointer, or a click on a button's caption would land on the
        // caption instead of the button under it.
        t->raycastTarget = false;
        return t;
    }
    static Button* PushButton(World& world, GameObject* parent, const std::string& name, const char* sprite,
                              const std::string& label, Vector2 anchor, Vector2 pos, Vector2 size,
                              std::function<void()> onClick) {
        auto* image = Picture(world, parent, name, sprite, anchor, pos, size);
        auto* button = image->gameObject().AddComponent<Button>();
        button->targetGraphic = Ref<Graphic>(image);
        button->onClick.AddListener(std::move(onClick));
        // The caption is a child as large as the button, centred on it. Picture buttons such as
        // the close cross pass an empty label and get no child.
        if (!label.empty())
            Label(world, &image->gameObject(), "Label", label, {0.5f, 0.5f}, {0, 0}, size, 40,
                  Color{0.95f, 0.9f, 0.78f, 1});
        return button;
    }
    // Also empties the caller's Ref, which the guards against a second sheet, banner or alert look
    // at, so a new one can open straight away. Closing a screen that is not open does nothing.
    static void Close(Ref<GameObject>& root) {
        if (auto* o = root.Get()) o->world().Destroy(o);
        root.Reset(nullptr);
    }
};

const Color kInk{0.17f, 0.11f, 0.08f, 1};
const Color kPaper{0.95f, 0.9f, 0.78f, 1};
const Color kDark{0.04f, 0.05f, 0.1f, 0.96f};

class SimAdvertising final : public IAdvertising, public ITickable {
public:
    static constexpr float kInitSeconds = 0.3f;
    static constexpr float kLoadSeconds = 1.0f;
    static constexpr float kVideoSeconds = 5.0f;
    static constexpr float kExpireSeconds = 3.0f;
    static constexpr float kInterstitialCloseSeconds = 1.0f;

    SimAdvertising(World& world, SimulationOptions::AdOutcome outcome) : world_(world), outcome_(outcome) {}
    // The listener and timers go first so that nothing more is reported to game objects that are
    // about to disappear. The screens are only forgotten here, not destroyed, as they belong to
    // the World that is shutting down.
    void OnWorldShutdown() override {
        listener_ = nullptr;
        timers_.Clear();
        video_.Reset(nullptr);
        interstitial_.Reset(nullptr);
        banner_.Reset(nullptr);
        countdown_.Reset(nullptr);
    }

    void Initialize(const std::string&) override {
        timers_.After(kInitSeconds, [this] {
            // The listener is looked up when the timer fires, not when it is set. One registered
            // during the delay still gets the event, and one removed in the meantime is not
            // called.
            if (listener_) listener_->OnSdkInitializedEvent();
        });
    }
    void LoadPlugins(const AdUnitConfig&) override {}
    void SetListener(IAdvertisingListener* listener) override { listener_ = listener; }
    IAdvertisingListener* listener() const override { return listener_; }

    bool IsRewardedVideoReady(const std::string&) override { return rewardedReady_; }
    // Calls back about one second later. Only NoFill fails at this stage; with Fail the video
    // loads normally and the error comes when it is shown, so the game's two failure paths can be
    // tried separately.
    void LoadRewardedVideo(const std::string& unit) override {
        timers_.After(kLoadSeconds, [this, unit] {
            if (!listener_) return;
            if (outcome_ == SimulationOptions::AdOutcome::NoFill) {
                listener_->OnRewardedVideoFailedEvent(unit, "No fill");
                return;
            }
            // Set before the event, so a listener that asks IsRewardedVideoReady inside the
            // callback is told yes.
            rewardedReady_ = true;
            listener_->OnRewardedVideoLoadedEvent(unit);
            if (outcome_ == SimulationOptions::AdOutcome::Expire) {
                // Ties the expiry to this load. Say a video loads as number 1 and is shown, which
                // moves the counter to 2, and another loads as 3 before the first one's three
                // seconds are over: the old timer compares 1 with 3 and leaves the new video
                // alone.
                const int generation = ++rewardedGeneration_;
                timers_.After(kExpireSeconds, [this, unit, generation] {
                    if (!rewardedReady_ || generation != rewardedGeneration_) return;
                    rewardedReady_ = false;
                    if (listener_) listener_->OnRewardedVideoExpiredEvent(unit);
                });
            }
        });
    }
    void ShowRewardedVideo(const std::string& unit) override {
        if (!rewardedReady_ || outcome_ == SimulationOptions::AdOutcome::Fail) {
            // The flag is dropped on failure too, so a video that could not be played has to be
            // loaded again. The failure is reported from the next tick, not from inside the game's
            // own Show call.
            rewardedReady_ = false;
            timers_.After(0, [this, unit] {
                if (listener_)
                    listener_->OnRewardedVideoFailedToPlayEvent(unit, "The video could not be played");
            });
            return;
        }
        rewardedReady_ = false;
        // Cancels the waiting expiry of the video now on screen, which would otherwise match again
        // if another load finished early.
        ++rewardedGeneration_;
        OpenVideo(unit);
    }

    bool IsInterstitialReady(const std::string&) override { return interstitialReady_; }
    void LoadInterstitial(const std::string& unit) override {
        timers_.After(kLoadSeconds, [this, unit] {
            if (!listener_) return;
            // Here both outcomes fail at load, unlike the rewarded video, and differ only in the
            // error text. Expire behaves like Fill for interstitials.
            if (outcome_ == SimulationOptions::AdOutcome::NoFill ||
                outcome_ == SimulationOptions::AdOutcome::Fail) {
                listener_->OnInterstitialFailedEvent(
                    unit, outcome_ == SimulationOptions::AdOutcome::NoFill ? "No fill" : "Network error");
                return;
            }
            interstitialReady_ = true;
            listener_->OnInterstitialLoadedEvent(unit);
        });
    }
    void ShowInterstitial(const std::string& unit) override {
        // Showing one that is not loaded does nothing and reports nothing, so callers check
        // IsInterstitialReady first.
        if (!interstitialReady_) return;
        interstitialReady_ = false;
        OpenInterstitial(unit);
    }

    void RequestBanner(const std::string&, BannerPosition, AdSize size) override {
        if (outcome_ == SimulationOptions::AdOutcome::NoFill || banner_.Get()) return;
        timers_.After(kLoadSeconds * 0.5f, [this, size] {
            // Tested again when the timer fires: two requests made within the half second both
            // pass the check above, and only the first may open a banner.
            if (!banner_.Get()) OpenBanner(size);
        });
        bannerWanted_ = true;
    }
    void ShowBanner(const std::string&) override {
        if (auto* b = banner_.Get()) b->SetActive(true);
    }
    void DestroyBanner(const std::string&) override {
        // Covers a banner that is still on its way. Its timer keeps running, but OpenBanner sees
        // the flag and opens nothing.
        bannerWanted_ = false;
        Screen::Close(banner_);
    }
    void SetLocationEnabled(bool enabled) override {
        Log::Info(std::string("Simulated ads: location ") + (enabled ? "on" : "off"));
    }

    void Tick(float dt) override {
        // Timers go before the countdown, so the shown event reaches the listener before the first
        // second is counted and well before the reward.
        timers_.Advance(dt);
        // The test for time left makes the reward a one-time event: once videoLeft_ reaches 0 or
        // less, this block is not entered again for the same video.
        if (auto* counter = countdown_.Get(); counter && videoLeft_ > 0) {
            videoLeft_ -= dt;
            if (videoLeft_ <= 0) {
                counter->text = "Reward earned";
                if (listener_) listener_->OnRewardedVideoReceivedRewardEvent(videoUnit_, "Revive", 1);
            } else {
                // Counts whole seconds the way a viewer expects: 4.98 left shows 5, 4.0 shows 5,
                // 0.3 shows 1. It never shows 0, because that moment is replaced by the reward
                // text.
                counter->text = "Reward in " + std::to_string(static_cast<int>(videoLeft_) + 1);
            }
        }
    }

private:
    void OpenVideo(const std::string& unit) {
        auto& w = world_;
        auto* root = Screen::Root(w, "SimulatedRewardedVideo");
        video_.Reset(root);
        // Kept in a member because the reward and close events come later, from Tick and from a
        // click, where the unit is no longer an argument.
        videoUnit_ = unit;
        videoLeft_ = kVideoSeconds;
        Screen::Fill(w, root, "Dim", kDark);
        Screen::Picture(w, root, "Video", "ad_video", {0.5f, 0.5f}, {0, -20}, {1280, 720});
        Screen::Label(w, root, "Sponsor", "ADVERTISEMENT", {0.5f, 0}, {0, 60}, {800, 80}, 36, kPaper);
        countdown_.Reset(
            Screen::Label(w, root, "Countdown", "Reward in 5", {0.5f, 1}, {0, -70}, {800, 80}, 44, kPaper));
        Screen::PushButton(w, root, "Close", "ad_close", "", {1, 0}, {-80, 80}, {96, 96},
                           [this] { CloseVideo(); });
        timers_.After(0, [this] {
            if (listener_) listener_->OnRewardedVideoShownEvent(videoUnit_);
        });
    }
    void CloseVideo() {
        Screen::Close(video_);
        countdown_.Reset(nullptr);
        // Stops the countdown, so closing early earns no reward. The closed event is sent either
        // way; a listener tells the cases apart by whether the reward event came before it.
        videoLeft_ = 0;
        // The close comes from a click during input: report it in the services' tick.
        timers_.After(0, [this] {
            if (listener_) listener_->OnRewardedVideoClosedEvent(videoUnit_);
        });
    }
    void OpenInterstitial(const std::string& unit) {
        auto& w = world_;
        auto* root = Screen::Root(w, "SimulatedInterstitial");
        interstitial_.Reset(root);
        Screen::Fill(w, root, "Dim", kDark);
        Screen::Picture(w, root, "Poster", "ad_poster", {0.5f, 0.5f}, {0, 0}, {1280, 720});
        Screen::Label(w, root, "Sponsor", "ADVERTISEMENT", {0.5f, 0}, {0, 60}, {800, 80}, 36, kPaper);
        timers_.After(0, [this, unit] {
            if (listener_) listener_->OnInterstitialShownEvent(unit);
        });
        // The close button appears after a moment, as on a phone.
        timers_.After(kInterstitialCloseSeconds, [this, unit] {
            auto* r = interstitial_.Get();
            // The interstitial may have gone during the delay, for example at shutdown, and then
            // there is no screen to put the button on.
            if (!r) return;
            Screen::PushButton(world_, r, "Close", "ad_close", "", {1, 0}, {-80, 80}, {96, 96}, [this, unit] {
                Screen::Close(interstitial_);
                timers_.After(0, [this, unit] {
                    if (listener_) listener_->OnInterstitialDismissedEvent(unit);
                });
            });
        });
    }
    void OpenBanner(AdSize size) {
        if (!bannerWanted_) return;
        auto& w = world_;
        auto* root = Screen::Root(w, "SimulatedBanner");
        banner_.Reset(root);
        // A phone's 320 x 50 points at the bottom centre, in canvas units of a 1080-high screen.
        const float scale = 2.4f;
        // A banner of 320 x 50 becomes 768 x 120 units. The offset is minus half the height, here
        // -60, which lifts the centred picture so that its lower edge touches the bottom of the
        // screen.
        Image* banner =
            Screen::Picture(w, root, "Banner", "ad_banner", {0.5f, 1}, {0, -size.height * scale / 2},
                            {size.width * scale, size.height * scale});
        // The game's screens keep their controls out from under it.
        banner->gameObject().AddComponent<ScreenStrip>();
    }

    World& world_;
    SimulationOptions::AdOutcome outcome_;
    IAdvertisingListener* listener_ = nullptr;
    Timers timers_;
    bool rewardedReady_ = false, interstitialReady_ = false, bannerWanted_ = false;
    // Number of the current rewarded video, raised when one that can expire loads and when one is
    // shown.
    int rewardedGeneration_ = 0;
    Ref<GameObject> video_, interstitial_, banner_;
    Ref<Text> countdown_;
    std::string videoUnit_;
    float videoLeft_ = 0;
};

// One object plays the store, its controller and its extensions, which is why Initialize can pass
// itself twice to OnInitialized. A purchase goes from InitiatePurchase to the sheet, from its
// buttons to Answer, and after a delay to the listener.
class SimStore final : public IStore,
                       public IStoreController,
                       public IExtensionProvider,
                       public ITransactionHistoryExtensions,
                       public ITickable {
public:
    static constexpr float kInitSeconds = 0.5f;
    static constexpr float kAnswerSeconds = 0.5f;

    SimStore(World& world, bool ios) : world_(world), storeName_(ios ? kAppleAppStore : kGooglePlay) {}
    void OnWorldShutdown() override {
        listener_ = nullptr;
        timers_.Clear();
        sheet_.Reset(nullptr);
    }

    bool IsAvailable() const override { return true; }
    void Initialize(IStoreListener* listener, const std::vector<ProductDefinition>& products) override {
        listener_ = listener;
        // The key pair takes a moment: made on a worker while the store connects.
        if (!keys_.publicPem.size() && !pendingKeys_.valid())
            pendingKeys_ = std::async(threads::Available() ? std::launch::async : std::launch::deferred,
                                      [] { return GenerateRsaKeyPair(2048); });
        // Rebuilding the list ends the life of the pointers that WithID and All gave out, so they
        // must not be kept across a second Initialize.
        products_.clear();
        for (const auto& d : products) {
            Product p;
            p.definition = d;
            p.metadata = {"No Ads", "Removes every advertisement", "USD", 1.99, "$1.99"};
            p.availableToPurchase = true;
            products_.push_back(p);
        }
        timers_.After(kInitSeconds, [this] {
            if (listener_) listener_->OnInitialized(this, this);
        });
    }
    void ForgetListener(IStoreListener* listener) override {
        // Compares first, so an old listener that leaves late cannot remove the one that has
        // replaced it.
        if (listener_ == listener) listener_ = nullptr;
    }
    std::string ReceiptPublicKey(std::string_view) const override { return Keys().publicPem; }
    std::string BundleIdentifier() const override { return Config().bundleIdentifier; }

    const Product* WithID(const std::string& id) const override {
        for (auto& p : products_)
            if (p.definition.id == id) return &p;
        return nullptr;
    }
    std::vector<const Product*> All() const override {
        std::vector<const Product*> out;
        for (auto& p : products_) out.push_back(&p);
        return out;
    }
    void InitiatePurchase(const Product& product) override { OpenSheet(product.definition.id); }
    void ConfirmPendingPurchase(const Product&) override {}

    ITransactionHistoryExtensions* TransactionHistory() override { return this; }
    std::string GetLastStoreSpecificPurchaseErrorCode() const override { return lastCode_; }
    std::optional<std::string> GetLastPurchaseFailureDescription() const override { return lastDescription_; }

    void Tick(float dt) override { timers_.Advance(dt); }

private:
    // The store's own key pair, made once: the simulated store signs, the game checks.
    const RsaKeyPair& Keys() const {
        // Waits for the worker if it has not finished, so a very early call can stall the frame.
        // Taking the result empties the future, and later calls return the stored pair. Without a
        // prior Initialize the keys are made on the spot.
        if (keys_.publicPem.empty())
            keys_ = pendingKeys_.valid() ? pendingKeys_.get() : GenerateRsaKeyPair(2048);
        return keys_;
    }
    void OpenSheet(const std::string& productId) {
        // One sheet at a time. A second request while it is open is ignored and gets no callback
        // of its own; the answer to the first is the only one.
        if (sheet_.Get()) return;
        auto& w = world_;
        auto* root = Screen::Root(w, "SimulatedPurchaseSheet");
        sheet_.Reset(root);
        Screen::Fill(w, root, "Dim", Color{0.02f, 0.03f, 0.06f, 0.7f});
        auto* sheet = Screen::Picture(w, root, "Sheet", "store_sheet", {0.5f, 1}, {0, -260}, {1100, 520});
        auto* s = &sheet->gameObject();
        const Product* p = WithID(productId);
        // An id that is not in the catalogue shows the bare id and no price. Its buttons still
        // work, but Answer then finds no product and reports nothing.
        const std::string title =
            (p ? p->metadata.localizedTitle : productId) + "  " + (p ? p->metadata.localizedPriceString : "");
        Screen::Label(w, s, "Title", title, {0.5f, 0}, {0, 90}, {1000, 90}, 54, kInk);
        Screen::Label(w, s, "Store",
                      storeName_ == kAppleAppStore ? "App Store (simulated)" : "Google Play (simulated)",
                      {0.5f, 0}, {0, 170}, {1000, 60}, 32, kInk);
        Screen::PushButton(w, s, "Buy", "store_button", "Buy", {0.5f, 1}, {-340, -110}, {300, 110},
                           [this, productId] { Answer(productId, Outcome::Buy); });
        Screen::PushButton(w, s, "Cancel", "store_button", "Cancel", {0.5f, 1}, {0, -110}, {300, 110},
                           [this, productId] { Answer(productId, Outcome::Cancel); });
        Screen::PushButton(w, s, "Fail", "store_button", "Fail", {0.5f, 1}, {340, -110}, {300, 110},
                           [this, productId] { Answer(productId, Outcome::Fail); });
    }
    enum class Outcome { Buy, Cancel, Fail };
    void Answer(const std::string& productId, Outcome outcome) {
        Screen::Close(sheet_);
        // The product is looked up again by id after the delay instead of keeping a pointer,
        // because another Initialize may have rebuilt products_ in between.
        timers_.After(kAnswerSeconds, [this, productId, outcome] {
            Product* p = nullptr;
            for (auto& candidate : products_)
                if (candidate.definition.id == productId) p = &candidate;
            if (!listener_ || !p) return;
            switch (outcome) {
                case Outcome::Buy: {
                    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
                    // Counts up for the life of this store, giving SIM.1, SIM.2 and so on, so each
                    // purchase has its own id. It is set before the receipt is made because the
                    // signed data contains it.
                    p->transactionID = "SIM." + std::to_string(++transactions_);
                    // Signed with the private half of the pair whose public half ReceiptPublicKey
                    // returns, and for the same bundle id, so the game's receipt check runs on a
                    // real signature.
                    p->receipt = MakeSignedReceipt(storeName_, Keys().privatePem, BundleIdentifier(),
                                                   productId, p->transactionID, now);
                    if (listener_->ProcessPurchase(*p) == PurchaseProcessingResult::Complete)
                        ConfirmPendingPurchase(*p);
                    break;
                }
                case Outcome::Cancel:
                    // Code and description are stored before the callback, since a listener may
                    // ask for them inside OnPurchaseFailed. A successful purchase leaves them as
                    // they were.
                    lastCode_ = "USER_CANCELED";
                    lastDescription_ = "The purchase was cancelled";
                    listener_->OnPurchaseFailed(p, PurchaseFailureReason::UserCancelled);
                    break;
                case Outcome::Fail:
                    lastCode_ = "ERROR";
                    lastDescription_ = "The payment was declined";
                    listener_->OnPurchaseFailed(p, PurchaseFailureReason::PaymentDeclined);
                    break;
            }
        });
    }

    World& world_;
    std::string storeName_;
    IStoreListener* listener_ = nullptr;
    std::vector<Product> products_;
    mutable RsaKeyPair keys_;
    // A future from std::async waits for its task when destroyed, so dropping the store while the
    // keys are still being made blocks until the worker is done.
    mutable std::future<RsaKeyPair> pendingKeys_;
    Timers timers_;
    Ref<GameObject> sheet_;
    std::string lastCode_ = "None";
    std::optional<std::string> lastDescription_;
    int transactions_ = 0;
};

// The phone OS's tracking question (--mobile ios).
class SimTrackingPrompt final : public ITrackingPrompt, public ITickable {
public:
    explicit SimTrackingPrompt(World& world) : world_(world) {}
    // There is nothing to time here. The ITickable base is still needed, because only members that
    // have it are told about the World's shutdown.
    void Tick(float) override {}
    void OnWorldShutdown() override { alert_.Reset(nullptr); }
    bool IsSupported() const override { return true; }
    AuthorizationStatus TrackingAuthorizationStatus() override { return status_; }
    void RequestTrackingAuthorization(std::function<void(AuthorizationStatus)> done) override {
        if (status_ != AuthorizationStatus::NOT_DETERMINED || alert_.Get()) {
            // The OS asks once; later requests answer with the status.
            if (done) done(status_);
            return;
        }
        auto& w = world_;
        auto* root = Screen::Root(w, "SimulatedTrackingPrompt");
        alert_.Reset(root);
        Screen::Fill(w, root, "Dim", Color{0, 0, 0, 0.5f});
        auto* box =
            &Screen::Picture(w, root, "Alert", "os_alert", {0.5f, 0.5f}, {0, 0}, {900, 460})->gameObject();
        const std::string app = w.config().title.empty() ? "this app" : w.config().title;
        Screen::Label(
            w, box, "Question",
            "Allow \"" + app + "\" to track your activity across other companies' apps and websites?",
            {0.5f, 0}, {0, 140}, {800, 200}, 38, Color{0.1f, 0.1f, 0.1f, 1});
        // Each button keeps its own copy of done, which outlives this call. The status is stored
        // before done runs, so a callback that reads the status or the advertising identifier
        // already sees the new answer.
        auto answer = [this, done](AuthorizationStatus s) {
            status_ = s;
            Screen::Close(alert_);
            if (done) done(s);
        };
        Screen::PushButton(w, box, "Deny", "os_alert_button", "Ask App Not to Track", {0.5f, 1}, {-220, -70},
                           {420, 100}, [answer] { answer(AuthorizationStatus::DENIED); });
        Screen::PushButton(w, box, "Allow", "os_alert_button", "Allow", {0.5f, 1}, {220, -70}, {420, 100},
                           [answer] { answer(AuthorizationStatus::AUTHORIZED); });
    }
    std::string IdentifierForAdvertising() override {
        // The first identifier is given only after the player chose Allow; an unanswered prompt is
        // treated the same as a refusal.
        return status_ == AuthorizationStatus::AUTHORIZED ? "00000000-5155-4d4c-8000-000000000001"
                                                          : "00000000-0000-0000-0000-000000000000";
    }
    void UpdateConversionValue(int value) override {
        Log::Info("Simulated iOS: conversion value " + std::to_string(value));
    }
    void RegisterAppForAdNetworkAttribution() override {
        Log::Info("Simulated iOS: registered for ad attribution");
    }

private:
    World& world_;
    AuthorizationStatus status_ = AuthorizationStatus::NOT_DETERMINED;
    Ref<GameObject> alert_;
};

}  // namespace

ServiceSet MakeSimulatedPhoneServices(World& world, std::shared_ptr<LocalEventSink> sink,
                                      const SimulationOptions& options) {
    // Starts from the desktop set and replaces just the three services that behave differently on
    // a phone. The others stay as they are, so analytics and attribution events still go to the
    // shared sink.
    ServiceSet set = MakeDesktopServices(world, std::move(sink));
    set.advertising = std::make_unique<SimAdvertising>(world, options.ads);
    set.store = std::make_unique<SimStore>(world, options.ios);
    set.trackingPrompt = options.ios
                             ? std::unique_ptr<ITrackingPrompt>(std::make_unique<SimTrackingPrompt>(world))
                             : MakeNoTrackingPrompt();
    return set;
}

}  // namespace engine::services
