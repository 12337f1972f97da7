/*
 * Lays out the active root canvases of a world, routes pointer and key input to their elements and
 * draws them. A layout pass walks each canvas depth first and fills flat lists of graphics, clip
 * rectangles and focusable controls; hit testing, focus and drawing then work from those lists.
 * List order is draw order, so the last item is topmost. The lists hold raw pointers and are
 * rebuilt from nothing on each pass, so input lays out again before each sample and before acting
 * on a key. Drawing may start partway through the list, at the topmost graphic that hides the
 * whole output.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/ButtonFocus.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenStrip.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace engine {

namespace {

// Pixels a pointer must travel before a drag handler other than the pressed
// element takes over (a scroll view under a button).
constexpr float kDragThreshold = 10.0f;
constexpr Color kFocusColor{1.0f, 0.85f, 0.3f, 0.9f};
// Screen pixels, not canvas units: the frame is drawn around ScreenRect, so its thickness does not
// follow the canvas scale.
constexpr float kFocusWidth = 3.0f;

// Same order as the bits of TypeInfo::pointerHooks.
enum Hook : uint32_t {
    kDown = kPointerDown,
    kUp = kPointerUp,
    kClick = kPointerClick,
    kDrag = kPointerDrag,
    kEnter = kPointerEnter,
    kExit = kPointerExit,
    kHookCount
};
using HookFn = void (Component::*)(const PointerEvent&);
// Indexed by Hook, so the order here must follow the enum. The hooks are virtual, so a call
// through one of these pointers reaches the component's own override.
constexpr std::array<HookFn, kHookCount> kHooks = {&Component::OnPointerDown,  &Component::OnPointerUp,
                                                   &Component::OnPointerClick, &Component::OnDrag,
                                                   &Component::OnPointerEnter, &Component::OnPointerExit};

// Which pointer hooks a component's type overrides (recorded at registration): only
// those objects take the event, so a label inside a button lets the press through.
bool Overrides(Component* c, Hook h) {
    // Hook values are bit positions, not masks, hence the shift.
    return (c->GetType().pointerHooks >> h) & 1u;
}

// The right and bottom edges are outside: x 10 with width 20 takes 10 up to but not including 30,
// so two rectangles side by side never both claim a point.
bool ContainsPoint(const RectI& r, Vector2 p) {
    return p.x >= static_cast<float>(r.x) && p.x < static_cast<float>(r.x + r.w) &&
           p.y >= static_cast<float>(r.y) && p.y < static_cast<float>(r.y + r.h);
}

// Rectangles that do not meet give a size of 0, not a negative one: the spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and width 0. ContainsPoint then rejects every point.
RectI Intersect(const RectI& a, const RectI& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Tests in the element's own space, so rotation and scale need no handling of their own.
bool InRect(const Transform& t, const RectF& r, Vector2 p) {
    const Vector3 local = t.InverseTransformPoint({p.x, p.y, t.position().z});
    // A point that does not map to finite numbers counts as outside.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    return local.x >= r.x && local.x < r.x + r.w && local.y >= r.y && local.y < r.y + r.h;
}

// Takes the extremes of all four corners, because under rotation or a negative scale any of them
// can be the outermost. For a rotated element the result is larger than the element itself.
RectF ScreenBounds(const Transform& t, const RectF& r) {
    const Vector3 c[4] = {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x + r.w, r.y, 0}),
                          t.TransformPoint({r.x + r.w, r.y + r.h, 0}), t.TransformPoint({r.x, r.y + r.h, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& v : c) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Also true when `from` is the target itself; a null `from` (nothing was hit) gives false.
bool InChain(GameObject* from, GameObject* target) {
    for (GameObject* o = from; o; o = o->parent())
        if (o == target) return true;
    return false;
}

// Climbs from the hit object and stops at the nearest one with an enabled component that takes the
// hook, so a press on a button's label finds the button. A null `from` gives null.
GameObject* FindHandler(GameObject* from, Hook h) {
    for (GameObject* o = from; o; o = o->parent())
        for (auto& c : o->components())
            if (c->isActiveAndEnabled() && Overrides(c.get(), h)) return o;
    return nullptr;
}

// Calls hook `h` on every live component of `o` that takes it; a handler may
// destroy or deactivate anything, so targets are re-checked one by one.
void Deliver(GameObject* o, Hook h, const PointerEvent& e) {
    if (!o || !o->IsAlive()) return;
    // Collected before the first call, because a handler that adds or removes components would
    // upset a loop over the live list.
    std::vector<Ref<Component>> targets;
    for (auto& c : o->components())
        if (c->isActiveAndEnabled() && Overrides(c.get(), h)) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get(); c && c->isActiveAndEnabled())
            GuardHook(*c, engine::Hook::Pointer, [&] { (c->*kHooks[h])(e); });
}

// The layout lists last until the next pass; pointers_, focus_ and lastFocus_ live on across
// passes and therefore hold their controls through Ref.
class UISystemImpl final : public UISystem {
public:
    explicit UISystemImpl(World& world) : world_(world), alive_(std::make_shared<bool>(true)) {}
    // Switches off the callbacks left with the render system, which hold a copy of this flag
    // beside a raw `this`.
    ~UISystemImpl() override { *alive_ = false; }

    void OnInput() override {
        EnsurePass();
        const auto samples = Input::Pointers();  // copy: handlers may script more input
        // Each sample gets a fresh layout, because the handlers of the one before may have moved,
        // hidden or destroyed what this one would hit.
        for (const auto& s : samples) {
            UpdateLayout();
            switch (s.phase) {
                case PointerPhase::Press:
                    Press(s);
                    break;
                case PointerPhase::Drag:
                    Drag(s);
                    break;
                case PointerPhase::Release:
                    Release(s);
                    break;
            }
        }
        HandleKeys();
    }

    // The frame's layout, drawn or not: positions, text layout, a toggle's check mark
    // and the focus are part of the frame's result, so a run that draws (a window) and
    // one that does not (a headless replay) see the same. Drawing only reads it.
    void OnFrameEnd() override {
        UpdateLayout();
        SyncScope(TopScope());
    }

    void UpdateLayout() override {
        LayOut();
        // A strip that appeared, moved or went this pass moves what keeps clear of it:
        // lay out once more so this frame already shows it.
        const auto same = [](const RectI& a, const RectI& b) {
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        };
        // The four-iterator form also compares the counts, so a strip that came or went is seen as
        // a change. The second pass is not checked again: if it moved a strip in turn, the next
        // UpdateLayout picks that up, and one call never lays out more than twice.
        if (!std::equal(stripsNext_.begin(), stripsNext_.end(), strips_.begin(), strips_.end(), same)) {
            strips_ = stripsNext_;
            LayOut();
        }
        const auto scope = TopScope();
        menuHasArrows_ = std::any_of(scope.begin(), scope.end(),
                                     [](const Focusable* f) { return f->marker->arrowNavigation; });
    }

    // Rebuilds the lists from nothing. Elements that keep clear read strips_, the result of an
    // earlier pass, while this pass collects into stripsNext_, since a strip may be visited after
    // the elements that must avoid it.
    void LayOut() {
        stripsNext_.clear();
        items_.clear();
        // A cover is an index into the old items_. Emptying cover_ makes the next Draw search the
        // new list.
        coverFrom_ = 0;
        cover_.reset();
        clips_.clear();
        focusables_.clear();
        const int sw = ScreenWidth(), sh = ScreenHeight();
        std::vector<Canvas*> roots;
        // Only root canvases start a walk; nested ones are reached through Visit.
        for (Canvas* c : Canvas::All())
            if (&c->gameObject().world() == &world_ && c->isActiveAndEnabled() && c->isRootCanvas())
                roots.push_back(c);
        // On equal sorting orders the canvas with the higher enable serial comes later, so it is
        // drawn above the other and hit first.
        std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
            return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                      : a->enableSerial() < b->enableSerial();
        });
        for (Canvas* c : roots) {
            const float s = c->ScaleFor(sw, sh);
            c->SetCurrentScale(s);
            // Must come before Visit, which measures strips and masks in screen pixels through
            // this transform.
            PlaceCanvas(*c, sw, sh, s);
            // The screen in canvas units, centred on the origin that PlaceCanvas puts at the
            // screen's centre: 1920 x 1080 at scale 2 gives {-480, -270, 960, 540}.
            const RectF rect{-sw / s * 0.5f, -sh / s * 0.5f, sw / s, sh / s};
            if (auto* rt = c->GetComponent<RectTransform>()) rt->SetRootRect(rect);
            State st;
            st.scale = s;
            // The root is the outermost focus scope; Visit narrows it at a group or a nested
            // canvas.
            st.scope = &c->gameObject();
            Visit(&c->gameObject(), rect, st, true);
        }
    }

    void Draw(Renderer& renderer) override {
        // Still empty if the cover callback did not run for this layout. The result serves one
        // draw only, so the next draw searches again even without a layout in between.
        if (!cover_.has_value()) FindCover(renderer);
        cover_.reset();
        // What an opaque full-screen graphic hides is neither uploaded nor drawn.
        const auto visible = std::span<const Item>(items_).subspan(coverFrom_);
        // A screen without its art is worse than a moment of dark.
        if (std::any_of(visible.begin(), visible.end(),
                        [](const Item& it) { return it.alpha > 0 && it.graphic->WaitingForArt(); })) {
            // Items in a group faded to 0 do not count, so art nobody sees cannot hold the screen
            // back. The return also leaves out the focus frame.
            DrawLoadingCover(renderer, world_.time().unscaledTime);
            return;
        }
        for (const Item& it : visible) it.graphic->Rasterise({it.rect, it.alpha, it.scale});
        for (const Item& it : visible) it.graphic->Upload(renderer, {it.rect, it.alpha, it.scale});
        // Starts in step with the cleared clip, so SetClip is called only where neighbouring items
        // differ.
        int clip = -1;
        renderer.SetClip(nullptr);
        for (const Item& it : visible) {
            if (it.clip != clip) {
                clip = it.clip;
                renderer.SetClip(clip >= 0 ? &clips_[clip] : nullptr);
            }
            it.graphic->Draw(renderer, {it.rect, it.alpha, it.scale});
        }
        // Otherwise the last item's mask would cut the focus frame.
        renderer.SetClip(nullptr);
        DrawFocus(renderer);
    }

    // Costs a whole layout, so that the answer fits changes made since the last pass.
    Graphic* Raycast(Vector2 screen) override {
        UpdateLayout();
        return Hit(screen);
    }

    Selectable* focused() const override { return focus_.Get(); }
    bool focusShown() const override { return showFocus_ && focus_.Get(); }
    bool menuHasArrows() const override { return menuHasArrows_; }
    // Leaves out pointers whose press found no handler, whose target is gone, or whose press ended
    // because another element took the drag.
    int pressedPointerCount() const override {
        int n = 0;
        for (const auto& [id, p] : pointers_)
            if (p.press.Get()) ++n;
        return n;
    }

private:
    // What an element inherits from those above it. Visit takes it by value, so a change reaches
    // the descendants but not the siblings.
    struct State {
        float alpha = 1;
        bool blocks = true;
        float scale = 1;
        // An index into clips_, -1 for no mask. It stays valid while clips_ grows, which a pointer
        // would not.
        int clip = -1;
        GameObject* scope = nullptr;
    };
    struct Item {
        Graphic* graphic;
        RectF rect;
        float alpha;
        float scale;
        int clip;
        // The graphic's own raycastTarget combined with the groups above it.
        bool raycast;
    };
    struct Focusable {
        ButtonFocus* marker;
        Selectable* selectable;
        GameObject* scope;
        // The size of items_ right after the control's own graphics went in, so a control drawn
        // later never has a lower value. TopScope finds the topmost control by it.
        size_t drawIndex;
        float alpha;
    };
    // One pointer from press to release. The objects are Refs because handlers can destroy them
    // while the pointer is held down.
    struct PointerState {
        Ref<GameObject> press;
        Ref<GameObject> drag;
        std::vector<Ref<GameObject>> entered;  // the hit object and its parents at the press
        Vector2 pressPosition;
        Vector2 lastPosition;
        // Once cleared it stays so until the release: dragging back onto the button does not bring
        // its click back.
        bool clickEligible = true;
        bool dragging = false;
    };

    // Tried on each OnInput until there is a render system; passAdded_ keeps the pass from being
    // added twice.
    void EnsurePass() {
        if (passAdded_) return;
        RenderSystem* rs = GetRenderSystem();
        if (!rs) return;
        passAdded_ = true;
        // The render system may outlive this system while the world shuts down.
        std::shared_ptr<bool> alive = alive_;
        const int id = rs->AddPass(RenderStage::UI, 0, [this, alive](Renderer& r) {
            if (*alive) Draw(r);
        });
        // When this runs ahead of Draw, the answer waits in cover_ and Draw does not search a
        // second time.
        rs->SetPassCover(id, [this, alive](Renderer& r) { return *alive && FindCover(r); });
    }

    // Finds the topmost graphic of the frame's layout that hides the whole output; the
    // frame's draw starts there. True when there is one.
    bool FindCover(Renderer& renderer) {
        // Set first, so that a return without a cover draws from item 0. A cover_ of false means
        // searched and none found, which differs from empty, not searched yet.
        coverFrom_ = 0;
        cover_ = false;
        const RectF screen{0, 0, static_cast<float>(renderer.width()), static_cast<float>(renderer.height())};
        if (screen.w <= 0 || screen.h <= 0) return false;
        // Backwards, as the last item is topmost. The test comes before the decrement, so the
        // unsigned index stops after item 0.
        for (size_t i = items_.size(); i-- > 0;) {
            const Item& it = items_[i];
            if (it.clip >= 0) {
                const RectI& c = clips_[it.clip];
                // A mask that cuts into the output leaves part of it uncovered whatever the
                // graphic is: on 800 x 600 a clip of {0, 50, 800, 550} starts at y 50, so its item
                // is passed over.
                if (c.x > 0 || c.y > 0 || c.x + c.w < screen.w || c.y + c.h < screen.h) continue;
            }
            if (it.graphic->CoversOpaquely({it.rect, it.alpha, it.scale}, screen)) {
                coverFrom_ = i;
                cover_ = true;
                return true;
            }
        }
        return false;
    }

    // Makes world positions below the canvas come out in screen pixels. Each value is written only
    // if it differs, so a canvas already in place is not touched.
    void PlaceCanvas(Canvas& c, int sw, int sh, float s) {
        Transform& t = c.transform();
        const Vector3 pos{sw * 0.5f, sh * 0.5f, t.position().z};
        if (!(t.position() == pos)) t.SetPosition(pos);
        // The parent's scale is divided out so the canvas ends up at `s` overall: s = 2 under a
        // parent scaled 0.5 needs a local scale of 4. A parent axis of 0 cannot be undone, so `s`
        // is used as it is.
        Vector3 parentScale{1, 1, 1};
        if (const Transform* p = t.parent()) parentScale = p->lossyScale();
        const Vector3 scale{parentScale.x != 0 ? s / parentScale.x : s,
                            parentScale.y != 0 ? s / parentScale.y : s, 1};
        if (!(t.localScale() == scale)) t.SetLocalScale(scale);
        if (t.rotation() != 0) t.SetRotation(0);
    }

    // Adds an object's graphics before visiting its children, so children are drawn over their
    // parent and hit before it. The order inside matters too: the rectangle comes first, then
    // group and scope, then the selectables, the mask and the graphics that depend on them.
    void Visit(GameObject* o, const RectF& parentRect, State st, bool root) {
        if (!o->activeInHierarchy()) return;
        RectTransform* rt = nullptr;
        CanvasGroup* group = nullptr;
        bool mask = false, nestedCanvas = false, strip = false, keepClear = false;
        ButtonFocus* focus = nullptr;
        // Room for four graphics and four selectables per object without allocating; further ones
        // are left out of the layout.
        Graphic* graphics[4];
        int graphicCount = 0;
        Selectable* selectables[4];
        int selectableCount = 0;
        for (auto& up : o->components()) {
            Component* c = up.get();
            if (!c->IsAlive()) continue;
            // The casts match derived types too: Image and Text arrive here as Graphic, Button and
            // Slider below as Selectable.
            if (auto* x = dynamic_cast<Graphic*>(c)) {
                if (graphicCount < 4 && x->enabled()) graphics[graphicCount++] = x;
            } else if (auto* s = dynamic_cast<Selectable*>(c)) {
                if (selectableCount < 4 && s->enabled()) selectables[selectableCount++] = s;
            } else if (auto* r = dynamic_cast<RectTransform*>(c)) {
                // Taken whether enabled or not, unlike the other components here.
                rt = r;
            } else if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
                // The first enabled group counts; a second one on the same object is ignored.
                if (g->enabled() && !group) group = g;
            } else if (dynamic_cast<RectMask2D*>(c)) {
                mask = mask || c->enabled();
            } else if (dynamic_cast<ScreenStrip*>(c)) {
                strip = strip || c->enabled();
            } else if (dynamic_cast<KeepClearOfStrips*>(c)) {
                keepClear = keepClear || c->enabled();
            } else if (auto* f = dynamic_cast<ButtonFocus*>(c)) {
                if (f->enabled()) focus = f;
            } else if (dynamic_cast<Canvas*>(c)) {
                nestedCanvas = !root && c->enabled();
            }
        }
        // An object without a RectTransform hands its parent's rectangle on to its children
        // unchanged.
        RectF rect = parentRect;
        // A root's rectangle was set by LayOut already; only the elements below it resolve against
        // a parent.
        if (rt) {
            if (!root)
                rt->Resolve(keepClear && o->parent() ? ClearOfStrips(*o->parent(), parentRect) : parentRect);
            rect = rt->rect();
        }
        if (strip) {
            // Goes into stripsNext_ because ClearOfStrips reads strips_ during this same pass.
            const RectF b = ScreenBounds(o->transform(), rect);
            stripsNext_.push_back({static_cast<int>(std::floor(b.x)), static_cast<int>(std::floor(b.y)),
                                   static_cast<int>(std::ceil(b.w)), static_cast<int>(std::ceil(b.h))});
        }
        if (group) {
            // Group alphas multiply: 0.5 inside 0.5 gives 0.25. With ignoreParentGroups the
            // group's own 0.5 stands.
            st.alpha = group->ignoreParentGroups ? group->alpha : st.alpha * group->alpha;
            // A single non-blocking group above is enough to let pointers through, unless a group
            // further down starts afresh.
            st.blocks =
                group->ignoreParentGroups ? group->blocksRaycasts : st.blocks && group->blocksRaycasts;
        }
        // A group or nested canvas opens a focus scope of its own, so keys pressed over a popup
        // that has one stay inside the popup.
        if (group || nestedCanvas) st.scope = o;
        // Selectables first: their tint and a slider's fill anchors apply this frame.
        for (int i = 0; i < selectableCount; ++i) selectables[i]->UpdateVisual();
        // Comes before the graphics, so the mask also clips those on its own object.
        if (mask) {
            const RectF b = ScreenBounds(o->transform(), rect);
            // Rounded outwards edge by edge, so pixels covered in part stay visible: edges at 10.4
            // and 30.2 give x 10 and width 31 - 10 = 21.
            RectI r{static_cast<int>(std::floor(b.x)), static_cast<int>(std::floor(b.y)), 0, 0};
            r.w = static_cast<int>(std::ceil(b.x + b.w)) - r.x;
            r.h = static_cast<int>(std::ceil(b.y + b.h)) - r.y;
            // An inner mask can only narrow the outer one, so testing the innermost clip is enough
            // everywhere else.
            if (st.clip >= 0) r = Intersect(r, clips_[st.clip]);
            clips_.push_back(r);
            st.clip = static_cast<int>(clips_.size()) - 1;
        }
        for (int i = 0; i < graphicCount; ++i) {
            Graphic* g = graphics[i];
            const UIDrawContext ctx{rect, st.alpha, st.scale};
            g->Prepare(ctx);
            items_.push_back({g, rect, st.alpha, st.scale, st.clip, st.blocks && g->raycastTarget});
        }
        // Selectables on one object share its marker. Without a ButtonFocus a control takes
        // pointers but never the key focus.
        if (focus)
            for (int i = 0; i < selectableCount; ++i)
                focusables_.push_back({focus, selectables[i], st.scope, items_.size(), st.alpha});
        for (GameObject* child : o->children()) Visit(child, rect, st, false);
    }

    // The parent's rectangle less what of it lies under a strip along the bottom or the
    // top edge of the screen (over the same columns), in the parent's units.
    RectF ClearOfStrips(GameObject& parent, RectF r) const {
        if (strips_.empty() || r.h <= 0) return r;
        // The parent was resolved earlier in this pass, so its transform is up to date.
        const RectF b = ScreenBounds(parent.transform(), r);
        if (b.h <= 0) return r;
        const float sh = static_cast<float>(ScreenHeight());
        // Strips are in pixels, the result in units: a parent 540 units high that shows on 1080
        // pixels gives 0.5, so a strip over its lowest 100 pixels takes away 50 units.
        const float unitsPerPixel = r.h / b.h;
        float top = 0, bottom = 0;
        for (const RectI& s : strips_) {
            const float x0 = static_cast<float>(s.x), x1 = static_cast<float>(s.x + s.w);
            const float y0 = static_cast<float>(s.y), y1 = static_cast<float>(s.y + s.h);
            // A strip wholly to the left or right of the parent takes nothing from it.
            if (x1 <= b.x || x0 >= b.x + b.w) continue;
            // One pixel of slack on either screen edge, as strip rectangles are rounded to whole
            // pixels. Of several strips along an edge the deepest counts, not their sum.
            if (y1 >= sh - 1) bottom = std::max(bottom, b.y + b.h - y0);
            if (y0 <= 1) top = std::max(top, y1 - b.y);
        }
        top = std::max(0.0f, top) * unitsPerPixel;
        bottom = std::max(0.0f, bottom) * unitsPerPixel;
        // Strips that would leave no height are ignored, so the rectangle never turns inside out.
        if (top + bottom >= r.h) return r;
        return {r.x, r.y + top, r.w, r.h - top - bottom};
    }

    // Returns the topmost raycast target even if nothing takes its events, so a plain panel
    // shields what lies under it. It searches all items and not just those from coverFrom_ on: a
    // cover that is no raycast target hides graphics from view but not from pointers.
    Graphic* Hit(Vector2 p) const {
        for (size_t i = items_.size(); i-- > 0;) {
            const Item& it = items_[i];
            if (!it.raycast) continue;
            if (it.clip >= 0 && !ContainsPoint(clips_[it.clip], p)) continue;
            if (InRect(it.graphic->transform(), it.rect, p)) return it.graphic;
        }
        return nullptr;
    }

    void Press(const PointerSample& s) {
        if (pointers_.count(s.pointerId)) {
            // A press without the release of the one before: end that one here first.
            PointerSample end = s;
            end.phase = PointerPhase::Release;
            Release(end);
            // The handlers that Release ran may have changed anything, and Hit needs current
            // items.
            UpdateLayout();
        }
        Graphic* hit = Hit(s.position);
        GameObject* hitObject = hit ? &hit->gameObject() : nullptr;
        PointerState st;
        st.pressPosition = st.lastPosition = s.position;
        const PointerEvent e{s.pointerId, s.position, s.position, {0, 0}};
        for (GameObject* o = hitObject; o; o = o->parent()) st.entered.emplace_back(o);
        // An object that takes only clicks must be remembered as pressed as well, or Release would
        // have nothing to click.
        GameObject* press = FindHandler(hitObject, kDown);
        if (!press) press = FindHandler(hitObject, kClick);
        st.press = press;
        GameObject* drag = FindHandler(hitObject, kDrag);
        st.drag = drag;
        // If the pressed element handles drags itself, as a slider does, it follows the pointer
        // from the first move, with no threshold.
        st.dragging = drag && drag == press;
        // Stored before the handlers run, so one that asks pressedPointerCount already sees this
        // press.
        pointers_[s.pointerId] = st;
        // A press on the interface hides the focus frame; a press that hits nothing leaves it.
        if (hitObject) showFocus_ = false;
        for (auto& r : st.entered) Deliver(r.Get(), kEnter, e);
        Deliver(press, kDown, e);
    }

    void Drag(const PointerSample& s) {
        auto it = pointers_.find(s.pointerId);
        if (it == pointers_.end()) return;
        PointerState& st = it->second;
        // Must be built before lastPosition moves on, as the delta is the step since the previous
        // sample.
        const PointerEvent e{s.pointerId, s.position, st.pressPosition, s.position - st.lastPosition};
        st.lastPosition = s.position;
        GameObject* drag = st.drag.Get();
        if (!drag) return;
        if (!st.dragging) {
            // Measured straight from the press, not along the path: from (100, 100) to (106, 108)
            // is exactly 10, which starts the drag.
            if (Vector2::Distance(s.position, st.pressPosition) < kDragThreshold) return;
            st.dragging = true;
            // Another element takes the drag: the press ends without a click.
            GameObject* press = st.press.Get();
            // Cleared before the call, so Release does not send a second up event.
            st.press = nullptr;
            st.clickEligible = false;
            Deliver(press, kUp, e);
        }
        // The first event carries only the latest step as its delta; movement spent below the
        // threshold shows only in the distance from the press position.
        Deliver(drag, kDrag, e);
    }

    void Release(const PointerSample& s) {
        auto it = pointers_.find(s.pointerId);
        if (it == pointers_.end()) return;
        // Taken out of the map before the handlers run, so to them this press is already over.
        PointerState st = std::move(it->second);
        pointers_.erase(it);
        Graphic* hit = Hit(s.position);
        GameObject* hitObject = hit ? &hit->gameObject() : nullptr;
        GameObject* press = st.press.Get();
        // Releasing over a child, such as a button's label, still counts as inside.
        const bool inside = press && InChain(hitObject, press);
        const PointerEvent e{s.pointerId, s.position, st.pressPosition, s.position - st.lastPosition};
        // Leaving is not reported while the pointer moves: objects entered at the press hear of it
        // only here, and those still under the pointer get no exit.
        if (!inside)
            for (auto& r : st.entered)
                if (GameObject* o = r.Get(); o && !InChain(hitObject, o)) Deliver(o, kExit, e);
        Deliver(press, kUp, e);
        // The nearest click handler must be the pressed element itself: a release over a child
        // that takes clicks of its own clicks neither of them.
        if (inside && st.clickEligible && FindHandler(hitObject, kClick) == press) Deliver(press, kClick, e);
    }

    // The live marked controls of this layout and the topmost one's scope, sorted by
    // focus order; empty when nothing takes the focus.
    std::vector<const Focusable*> TopScope() const {
        // The result points into focusables_, so it must not be used after the next LayOut.
        std::vector<const Focusable*> live;
        // Asked again here, because a handler may have disabled a control since the layout.
        for (const auto& f : focusables_)
            if (f.selectable->isActiveAndEnabled() && f.selectable->IsInteractable() && f.alpha > 0.01f)
                live.push_back(&f);
        if (live.empty()) return live;
        const Focusable* top = *std::max_element(
            live.begin(), live.end(),
            [](const Focusable* a, const Focusable* b) { return a->drawIndex < b->drawIndex; });
        std::vector<const Focusable*> scope;
        for (const Focusable* f : live)
            if (f->scope == top->scope) scope.push_back(f);
        // Controls with equal order follow the order in which they were drawn.
        std::stable_sort(scope.begin(), scope.end(), [](const Focusable* a, const Focusable* b) {
            return a->marker->order != b->marker->order ? a->marker->order < b->marker->order
                                                        : a->drawIndex < b->drawIndex;
        });
        return scope;
    }

    // Keeps the focus in the top scope: a scope coming back (a notice over it closed)
    // gets back the control that had the focus there, so the player's place is kept.
    void SyncScope(const std::vector<const Focusable*>& scope) {
        // With no scope the focus stays as it is, and HandleKeys is what clears it.
        if (scope.empty()) return;
        GameObject* scopeObject = scope.front()->scope;
        Selectable* current = focus_.Get();
        const auto in = [&](Selectable* s) {
            return s && std::any_of(scope.begin(), scope.end(),
                                    [&](const Focusable* f) { return f->selectable == s; });
        };
        if (in(current)) {
            lastFocus_[scopeObject] = focus_;
            return;
        }
        auto it = lastFocus_.find(scopeObject);
        // The remembered control counts only if it is still live in this scope. If not, focus_ may
        // point outside the scope: DrawFocus then shows nothing, and the next key the scope
        // answers picks a new control.
        if (it != lastFocus_.end() && in(it->second.Get())) focus_ = it->second;
        // The keys may be objects that are gone; they are compared but never dereferenced, and an
        // entry leaves the map with its control.
        std::erase_if(lastFocus_, [](const auto& kv) { return !kv.second.Get(); });
    }

    void HandleKeys() {
        const bool tab = Input::GetKeyDown(Key::Tab);
        const bool enter = Input::GetKeyDown(Key::Enter);
        const bool cancel = Input::GetKeyDown(Key::Escape);
        const bool left = Input::GetKeyDown(Key::Left), right = Input::GetKeyDown(Key::Right);
        const bool up = Input::GetKeyDown(Key::Up), down = Input::GetKeyDown(Key::Down);
        // Leaves before the layout, so a frame without these keys does not pay for one here.
        if (!tab && !enter && !cancel && !up && !down && !left && !right) return;
        UpdateLayout();
        std::vector<const Focusable*> scope = TopScope();
        if (scope.empty()) {
            focus_ = nullptr;
            return;
        }
        // Comes before the search below, so a scope that has just come back starts from its
        // remembered control.
        SyncScope(scope);
        auto current = std::find_if(scope.begin(), scope.end(),
                                    [&](const Focusable* f) { return f->selectable == focus_.Get(); });
        // The arrows (the gamepad's d-pad) step through scopes that ask for it, so a
        // menu works without Tab; elsewhere they stay the walking keys. Left and Right
        // step a focused slider instead.
        const bool arrows = std::any_of(scope.begin(), scope.end(),
                                        [](const Focusable* f) { return f->marker->arrowNavigation; });
        auto* slider = current != scope.end() ? dynamic_cast<Slider*>((*current)->selectable) : nullptr;
        // Left and Right belong to a focused slider only while the frame shows. With it hidden
        // they count as navigation, so the first press reveals the slider without changing its
        // value.
        const bool sideways = (left || right) && !(slider && showFocus_);
        const bool next = tab || (arrows && (down || (right && sideways)));
        const bool previous = arrows && (up || (left && sideways));
        // The last term lets Left and Right reach a slider in a scope without arrow navigation.
        if (!tab && !enter && !cancel && !next && !previous && !((left || right) && showFocus_)) return;
        // With no valid focus the key only places it, on the default control or else the first in
        // order. Enter still submits the control chosen this way.
        if (current == scope.end()) {
            current = std::find_if(scope.begin(), scope.end(),
                                   [](const Focusable* f) { return f->marker->isDefault; });
            if (current == scope.end()) current = scope.begin();
            focus_ = (*current)->selectable;
        } else if ((next || previous) && showFocus_) {
            // Both directions wrap: of three controls, next from the third gives the first, and
            // previous from the first gives the third. While the frame is hidden this branch is
            // skipped, so the first key shows the focus without moving it.
            if (next) {
                ++current;
                if (current == scope.end()) current = scope.begin();
            } else {
                if (current == scope.begin()) current = scope.end();
                --current;
            }
            focus_ = (*current)->selectable;
        }
        // The first key the scope answers shows where the focus is.
        if (next || previous) showFocus_ = true;
        lastFocus_[(*current)->scope] = focus_;
        Selectable* target = focus_.Get();
        // `slider` was looked up before the focus moved; the comparison keeps a key that came with
        // Tab from stepping the control just left.
        if (slider && slider == target && showFocus_ && (left || right) && !sideways)
            slider->Step(right ? 1 : -1);
        if (enter && target) target->Submit();
        // The first cancel control in focus order answers Escape, wherever the focus is.
        if (cancel)
            for (const Focusable* f : scope)
                if (f->marker->isCancel) {
                    f->selectable->Submit();
                    break;
                }
    }

    void DrawFocus(Renderer& renderer) {
        if (!showFocus_) return;
        const std::vector<const Focusable*> scope = TopScope();
        Selectable* s = focus_.Get();
        if (!s || !s->isActiveAndEnabled()) return;
        // A popup that took the scope hides the frame of the control left below it.
        if (std::none_of(scope.begin(), scope.end(), [&](const Focusable* f) { return f->selectable == s; }))
            return;
        auto* rt = s->GetComponent<RectTransform>();
        if (!rt) return;
        const RectF b = rt->ScreenRect();
        const float w = kFocusWidth;
        // Four bars outside the control; the top and bottom ones are longer by two widths to fill
        // the corners. A control at {100, 50, 200, 40} gets {97, 47, 206, 3} on top.
        renderer.FillRect({b.x - w, b.y - w, b.w + 2 * w, w}, kFocusColor);
        renderer.FillRect({b.x - w, b.y + b.h, b.w + 2 * w, w}, kFocusColor);
        renderer.FillRect({b.x - w, b.y, w, b.h}, kFocusColor);
        renderer.FillRect({b.x + b.w, b.y, w, b.h}, kFocusColor);
    }

    World& world_;
    std::shared_ptr<bool> alive_;
    bool passAdded_ = false;
    std::vector<Item> items_;
    size_t coverFrom_ = 0;       // first item drawn: the topmost that covers the output
    std::optional<bool> cover_;  // FindCover ran on this layout (and found a cover)
    // In screen pixels, each already cut by the masks above it.
    std::vector<RectI> clips_;
    // Screen rectangles of the strips (ScreenStrip) as of the last layout, and this pass's.
    std::vector<RectI> strips_, stripsNext_;
    std::vector<Focusable> focusables_;
    // By pointer id; an entry lasts from the press to its release.
    std::map<int, PointerState> pointers_;
    Ref<Selectable> focus_;
    // The control last focused in each scope (scope objects may go; the map is small).
    std::map<GameObject*, Ref<Selectable>> lastFocus_;
    // focus_ keeps its control while this is false, so the frame comes back where it was.
    bool showFocus_ = false;
    bool menuHasArrows_ = false;  // as of the last layout
};

const SystemRegistrar kUISystem{
    "ui", 150, [](World& world, const EngineConfig& config) -> std::unique_ptr<EngineSystem> {
        return CreateUISystem(world, config);
    }};

}  // namespace

// Null when there is no current world, so callers must check.
UISystem* UISystem::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<UISystem>() : nullptr;
}

std::unique_ptr<UISystem> CreateUISystem(World& world, const EngineConfig&) {
    return std::make_unique<UISystemImpl>(world);
}

}  // namespace engine
