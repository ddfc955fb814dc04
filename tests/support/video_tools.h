#pragma once
// Runs the programs of others that judge video and GIF files from outside (ffmpeg, ffprobe,
// ImageMagick's convert), on the host and from Wine alike. Wine starts them by their Z: form
// and hands them Unix paths; it gives no exit code worth reading, so callers judge the output.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "win/base/text.h"
#endif

namespace tessivo::test {

enum class VideoTool { Ffmpeg, Ffprobe, Convert };

// The program as this build starts it; empty when configure did not find it.
inline std::string video_tool(VideoTool tool) {
#ifdef _WIN32
#define TESSIVO_TOOL_FORM(name) name##_Z
#else
#define TESSIVO_TOOL_FORM(name) name
#endif
  switch (tool) {
#ifdef TESSIVO_FFMPEG
    case VideoTool::Ffmpeg:
      return TESSIVO_TOOL_FORM(TESSIVO_FFMPEG);
#endif
#ifdef TESSIVO_FFPROBE
    case VideoTool::Ffprobe:
      return TESSIVO_TOOL_FORM(TESSIVO_FFPROBE);
#endif
#ifdef TESSIVO_CONVERT
    case VideoTool::Convert:
      return TESSIVO_TOOL_FORM(TESSIVO_CONVERT);
#endif
    default:
      return {};
  }
#undef TESSIVO_TOOL_FORM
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
inline std::string run_video_tool(VideoTool tool, const std::vector<std::string>& args) {
  std::string line = tool_argument(video_tool(tool));
  for (const std::string& arg : args) line += " " + tool_argument(arg);
  std::string output;
#ifdef _WIN32
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 1 << 16)) return {};
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = nullptr;
  PROCESS_INFORMATION pi{};
  std::wstring command = win::wide(line);
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(write);
  if (started) {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(read);
#else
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
