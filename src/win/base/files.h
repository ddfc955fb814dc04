#pragma once
// Writing files so that no failure loses what was there: a new file only where nothing of
// that name exists, and a replacement that goes through a temporary file beside the target,
// so that the old file stays whole until the new bytes are safely on disk.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "base/error.h"
#include "win/base/handles.h"

namespace tessivo::win {

using FileBytes = std::span<const std::uint8_t>;

inline FileBytes file_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every byte, in chunks of at most 1 MiB.
Result<void> write_all(HANDLE file, FileBytes bytes);

// Created, or truncated when it exists.
Result<void> write_file(const std::filesystem::path& file, FileBytes bytes);

// Created only when nothing of that name exists: false when something does, which is then
// neither opened for writing nor changed. A write that fails deletes the file this call made.
Result<bool> create_new(const std::filesystem::path& file, FileBytes bytes);

// The folder and its missing parents. Something of that name that is not a folder is an
// error.
Result<void> create_folders(const std::filesystem::path& folder);

// Renames `from` to `to`, replacing `to`, and returns only once the move is on disk.
Result<void> move_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file to a name where nothing exists, never writing over anything: a rename, or
// where that fails (across volumes) a copy that fails when the name is taken. A taken name
// gives ERROR_ALREADY_EXISTS or ERROR_FILE_EXISTS.
Result<void> move_to_new(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file over `to`: a rename replacing it, or where that fails (across volumes) a copy
// to a new file beside `to` that then replaces it. Any failure leaves `to` whole and no
// temporary file.
Result<void> move_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The length of a file (not a folder); none when there is none or it cannot be read.
std::optional<std::uint64_t> file_length(const std::filesystem::path& file);

// Hands the whole file to `piece` in reads of up to `piece_size` bytes, in order. Others may
// read, write and delete it meanwhile.
Result<void> read_pieces(const std::filesystem::path& file, std::size_t piece_size,
                         const std::function<void(FileBytes)>& piece);

// Opened for writing at its end (write_all adds there), created when missing. Others may
// read and delete it meanwhile.
Result<UniqueFile> open_for_append(const std::filesystem::path& file);

// Deletes a folder only when it is empty.
Result<void> remove_empty_folder(const std::filesystem::path& folder);

// The bytes become the file's whole content: written to a temporary file of its own name
// beside it, flushed, then moved over the file. Any failure leaves the file as it was and
// deletes the temporary one.
Result<void> replace_file(const std::filesystem::path& file, FileBytes bytes);

}  // namespace tessivo::win
