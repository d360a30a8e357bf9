/*
 * Tests CoalescedWrites, which runs scheduled writes on a worker and drops a write still waiting
 * when a newer one is scheduled. Journal records which writes ran, under a mutex, and can hold its
 * first write at a gate so that later writes queue behind it. flush is expected to wait, then
 * answer the last write's result. Destroying the object is expected to run the write still
 * waiting.
 */
#include "platform/foundation/CoalescedWrites.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using foundation::CoalescedWrites;

namespace {

// The writes that ran, in order, and a gate the first of them can be held at.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> ran;
    // Set by a held write once it starts; a promise can be set only once, so each Journal supports
    // one held write.
    std::promise<void> started;
    std::promise<void> gate;
    // Opened when the test sets gate; the held write waits on it from the worker thread.
    std::shared_future<void> opened = gate.get_future().share();

    CoalescedWrites::Write write(std::string name, bool succeeds = true) {
        // The returned write logs its name and answers succeeds, which flush passes on.
        return [this, name, succeeds] {
            std::lock_guard lock(mutex);
            ran.push_back(name);
            return succeeds;
        };
    }
    // A write that waits at the gate once it has started.
    CoalescedWrites::Write held(std::string name) {
        return [this, name] {
            started.set_value();
            opened.wait();
            std::lock_guard lock(mutex);
            ran.push_back(name);
            return true;
        };
    }
};

} // namespace

TEST(CoalescedWrites, AWriteStillWaitingIsReplacedByALaterOne) {
    Journal journal;
    CoalescedWrites writes;
    writes.schedule(journal.held("first"));
    // Waiting until first has started ensures the next three queue behind a running write instead
    // of replacing it.
    journal.started.get_future().wait(); // the worker is in "first"
    writes.schedule(journal.write("second"));
    writes.schedule(journal.write("third"));
    writes.schedule(journal.write("last"));
    journal.gate.set_value();
    EXPECT_TRUE(writes.flush());
    // second and third were replaced before they could start.
    EXPECT_EQ(journal.ran, (std::vector<std::string>{"first", "last"}));
}

TEST(CoalescedWrites, FlushAnswersTheLastWrite) {
    struct Case {
        std::vector<bool> results;
        bool answer;
    };
    // With no writes flush answers true; otherwise it answers the last write's result, whatever
    // the earlier ones returned.
    const std::vector<Case> cases = {
        {{}, true},
        {{false}, false},
        {{false, true}, true},
        {{true, false}, false},
    };
    for (const Case& c : cases) {
        Journal journal;
        CoalescedWrites writes;
        for (size_t i = 0; i < c.results.size(); ++i) {
            writes.schedule(journal.write(std::to_string(i), c.results[i]));
            writes.flush(); // each runs: none is replaced
        }
        EXPECT_EQ(writes.flush(), c.answer) << c.results.size() << " writes";
        EXPECT_EQ(journal.ran.size(), c.results.size());
    }
}

TEST(CoalescedWrites, GoingAwayRunsTheWriteStillWaiting) {
    Journal journal;
    std::thread opener;
    {
        CoalescedWrites writes;
        writes.schedule(journal.held("running"));
        journal.started.get_future().wait();
        writes.schedule(journal.write("waiting"));
        // The gate is opened on another thread, so the end of the scope can already be waiting for
        // the worker when running finishes.
        opener = std::thread([&] { journal.gate.set_value(); });
    }
    opener.join();
    EXPECT_EQ(journal.ran, (std::vector<std::string>{"running", "waiting"}));
}

TEST(CoalescedWrites, WhatAWriteHoldsIsLetGoBeforeFlushAnswers) {
    CoalescedWrites writes;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    writes.schedule([held = std::move(held)] { return *held == 1; });
    EXPECT_TRUE(writes.flush());
    // The write's captured shared_ptr was the only owner, so expiry shows the write was destroyed
    // before flush returned.
    EXPECT_TRUE(watch.expired());
}
