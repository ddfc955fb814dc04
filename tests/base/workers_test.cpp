// The shared worker threads: every part runs once, failures reach the waiter, and a group
// finishes even while every worker is held up by other work.
#include "base/workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessivo {
namespace {

using namespace std::chrono_literals;

TEST(RunParts, RunsEveryPartExactlyOnce) {
  for (const uint32_t count : {0u, 1u, 2u, 7u, 64u}) {
    std::vector<std::atomic<int>> runs(count);
    run_parts(count, [&](uint32_t part) { ++runs[part]; });
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << "part " << i << " of " << count;
  }
}

TEST(RunParts, HandsAPartsExceptionToTheCallerAfterTheOthersRan) {
  std::atomic<int> ran = 0;
  EXPECT_THROW(run_parts(6,
                         [&](uint32_t part) {
                           ++ran;
                           if (part == 3) throw std::runtime_error("part 3");
                         }),
               std::runtime_error);
  EXPECT_EQ(ran, 6);
}

TEST(TaskGroup, FinishesOnTheWaitingThreadWhileEveryWorkerIsBusy) {
  // Far more blocked tasks than there are workers: the group's own task must not wait for them.
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  TaskGroup blockers;
  for (int i = 0; i < 16; ++i) blockers.start([released] { released.wait(); });

  std::atomic<bool> ran = false;
  TaskGroup group;
  group.start([&] { ran = true; });
  auto waited = std::async(std::launch::async, [&] { group.wait(); });
  EXPECT_EQ(waited.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(ran);
  release.set_value();
  blockers.wait();
}

TEST(TaskGroup, WaitsForItsTasksBeforeItGoes) {
  std::atomic<int> done = 0;
  {
    TaskGroup group;
    for (int i = 0; i < 5; ++i) {
      group.start([&] {
        std::this_thread::sleep_for(20ms);
        ++done;
      });
    }
  }
  EXPECT_EQ(done, 5);
}

TEST(PartCount, OnePartForLittleWorkAndAtMostOneACore) {
  const uint32_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  EXPECT_EQ(part_count(0, 100), 1u);
  EXPECT_EQ(part_count(199, 100), 1u);
  EXPECT_EQ(part_count(200, 100), std::min(2u, cores));
  EXPECT_EQ(part_count(1'000'000, 100), cores);
  EXPECT_EQ(part_count(5, 0), std::min(5u, cores)) << "a minimum of 0 counts as 1";
}

}  // namespace
}  // namespace tessivo
