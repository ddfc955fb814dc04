// The copy of a kept range into a new file, over a scripted reader and a recording sink: which
// frames go in and at what times, the progress, cancellation, empty ranges and frames whose
// size changed in the middle.
#include "video/trim.h"

#include <gtest/gtest.h>

#include "video/frame_scale.h"
#include "video_fakes.h"

namespace tessivo {
namespace {

using test::RecordingSink;
using test::rgb32;
using test::ScriptedSource;
using test::ScriptStep;
using test::SinkLog;

std::vector<uint8_t> pixels(uint32_t width, uint32_t height, uint8_t value) {
  return std::vector<uint8_t>(std::size_t{width} * height * 4, value);
}

struct Copied {
  ExportOutcome outcome;
  SinkLog log;
  std::vector<uint32_t> progress;
};

Copied copy(std::deque<ScriptStep> script, int64_t from, int64_t to, int cancel_after = -1) {
  Copied c;
  auto reader = VideoReader::open_on(std::make_unique<ScriptedSource>(
      rgb32(4, 2), std::vector{MediaName::Rgb32}, std::move(script)));
  EXPECT_TRUE(reader);
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(c.log), reader->width(),
                                     reader->height(), std::nullopt);
  EXPECT_TRUE(writer);
  int asked = 0;
  ExportControl control;
  control.cancelled = [&] { return cancel_after >= 0 && ++asked > cancel_after; };
  control.progress = [&](uint32_t percent) { c.progress.push_back(percent); };
  c.outcome = copy_video_range(*reader, std::move(*writer), from, to, control);
  return c;
}

std::deque<ScriptStep> frames_at(std::initializer_list<int64_t> times) {
  std::deque<ScriptStep> script;
  uint8_t value = 1;
  for (int64_t t : times) script.push_back({0, t, pixels(4, 2, value++)});
  return script;
}

TEST(CopyVideoRange, KeepsTheFramesOfTheRangeAtTheirRecordedSpacing) {
  const Copied c = copy(frames_at({0, 5'000'000, 10'000'000, 12'400'000, 15'000'000, 20'000'000}),
                        10'000'000, 20'000'000);
  ASSERT_TRUE(std::holds_alternative<ExportSize>(c.outcome));
  EXPECT_EQ(std::get<ExportSize>(c.outcome).width, 4u);
  std::vector<int64_t> times;
  std::vector<uint8_t> values;
  for (const auto& s : c.log.samples) {
    times.push_back(s.time);
    values.push_back(s.bytes[0]);
    EXPECT_EQ(s.duration, kFrameDuration);
  }
  EXPECT_EQ(times, (std::vector<int64_t>{0, 2'400'000, 5'000'000}));
  EXPECT_EQ(values, (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_EQ(c.progress, (std::vector<uint32_t>{0, 24, 50}));
  EXPECT_EQ(c.log.calls.back(), "finalize");
}

TEST(CopyVideoRange, EndsAtTheStreamsEndOrAnEmptyRange) {
  {
    const Copied c = copy(frames_at({0, 333'333}), 0, 90'000'000);  // `to` beyond the last frame
    EXPECT_TRUE(std::holds_alternative<ExportSize>(c.outcome));
    EXPECT_EQ(c.log.samples.size(), 2u);
    EXPECT_EQ(c.log.calls.back(), "finalize");
  }
  {
    const Copied c = copy(frames_at({0, 333'333, 666'666}), 333'333, 333'333);  // from = to
    EXPECT_TRUE(std::holds_alternative<ExportSize>(c.outcome));
    EXPECT_TRUE(c.log.samples.empty());
    EXPECT_TRUE(c.progress.empty());
  }
}

TEST(CopyVideoRange, StopsAsCancelledAtTheNextFrameWithoutFinishing) {
  const Copied c = copy(frames_at({0, 333'333, 666'666, 999'999}), 0, 10'000'000, 2);
  EXPECT_TRUE(std::holds_alternative<ExportResult::Cancelled>(c.outcome));
  EXPECT_EQ(c.log.samples.size(), 2u);
  EXPECT_NE(c.log.calls.back(), "finalize");
}

TEST(CopyVideoRange, ScalesAFrameOfAnotherSizeToTheFilesSize) {
  std::deque<ScriptStep> script = frames_at({0});
  std::vector<uint8_t> big(8 * 4 * 4);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  script.push_back({kMediaTypeChanged, 333'333, big, rgb32(8, 4)});
  const Copied c = copy(std::move(script), 0, 10'000'000);
  ASSERT_TRUE(std::holds_alternative<ExportSize>(c.outcome));
  ASSERT_EQ(c.log.samples.size(), 2u);
  EXPECT_EQ(c.log.samples[1].bytes, scale_frame(big, 8, 4, 4, 2));
}

TEST(CopyVideoRange, HandsOnTheErrorTextsOfReadingAndWriting) {
  std::deque<ScriptStep> script = frames_at({0});
  script.push_back({0, 0, std::nullopt, std::nullopt, true});
  EXPECT_EQ(std::get<std::string>(copy(std::move(script), 0, 10'000'000).outcome),
            "Scripted (0x80004005)");

  SinkLog log;
  log.fail_call = "finalize";
  auto reader = VideoReader::open_on(
      std::make_unique<ScriptedSource>(rgb32(4, 2), std::vector{MediaName::Rgb32}, frames_at({0})));
  auto writer = VideoWriter::open_on(std::make_unique<RecordingSink>(log), 4, 2, std::nullopt);
  EXPECT_EQ(std::get<std::string>(copy_video_range(*reader, std::move(*writer), 0, 1, {})),
            "Sink failed (0x80004005)");
}

}  // namespace
}  // namespace tessivo
