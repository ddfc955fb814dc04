// The recording's capture step on a 1920 x 1080 region, against the one blit it cannot do
// without: each frame's GDI copy of the region, the opaque bytes under the click marks, the
// marks (a ring always growing), the cursor and write_frame into a sink that takes the frame's
// bytes and keeps none; against a bare BitBlt of the region into a DIB section made beforehand.
// The two take turns, so both run under the same load; medians of many turns. Then the rate
// that a paced 10 s run of the whole capture reaches on the same region.
#include <windows.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "record/clock.h"
#include "record/grab_loop.h"
#include "video/video_writer.h"
#include "win/gdi/gdi.h"
#include "win/grab/grab.h"

namespace {

using namespace tessivo;
using namespace tessivo::bench;
using namespace std::chrono_literals;

constexpr int kTurns = 61;
constexpr int32_t kWidth = 1920, kHeight = 1080;

// Takes every sample's bytes as a file sink would, then forgets them.
class DiscardingSink final : public SampleSink {
 public:
  Result<uint32_t> add_stream(const StreamFormat&) override { return streams_++; }
  Result<void> set_input_format(uint32_t, const StreamFormat&) override { return {}; }
  Result<uint32_t> add_native_stream(const NativeFormat&) override { return streams_++; }
  Result<void> begin() override { return {}; }
  Result<void> write_sample(uint32_t, std::size_t size,
                            const std::function<void(std::span<uint8_t>)>& fill, int64_t,
                            int64_t) override {
    buffer_.resize(size);
    fill(buffer_);
    return {};
  }
  Result<void> write_native(uint32_t, SourceSample&) override { return {}; }
  Result<void> finalize() override { return {}; }

 private:
  uint32_t streams_ = 0;
  std::vector<uint8_t> buffer_;
};

Result<VideoWriter> discarding_writer() {
  return VideoWriter::open_on(std::make_unique<DiscardingSink>(), kWidth, kHeight, std::nullopt);
}

win::RecordingJob job_for_screen() {
  win::RecordingJob job;
  job.region = {0, 0, kWidth, kHeight};
  job.video_width = kWidth;
  job.video_height = kHeight;
  job.panel_rect = {-400, -400, -252, -360};
  job.shared = std::make_shared<RecordingShared>(false);
  return job;
}

}  // namespace

int wmain() {
  const win::RecordingJob job = job_for_screen();
  auto canvas = win::GdiCanvas::create(kWidth, kHeight);
  auto bare = win::GdiCanvas::create(kWidth, kHeight);
  auto writer = discarding_writer();
  if (!canvas || !bare || !writer) {
    std::fprintf(stderr, "set-up failed\n");
    return 1;
  }
  win::FrameMarker marker(*canvas, job);
  const HDC screen = GetDC(nullptr);
  std::vector<double> step, blit;
  Duration recorded{0};
  for (int turn = -2; turn < kTurns; ++turn) {  // two warm-ups
    double start = now_ms();
    if (!win::gdi_grab_region(*canvas, job.region)) return 1;
    // A press every 15 frames: a ring is always on the frame, with the held button's dot.
    marker.draw_at(recorded, {960, 540}, {turn % 15 == 0, turn % 15 < 5});
    if (!writer->write_frame(canvas->bytes(), kWidth * 4, recorded.count() / 100, 333'333)) {
      return 1;
    }
    if (turn >= 0) step.push_back(now_ms() - start);
    recorded += kFrameInterval;

    start = now_ms();
    BitBlt(bare->dc(), 0, 0, kWidth, kHeight, screen, 0, 0, win::kSrcCopyCaptureBlt);
    GdiFlush();
    if (turn >= 0) blit.push_back(now_ms() - start);
  }
  ReleaseDC(nullptr, screen);
  const double step_ms = median(step), blit_ms = median(blit);
  std::printf(
      "capture step per frame: %.2f ms; bare BitBlt: %.2f ms; ratio %.3f (goal at most 1.25)\n",
      step_ms, blit_ms, step_ms / blit_ms);

  // The whole capture, paced: 10 s of recorded time.
  RecordingShared& shared = *job.shared;
  std::thread clock([&] {
    shared.start(std::chrono::steady_clock::now());
    std::this_thread::sleep_for(10s);
    shared.stop = true;
  });
  const CaptureOutcome outcome = win::capture_into(shared, job, *canvas, discarding_writer);
  clock.join();
  const auto* recording = std::get_if<Recording>(&outcome);
  if (!recording) {
    std::fprintf(stderr, "the paced run recorded nothing\n");
    return 1;
  }
  std::printf("paced 10 s run: %llu frames in %.2f s, %.1f a second (at most 30)\n",
              static_cast<unsigned long long>(recording->frames), recording->seconds,
              double(recording->frames) / recording->seconds);
  return 0;
}
