// The export threads on a recording of the stand-in (Matroska, named recording.mp4 as a real
// one), where every road runs to its end: the trimmed MP4 with its sound, judged by ffprobe,
// the GIF, the whole copy, a replaced export; and the export_file tool on the same recording.
// video: stand-in
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>

#include "../support/test_support.h"
#include "../support/video_standin.h"
#include "../support/video_tools.h"
#include "export_messages.h"
#include "video/video_writer.h"
#include "win/base/text.h"

namespace tessivo::win {
namespace {

using test::run_video_tool;
using test::tool_path;
using test::VideoTool;
namespace fs = std::filesystem;

constexpr uint32_t kWidth = 320, kHeight = 240;

// Two seconds at 30 frames a second, each frame of a grey far from the one two frames before,
// and two seconds of sound.
fs::path make_recording(const fs::path& dir) {
  const fs::path video = dir / "recording.mp4";
  auto writer = VideoWriter::open(video, kWidth, kHeight, std::nullopt);
  EXPECT_TRUE(writer) << writer.error().text();
  for (int k = 0; k < 60; ++k) {
    const std::vector<uint8_t> frame(std::size_t{kWidth} * kHeight * 4,
                                     static_cast<uint8_t>(k * 37));
    EXPECT_TRUE(writer->write_frame(frame, kWidth * 4, k * kFrameDuration, kFrameDuration));
  }
  EXPECT_TRUE(writer->finish());
  test::write_file(dir / "voice.pcm", std::string(96000 * 2, '\x11'));
  return video;
}

struct Packets {
  std::vector<int64_t> video;
  int64_t sound = 0;  // the sum of the sound's durations
};

Packets packets(const fs::path& file) {
  std::istringstream in(run_video_tool(
      VideoTool::Ffprobe, {"-v", "error", "-show_entries", "packet=stream_index,pts,duration",
                           "-of", "csv=p=0", tool_path(file)}));
  Packets p;
  for (std::string line; std::getline(in, line);) {
    int stream = 0;
    long long pts = 0, duration = 0;
    if (std::sscanf(line.c_str(), "%d,%lld,%lld", &stream, &pts, &duration) != 3) continue;
    if (stream == 0) p.video.push_back(pts);
    if (stream == 1) p.sound += duration;
  }
  return p;
}

class ExportStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSIVO_REQUIRE_VIDEO_TOOL(VideoTool::Ffprobe);
    com_ = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    dir_ = test::fresh_dir();
    source_ = make_recording(dir_);
  }
  void TearDown() override {
    if (SUCCEEDED(com_)) CoUninitialize();
  }
  HRESULT com_ = E_FAIL;
  fs::path dir_, source_;
};

TEST_F(ExportStandInTest, EveryRoadRunsToItsEnd) {
  test::ExportWindow window;
  {
    SCOPED_TRACE("trimmed MP4 with its sound");
    ExportJob job = window.job(source_, dir_ / "1.mp4", true, 0.5, 1.5, false);
    job.voice = dir_ / "voice.pcm";
    const auto reports = window.run(std::move(job));
    const auto* done = test::done_of(reports);
    ASSERT_NE(done, nullptr) << (test::failed_of(reports) ? test::failed_of(reports)->text : "");
    EXPECT_EQ(done->file.width, kWidth);
    EXPECT_EQ(done->file.height, kHeight);
    EXPECT_EQ(done->file.bytes, fs::file_size(dir_ / "1.mp4"));
    // Frames 15 (at 0.4999995 s) and before are skipped; 16 to 45 (at 1.4999985 s) are kept.
    const Packets p = packets(dir_ / "1.mp4");
    ASSERT_EQ(p.video.size(), 30u);
    for (std::size_t i = 0; i < p.video.size(); ++i) {
      EXPECT_EQ(p.video[i], (16 + int64_t(i)) * kFrameDuration - 5'000'000) << i;
    }
    EXPECT_GE(p.sound, 10'000'000);  // the kept range's second, in whole chunks
    EXPECT_LE(p.sound, 11'000'000);
    EXPECT_EQ(reports.progress.size(), 30u);
    EXPECT_LT(reports.progress.back(), 100u);
  }
  {
    SCOPED_TRACE("GIF");
    const auto reports = window.run(window.job(source_, dir_ / "2.gif", false, 0, 2, true));
    const auto* done = test::done_of(reports);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->file.width, kWidth);
    EXPECT_EQ(run_video_tool(VideoTool::Ffprobe, {"-v", "error", "-count_frames", "-show_entries",
                                                  "stream=codec_name,nb_read_frames", "-of",
                                                  "csv=p=0", tool_path(dir_ / "2.gif")}),
              "gif,30\n");
  }
  {
    SCOPED_TRACE("whole");
    const auto reports = window.run(window.job(source_, dir_ / "3.mp4", true, 0, 2, true));
    ASSERT_NE(test::done_of(reports), nullptr);
    EXPECT_TRUE(test::read_file(dir_ / "3.mp4") == test::read_file(source_));
  }
  {
    SCOPED_TRACE("replaced");
    ExportJob job = window.job(source_, dir_ / "4.mp4", true, 0.5, 1.5, false);
    job.generation->store(5);
    const auto reports = window.run(std::move(job));
    EXPECT_TRUE(test::cancelled(reports));
    EXPECT_FALSE(fs::exists(dir_ / "4.mp4"));
  }
}

std::string run_export_file(const std::wstring& arguments) {
  const fs::path tool = fs::path(TESSIVO_TOOLS_DIR) / "export_file.exe";
  std::wstring line = L"\"" + tool.wstring() + L"\" " + arguments;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 1 << 16)) return {};
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(write);
  std::string output;
  if (started) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(read);
  return output;
}

TEST_F(ExportStandInTest, TheExportFileToolReportsWhatTheThreadPosted) {
  const std::wstring source = L"\"" + source_.wstring() + L"\" ";
  const std::string gif =
      run_export_file(source + L"\"" + (dir_ / L"1.gif").wstring() + L"\" gif 0.5 1.5 2");
  const auto bytes = fs::file_size(dir_ / "1.gif");
  EXPECT_EQ(gif, "progress 15\ndone " + std::to_string(bytes) + " 320x240\n");
  // Within 0.04 s of both ends: the whole file, copied, with no progress.
  const std::string whole =
      run_export_file(source + L"\"" + (dir_ / L"2.mp4").wstring() + L"\" video 0.03 1.97 2");
  EXPECT_EQ(whole, "progress 0\ndone " + std::to_string(fs::file_size(source_)) + " 320x240\n");
  const std::string missing = run_export_file(L"\"" + (dir_ / L"none.mp4").wstring() + L"\" \"" +
                                              (dir_ / L"3.gif").wstring() + L"\" gif 0 1 2");
  EXPECT_TRUE(missing.starts_with("progress 0\nfailed ")) << missing;
  EXPECT_FALSE(fs::exists(dir_ / "3.gif"));
}

}  // namespace
}  // namespace tessivo::win
