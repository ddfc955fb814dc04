// export_file SOURCE OUTPUT gif|video FROM TO SECONDS
// Runs one export of a recording as the recorded window starts it: the road is chosen by the
// format and, for video, by whether FROM and TO cover the whole of SECONDS; the voice is the
// "voice.pcm" beside SOURCE when there is one. Prints "progress <count>" (the progress
// reports received) and then "done <bytes> <width>x<height>", "failed <text>" or "cancelled".
// Recordings of the stand-in are read and written by the stand-in, others by Media Foundation.
// video: stand-in
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "recorded/export_types.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/recorded/export.h"
#include "win/recorded/recorded_messages.h"

namespace {

using namespace tessivo;

bool number(const wchar_t* text, double& value) {
  wchar_t* end = nullptr;
  value = std::wcstod(text, &end);
  return end != text && *end == L'\0';
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // "\n" line ends for the tests that read them
  double from = 0, to = 0, seconds = 0;
  const std::wstring kind = argc == 7 ? argv[3] : L"";
  if (argc != 7 || (kind != L"gif" && kind != L"video") || !number(argv[4], from) ||
      !number(argv[5], to) || !number(argv[6], seconds)) {
    std::fputs("usage: export_file SOURCE OUTPUT gif|video FROM TO SECONDS\n", stderr);
    return 2;
  }
  win::UniqueWindow window(CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                           nullptr, nullptr, nullptr));
  ExportJob job;
  job.source = argv[1];
  job.output = argv[2];
  const std::filesystem::path voice = job.source.parent_path() / L"voice.pcm";
  std::error_code error;
  if (std::filesystem::is_regular_file(voice, error)) job.voice = voice;
  job.generation = std::make_shared<std::atomic<uint64_t>>(1);
  job.window = window.get();
  job.number = 1;
  job.from = from;
  job.to = to;
  job.video = kind == L"video";
  job.whole = is_whole_range(from, to, seconds);
  if (!win::start_export_thread(std::move(job))) {
    std::puts("failed the export thread did not start");
    return 1;
  }
  std::size_t progress = 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == win::kExportProgress && msg.wParam == 1) ++progress;
    if (msg.message != win::kExportDone) continue;
    const std::unique_ptr<ExportResult> result(reinterpret_cast<ExportResult*>(msg.lParam));
    std::printf("progress %zu\n", progress);
    if (const auto* done = std::get_if<ExportResult::Done>(&result->value)) {
      std::printf("done %llu %ux%u\n", static_cast<unsigned long long>(done->file.bytes),
                  done->file.width, done->file.height);
      return 0;
    }
    if (const auto* failed = std::get_if<ExportResult::Failed>(&result->value)) {
      std::printf("failed %s\n", failed->text.c_str());
      return 1;
    }
    std::puts("cancelled");
    return 1;
  }
  return 1;
}
