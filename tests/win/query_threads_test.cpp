// The query threads for real: each posts exactly one result with its job's request number to
// the window it names, and frees it when that window is gone; the overlay's host names its own.
#include "win/browser/query_threads.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>

#include "image/png.h"
#include "query/google.h"
#include "shell_fixtures.h"
#include "win/base/handles.h"
#include "win/overlay/overlay.h"
#include "win/overlay/overlay_host.h"
#include "win/overlay/overlay_results.h"

namespace tessivo::win {
namespace {

using namespace std::chrono_literals;

class QueryThreads : public testing::Test {
 protected:
  void SetUp() override {
    window_ = test::make_message_window(L"query threads test");
    ASSERT_TRUE(window_);
  }

  WindowHandle overlay() const { return reinterpret_cast<WindowHandle>(window_.get()); }

  // The next query result posted to the window within `wait`, taken out of the queue.
  std::optional<OverlayResult::Query> next_result(std::chrono::milliseconds wait) {
    MSG msg;
    if (!test::wait_until(
            [&] { return PeekMessageW(&msg, window_.get(), kQueryReady, kQueryReady, PM_REMOVE); },
            wait)) {
      return std::nullopt;
    }
    auto taken = take_posted_result(msg.message, msg.wParam, msg.lParam);
    if (!taken) return std::nullopt;
    return std::move(std::get<OverlayResult::Query>(taken->value));
  }

  static Image picture() {
    Image image = Image::blank(5, 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 13);
    return image;
  }

  static QueryButton button(Mode mode) {
    QueryButton b;
    b.name = "Ask";
    b.mode = mode;
    b.prompt = "What is it?";
    return b;
  }

  UniqueWindow window_;
};

TEST_F(QueryThreads, AQueryPostsOneResultWithItsRequestNumber) {
  ASSERT_TRUE(start_query_thread(QueryJob{picture(), button(Mode::chat), overlay(), 42}));
  auto result = next_result(10s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->request, 42u);
  ASSERT_TRUE(result->result);
  const auto* browser = std::get_if<QueryResult::Browser>(&result->result->value);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->url, kAiModeUrl);
  EXPECT_FALSE(next_result(300ms));
}

TEST_F(QueryThreads, ASpokenQuestionPostsOneListeningScript) {
  ASSERT_TRUE(start_voice_question_thread(VoiceQuestionJob{picture(), overlay(), 43}));
  auto result = next_result(10s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->request, 43u);
  const auto* browser = std::get_if<QueryResult::Browser>(&result->result->value);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->url, kAiModeUrl);
  EXPECT_NE(browser->script.find("const prompt = null;"), std::string::npos);
  EXPECT_FALSE(next_result(300ms));
}

TEST_F(QueryThreads, APictureTheEncoderRefusesComesBackFailedWithItsText) {
  const auto refusal = encode_png(Image{});
  ASSERT_FALSE(refusal);
  ASSERT_TRUE(start_query_thread(QueryJob{Image{}, button(Mode::ai), overlay(), 44}));
  auto result = next_result(10s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->request, 44u);
  EXPECT_EQ(*result->result, (QueryResult{QueryResult::Failed{refusal.error().text()}}));
  EXPECT_FALSE(next_result(300ms));
}

TEST_F(QueryThreads, ABodyWhoseWindowIsGoneEndsQuietly) {
  const WindowHandle gone = overlay();
  window_.reset();
  query_thread(QueryJob{picture(), button(Mode::images), gone, 45});
  voice_question_thread(VoiceQuestionJob{picture(), gone, 46});
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, kQueryReady, kQueryReady, PM_REMOVE));
}

TEST_F(QueryThreads, TheOverlaysHostStartsBothForItsOwnWindow) {
  // The address of the next result, when it is a page for the browser window with `request`.
  const auto next_address = [&](uint64_t request) -> std::optional<std::string> {
    auto result = next_result(10s);
    if (!result || result->request != request || !result->result) return std::nullopt;
    const auto* browser = std::get_if<QueryResult::Browser>(&result->result->value);
    if (!browser) return std::nullopt;
    return browser->url;
  };
  OverlayHost host(window_.get());
  ASSERT_TRUE(host.start_query_thread(picture(), button(Mode::images), 47));
  EXPECT_EQ(next_address(47), std::string(kImageSearchUrl));
  ASSERT_TRUE(host.start_voice_question_thread(picture(), 48));
  EXPECT_EQ(next_address(48), std::string(kAiModeUrl));
  EXPECT_FALSE(next_result(300ms));
}

}  // namespace
}  // namespace tessivo::win
