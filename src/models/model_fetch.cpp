#include "models/model_fetch.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace tessivo {
namespace fs = std::filesystem;

namespace {

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;

// Raw deflate into at most `size` bytes; none when the stream is broken, cut short or longer.
std::optional<std::vector<std::uint8_t>> inflate_raw(std::span<const std::uint8_t> data,
                                                     std::uint64_t size) {
  if (size > std::numeric_limits<std::size_t>::max() - 1) return std::nullopt;
  // One byte more than allowed, so that a longer stream shows by filling it.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) + 1);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  constexpr std::size_t kStep = std::size_t{1} << 30;
  std::size_t in_used = 0, out_used = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    const std::size_t in_step = std::min(kStep, data.size() - in_used);
    const std::size_t out_step = std::min(kStep, out.size() - out_used);
    z.next_in = const_cast<Bytef*>(data.data() + in_used);
    z.avail_in = static_cast<uInt>(in_step);
    z.next_out = out.data() + out_used;
    z.avail_out = static_cast<uInt>(out_step);
    status = inflate(&z, Z_NO_FLUSH);
    in_used += in_step - z.avail_in;
    out_used += out_step - z.avail_out;
    if (out_used > size) status = Z_BUF_ERROR;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(out_used);
  return out;
}

RowAnswer answer_of(const HttpError<RowAnswer>& error) {
  switch (error.kind()) {
    case HttpFailure::Network:
      return RowAnswer::Offline;
    case HttpFailure::Server:
      return RowAnswer::Server;
    case HttpFailure::Stopped:
      return error.failure();
  }
  return RowAnswer::Offline;
}

RowAnswer fetch_member(const ModelFile& row, const fs::path& part, Sha256& sha,
                       const RowEffects& effects, std::function<bool(std::uint64_t)> progress) {
  const ZipMember member = *row.member;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (member.length > kMax - kMemberSlack || member.offset > kMax - member.length - kMemberSlack) {
    return RowAnswer::Server;  // a range no server can answer
  }
  std::vector<std::uint8_t> buffer;
  const HttpRequest request{.url = row.url,
                            .start = member.offset,
                            .end = member.offset + member.length + kMemberHeadroom - 1,
                            .deadline = std::nullopt,
                            .max_bytes = member.length + kMemberSlack};
  const auto got = effects.fetch(request, memory_sink(buffer, std::move(progress)));
  if (!got) return answer_of(got.error());
  auto content = read_zip_member(buffer, member.length, row.size);
  if (!content) return RowAnswer::Damaged;
  std::vector<std::uint8_t>().swap(buffer);
  sha.update(*content);
  return effects.files.write_file(part, *content) ? RowAnswer::Done : RowAnswer::Disk;
}

RowAnswer fetch_resumable(const ModelFile& row, const fs::path& part, Sha256& sha,
                          const RowEffects& effects, std::function<bool(std::uint64_t)> progress) {
  ModelFiles& files = effects.files;
  std::optional<std::uint64_t> have = files.file_size(part);
  if (have && *have > row.size) {
    if (!files.remove_file(part)) return RowAnswer::Disk;
    have.reset();
  }
  std::uint64_t start = 0;
  if (have && *have > 0) {
    // The bytes on disk are hashed again, so that the digest covers the whole file.
    const bool read = files.read(part, [&](std::span<const std::uint8_t> piece) {
      sha.update(piece);
      start += piece.size();
    });
    if (!read) return RowAnswer::Disk;
  }
  // Complete already (left when the move failed or the program ended before it): asking a
  // server for nothing from its end fails for ever on servers that refuse such a range.
  if (have && start == row.size) return RowAnswer::Done;
  auto out = files.open_append(part);
  if (!out) return RowAnswer::Disk;
  const HttpRequest request{.url = row.url,
                            .start = start,
                            .end = std::nullopt,
                            .deadline = std::nullopt,
                            .max_bytes = row.size - std::min(start, row.size)};
  const auto got = effects.fetch(request, part_file_sink(sha, *out, std::move(progress)));
  out.reset();
  return got ? RowAnswer::Done : answer_of(got.error());
}

// The finished ".part" file gets its final name when its length and digest agree; otherwise
// it goes, so that the next try starts from nothing.
RowAnswer check_part(const ModelFile& row, const fs::path& part, const fs::path& final_path,
                     Sha256& sha, ModelFiles& files) {
  if (files.file_size(part) == row.size && sha256_hex(sha) == row.sha256) {
    return files.move_over(part, final_path) ? RowAnswer::Done : RowAnswer::Disk;
  }
  files.remove_file(part);
  return RowAnswer::Damaged;
}

}  // namespace

