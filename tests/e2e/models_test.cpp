// The privacy model's downloads from start to end: the test build of the program (both
// download hosts are a loopback server at a fixed port, its four files made at build time)
// fetches and verifies them 20 s after its start, resumes a file it was killed in the middle
// of, finds them complete on a later start, and deletes them when the setting goes off.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "../support/digests.h"
#include "../support/test_support.h"
#include "../win/https_server.h"
#include "harness.h"
#include "models/model_files.h"
#include "settings/file_text.h"
#include "settings/settings.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr char kDownloaded[] = "OpenAI Privacy Filter is downloaded\n";
constexpr char kNotice[] =
    "Smart masking is ready: OpenAI Privacy Filter is downloaded: masking finds names and "
    "addresses too.\n";
constexpr std::uint64_t kDataRate = 2'000'000;  // bytes a second of the large file

std::string digest_of(const fs::path& file) { return test::sha_of(test::read_file(file)); }

fs::path site_dir() { return fs::path(TESSIVO_BINARY_DIR) / "models-test"; }

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class TestBuildDownloads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(site_dir() / "models-site.json")) << "the test build is missing";
    site_ = nlohmann::json::parse(test::read_file(site_dir() / "models-site.json"));
    program_ = site_dir() / site_["program"].get<std::string>();
    for (const auto& [path, name] : site_["serve"].items()) {
      if (name == "model_q4.onnx_data") data_path_ = path;
      if (name.get<std::string>().ends_with(".zip")) archive_path_ = path;
    }
    test::HttpsServerOptions options;
    options.port = site_["port"].get<int>();
    options.site = site_dir() / "models-site.json";
    options.rates = {data_path_ + "=" + std::to_string(kDataRate)};
    server_ = test::HttpsServer::start({}, options);
    ASSERT_TRUE(server_);
    write_settings(true);
  }

  void write_settings(bool privacy_filter) {
    Settings settings = Settings::default_for(0);
    settings.privacy_filter = privacy_filter;
    fs::create_directories(box_.appdata / "Tessivo");
    test::write_file(box_.appdata / "Tessivo" / "settings.toml", settings_file_text(settings));
  }
  std::unique_ptr<Process> start() {
    auto p = Process::start(program_, box_);
    EXPECT_TRUE(p) << (p ? "" : p.error().text());
    if (!p) return nullptr;
    main_ = (*p)->wait_for_window(L"Tessivo.main", 30s);
    EXPECT_NE(main_, nullptr) << (*p)->error_output();
    return std::move(*p);
  }
  void close(Process& p) {
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(p.wait_for_exit(30s), std::optional<DWORD>(0)) << p.error_output();
  }

  fs::path models() const { return box_.localappdata / "Tessivo" / "models"; }
  fs::path final_file(std::size_t row) const {
    const auto& r = site_["rows"][row];
    return models() / r["folder"].get<std::string>() / r["file"].get<std::string>();
  }
  bool all_verified() const {
    for (std::size_t i = 0; i < kModelFileCount; ++i) {
      std::error_code error;
      if (!fs::exists(final_file(i), error) ||
          digest_of(final_file(i)) != site_["rows"][i]["sha256"]) {
        return false;
      }
    }
    return true;
  }
  std::vector<nlohmann::json> asked(const std::string& path) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : server_->requests()) {
      if (r["path"] == path) out.push_back(r);
    }
    return out;
  }
  std::uint64_t part_size() const {
    std::error_code error;
    const auto size = fs::file_size(part_path(final_file(3)), error);
    return error ? 0 : size;
  }

  Sandbox box_ = Sandbox::create();
  nlohmann::json site_;
  fs::path program_;
  std::string data_path_, archive_path_;
  std::unique_ptr<test::HttpsServer> server_;
  HWND main_ = nullptr;
};

