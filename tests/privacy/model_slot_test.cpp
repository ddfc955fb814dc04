// The model slot on a fake clock: when it loads, what it keeps, when it lets go.
#include "privacy/model_slot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessivo {
namespace {

using namespace std::chrono_literals;
using Clock = ModelSlotHost::Clock;

class FakeModel : public SlotModel {
 public:
  explicit FakeModel(int number, std::vector<std::string>& texts)
      : number_(number), texts_(texts) {}
  Result<std::vector<PrivateSpan>> spans(std::string_view text) override {
    texts_.emplace_back(text);
    if (text == "fail") return fail("the run failed");
    return std::vector<PrivateSpan>{{0, text.size(), PrivateKind::Name},
                                    {static_cast<std::uint64_t>(number_), 0, PrivateKind::Date}};
  }

 private:
  int number_;
  std::vector<std::string>& texts_;
};

class FakeSlotHost : public ModelSlotHost {
 public:
  std::mutex mutex;
  Clock::time_point clock{};
  // Answers of models_ready, one a call; the last one stays.
  std::vector<bool> ready = {true};
  std::size_t ready_calls = 0;
  std::vector<std::string> load_failures;  // the next loads fail with these
  Clock::duration load_time = 2500ms;
  int loads = 0;
  std::vector<std::string> lines;
  std::vector<std::string> texts;
  std::vector<std::function<void()>> threads;
  bool threads_start = true;
  int sleeps_left = 0;  // the unloader's sleeps before its loop ends
  std::vector<Clock::duration> sleeps;
  // When set, a load waits until the test lets it go on.
  std::optional<std::promise<void>> load_entered;
  std::optional<std::shared_future<void>> load_may_finish;

