#pragma once
// What the privacy model's downloads are: the four files, where each comes from, how long it
// is and what its digest must be, and where each lies on disk. The runtime library is one
// member of ONNX Runtime's release archive; the model files come from one pinned revision of
// the model's repository. The table's values are fixed when the program is built.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessivo {

// Where a file lies inside a ZIP archive: its local file header, and its compressed data's
// length.
struct ZipMember {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const ZipMember&) const = default;
};

struct ModelFile {
  std::optional<ZipMember> member;  // present when the download is one member of an archive
  std::string folder;               // under the models folder
  std::string file;
  std::string url;     // of the archive, for a member
  std::string sha256;  // of the finished file, 64 lower-case hexadecimal digits
  std::uint64_t size = 0;
};

inline constexpr std::size_t kModelFileCount = 4;
using ModelFileTable = std::array<ModelFile, kModelFileCount>;
inline constexpr std::size_t kRuntimeRow = 0;  // onnxruntime.dll, the archive's member

inline constexpr std::string_view kRuntimeFolder = "onnxruntime-1.31.0";
inline constexpr std::string_view kModelFolder = "privacy-filter";

// The paths of the four downloads on their hosts, in table order.
inline constexpr std::array<std::string_view, kModelFileCount> kModelFilePaths = {
    "/microsoft/onnxruntime/releases/download/v1.31.0/onnxruntime-win-x64-1.31.0.zip",
    "/openai/privacy-filter/resolve/7ffa9a043d54d1be65afb281eddf0ffbe629385b/onnx/model_q4.onnx",
    "/openai/privacy-filter/resolve/7ffa9a043d54d1be65afb281eddf0ffbe629385b/tokenizer.json",
    "/openai/privacy-filter/resolve/7ffa9a043d54d1be65afb281eddf0ffbe629385b/onnx/"
    "model_q4.onnx_data",
};

// The values a build gives the table. A host is a name with ":port" when not 443.
struct ModelFileValues {
  std::string sha256;
  std::uint64_t size = 0;
};
struct ModelSources {
  std::string runtime_host;  // ONNX Runtime's release downloads
  std::string model_host;    // the model's repository
  ZipMember member;          // the library inside the release archive
  std::array<ModelFileValues, kModelFileCount> values;
};

ModelFileTable model_files_from(const ModelSources& sources);

// The table this program was built with (built_in_sources.cpp of its platform).
extern const ModelFileTable MODEL_FILES;

// A digest the check can ever agree with: 64 lower-case hexadecimal digits. A row without
// one is never fetched.
bool is_sha256_hex(std::string_view text);

// The bytes all downloads transfer: each member's compressed length, each other file's size.
std::uint64_t model_download_total(const ModelFileTable& rows);

// models_dir \ folder \ file
std::filesystem::path model_file_path(const std::filesystem::path& models_dir,
                                      const ModelFile& row);
// The same folder, with ".part" added to the file name.
std::filesystem::path part_path(const std::filesystem::path& path);
// models_dir \ privacy-filter, the folder the model is loaded from.
std::filesystem::path model_folder_path(const std::filesystem::path& models_dir);

}  // namespace tessivo
