/*
 * Tests the event queue that stands between senders and a draining side. Events are kept only for
 * names that have a listener. push returns true only for the event that must schedule a flush.
 * take_batch hands out JSON arrays of [name, payload] pairs, capped both by count and by bytes,
 * with a more flag. The underlying BoundedEventQueue limits how many entries may wait, makes
 * senders wait while it is full, and releases them on close. In one test, four threads push while
 * the test thread drains.
 */
#include "core/event_queue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using orvane::core::EventQueue;
using orvane::core::Json;

// Builds a payload shaped like one line of process output, numbered so that order can be checked.
Json log_line(int i) { return Json{{"type", "stdout"}, {"text", std::to_string(i) + "\n"}}; }

TEST(EventQueue, DropsEventsWithoutListenersAndStopsAfterUnlisten) {
    EventQueue queue;
    EXPECT_FALSE(queue.push("orvane:log", log_line(1)));
    // The dropped event left nothing to take.
    EXPECT_EQ(queue.take_batch(100, 1 << 20).count, 0u);

    const auto id = queue.listen("orvane:log");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(queue.push("orvane:log", log_line(2)));
    EXPECT_FALSE(queue.push("orvane:status", Json{{"state", "stopped"}}));  // nobody listens
    auto batch = queue.take_batch(100, 1 << 20);
    EXPECT_EQ(batch.json, R"([["orvane:log",{"type":"stdout","text":"2\n"}]])");

    // unlisten needs the id that listen returned; a wrong id leaves the listener in place.
    queue.unlisten("orvane:log", id + 99);  // unknown id: still listening
    EXPECT_TRUE(queue.listeners().has_listener("orvane:log"));
    queue.unlisten("orvane:log", id);
    EXPECT_FALSE(queue.listeners().has_listener("orvane:log"));
    EXPECT_FALSE(queue.push("orvane:log", log_line(3)));
}