  bool models_ready() override {
    std::lock_guard lock(mutex);
    const bool answer = ready[std::min(ready_calls, ready.size() - 1)];
    ++ready_calls;
    return answer;
  }
  Clock::time_point now() override {
    std::lock_guard lock(mutex);
    return clock;
  }
  bool sleep_for(Clock::duration duration) override {
    std::lock_guard lock(mutex);
    if (sleeps_left == 0) return false;
    --sleeps_left;
    sleeps.push_back(duration);
    clock += duration;
    return true;
  }
  Result<std::unique_ptr<SlotModel>> load_model() override {
    if (load_entered) {
      load_entered->set_value();
      load_may_finish->wait();
    }
    std::lock_guard lock(mutex);
    ++loads;
    if (!load_failures.empty()) {
      const std::string text = load_failures.front();
      load_failures.erase(load_failures.begin());
      return fail(text);
    }
    clock += load_time;
    return std::unique_ptr<SlotModel>(std::make_unique<FakeModel>(loads, texts));
  }
  void write_line(std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
  bool start_thread(std::function<void()> body) override {
    if (!threads_start) return false;
    threads.push_back(std::move(body));
    return true;
  }
};

// The number the fake model puts into its second span: which load made it.
int loaded_by(const ModelSpans& answer) {
  const auto* spans = std::get_if<ModelSpans::Spans>(&answer.value);
  return spans && spans->spans.size() == 2 ? static_cast<int>(spans->spans[1].start) : -1;
}

TEST(ModelSlot, NotDownloadedTouchesNothing) {
  FakeSlotHost host;
  host.ready = {false};
  ModelSlot slot(host);
  const ModelSpans answer = slot.privacy_model_spans("x");
  EXPECT_TRUE(std::holds_alternative<ModelSpans::NotDownloaded>(answer.value));
  EXPECT_EQ(host.loads, 0);
  EXPECT_TRUE(host.lines.empty());
  EXPECT_TRUE(host.threads.empty());
}

TEST(ModelSlot, ASwitchOffBegunWhileWaitingForTheSlotLoadsNothing) {
  FakeSlotHost host;
  host.ready = {true, false};
  ModelSlot slot(host);
  const ModelSpans answer = slot.privacy_model_spans("x");
  EXPECT_TRUE(std::holds_alternative<ModelSpans::NotDownloaded>(answer.value));
  EXPECT_EQ(host.ready_calls, 2u);
  EXPECT_EQ(host.loads, 0);
}

TEST(ModelSlot, LoadsOnceLogsTheTimeAndStartsOneUnloader) {
  FakeSlotHost host;
  ModelSlot slot(host);
  const ModelSpans first = slot.privacy_model_spans("Ada");
  ASSERT_TRUE(std::holds_alternative<ModelSpans::Spans>(first.value));
  EXPECT_EQ(std::get<ModelSpans::Spans>(first.value).spans[0],
            (PrivateSpan{0, 3, PrivateKind::Name}));
  EXPECT_EQ(loaded_by(slot.privacy_model_spans("Bob")), 1);
  EXPECT_EQ(host.loads, 1);
  EXPECT_THAT(host.lines, testing::ElementsAre("OpenAI Privacy Filter loaded in 2.5 s"));
  EXPECT_THAT(host.texts, testing::ElementsAre("Ada", "Bob"));
  EXPECT_EQ(host.threads.size(), 1u);
}

TEST(ModelSlot, AFailedLoadKeepsNothingAndTheNextRunTriesAgain) {
  FakeSlotHost host;
  host.load_failures = {"model_q4.onnx is damaged"};
  ModelSlot slot(host);
  const ModelSpans failed = slot.privacy_model_spans("x");
  ASSERT_TRUE(std::holds_alternative<ModelSpans::Failed>(failed.value));
  EXPECT_EQ(std::get<ModelSpans::Failed>(failed.value).text, "model_q4.onnx is damaged");
  EXPECT_FALSE(slot.holds_model());
  EXPECT_TRUE(host.lines.empty());
  EXPECT_TRUE(host.threads.empty());

  EXPECT_EQ(loaded_by(slot.privacy_model_spans("x")), 2);
  EXPECT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.threads.size(), 1u);
}

TEST(ModelSlot, AFailedRunKeepsTheModel) {
  FakeSlotHost host;
  ModelSlot slot(host);
  const ModelSpans failed = slot.privacy_model_spans("fail");
  ASSERT_TRUE(std::holds_alternative<ModelSpans::Failed>(failed.value));
  EXPECT_EQ(std::get<ModelSpans::Failed>(failed.value).text, "the run failed");
  EXPECT_TRUE(slot.holds_model());
  EXPECT_EQ(loaded_by(slot.privacy_model_spans("x")), 1);
}

TEST(ModelSlot, KeptFor600SecondsLetGoJustAfterAndLoadedAgain) {
  FakeSlotHost host;
  ModelSlot slot(host);
  slot.privacy_model_spans("x");
  const Clock::time_point last_use = host.clock;
  host.clock = last_use + 600s;
  slot.let_go_if_idle();
  EXPECT_TRUE(slot.holds_model());
  host.clock = last_use + 600s + 1ns;
  slot.let_go_if_idle();
  EXPECT_FALSE(slot.holds_model());
  EXPECT_EQ(host.lines.back(), "OpenAI Privacy Filter let go");

  host.load_time = 1300ms;
  EXPECT_EQ(loaded_by(slot.privacy_model_spans("x")), 2);
  EXPECT_THAT(host.lines, testing::ElementsAre("OpenAI Privacy Filter loaded in 2.5 s",
                                               "OpenAI Privacy Filter let go",
                                               "OpenAI Privacy Filter loaded in 1.3 s"));
  // The unloader of the first load goes on serving the second.
  EXPECT_EQ(host.threads.size(), 1u);
}

TEST(ModelSlot, TheUnloaderChecksEvery30SecondsAndLetsGoAfterTenIdleMinutes) {
  FakeSlotHost host;
  ModelSlot slot(host);
  slot.privacy_model_spans("x");  // last use at 2.5 s
  host.clock += 10s;
  slot.privacy_model_spans("y");  // last use at 12.5 s
  ASSERT_EQ(host.threads.size(), 1u);
  // Ticks at 42.5 s, 72.5 s, ...: 612.5 s is exactly 600 s after, 642.5 s the first after.
  host.sleeps_left = 20;
  host.threads[0]();
  EXPECT_TRUE(slot.holds_model());
  host.sleeps_left = 1;
  host.threads[0]();
  EXPECT_FALSE(slot.holds_model());
  EXPECT_EQ(host.clock, Clock::time_point{} + 12500ms + 630s);
  EXPECT_EQ(host.sleeps.size(), 21u);
  for (const auto sleep : host.sleeps) EXPECT_EQ(sleep, 30s);
}

TEST(ModelSlot, TheSwitchOffEmptiesTheSlot) {
  FakeSlotHost host;
  ModelSlot slot(host);
  slot.privacy_model_spans("x");
  slot.release();
  EXPECT_FALSE(slot.holds_model());
  EXPECT_EQ(loaded_by(slot.privacy_model_spans("x")), 2);
}

TEST(ModelSlot, AnUnloaderThatCannotStartIsTriedAgainAtTheNextLoad) {
  FakeSlotHost host;
  host.threads_start = false;
  ModelSlot slot(host);
  slot.privacy_model_spans("x");
  slot.release();
  host.threads_start = true;
  slot.privacy_model_spans("x");
  EXPECT_EQ(host.threads.size(), 1u);
}

TEST(ModelSlot, TwoRunsAtOnceShareOneLoad) {
  FakeSlotHost host;
  std::promise<void> finish;
  host.load_entered.emplace();
  host.load_may_finish = finish.get_future().share();
  std::future<void> entered = host.load_entered->get_future();
  ModelSlot slot(host);

  auto first = std::async(std::launch::async, [&] { return slot.privacy_model_spans("one"); });
  entered.wait();
  auto second = std::async(std::launch::async, [&] { return slot.privacy_model_spans("two"); });
  // The second waits for the slot while the first is loading.
  EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
  finish.set_value();
  EXPECT_EQ(loaded_by(first.get()), 1);
  EXPECT_EQ(loaded_by(second.get()), 1);
  EXPECT_EQ(host.loads, 1);
}

}  // namespace
}  // namespace tessivo
