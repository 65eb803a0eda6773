#pragma once
// What the server-state tests share: a state and a sink that every test stops and drains
// at its end, and waits for the events they look for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/server_process.hpp"
#include "recording_sink.hpp"

namespace orvane::test {

inline bool saw_status(const RecordingSink& sink) {
    return sink.wait_until([](const auto& events) {
        for (const auto& event : events)
            if (event.first == "orvane:status") return true;
        return false;
    });
}

inline std::size_t status_count(const RecordingSink& sink) { return sink.named("orvane:status").size(); }

// The status text a server's end is reported with: `members` (`"state":"stopped","exitCode":0`)
// and the server's process id.
inline std::string status_text(const std::string& members, std::optional<std::uint32_t> pid) {
    return "{" + members + R"(,"pid":)" + (pid ? std::to_string(*pid) : "null") + "}";
}

class ServerStateTest : public ::testing::Test {
protected:
    void TearDown() override {
        state.shutdown(sink);
        EXPECT_TRUE(state.wait_for_workers(std::chrono::seconds(60)));
    }
    RecordingSink sink;
    core::ServerProcessState state;
};

}  // namespace orvane::test