TEST(EventQueue, OneFlushPerTurnAndBatchesKeepOrder) {
    EventQueue queue;
    queue.listen("orvane:log");
    queue.listen("orvane:status");
    // Only a push into an empty queue returns true and asks for one flush; pushes return false
    // until a batch has drained the queue.
    EXPECT_TRUE(queue.push("orvane:log", log_line(0)));  // first event schedules the flush
    for (int i = 1; i < 10; ++i) EXPECT_FALSE(queue.push("orvane:log", log_line(i)));
    EXPECT_FALSE(queue.push("orvane:status", Json{{"state", "stopped"}, {"exitCode", 0}}));

    auto first = queue.take_batch(4, 1 << 20);
    EXPECT_EQ(first.count, 4u);
    EXPECT_TRUE(first.more);
    EXPECT_FALSE(queue.push("orvane:log", log_line(10)));  // flush still pending

    std::vector<Json> all = Json::parse(first.json).get<std::vector<Json>>();
    // The drain goes in batches of four until more is false: the 11 events queued before the first
    // take plus the one pushed mid-drain arrive as 4 + 4 + 4, and the late event comes last.
    for (;;) {
        auto next = queue.take_batch(4, 1 << 20);
        for (auto& e : Json::parse(next.json)) all.push_back(e);
        if (!next.more) break;
    }
    ASSERT_EQ(all.size(), 12u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(all[i][1]["text"], std::to_string(i) + "\n");
    EXPECT_EQ(all[10][0], "orvane:status");
    EXPECT_EQ(all[11][1]["text"], "10\n");
    // Drained: the next event schedules a new flush.
    EXPECT_TRUE(queue.push("orvane:log", log_line(11)));
}

TEST(EventQueue, ByteCapSplitsBatchesButTakesAtLeastOne) {
    EventQueue queue;
    queue.listen("orvane:log");
    const std::string big(1000, 'x');
    queue.push("orvane:log", Json{{"type", "stdout"}, {"text", big}});
    queue.push("orvane:log", Json{{"type", "stdout"}, {"text", big}});
    // Each event is over 1000 bytes against a 100-byte cap, yet one is taken per batch, so an
    // oversized event never stalls the queue.
    auto batch = queue.take_batch(100, 100);
    EXPECT_EQ(batch.count, 1u);
    EXPECT_TRUE(batch.more);
    EXPECT_EQ(queue.take_batch(100, 100).count, 1u);
}

TEST(EventQueue, InvalidUtf8IsReplacedNotThrown) {
    EventQueue queue;
    queue.listen("orvane:log");
    // The text holds a byte that is not valid UTF-8, and the batch must carry U+FFFD in its place
    // instead of failing to serialize.
    queue.push("orvane:log", Json{{"type", "stdout"},
                                  {"text", std::string("a\xff"
                                                       "b\n")}});
    auto batch = queue.take_batch(10, 1 << 20);
    EXPECT_EQ(Json::parse(batch.json)[0][1]["text"],
              "a\xEF\xBF\xBD"
              "b\n");
}

TEST(EventQueue, SendersWaitWhileFullAndLoseNothingNorReorder) {
    // A small bound: four senders push far more than it holds while one thread drains.
    EventQueue queue(50, 1 << 20);
    queue.listen("orvane:log");
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < kEach; ++i)
                queue.push("orvane:log",
                           Json{{"type", "stdout"}, {"text", std::to_string(t) + ":" + std::to_string(i)}});
        });
    }
    std::vector<int> next(kThreads, 0);
    std::size_t total = 0;
    // The drain runs until every pushed event has arrived; an empty batch means the senders are
    // behind, so the loop yields instead of spinning.
    while (total < static_cast<std::size_t>(kThreads * kEach)) {
        auto batch = queue.take_batch(1000, 1 << 20);
        // No more than 50 entries can wait at once, so no batch exceeds 50 even though the count
        // cap is 1000.
        EXPECT_LE(batch.count, 50u);  // never more than the bound was queued
        if (batch.count == 0) {
            std::this_thread::yield();
            continue;
        }
        for (const auto& event : Json::parse(batch.json)) {
            const std::string text = event[1]["text"];
            const int t = std::stoi(text.substr(0, text.find(':')));
            EXPECT_EQ(std::stoi(text.substr(text.find(':') + 1)), next[t]++);  // each sender's order
        }
        total += batch.count;
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kEach));
}

TEST(EventQueue, ClosingReleasesWaitingSendersAndDropsLaterEvents) {
    // A queue bounded at two entries; push returns true for the entry that makes an empty queue
    // non-empty.
    orvane::core::BoundedEventQueue<int> queue(2, 1 << 20);
    EXPECT_TRUE(queue.push(1, 1));
    EXPECT_FALSE(queue.push(2, 1));
    std::thread blocked([&] { EXPECT_FALSE(queue.push(3, 1)); });  // waits: full
    // An entry larger than the byte bound still passes once the queue is empty, and the
    // draining thread may always queue without waiting.
    EXPECT_FALSE(queue.push(4, 1, false));
    // Entries 1, 2 and 4 are held while 3 is still waiting.
    EXPECT_EQ(queue.size(), 3u);
    // Closing wakes the waiting sender, whose push returns false without queuing 3; later pushes
    // are dropped the same way.
    queue.close();
    blocked.join();
    EXPECT_FALSE(queue.push(5, 1));
    auto batch = queue.take();
    EXPECT_EQ(batch.entries, (std::vector<int>{1, 2, 4}));

    orvane::core::BoundedEventQueue<int> bytes(100, 10);
    EXPECT_TRUE(bytes.push(1, 50));  // alone it may be larger than the bound
    // take(1, 10) takes the single entry even though its 50 bytes exceed the 10-byte cap.
    EXPECT_EQ(bytes.take(1, 10).entries, (std::vector<int>{1}));
}

}  // namespace