RowAnswer row_answer(ModelProblem problem) {
  switch (problem) {
    case ModelProblem::Offline:
      return RowAnswer::Offline;
    case ModelProblem::Server:
      return RowAnswer::Server;
    case ModelProblem::Damaged:
      return RowAnswer::Damaged;
    case ModelProblem::Disk:
      return RowAnswer::Disk;
  }
  return RowAnswer::Offline;
}

std::optional<ModelProblem> row_problem(RowAnswer answer) {
  switch (answer) {
    case RowAnswer::Done:
    case RowAnswer::Stopped:
      return std::nullopt;
    case RowAnswer::Offline:
      return ModelProblem::Offline;
    case RowAnswer::Server:
      return ModelProblem::Server;
    case RowAnswer::Damaged:
      return ModelProblem::Damaged;
    case RowAnswer::Disk:
      return ModelProblem::Disk;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_zip_member(std::span<const std::uint8_t> buffer,
                                                         std::uint64_t compressed_length,
                                                         std::uint64_t size) {
  if (buffer.size() < kLocalHeaderSize || le32(buffer, 0) != kLocalHeaderSignature) {
    return std::nullopt;
  }
  const std::uint64_t start = kLocalHeaderSize + le16(buffer, 26) + le16(buffer, 28);
  if (start > buffer.size() || compressed_length > buffer.size() - start) return std::nullopt;
  const auto data =
      buffer.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(compressed_length));
  switch (le16(buffer, 8)) {
    case 0:
      return std::vector<std::uint8_t>(data.begin(), data.end());
    case 8:
      return inflate_raw(data, size);
    default:
      return std::nullopt;
  }
}

HttpSink<RowAnswer> memory_sink(std::vector<std::uint8_t>& buffer,
                                std::function<bool(std::uint64_t)> progress) {
  return [&buffer, progress = std::move(progress)](
             std::span<const std::uint8_t> chunk) -> std::expected<void, RowAnswer> {
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    if (!progress(chunk.size())) return std::unexpected(RowAnswer::Stopped);
    return {};
  };
}

HttpSink<RowAnswer> part_file_sink(Sha256& sha, OutputFile& out,
                                   std::function<bool(std::uint64_t)> progress) {
  return [&sha, &out, progress = std::move(progress)](
             std::span<const std::uint8_t> chunk) -> std::expected<void, RowAnswer> {
    sha.update(chunk);
    if (!out.write(chunk)) return std::unexpected(RowAnswer::Disk);
    if (!progress(chunk.size())) return std::unexpected(RowAnswer::Stopped);
    return {};
  };
}

RowAnswer fetch_model_file(const ModelFile& row, const fs::path& models_dir,
                           const RowEffects& effects) {
  const fs::path final_path = model_file_path(models_dir, row);
  if (effects.files.file_size(final_path) == row.size) return RowAnswer::Done;
  // Without a digest nothing downloaded could ever be verified: no traffic at all.
  if (!is_sha256_hex(row.sha256)) return RowAnswer::Server;
  if (!effects.files.create_folders(final_path.parent_path())) return RowAnswer::Disk;
  const fs::path part = part_path(final_path);
  ProgressTracker tracker{0, effects.now()};
  std::function<bool(std::uint64_t)> progress = [&tracker, &effects](std::uint64_t n) {
    return effects.count_progress(tracker, n);
  };
  Sha256 sha;
  const RowAnswer got = row.member ? fetch_member(row, part, sha, effects, std::move(progress))
                                   : fetch_resumable(row, part, sha, effects, std::move(progress));
  if (got != RowAnswer::Done) return got;
  return check_part(row, part, final_path, sha, effects.files);
}

}  // namespace tessivo
