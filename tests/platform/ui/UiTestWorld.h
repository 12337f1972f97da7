#pragma once
// A small headless world with input and the user-interface system, and helpers to
// build canvases and elements. With `offscreen` it also renders into a hidden output
// that tests read back as pixels.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace uitest {

using namespace engine;

inline EngineConfig Config(bool offscreen, int w, int h) {
    EngineConfig c;
    c.headless = true;
    c.windowWidth = w;
    c.windowHeight = h;
    if (offscreen) RequestOffscreenOutput(c, w, h);
    return c;
}

class UiWorld {
public:
    UiWorld(bool offscreen = false, int w = 1280, int h = 720) : world(Config(offscreen, w, h)) {
        world.AddSystem(CreateInputSystem(world, world.config()));
        auto ui = CreateUISystem(world, world.config());
        this->ui = ui.get();
        world.AddSystem(std::move(ui));
        if (offscreen) {
            auto rs = CreateRenderSystem(world, world.config());
            render = rs.get();
            world.AddSystem(std::move(rs));
        }
        SetScreenSize(w, h);
        width = w;
        height = h;
    }
    ~UiWorld() { SetScreenSize(1280, 720); }

    // A canvas whose reference resolution is the screen (one unit = one pixel).
    GameObject* MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
        GameObject* o = world.CreateObject(name);
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->referenceResolution = {static_cast<float>(width), static_cast<float>(height)};
        c->sortingOrder = sortingOrder;
        return o;
    }
    // A child at (x, y) with size (w, h), anchored and pivoted at its parent's top-left.
    GameObject* MakeRect(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
        GameObject* o = world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return o;
    }
    Image* MakeImage(GameObject* parent, const std::string& name, float x, float y, float w, float h,
                     Color c = Color::white()) {
        auto* img = MakeRect(parent, name, x, y, w, h)->AddComponent<Image>();
        img->color = c;
        return img;
    }
    // Stretches a child over its whole parent.
    static void Stretch(GameObject* o) {
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        rt->anchoredPosition = {0, 0};
    }

    void Press(Vector2 p, int id = 0) { Pointer(id, PointerPhase::Press, p); }
    void DragTo(Vector2 p, int id = 0) { Pointer(id, PointerPhase::Drag, p); }
    void Release(Vector2 p, int id = 0) { Pointer(id, PointerPhase::Release, p); }
    void Pointer(int id, PointerPhase phase, Vector2 p) {
        Input::ScriptPointer({id, phase, p});
        world.Frame();
    }
    void Key(engine::Key k) {
        Input::ScriptKey(k, true);
        world.Frame();
        Input::ScriptKey(k, false);
        world.Frame();
    }

    // Renders one frame and reads it back.
    void Render() {
        world.Frame();
        ASSERT_NE(render, nullptr);
        ASSERT_NE(render->renderer(), nullptr) << "no offscreen output";
        render->renderer()->SetTarget(nullptr);
        ASSERT_TRUE(render->renderer()->ReadPixels(pixels));
    }
    std::array<int, 3> Pixel(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels in a screen rectangle brighter than `threshold` (any channel), and their summed brightness.
    int Ink(int x0, int y0, int x1, int y1, int threshold = 40, long* sum = nullptr) const {
        int n = 0;
        long s = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                auto px = Pixel(x, y);
                const int m = std::max({px[0], px[1], px[2]});
                s += m;
                if (m > threshold) ++n;
            }
        if (sum) *sum = s;
        return n;
    }

    World world;
    UISystem* ui = nullptr;
    RenderSystem* render = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace uitest
