#include "win/recorded/export.h"

#include <objbase.h>

#include <memory>
#include <new>

#include "gif/gif_export.h"
#include "video/trim.h"
#include "video/video_reader.h"
#include "video/video_writer.h"
#include "win/base/error.h"
#include "win/base/handles.h"
#include "win/recorded/recorded_messages.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;

class FileOutput : public ByteOutput {
 public:
  explicit FileOutput(UniqueFile file) : file_(std::move(file)) {}

  Result<void> write(std::span<const uint8_t> bytes) override {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) {
        return std::unexpected(last_os_error());
      }
      if (written == 0) return std::unexpected(os_error(ERROR_WRITE_FAULT));
      bytes = bytes.subspan(written);
    }
    return {};
  }

 private:
  UniqueFile file_;
};

class ReaderFrames : public GifFrameSource {
 public:
  explicit ReaderFrames(VideoReader& reader) : reader_(reader) {}

  Result<const VideoFrame*> next_frame() override {
    auto frame = reader_.next_frame();
    if (!frame) return std::unexpected(frame.error());
    if (!*frame) return nullptr;
    frame_ = std::move(**frame);
    return &frame_;
  }

 private:
  VideoReader& reader_;
  VideoFrame frame_;
};

uint64_t size_on_disk(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

ExportOutcome take_road(const ExportJob& job) {
  const ExportHandle handle{job.generation, static_cast<HWND>(job.window), job.number};
  const int64_t from = export_ticks(job.from);
  const int64_t to = export_ticks(job.to);
  try {
    if (!job.video) return export_gif(handle, job.source, job.output, from, to);
    if (job.whole) return export_whole_mp4(handle, job.source, job.output);
    return export_trimmed_mp4(handle, job.source, job.voice, job.output, from, to);
  } catch (const std::bad_alloc&) {
    return hresult_error(E_OUTOFMEMORY).text();
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return hresult_error(E_UNEXPECTED).text();
  }
}

ExportResult result_of(const ExportJob& job, ExportOutcome outcome) {
  if (const auto* size = std::get_if<ExportSize>(&outcome)) {
    return {ExportResult::Done{
        ExportedFile{job.output, size_on_disk(job.output), size->width, size->height, job.video}}};
  }
  if (auto* text = std::get_if<std::string>(&outcome)) {
    return {ExportResult::Failed{std::move(*text)}};
  }
  return {ExportResult::Cancelled{}};
}

DWORD WINAPI export_thread_body(void* parameter) {
  std::unique_ptr<ExportJob> job(static_cast<ExportJob*>(parameter));
  export_recording_thread(std::move(*job));
  return 0;
}

}  // namespace

bool ExportHandle::replaced() const {
  return generation && generation->load(std::memory_order_relaxed) != number;
}

void ExportHandle::post_progress(uint32_t percent) const {
  PostMessageW(window, kExportProgress, static_cast<WPARAM>(number), static_cast<LPARAM>(percent));
}

ExportControl ExportHandle::control() const {
  return ExportControl{[this] { return replaced(); },
                       [this](uint32_t percent) { post_progress(percent); }};
}

ExportOutcome export_whole_mp4(const ExportHandle&, const fs::path& source,
                               const fs::path& output) {
  if (!CopyFileW(source.c_str(), output.c_str(), FALSE)) return last_os_error().text();
  auto reader = VideoReader::open(source);
  if (!reader) return reader.error().text();
  return ExportSize{reader->width(), reader->height()};
}

ExportOutcome export_trimmed_mp4(const ExportHandle& handle, const fs::path& source,
                                 const std::optional<fs::path>& voice, const fs::path& output,
                                 int64_t from, int64_t to) {
  auto reader = VideoReader::open(source);
  if (!reader) return reader.error().text();
  std::optional<VoiceRange> sound;
  if (voice) sound = VoiceRange{*voice, from, to};
  auto writer = VideoWriter::open(output, reader->width(), reader->height(), std::move(sound));
  if (!writer) return writer.error().text();
  return copy_video_range(*reader, std::move(*writer), from, to, handle.control());
}

ExportOutcome export_gif(const ExportHandle& handle, const fs::path& source, const fs::path& output,
                         int64_t from, int64_t to) {
  auto reader = VideoReader::open(source);
  if (!reader) return reader.error().text();
  UniqueFile file(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return last_os_error().text();
  FileOutput out(std::move(file));
  ReaderFrames frames(*reader);
  return encode_gif(frames, reader->width(), reader->height(), out, from, to, handle.control());
}

void export_recording_thread(ExportJob job) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  try {
    auto result = std::make_unique<ExportResult>(result_of(job, take_road(job)));
    // An unfinished file never stays.
    if (!std::holds_alternative<ExportResult::Done>(result->value)) DeleteFileW(job.output.c_str());
    if (PostMessageW(static_cast<HWND>(job.window), kExportDone, static_cast<WPARAM>(job.number),
                     reinterpret_cast<LPARAM>(result.get()))) {
      result.release();  // the window owns it now
    }
  } catch (...) {
    // Memory ran out for the result itself: nothing can be reported.
    DeleteFileW(job.output.c_str());
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

Result<void> start_export_thread(ExportJob job) {
  std::unique_ptr<ExportJob> boxed;
  try {
    boxed = std::make_unique<ExportJob>(std::move(job));
  } catch (...) {
    return std::unexpected(os_error(ERROR_NOT_ENOUGH_MEMORY));
  }
  UniqueHandle thread(CreateThread(nullptr, 0, export_thread_body, boxed.get(), 0, nullptr));
  if (!thread) return std::unexpected(last_os_error());
  boxed.release();  // the thread owns it now
  return {};
}

}  // namespace tessivo::win
