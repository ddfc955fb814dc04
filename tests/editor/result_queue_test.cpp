// Results that reach the overlay while one of its handlers holds its state wait their turn.
#include "editor/result_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivo {
namespace {

OverlayResult query(uint64_t request) {
  return {OverlayResult::Query{request, std::make_unique<QueryResult>()}};
}

uint64_t request_of(const OverlayResult& r) {
  return std::get<OverlayResult::Query>(r.value).request;
}

struct State {
  std::vector<uint64_t> handled;
};

TEST(ResultQueueTest, AFreeStateTakesTheResultAtOnce) {
  UiCell<State> cell;
  (void)cell.replace(State{});
  ResultQueue queue;
  deliver_result(cell, queue, query(1),
                 [](State& s, OverlayResult r) { s.handled.push_back(request_of(r)); });
  EXPECT_EQ((*cell.borrow())->handled, (std::vector<uint64_t>{1}));
  EXPECT_TRUE(queue.empty());
}

TEST(ResultQueueTest, AResultArrivingInsideAHandlerIsHandledWhenItReturns) {
  UiCell<State> cell;
  (void)cell.replace(State{});
  ResultQueue queue;
  // The handler of result 1 runs a modal loop that dispatches results 2 and 3.
  std::function<void(State&, OverlayResult)> handle = [&](State& s, OverlayResult r) {
    const uint64_t n = request_of(r);
    if (n == 1) {
      deliver_result(cell, queue, query(2), handle);
      deliver_result(cell, queue, query(3), handle);
      EXPECT_EQ(queue.size(), 2u);  // they wait: the state is in use
      EXPECT_TRUE(s.handled.empty());
    }
    s.handled.push_back(n);
  };
  deliver_result(cell, queue, query(1), handle);
  EXPECT_EQ((*cell.borrow())->handled, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_TRUE(queue.empty());
}

TEST(ResultQueueTest, ResultsWaitForAnyHolderOfTheState) {
  UiCell<State> cell;
  (void)cell.replace(State{});
  ResultQueue queue;
  const auto handle = [](State& s, OverlayResult r) { s.handled.push_back(request_of(r)); };
  {
    auto held = cell.borrow();  // another message's handler, such as a paint
    deliver_result(cell, queue, query(5), handle);
    deliver_result(cell, queue, query(6), handle);
    EXPECT_TRUE(held.value()->handled.empty());
  }
  deliver_waiting(cell, queue, handle);  // what the holder does when it lets go
  EXPECT_EQ((*cell.borrow())->handled, (std::vector<uint64_t>{5, 6}));
}

TEST(ResultQueueTest, WithoutAStateTheResultsAreFreed) {
  UiCell<State> cell;
  ResultQueue queue;
  int handled = 0;
  deliver_result(cell, queue, query(1), [&](State&, OverlayResult) { ++handled; });
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace tessivo
