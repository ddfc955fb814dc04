// ctest: desktop
// The model files for real: WinHTTP against the loopback HTTPS server and the Windows file
// calls, with the test build's archive and model data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/digests.h"
#include "../support/test_support.h"
#include "https_server.h"
#include "models/model_fetch.h"
#include "shell_fixtures.h"
#include "win/base/handles.h"
#include "win/http/http.h"
#include "win/models/model_disk.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using test::HttpsServer;

std::string digest_of(const fs::path& file) { return test::sha_of(test::read_file(file)); }

fs::path site_dir() { return fs::path(TESSIVO_BINARY_DIR) / "models-test"; }

class ModelFilesForReal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(site_dir() / "models-site.json")) return;
    site_ =
        new nlohmann::json(nlohmann::json::parse(test::read_file(site_dir() / "models-site.json")));
    root_ = new fs::path(test::fresh_dir());
    fs::create_directories(*root_ / "files");
    for (const auto& [path, name] : (*site_)["serve"].items()) {
      const std::string file = name.get<std::string>();
      fs::copy_file(site_dir() / file, *root_ / "files" / file);
    }
    server_ = HttpsServer::start(*root_).release();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete site_;
    delete root_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!site_) GTEST_SKIP() << "the test build's model files were not made";
    ASSERT_NE(server_, nullptr);
  }

  // Row 0 (the library in the archive) or row 3 (the large model file) of the test build,
  // served at `path` (default: its file under /files/).
  static ModelFile row(std::size_t index, std::string path = {}) {
    const auto& values = (*site_)["rows"][index];
    ModelFile r;
    if (index == 0) {
      r.member = ZipMember{(*site_)["member"]["offset"].get<std::uint64_t>(),
                           (*site_)["member"]["length"].get<std::uint64_t>()};
    }
    r.folder = values["folder"].get<std::string>();
    r.file = values["file"].get<std::string>();
    r.sha256 = values["sha256"].get<std::string>();
    r.size = values["size"].get<std::uint64_t>();
    if (path.empty()) path = "/files/" + served_name(index);
    r.url = server_->url(path);
    return r;
  }
  static std::string served_name(std::size_t index) {
    const std::string suffix = index == 0 ? ".zip" : "model_q4.onnx_data";
    for (const auto& [path, name] : (*site_)["serve"].items()) {
      const std::string file = name.get<std::string>();
      if (file.ends_with(suffix)) return file;
    }
    return {};
  }

  RowAnswer fetch(const ModelFile& r) {
    const RowEffects effects{disk_,
                             [](const HttpRequest& q, const HttpSink<RowAnswer>& s) {
                               return http_get<RowAnswer>(q, s);
                             },
                             [] { return std::chrono::steady_clock::now(); },
                             [this](ProgressTracker&, std::uint64_t n) {
                               counted_ += n;
                               return true;
                             }};
    return fetch_model_file(r, dir_, effects);
  }
  // The requests since the test began for paths that begin with `prefix`.
  std::vector<nlohmann::json> asked(const std::string& prefix) const {
    std::vector<nlohmann::json> out;
    const auto all = server_->requests();
    for (std::size_t i = first_request_; i < all.size(); ++i) {
      if (all[i]["path"].get<std::string>().starts_with(prefix)) out.push_back(all[i]);
    }
    return out;
  }
  void mark_requests() { first_request_ = server_->requests().size(); }

  static nlohmann::json* site_;
  static fs::path* root_;
  static HttpsServer* server_;
  WinModelFiles disk_;
  fs::path dir_ = test::windows_path(test::fresh_dir()) / L"models";
  std::uint64_t counted_ = 0;
  std::size_t first_request_ = 0;
};

nlohmann::json* ModelFilesForReal::site_ = nullptr;
fs::path* ModelFilesForReal::root_ = nullptr;
HttpsServer* ModelFilesForReal::server_ = nullptr;

