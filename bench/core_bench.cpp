// The event bus against calling the same listener methods directly.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace duskhouse;

using namespace KestrelLibrary::EventSystem;

namespace {

struct BenchListener {
    int hits = 0;
    // Not inlined, so both sides pay for a real call into the same method.
    [[gnu::noinline]] void OnEvent(EVENT_TYPE, engine::Component*, const EventParam& param) {
        // The result depends on the parameter, and DoNotOptimize makes the compiler produce the
        // updated count on every call.
        hits += param.IsNone() ? 1 : 2;
        benchmark::DoNotOptimize(hits);
    }
};

void BM_PostNotification(benchmark::State& state) {
    engine::World world;
    auto* bus = world.CreateObject("Managers")->AddComponent<EventManager>();
    // Sized in full before binding, because the bus is given the address of each element and a
    // later reallocation would leave those addresses dangling.
    std::vector<BenchListener> listeners(static_cast<size_t>(state.range(0)));
    for (auto& l : listeners)
        bus->AddListener(EVENT_TYPE::MOVE_DRAG, EventLibrary::OnEvent::Of<&BenchListener::OnEvent>(&l));
    const EventParam param(engine::Vector3{1, 0, 0});
    // Registration is done by now, so the timing covers only the posting to listeners already on
    // the bus.
    for (auto _ : state) {
        bus->PostNotification(EVENT_TYPE::MOVE_DRAG, nullptr, param);
        benchmark::ClobberMemory();
    }
    // Counts deliveries rather than posts: with 100 listeners, 1,000 iterations give 100,000
    // items, so the item rate compares across listener counts and with the direct calls.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostNotification)->Arg(1)->Arg(10)->Arg(100);

// The same with listeners bound at run time (EventLibrary::OnEvent(this, &T::OnEvent)).
void BM_PostNotificationRuntimeBound(benchmark::State& state) {
    engine::World world;
    auto* bus = world.CreateObject("Managers")->AddComponent<EventManager>();
    std::vector<BenchListener> listeners(static_cast<size_t>(state.range(0)));
    for (auto& l : listeners)
        bus->AddListener(EVENT_TYPE::MOVE_DRAG, EventLibrary::OnEvent(&l, &BenchListener::OnEvent));
    const EventParam param(engine::Vector3{1, 0, 0});
    for (auto _ : state) {
        bus->PostNotification(EVENT_TYPE::MOVE_DRAG, nullptr, param);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostNotificationRuntimeBound)->Arg(1)->Arg(10)->Arg(100);

// The floor for both bus benchmarks: the same method, arguments and listener counts, with no world
// or bus involved.
void BM_DirectCalls(benchmark::State& state) {
    std::vector<BenchListener> listeners(static_cast<size_t>(state.range(0)));
    // Each receiver is reached through a stored pointer, so the loop still loads its target from
    // memory before the call.
    std::vector<BenchListener*> targets;
    for (auto& l : listeners) targets.push_back(&l);
    const EventParam param(engine::Vector3{1, 0, 0});
    for (auto _ : state) {
        for (BenchListener* l : targets) l->OnEvent(EVENT_TYPE::MOVE_DRAG, nullptr, param);
        // Makes the compiler treat memory as read and changed here, so writes to the listeners
        // cannot be put off across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectCalls)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
