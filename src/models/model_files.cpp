#include "models/model_files.h"

#include <algorithm>

namespace tessivo {

ModelFileTable model_files_from(const ModelSources& sources) {
  static constexpr std::array<std::string_view, kModelFileCount> names = {
      "onnxruntime.dll", "model_q4.onnx", "tokenizer.json", "model_q4.onnx_data"};
  ModelFileTable rows;
  for (std::size_t i = 0; i < kModelFileCount; ++i) {
    ModelFile& row = rows[i];
    const bool runtime = i == kRuntimeRow;
    if (runtime) row.member = sources.member;
    row.folder = runtime ? kRuntimeFolder : kModelFolder;
    row.file = names[i];
    row.url = "https://" + (runtime ? sources.runtime_host : sources.model_host) +
              std::string(kModelFilePaths[i]);
    row.sha256 = sources.values[i].sha256;
    row.size = sources.values[i].size;
  }
  return rows;
}

bool is_sha256_hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::uint64_t model_download_total(const ModelFileTable& rows) {
  std::uint64_t total = 0;
  for (const ModelFile& row : rows) total += row.member ? row.member->length : row.size;
  return total;
}

std::filesystem::path model_file_path(const std::filesystem::path& models_dir,
                                      const ModelFile& row) {
  return models_dir / row.folder / row.file;
}

std::filesystem::path part_path(const std::filesystem::path& path) {
  std::filesystem::path part = path;
  part += ".part";
  return part;
}

std::filesystem::path model_folder_path(const std::filesystem::path& models_dir) {
  return models_dir / kModelFolder;
}

}  // namespace tessivo