TEST_F(TestBuildDownloads, TheFourFilesArriveVerifiedAfterTheFirstWait) {
  // The test build asks for the addresses of the program's own table.
  for (const std::string_view path : kModelFilePaths) {
    EXPECT_TRUE(site_["serve"].contains(std::string(path))) << path;
  }
  const auto started = Steady::now();
  auto p = start();
  ASSERT_TRUE(p && main_);
  // When the first request came, looked at a few times a second.
  std::optional<Steady::duration> first_request;
  while (p->error_output().find(kNotice) == std::string::npos) {
    ASSERT_LT(Steady::now() - started, 70s) << p->error_output();
    if (!first_request && !server_->requests().empty()) first_request = Steady::now() - started;
    Sleep(200);
  }
  ASSERT_TRUE(first_request);
  EXPECT_GE(*first_request, 20s);
  EXPECT_TRUE(all_verified());
  for (std::size_t i = 0; i < kModelFileCount; ++i) {
    EXPECT_FALSE(fs::exists(part_path(final_file(i)))) << i;
  }
  const std::string said = p->error_output();
  EXPECT_EQ(count(said, kDownloaded), 1u) << said;
  EXPECT_EQ(count(said, kNotice), 1u) << said;
  EXPECT_EQ(said.find("stopped"), std::string::npos) << said;
  // The library by one ranged request for its member; the archive never whole.
  const auto archive = asked(archive_path_);
  ASSERT_EQ(archive.size(), 1u);
  const std::uint64_t offset = site_["member"]["offset"], length = site_["member"]["length"];
  EXPECT_EQ(archive[0]["range"],
            "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + length + 1053));
  EXPECT_EQ(asked(data_path_).size(), 1u);
  close(*p);
}

TEST_F(TestBuildDownloads, AProgramKilledHalfWayResumesFromThePartFile) {
  auto first = start();
  ASSERT_TRUE(first && main_);
  ASSERT_TRUE(wait_until([&] { return part_size() >= (1u << 20); }, 60s)) << first->error_output();
  first->kill();
  const std::uint64_t kept = part_size();
  const std::uint64_t size = site_["rows"][3]["size"];
  ASSERT_LT(kept, size);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(final_file(i))) << i;

  auto second = start();
  ASSERT_TRUE(second && main_);
  ASSERT_TRUE(
      wait_until([&] { return second->error_output().find(kNotice) != std::string::npos; }, 70s))
      << second->error_output();
  EXPECT_TRUE(all_verified());
  EXPECT_EQ(count(second->error_output(), kDownloaded), 1u) << second->error_output();
  const auto data = asked(data_path_);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_TRUE(data[0]["range"].is_null());
  EXPECT_EQ(data[1]["range"], "bytes=" + std::to_string(kept) + "-");
  // The first three were not fetched again.
  EXPECT_EQ(asked(archive_path_).size(), 1u);
  close(*second);
}

TEST_F(TestBuildDownloads, CompleteFilesAreReadyWithoutANoticeAndGoWhenTheSettingGoesOff) {
  for (std::size_t i = 0; i < kModelFileCount; ++i) {
    fs::create_directories(final_file(i).parent_path());
  }
  fs::copy_file(site_dir() / "model_q4.onnx", final_file(1));
  fs::copy_file(site_dir() / "tokenizer.json", final_file(2));
  fs::copy_file(site_dir() / "model_q4.onnx_data", final_file(3));
  // Once present, only a file's length counts.
  test::write_file(final_file(0), std::string(site_["rows"][0]["size"].get<std::size_t>(), 'L'));

  auto p = start();
  ASSERT_TRUE(p && main_);
  // Past the first wait: a program that did not find them complete would be fetching now.
  Sleep(22000);
  EXPECT_TRUE(server_->requests().empty()) << server_->requests().dump();
  EXPECT_EQ(p->error_output().find("OpenAI Privacy Filter"), std::string::npos)
      << p->error_output();

  write_settings(false);
  const auto gone = [&] {
    return !fs::exists(models() / "privacy-filter") && !fs::exists(models() / "onnxruntime-1.31.0");
  };
  EXPECT_TRUE(wait_until(gone, 3s)) << "the files are still there after two watcher ticks";
  EXPECT_TRUE(fs::is_directory(models()));
  close(*p);
}

}  // namespace
}  // namespace tessivo::e2e
