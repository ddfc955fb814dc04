#pragma once
// Fakes for the model downloads: files in a test folder that fail on demand, download hosts
// answering through the real byte counting, ZIP members made here, and a host whose clock
// only moves when told and whose waits run the test's script, one step per wait, on the
// calling thread.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/digests.h"
#include "../support/test_support.h"
#include "models/model_downloads.h"
#include "update/sha256.h"

namespace tessivo::test {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// Bytes that differ from place to place, so that a shifted or repeated piece shows.
inline std::string pattern_bytes(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

inline std::string raw_deflate(std::string_view data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

inline void put16(std::string& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<char>(v & 0xff);
  out[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

// A local file header (30 bytes, then the name and the extra field) and the member's data.
inline std::string local_member(std::string_view name, std::string_view extra,
                                std::string_view data, std::uint16_t method) {
  std::string out(30, '\0');
  put16(out, 0, 0x4b50);
  put16(out, 2, 0x0403);
  put16(out, 4, 20);
  put16(out, 8, method);
  put16(out, 26, static_cast<std::uint32_t>(name.size()));
  put16(out, 28, static_cast<std::uint32_t>(extra.size()));
  out.append(name).append(extra).append(data);
  return out;
}

// Files under a test folder; each switch makes one kind of operation fail.
class DiskFiles : public ModelFiles {
 public:
  bool fail_folders = false, fail_read = false, fail_append = false, fail_write = false,
       fail_create = false;
  std::set<fs::path> in_use;  // cannot be moved over, moved or removed

  std::optional<std::uint64_t> file_size(const fs::path& file) override {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error) return std::nullopt;
    return size;
  }
  bool create_folders(const fs::path& folder) override {
    if (fail_folders) return false;
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
  }
  bool read(const fs::path& file,
            const std::function<void(std::span<const std::uint8_t>)>& piece) override {
    if (fail_read) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(kPartReadPiece);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got > 0) piece({reinterpret_cast<const std::uint8_t*>(buffer.data()), got});
    }
    return in.eof();
  }
  bool write_file(const fs::path& file, std::span<const std::uint8_t> bytes) override {
    if (fail_create) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  }
  std::unique_ptr<OutputFile> open_append(const fs::path& file) override {
    if (fail_append) return nullptr;
    struct Appending : OutputFile {
      std::ofstream out;
      bool fail;
      bool write(std::span<const std::uint8_t> bytes) override {
        if (fail) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        return static_cast<bool>(out);
      }
    };
    auto made = std::make_unique<Appending>();
    made->out.open(file, std::ios::binary | std::ios::app);
    made->fail = fail_write;
    if (!made->out) return nullptr;
    return made;
  }
  bool move_over(const fs::path& from, const fs::path& to) override {
    if (in_use.contains(from) || in_use.contains(to)) return false;
    std::error_code error;
    fs::rename(from, to, error);
    return !error;
  }
  bool remove_file(const fs::path& file) override {
    if (in_use.contains(file)) return false;
    std::error_code error;
    return fs::is_regular_file(file, error) && fs::remove(file, error);
  }
  bool remove_folder(const fs::path& folder) override {
    std::error_code error;
    return fs::is_directory(folder, error) && fs::remove(folder, error);
  }
};

// What a download host serves at one address.
struct Served {
  Served(std::string body = {}, std::uint32_t status = 200)
      : body(std::move(body)), status(status) {}
  std::string body;
  std::uint32_t status;  // for 200 a range is answered with 206 unless ignore_range
  bool ignore_range = false;
  bool offline = false;
  std::optional<std::size_t> cut_after;  // the connection ends after this many body bytes
};

class FakeSite {
 public:
  explicit FakeSite(Steady::time_point& clock) : clock_(clock) {}
  std::map<std::string, Served> files;
  std::vector<HttpRequest> requests;
  std::size_t chunk = 4096;
  // Called before each read of a transfer with the number of that read.
  std::function<void(std::size_t)> before_read;

  HttpResult<RowAnswer> fetch(const HttpRequest& request, const HttpSink<RowAnswer>& sink) {
    requests.push_back(request);
    const auto transfer = [&](const HttpRequest& r, const RawSink& raw) {
      const auto found = files.find(r.url);
      if (found == files.end()) return HttpOutcome::Server;  // as a 404
      const Served& served = found->second;
      if (served.offline) return HttpOutcome::Network;
      std::string body = served.body;
      std::uint32_t status = served.status;
      if (status == 200 && range_header(r) && !served.ignore_range) {
        status = 206;
        body = r.start < body.size() ? body.substr(r.start) : std::string();
        if (r.end && *r.end - r.start + 1 < body.size()) body.resize(*r.end - r.start + 1);
      }
      const std::uint64_t announced = body.size();
      if (served.cut_after && *served.cut_after < body.size()) body.resize(*served.cut_after);
      std::size_t sent = 0, reads = 0;
      const BodyRead read = [&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
        if (before_read) before_read(reads);
        ++reads;
        const std::size_t count = std::min({buffer.size(), body.size() - sent, chunk});
        std::memcpy(buffer.data(), body.data() + sent, count);
        sent += count;
        return count;
      };
      return receive_body(r, status, announced, read, raw, [&] { return clock_; });
    };
    return run_with_sink<RowAnswer>(transfer, request, sink);
  }

  std::size_t count_of(const std::string& url) const {
    std::size_t n = 0;
    for (const auto& r : requests) n += r.url == url;
    return n;
  }
  std::vector<std::uint64_t> starts_of(const std::string& url) const {
    std::vector<std::uint64_t> starts;
    for (const auto& r : requests) {
      if (r.url == url) starts.push_back(r.start);
    }
    return starts;
  }

 private:
  Steady::time_point& clock_;
};

// The four downloads with contents made here: the library as a deflated member of an archive
// between other bytes, and three model files.
struct ModelSite {
  std::string library = pattern_bytes(3000, 1) + std::string(20000, 'L') + pattern_bytes(500, 2);
  std::string model = pattern_bytes(7000, 3);
  std::string tokenizer = R"({"model": {"type": "BPE"}})";
  std::string data = pattern_bytes(300000, 4);
  std::string before = pattern_bytes(1234, 5);  // archive bytes before the member
  std::string compressed = raw_deflate(library);
  std::string member = local_member("lib/onnxruntime.dll", "xx", compressed, 8);
  std::string archive = before + member + pattern_bytes(3000, 6);

  ZipMember zip_member() const { return {before.size(), compressed.size()}; }
  ModelFileTable rows() const {
    ModelSources sources{"runtime.test", "models.test:8443", zip_member(), {}};
    const std::string* contents[] = {&library, &model, &tokenizer, &data};
    for (std::size_t i = 0; i < kModelFileCount; ++i) {
      sources.values[i] = {sha_of(*contents[i]), contents[i]->size()};
    }
    return model_files_from(sources);
  }
  void serve(FakeSite& site) const {
    const ModelFileTable table = rows();
    site.files[table[0].url] = Served{archive};
    site.files[table[1].url] = Served{model};
    site.files[table[2].url] = Served{tokenizer};
    site.files[table[3].url] = Served{data};
  }
  const std::string& content(std::size_t row) const {
    const std::string* contents[] = {&library, &model, &tokenizer, &data};
    return *contents[row];
  }
};

// Ends a host test's download thread: thrown by a wait that finds no step left.
struct EndOfScript {};

struct Post {
  bool became_ready;
  nlohmann::json status;  // models_status_json when it was posted
};

inline void* const kMainWindow = reinterpret_cast<void*>(0x1234);

class FakeModelHost : public ModelHost {
 public:
  Steady::time_point clock = Steady::time_point{} + std::chrono::hours(1000);
  DiskFiles disk;
  FakeSite site{clock};
  ModelDownloads* downloads = nullptr;  // for the snapshots of what was posted
  // One step per wait, given the wait's limit (none: until changed).
  std::deque<std::function<void(std::optional<Steady::duration>)>> script;
  std::vector<std::optional<Steady::duration>> waits;
  std::vector<Post> posts;
  std::vector<std::string> lines;
  std::function<void()> on_release;
  int releases = 0;

  Steady::time_point now() override { return clock; }
  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable&,
            std::optional<Steady::duration> at_most) override {
    waits.push_back(at_most);
    if (script.empty()) throw EndOfScript{};
    auto step = std::move(script.front());
    script.pop_front();
    lock.unlock();  // as a real wait does, so that the step may change the control record
    step(at_most);
    lock.lock();
  }
  void post_status(void* main_window, bool became_ready) override {
    EXPECT_EQ(main_window, kMainWindow);
    posts.push_back({became_ready, downloads ? downloads->models_status_json() : nullptr});
  }
  void write_line(std::string_view line) override { lines.emplace_back(line); }
  void release_privacy_model() override {
    ++releases;
    if (on_release) on_release();
  }
  ModelFiles& files() override { return disk; }
  HttpResult<RowAnswer> fetch(const HttpRequest& request,
                              const HttpSink<RowAnswer>& sink) override {
    return site.fetch(request, sink);
  }

  // A step that lets a timed wait run out.
  auto elapse() {
    return [this](std::optional<Steady::duration> at_most) {
      ASSERT_TRUE(at_most) << "an untimed wait cannot run out";
      clock += *at_most;
    };
  }
  // A step that does something (a control change) and returns.
  template <typename F>
  auto then(F f) {
    return [f](std::optional<Steady::duration>) { f(); };
  }

  // The states the posts showed, each once where it repeats.
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (const Post& p : posts) {
      const std::string state = p.status["state"].get<std::string>();
      if (out.empty() || out.back() != state) out.push_back(state);
    }
    return out;
  }
  int ready_posts() const {
    int n = 0;
    for (const Post& p : posts) n += p.became_ready;
    return n;
  }
};

}  // namespace tessivo::test
