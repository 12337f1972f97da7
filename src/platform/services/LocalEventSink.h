#pragma once
// Where the desktop and the simulated phone put analytics and attribution events:
// one JSON object a line in a file of the data directory, so anyone can read what a
// phone build would send. Lines are formatted on the caller's thread and written by
// a worker; the file is capped (when it passes the cap it becomes "<file>.1" and a
// new one starts; when that move fails, writing stops), so it never grows without bound.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/Analytics.h"

namespace engine::services {

class LocalEventSink {
public:
    static constexpr size_t kDefaultCapBytes = 1 << 20;

    // An empty path keeps the lines in memory only (tests without a data directory).
    explicit LocalEventSink(std::string path, size_t capBytes = kDefaultCapBytes);
    ~LocalEventSink();
    LocalEventSink(const LocalEventSink&) = delete;
    LocalEventSink& operator=(const LocalEventSink&) = delete;

    // {"time":..., "service":..., "event":..., "params":{...}}
    void WriteEvent(std::string_view service, std::string_view event, std::span<const EventParameter> params);
    // {"time":..., "service":..., "call":..., "value":...}: a setting the game changed.
    void WriteCall(std::string_view service, std::string_view call, std::string_view value);
    // Blocks until every line handed in so far is in the file.
    void Flush();

    const std::string& path() const { return path_; }
    // The last lines handed in (kept for in-memory use and tests), oldest first.
    std::vector<std::string> RecentLines() const;

private:
    void Push(std::string line);
    void Run();
    void WriteBatch(std::vector<std::string>& batch);

    std::string path_;
    size_t capBytes_;
    size_t fileBytes_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::vector<std::string> pending_;
    std::vector<std::string> recent_;
    size_t written_ = 0, handedIn_ = 0;
    bool stop_ = false;
    bool warned_ = false;
    bool full_ = false;  // the file could not be rotated: writing stopped at the cap
    std::thread worker_;
};

// Appends `text` to `out` as a JSON string literal.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace engine::services
