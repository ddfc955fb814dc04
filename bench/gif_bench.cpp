// The GIF export of a screen recording against ffmpeg's two-pass palette GIF, in the same run:
// a UI clip drawn here (149 frames of 1280 x 720 at 30 a second: rows of anti-aliased text
// scrolling for 2 s, a moving cursor, a blinking caret, a menu fading in over a gradient),
// turned into a 1000 x 562 GIF at 15 frames a second. Ours: the scaling, encoding and writing
// of encode_gif; ffmpeg's: its whole process on the same raw frames. Goal: at most 0.75 of
// ffmpeg's size in at most 0.5 of its time. Run it also on one core: taskset -c 0 gif_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "draw/painter.h"
#include "draw/path.h"
#include "draw/pixmap.h"
#include "draw/rounded_rect.h"
#include "gif/gif_export.h"
#include "medians.h"

namespace {

using namespace tessivo;
namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720, kFrames = 149;
constexpr int kDocLeft = 220, kDocTop = 40, kDocWidth = 740, kDocHeight = kHeight - kDocTop;
constexpr int kPanelLeft = 960;

// Letter-like strokes in a box of 7 x 10 (the baseline at 10).
std::vector<Path> make_glyphs(std::mt19937& rng) {
  std::vector<Path> glyphs;
  for (int g = 0; g < 48; ++g) {
    PathBuilder b;
    const int parts = 1 + static_cast<int>(rng() % 3);
    for (int p = 0; p < parts; ++p) {
      switch (rng() % 6) {
        case 0:
          b.move_to(1.5, rng() % 2 ? 0.5 : 4), b.line_to(1.5, 10);
          break;  // a stem
        case 1:
          b.add_oval(0.8, 4.2, 5.4, 5.8);
          break;  // a bowl
        case 2:
          b.move_to(1.5, 10), b.quad_to(1.5, 4, 4, 4), b.quad_to(6, 4, 6, 10);
          break;
        case 3:
          b.move_to(0.5, 6.5), b.line_to(6, 6.5);
          break;  // a bar
        case 4:
          b.move_to(0.5, 4), b.line_to(6.2, 10);
          break;  // a diagonal
        default:
          b.move_to(5.5, 0.5), b.line_to(5.5, 10), b.move_to(1, 10), b.line_to(6, 10);
      }
    }
    glyphs.push_back(*b.finish());
  }
  return glyphs;
}

void draw_text(Painter& painter, const std::vector<Path>& glyphs, std::mt19937& rng, double x,
               double y, double right, Rgba ink, double scale = 1.0) {
  const Stroke stroke = Stroke::solid(1.15, LineCap::Round, LineJoin::Round);
  while (x + 7 * scale < right) {
    const int letters = 2 + static_cast<int>(rng() % 8);
    for (int l = 0; l < letters && x + 7 * scale < right; ++l) {
      const Transform at = Transform::scale(scale, scale).then(Transform::translate(x, y));
      painter.stroke_path(glyphs[rng() % glyphs.size()], stroke, ink, at);
      x += 7.3 * scale;
    }
    x += 4.1 * scale;
  }
}

struct Scene {
  Pixmap base = *Pixmap::create(kWidth, kHeight);      // everything but the moving parts
  Pixmap document = *Pixmap::create(kDocWidth, 2400);  // the page that scrolls
  Pixmap menu = *Pixmap::create(230, 270);
};

Scene make_scene() {
  Scene s;
  std::mt19937 rng(2024);
  const auto glyphs = make_glyphs(rng);
  Painter p(s.base.view());
  p.fill_rect(0, 0, kWidth, kHeight, Rgba{250, 250, 250});
  p.fill_rect(0, 0, kWidth, kDocTop, Rgba{32, 34, 38});
  draw_text(p, glyphs, rng, 14, 14, 300, Rgba{230, 230, 230});
  p.fill_rect(0, kDocTop, kDocLeft, kHeight - kDocTop, Rgba{236, 239, 244});
  for (int i = 0; i < 20; ++i) draw_text(p, glyphs, rng, 18, 60 + i * 30, 190, Rgba{60, 64, 72});
  for (int y = kDocTop; y < kHeight; ++y) {  // the gradient under the menu
    const double t = double(y - kDocTop) / (kHeight - kDocTop);
    p.fill_rect(kPanelLeft, y, kWidth - kPanelLeft, 1,
                Rgba{uint8_t(40 + 80 * t), uint8_t(70 + 20 * t), uint8_t(160 - 40 * t)});
  }

  Painter d(s.document.view());
  d.fill_rect(0, 0, kDocWidth, 2400, Rgba{255, 255, 255});
  for (int line = 0; line < 2400 / 22 - 1; ++line) {
    if (line % 9 == 0) continue;  // paragraph breaks
    const double right = line % 9 == 8 ? 300 + rng() % 300 : kDocWidth - 30;
    draw_text(d, glyphs, rng, 24 + (rng() % 100) / 50.0, 12 + line * 22.0, right, Rgba{28, 30, 34},
              line % 9 == 1 ? 1.4 : 1.0);
  }

  Painter m(s.menu.view());
  m.fill_path(*rounded_rect_path(0.5, 0.5, 229, 269, 8), Rgba{255, 255, 255});
  m.fill_rect(6, 8 + 2 * 32, 218, 30, Rgba{47, 111, 235});
  for (int i = 0; i < 8; ++i) {
    draw_text(m, glyphs, rng, 16, 17 + i * 32, 150 + rng() % 60,
              i == 2 ? Rgba{255, 255, 255} : Rgba{40, 40, 40});
  }
  return s;
}

Path cursor_arrow() {
  PathBuilder b;
  b.move_to(0, 0), b.line_to(0, 17), b.line_to(4.2, 13), b.line_to(7, 19.5);
  b.line_to(9.4, 18.5), b.line_to(6.6, 12.2), b.line_to(12, 12.2), b.close();
  return *b.finish();
}

VideoFrame draw_frame(const Scene& s, const Path& arrow, int k) {
  Pixmap frame = *s.base.clone();
  const int scroll = std::min(k, 59) * 6;
  auto doc = PixmapView::borrow(frame.data() + (kDocTop * kWidth + kDocLeft) * 4, kDocWidth,
                                kDocHeight, frame.stride());
  draw_pixmap(*doc, s.document.view(), 0, -scroll);
  Painter p(frame.view());
  if ((k / 15) % 2 == 0) p.fill_rect(kDocLeft + 412, kDocTop + 300, 2, 18, Rgba{0, 0, 0});
  // The menu fades in over the gradient from the third second on.
  const double alpha = std::clamp((k - 70) / 30.0, 0.0, 1.0);
  if (alpha > 0) {
    for (int y = 0; y < s.menu.height(); ++y) {
      uint8_t* to = frame.data() + ((120 + y) * kWidth + 1010) * 4;
      const uint8_t* from = s.menu.data() + y * s.menu.stride();
      for (int x = 0; x < s.menu.width() * 4; ++x) {
        const double a = alpha * from[x | 3] / 255.0;
        to[x] = uint8_t(std::lround(to[x] * (1 - a) + from[x] * alpha));
      }
    }
  }
  const double cx = 640 + 420 * std::sin(k / 19.0), cy = 380 + 220 * std::sin(k / 13.0 + 1);
  p.fill_path(arrow, Rgba{255, 255, 255},
              Transform::scale(1.15, 1.15).then(Transform::translate(cx - 1, cy - 1)));
  p.fill_path(arrow, Rgba{0, 0, 0}, Transform::translate(cx, cy));
  VideoFrame out;
  out.time = export_ticks(k / 30.0);
  out.width = kWidth;
  out.height = kHeight;
  out.pixels.assign(frame.data(), frame.data() + frame.size_bytes());
  return out;
}

const std::vector<VideoFrame>& clip() {
  static const std::vector<VideoFrame> frames = [] {
    const Scene scene = make_scene();
    const Path arrow = cursor_arrow();
    std::vector<VideoFrame> all;
    for (int k = 0; k < kFrames; ++k) all.push_back(draw_frame(scene, arrow, k));
    return all;
  }();
  return frames;
}

fs::path work_dir() {
  const fs::path dir =
      fs::temp_directory_path() / ("tessivo-gif-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

const fs::path& raw_clip() {
  static const fs::path path = [] {
    const fs::path file = work_dir() / "clip.raw";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    for (const VideoFrame& f : clip()) std::fwrite(f.pixels.data(), 1, f.pixels.size(), out);
    std::fclose(out);
    return file;
  }();
  return path;
}

class Frames : public GifFrameSource {
 public:
  Result<const VideoFrame*> next_frame() override {
    if (next_ == clip().size()) return nullptr;
    return &clip()[next_++];
  }

 private:
  std::size_t next_ = 0;
};

class FileOutput : public ByteOutput {
 public:
  explicit FileOutput(std::FILE* out) : out_(out) {}
  Result<void> write(std::span<const uint8_t> bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) return fail("write");
    return {};
  }

 private:
  std::FILE* out_;
};

void BM_EncodeGif(benchmark::State& state) {
  clip();
  const fs::path gif = work_dir() / "ours.gif";
  for (auto _ : state) {
    std::FILE* out = std::fopen(gif.c_str(), "wb");
    Frames frames;
    FileOutput file(out);
    const ExportOutcome outcome =
        encode_gif(frames, kWidth, kHeight, file, 0, export_ticks(kFrames / 30.0), {});
    std::fclose(out);
    if (!std::holds_alternative<ExportSize>(outcome)) state.SkipWithError("encode_gif failed");
  }
  state.counters["bytes"] = double(fs::file_size(gif));
}

void BM_FfmpegPaletteGif(benchmark::State& state) {
  const fs::path raw = raw_clip();
  const fs::path gif = work_dir() / "ffmpeg.gif";
  const std::string command =
      "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i '" + raw.string() +
      "' -vf 'fps=15,scale=1000:562:flags=area,split[a][b];[a]palettegen[p];[b][p]paletteuse="
      "dither=none' '" +
      gif.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  }
  state.counters["bytes"] = double(fs::file_size(gif));
}

// The medians of both, with the file sizes, and their ratios.
class GifReporter : public bench::MedianReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    MedianReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto bytes = run.counters.find("bytes");
      if (run.aggregate_name == "median" && bytes != run.counters.end()) {
        bytes_[run.run_name.function_name] = bytes->second;
      }
    }
  }
  void print() const {
    const char* names[] = {"BM_EncodeGif", "BM_FfmpegPaletteGif"};
    const char* labels[] = {"encode_gif", "ffmpeg palettegen + paletteuse, dither=none"};
    for (int i = 0; i < 2; ++i) {
      if (!medians_.contains(names[i]) || !bytes_.contains(names[i])) return;
    }
    std::printf("\nMedians (149 frames of 1280x720 at 30/s into 1000x562 at 15/s):\n");
    for (int i = 0; i < 2; ++i) {
      std::printf("%-44s %9.2f ms %11.0f bytes\n", labels[i], medians_.at(names[i]),
                  bytes_.at(names[i]));
    }
    std::printf("  time ratio %.3f, size ratio %.3f\n",
                medians_.at(names[0]) / medians_.at(names[1]),
                bytes_.at(names[0]) / bytes_.at(names[1]));
  }

 private:
  std::map<std::string, double> bytes_;
};

BENCHMARK(BM_EncodeGif)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_FfmpegPaletteGif)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  clip();
  raw_clip();
  GifReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(work_dir(), ignored);
  return 0;
}
