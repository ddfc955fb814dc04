#include "update/update_files.h"

#include <fstream>
#include <system_error>

#include "base/utf.h"

namespace tessivo {
namespace fs = std::filesystem;

namespace {

class StdOutputFile : public OutputFile {
 public:
  explicit StdOutputFile(std::ofstream out) : out_(std::move(out)) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    out_.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream out_;
};

}  // namespace

bool StdUpdateFiles::create_directories(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  return fs::is_directory(dir, error);
}

std::optional<std::uint64_t> StdUpdateFiles::file_size(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return std::nullopt;
  return size;
}

bool StdUpdateFiles::read(const fs::path& file,
                          const std::function<void(std::span<const std::uint8_t>)>& chunk) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<char> buffer(65536);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0) chunk({reinterpret_cast<const std::uint8_t*>(buffer.data()), got});
  }
  return in.eof() && !in.bad();
}

std::unique_ptr<OutputFile> StdUpdateFiles::create(const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return nullptr;
  return std::make_unique<StdOutputFile>(std::move(out));
}

bool StdUpdateFiles::replace(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return !error;
}

bool StdUpdateFiles::remove_file(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(file, error))) return false;
  return fs::remove(file, error);
}

std::vector<fs::path> StdUpdateFiles::entries(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    out.push_back(it->path());
  }
  return out;
}

void StdUpdateFiles::append(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string path_text(const fs::path& path) {
#ifdef _WIN32
  const std::wstring& native = path.native();
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
#else
  return path.native();
#endif
}

}  // namespace tessivo
