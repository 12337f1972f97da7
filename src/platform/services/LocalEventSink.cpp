#include "platform/services/LocalEventSink.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/Threads.h"

namespace engine::services {

namespace {
constexpr size_t kRecentLines = 256;

void AppendTime(std::string& out) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    const std::tm tm = os::UtcTime(t);
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    out += buf;
}

void BeginLine(std::string& line, std::string_view service) {
    line.reserve(256);
    line += "{\"time\":\"";
    AppendTime(line);
    line += "\",\"service\":";
    AppendJsonString(line, service);
}
}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Reading bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the control-character
    // branch, so they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

LocalEventSink::LocalEventSink(std::string path, size_t capBytes)
    : path_(std::move(path)), capBytes_(capBytes) {
    if (!path_.empty()) {
        std::error_code ec;
        const std::filesystem::path file = os::PathFromUtf8(path_);
        fileBytes_ = std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0;
        if (ec) fileBytes_ = 0;
        if (threads::Available()) worker_ = std::thread([this] { Run(); });
    }
}

LocalEventSink::~LocalEventSink() {
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and going to sleep. Run empties the pending list before it returns, so the
        // join also waits for those lines.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void LocalEventSink::WriteEvent(std::string_view service, std::string_view event,
                                std::span<const EventParameter> params) {
    std::string line;
    BeginLine(line, service);
    line += ",\"event\":";
    AppendJsonString(line, event);
    line += ",\"params\":{";
    bool first = true;
    for (const auto& p : params) {
        if (!first) line += ',';
        first = false;
        AppendJsonString(line, p.name);
        line += ':';
        AppendJsonString(line, p.value);
    }
    line += "}}";
    Push(std::move(line));
}

void LocalEventSink::WriteCall(std::string_view service, std::string_view call, std::string_view value) {
    std::string line;
    BeginLine(line, service);
    line += ",\"call\":";
    AppendJsonString(line, call);
    line += ",\"value\":";
    AppendJsonString(line, value);
    line += '}';
    Push(std::move(line));
}

void LocalEventSink::Push(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (recent_.size() >= kRecentLines) recent_.erase(recent_.begin());
        recent_.push_back(line);
        if (path_.empty()) return;
        pending_.push_back(std::move(line));
        ++handedIn_;
        if (!worker_.joinable()) {
            // No worker in this build: the line is written here and now.
            std::vector<std::string> batch;
            batch.swap(pending_);
            WriteBatch(batch);
            written_ += batch.size();
            return;
        }
    }
    wake_.notify_one();
}

std::vector<std::string> LocalEventSink::RecentLines() const {
    std::lock_guard lock(mutex_);
    return recent_;
}

void LocalEventSink::Flush() {
    if (path_.empty()) return;
    std::unique_lock lock(mutex_);
    // The target is fixed on entry, so lines that other threads push during the wait do not
    // prolong it.
    const size_t target = handedIn_;
    wake_.notify_one();
    drained_.wait(lock, [&] { return written_ >= target; });
}

void LocalEventSink::Run() {
    std::vector<std::string> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        if (pending_.empty() && stop_) return;
        // Taking the whole list at once lets the file work run with the mutex released, so callers
        // never wait for the disk.
        batch.swap(pending_);
        lock.unlock();
        WriteBatch(batch);
        const size_t n = batch.size();
        batch.clear();
        lock.lock();
        // The batch counts even when the file could not be opened; otherwise Flush would wait
        // forever.
        written_ += n;
        drained_.notify_all();
    }
}

void LocalEventSink::WriteBatch(std::vector<std::string>& batch) {
    if (full_) return;
    std::ofstream out;
    auto open = [&] {
        out.open(path_, std::ios::app | std::ios::binary);
        return out.is_open();
    };
    if (!open()) {
        if (!warned_) Log::Warning("Analytics: cannot write the local event file " + path_);
        warned_ = true;
        return;
    }
    for (auto& line : batch) {
        if (fileBytes_ > 0 && fileBytes_ + line.size() + 1 > capBytes_) {
            // Keep the newest events: the full file becomes the one backup.
            out.close();
            std::error_code ec;
            std::filesystem::rename(os::PathFromUtf8(path_), os::PathFromUtf8(path_ + ".1"), ec);
            if (ec) {
                // The full file stays as it is: past the cap nothing more is written.
                full_ = true;
                Log::Warning("Analytics: cannot move the full local event file " + path_ + " to " + path_ +
                             ".1 (" + ec.message() + "); no more events are written to it");
                return;
            }
            fileBytes_ = 0;
            if (!open()) return;
        }
        out << line << '\n';
        fileBytes_ += line.size() + 1;
    }
    out.flush();
}

}  // namespace engine::services
