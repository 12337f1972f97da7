// Analytics events into the local sink, and reading the permission description.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "platform/core/World.h"
#include "platform/services/LocalEventSink.h"
#include "platform/services/PermissionDocument.h"
#include "platform/services/Services.h"
#include "services/EventLogManager.h"
#include "services/PermissionManager.h"
#include "services/PermissionTypes.h"

using namespace duskhouse;

namespace {

// One analytics event with its basic parameters, on the main thread: built, formatted
// and handed to the writer; the file write happens on the writer's thread.
void BM_LogEvent(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "dh-bench-analytics";
    std::filesystem::remove_all(dir);
    {
        engine::EngineConfig config;
        config.dataDir = dir.string();
        engine::World world(config);
        auto* managers = world.CreateObject("Managers");
        managers->AddComponent<KestrelLibrary::EventSystem::EventManager>();
        managers->AddComponent<DataManager>();
        auto* log = managers->AddComponent<EventLogManager>();
        world.Frame();
        for (auto _ : state) log->SendAnalyticsEvent(AnalyticsEventType::create_map);
        state.SetItemsProcessed(state.iterations());
        // After the timed loop: the writer catches up before the world goes.
        engine::services::LocalEvents().Flush();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogEvent);

// The whole built-in description, and picking the section of a region.
void BM_ParsePermission(benchmark::State& state) {
    for (auto _ : state) {
        auto doc =
            engine::services::ParsePermissionDocument(Orbis::Content::PermissionJson::permissionJsonData);
        std::vector<std::string> names;
        for (const auto& [name, section] : doc.sections) names.push_back(name);
        auto section = Orbis::Content::PermissionManager::ChooseSection(names, "DE");
        benchmark::DoNotOptimize(section);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ParsePermission)->Unit(benchmark::kMicrosecond);

}  // namespace
