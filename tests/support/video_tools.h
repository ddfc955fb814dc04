#pragma once
// Runs the programs of others that judge video and GIF files from outside (ffmpeg, ffprobe,
// ImageMagick's convert) and PulseAudio's control, on the host and from Wine alike, with Unix
// paths. From Wine there is no exit code to read, so callers judge the output.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "test_support.h"
#include "win/base/text.h"
#endif

namespace tessivo::test {

// Pactl, PulseAudio's control, chooses the microphone of the recording tests.
enum class VideoTool { Ffmpeg, Ffprobe, Convert, Pactl };

// The program's Unix path; empty when configure did not find it.
inline std::string video_tool(VideoTool tool) {
  switch (tool) {
#ifdef TESSIVO_FFMPEG
    case VideoTool::Ffmpeg:
      return TESSIVO_FFMPEG;
#endif
#ifdef TESSIVO_FFPROBE
    case VideoTool::Ffprobe:
      return TESSIVO_FFPROBE;
#endif
#ifdef TESSIVO_CONVERT
    case VideoTool::Convert:
      return TESSIVO_CONVERT;
#endif
#ifdef TESSIVO_PACTL
    case VideoTool::Pactl:
      return TESSIVO_PACTL;
#endif
    default:
      return {};
  }
}

// A path as the tool reads it: a Unix path, also from Wine ("Z:\a\b" is "/a/b").
inline std::string tool_path(const std::filesystem::path& path) {
#ifdef _WIN32
  std::string text = win::narrow(path.native());
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') text.erase(0, 2);
  return text;
#else
  return path.string();
#endif
}

// One argument for the command line: Windows' quoting rules from Wine, the shell's on the host.
inline std::string tool_argument(std::string_view arg) {
#ifdef _WIN32
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
#else
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
#endif
}

// The tool's standard output; its error stream goes to the test's.
//
// From Wine (measured here): a Unix program started by CreateProcessW gives back no process
// handle to wait on and writes nothing into an inherited pipe, but it writes into an inherited
// file. So it runs under the shell, by its Z: form, which writes the tool's output into a file
// and renames it when the tool has ended; the test waits for that name.
inline std::string run_video_tool(VideoTool tool, const std::vector<std::string>& args) {
  std::string output;
#ifdef _WIN32
  static std::atomic<int> runs{0};
  const std::filesystem::path dir = std::filesystem::path(TESSIVO_BINARY_DIR) / "test-scratch";
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / ("tool-" + std::to_string(GetCurrentProcessId()) + "-" +
                                           std::to_string(runs++) + ".out");
  std::string line = tool_argument("Z:/bin/sh") + " -c " +
                     tool_argument("out=\"$0\"; \"$@\" >\"$out.part\"; mv \"$out.part\" \"$out\"") +
                     " " + tool_argument(tool_path(out)) + " " + tool_argument(video_tool(tool));
  for (const std::string& arg : args) line += " " + tool_argument(arg);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring command = win::wide(line);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    ADD_FAILURE() << "the shell did not start: " << GetLastError();
    return {};
  }
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  std::error_code error;
  while (!std::filesystem::exists(out, error)) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "the tool did not end: " << line;
      return {};
    }
    Sleep(20);
  }
  output = read_file(out);
  std::filesystem::remove(out, error);
#else
  std::string line = tool_argument(video_tool(tool));
  for (const std::string& arg : args) line += " " + tool_argument(arg);
  FILE* pipe = popen((line + " </dev/null").c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
#endif
  return output;
}

#define TESSIVO_REQUIRE_VIDEO_TOOL(tool)                                                        \
  do {                                                                                          \
    if (::tessivo::test::video_tool(tool).empty()) GTEST_FAIL() << "configure found no " #tool; \
  } while (0)

}  // namespace tessivo::test
