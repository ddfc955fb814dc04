#pragma once
// How one download gets onto the disk: the runtime library by one ranged request for its
// archive member, inflated in memory; a model file streamed into a ".part" file that later
// tries resume. Either way the finished file is checked by its length and SHA-256 digest
// before it gets its final name. Runs on the download thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "http/http.h"
#include "models/model_files.h"
#include "models/model_status.h"
#include "update/sha256.h"
#include "update/update_files.h"

namespace tessivo {

// What one row's fetch ends with; Stopped when a control change reached the transfer.
enum class RowAnswer : std::uint8_t { Done, Stopped, Offline, Server, Damaged, Disk };

RowAnswer row_answer(ModelProblem problem);
// None for Done and Stopped.
std::optional<ModelProblem> row_problem(RowAnswer answer);

// The file operations of the downloads; paths stay native.
class ModelFiles {
 public:
  virtual ~ModelFiles() = default;
  // The length of a regular file; none when there is none or it cannot be read.
  virtual std::optional<std::uint64_t> file_size(const std::filesystem::path& file) = 0;
  // The folder with its missing parents; true when it exists afterwards.
  virtual bool create_folders(const std::filesystem::path& folder) = 0;
  // Hands the whole file to `piece` in reads of up to 1 MiB; false when it cannot be opened
  // or read to its end.
  virtual bool read(const std::filesystem::path& file,
                    const std::function<void(std::span<const std::uint8_t>)>& piece) = 0;
  // Created, or truncated when it exists, with these bytes.
  virtual bool write_file(const std::filesystem::path& file,
                          std::span<const std::uint8_t> bytes) = 0;
  // Opened for appending, created when missing.
  virtual std::unique_ptr<OutputFile> open_append(const std::filesystem::path& file) = 0;
  // Renames `from` to `to`, replacing `to`.
  virtual bool move_over(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual bool remove_file(const std::filesystem::path& file) = 0;
  // Only an empty folder goes.
  virtual bool remove_folder(const std::filesystem::path& folder) = 0;
};

using ModelFetch =
    std::function<HttpResult<RowAnswer>(const HttpRequest&, const HttpSink<RowAnswer>&)>;

// The bytes of one transfer since its last progress tick, and that tick's instant.
struct ProgressTracker {
  std::uint64_t bytes = 0;
  std::chrono::steady_clock::time_point instant;
};

struct RowEffects {
  ModelFiles& files;
  ModelFetch fetch;
  std::function<std::chrono::steady_clock::time_point()> now;
  // Counts a chunk; false stops the transfer.
  std::function<bool(ProgressTracker&, std::uint64_t)> count_progress;
};

// A local file header and the data behind it: 30 bytes, then the name and the extra field.
inline constexpr std::uint64_t kMemberHeadroom = 1054;  // 30 + up to 1024 of name and extra
inline constexpr std::uint64_t kMemberSlack = 2048;
inline constexpr std::size_t kPartReadPiece = 1 << 20;

// The member's content from a buffer that begins at its local file header: stored (0) or
// raw deflate (8), whose inflation stops past `size` bytes. None when the header is short,
// of another signature, points past the buffer or names another method, or the data does
// not inflate to at most `size` bytes.
std::optional<std::vector<std::uint8_t>> read_zip_member(std::span<const std::uint8_t> buffer,
                                                         std::uint64_t compressed_length,
                                                         std::uint64_t size);

// Appends each chunk to `buffer`, then counts it.
HttpSink<RowAnswer> memory_sink(std::vector<std::uint8_t>& buffer,
                                std::function<bool(std::uint64_t)> progress);
// Hashes each chunk, writes it whole to `out` (Disk when it cannot), then counts it.
HttpSink<RowAnswer> part_file_sink(Sha256& sha, OutputFile& out,
                                   std::function<bool(std::uint64_t)> progress);

// One row: Done when its final file is present with its size or has just been fetched and
// verified.
RowAnswer fetch_model_file(const ModelFile& row, const std::filesystem::path& models_dir,
                           const RowEffects& effects);

}  // namespace tessivo
