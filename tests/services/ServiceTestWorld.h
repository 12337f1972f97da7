#pragma once
// A World with the managers of the services on fakes: the bus, the data store and
// the service managers, on a temporary data directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "platform/core/World.h"
#include "services/ServiceFakes.h"

using namespace duskhouse;

namespace servicetest {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventManager;
using KestrelLibrary::EventSystem::EventParam;

class BusRecorder : public engine::Component {
public:
    struct Post {
        EVENT_TYPE type;
        EventParam param;
    };
    std::vector<Post> posts;
    void Listen(std::initializer_list<EVENT_TYPE> types) {
        for (auto t : types)
            EventLibrary::Instance()->AddListener(t, EventLibrary::OnEvent(this, &BusRecorder::OnEvent));
    }
    void OnEvent(EVENT_TYPE type, engine::Component*, const EventParam& p) { posts.push_back({type, p}); }
    int Count(EVENT_TYPE type) const {
        int n = 0;
        for (auto& p : posts) n += p.type == type;
        return n;
    }
};

struct ServiceWorld {
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    ServiceFakes::Set fakes{};
    engine::GameObject* managers = nullptr;
    BusRecorder* bus = nullptr;
    DataManager* data = nullptr;

    // A World (phone or desktop) with the bus, the data store and a recorder; fakes
    // installed unless `realServices`. Add the managers under test, then Frame().
    explicit ServiceWorld(bool mobile, bool realServices = false, std::string dataDir = "",
                          bool offline = false, std::map<std::string, std::string> flags = {}) {
        engine::EngineConfig config;
        config.extra = std::move(flags);
        config.mobile = mobile;
        config.offline = offline;
        config.dataDir = std::move(dataDir);
        world = std::make_unique<engine::World>(config);
        if (!realServices) fakes = ServiceFakes::Install(*world);
        managers = world->CreateObject("Managers");
        managers->AddComponent<EventManager>();
        data = managers->AddComponent<DataManager>();
        bus = managers->AddComponent<BusRecorder>();
        bus->Listen({EVENT_TYPE::GAIN_REWARD_ADS, EVENT_TYPE::CANCEL_REWARD_ADS, EVENT_TYPE::GAIN_IAP_PRODUCT,
                     EVENT_TYPE::CANCEL_IAP_PRODUCT});
    }
    template <class T>
    T* Add() {
        return managers->AddComponent<T>();
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) world->Frame();
    }
};

}  // namespace servicetest