TEST_F(ModelFilesForReal, TheLibraryComesByOneRangedRequestForItsMember) {
  mark_requests();
  const ModelFile library = row(0);
  EXPECT_EQ(fetch(library), RowAnswer::Done);
  const fs::path final_file = model_file_path(dir_, library);
  EXPECT_EQ(digest_of(final_file), library.sha256);
  EXPECT_FALSE(fs::exists(part_path(final_file)));
  const auto requests = asked("/files/");
  ASSERT_EQ(requests.size(), 1u);
  const ZipMember m = *library.member;
  EXPECT_EQ(requests[0]["range"],
            "bytes=" + std::to_string(m.offset) + "-" + std::to_string(m.offset + m.length + 1053));
  EXPECT_EQ(counted_, m.length + 1054);
}

TEST_F(ModelFilesForReal, AFileCutMidwayResumesFromItsPartAndVerifies) {
  mark_requests();
  const std::string name = "/files/" + served_name(3);
  EXPECT_EQ(fetch(row(3, name + "?cut=200000")), RowAnswer::Offline);
  const ModelFile data = row(3);
  const fs::path final_file = model_file_path(dir_, data);
  ASSERT_EQ(fs::file_size(part_path(final_file)), 200000u);
  EXPECT_EQ(fetch(data), RowAnswer::Done);
  EXPECT_EQ(digest_of(final_file), data.sha256);
  const auto requests = asked(name);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0]["range"].is_null());
  EXPECT_EQ(requests[1]["range"], "bytes=200000-");
}

TEST_F(ModelFilesForReal, AResumeThroughARedirectOrAnsweredWholeStillVerifies) {
  const std::string name = "/files/" + served_name(3);
  const struct {
    const char* what;
    std::string path;    // what the row asks for
    std::string target;  // where the file is served
  } cases[] = {
      {"through a redirect", "/redirect?code=302&to=" + name, name},
      {"answered 200 with the whole file", name + "?whole=1", name + "?whole=1"},
  };
  const std::string whole = test::read_file(*root_ / "files" / served_name(3));
  for (const auto& c : cases) {
    mark_requests();
    const ModelFile data = row(3, c.path);
    dir_ = test::windows_path(test::fresh_dir()) / L"models";
    const fs::path final_file = model_file_path(dir_, data);
    fs::create_directories(final_file.parent_path());
    test::write_file(part_path(final_file), whole.substr(0, 123456));
    EXPECT_EQ(fetch(data), RowAnswer::Done) << c.what;
    EXPECT_EQ(digest_of(final_file), data.sha256) << c.what;
    const auto requests = asked(c.target);
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0]["range"], "bytes=123456-") << c.what;
  }
}

TEST_F(ModelFilesForReal, AFinalFileInUseCannotBeReplaced) {
  const ModelFile data = row(3);
  const fs::path final_file = model_file_path(dir_, data);
  fs::create_directories(final_file.parent_path());
  test::write_file(final_file, "an older, shorter file");
  {
    const UniqueFile held(CreateFileW(final_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(fetch(data), RowAnswer::Disk);
    EXPECT_EQ(fs::file_size(part_path(final_file)), data.size);
  }
  // Let go, the complete part is checked again and moved without another transfer.
  mark_requests();
  EXPECT_EQ(fetch(data), RowAnswer::Done);
  EXPECT_EQ(digest_of(final_file), data.sha256);
  EXPECT_TRUE(asked("/files/").empty());
}

TEST_F(ModelFilesForReal, WithoutLocalAppDataTheFilesGoUnderTheCurrentDirectoryMadeAbsolute) {
  const fs::path work = test::windows_path(test::fresh_dir());
  const fs::path before = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(work.c_str()));
  PathEnvironment env = system_path_environment();
  env.variable = [](std::u16string_view name) -> std::optional<std::u16string> {
    if (name == u"LOCALAPPDATA") return std::nullopt;
    return std::u16string(u"unused");
  };
  const fs::path dir = absolute_models_dir(env);
  SetCurrentDirectoryW(before.c_str());
  EXPECT_TRUE(dir.is_absolute()) << dir;
  EXPECT_EQ(dir, work / L"Tessivo" / L"models");
  dir_ = dir;
  const ModelFile data = row(3);
  EXPECT_EQ(fetch(data), RowAnswer::Done);
  EXPECT_EQ(digest_of(work / L"Tessivo" / L"models" / L"privacy-filter" / L"model_q4.onnx_data"),
            data.sha256);
  EXPECT_TRUE(models_dir().is_absolute()) << models_dir();
}

}  // namespace
}  // namespace tessivo::win
