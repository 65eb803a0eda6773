#pragma once
// What the server-state tests share: a state and a sink that every test stops and drains
// at its end, and waits for the events they look for.

#include <gtest/gtest.h>

#include <chrono>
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
