#include "update/update_check.h"

#include <gtest/gtest.h>

#include "update_fakes.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::read_file;
using test::write_file;
using namespace test;

class UpdateCheck : public ::testing::Test, protected test::SiteFixture {
 protected:
  UpdateReport check(bool download) {
    progress.clear();
    return check_for_update(update_site, download, effects(),
                            [&](const UpdateReport& r) { progress.push_back(r); });
  }
  std::vector<fs::path> left_in_updates() {
    std::vector<fs::path> names;
    if (!fs::exists(update_site.updates_dir)) return names;
    for (const auto& e : fs::directory_iterator(update_site.updates_dir)) {
      names.push_back(e.path().filename());
    }
    return names;
  }
  std::vector<UpdateReport> progress;
  const std::string installer = std::string(150000, 'x') + "setup";
};

TEST_F(UpdateCheck, NotNewerIsTheLatest) {
  Version older = current_version();
  older.major = 0, older.minor = 0, older.patch = 0;
  for (const Version& version : {current_version(), older}) {
    publish(version, installer);
    EXPECT_EQ(check(true), UpdateReport(UpdateLatest{})) << version_text(version);
  }
  EXPECT_EQ(site.count_of(kInstallerUrl), 0u);
  EXPECT_TRUE(progress.empty());
}

TEST_F(UpdateCheck, FetchesBothDocumentsWithinOneDeadlineAndTheirLimits) {
  publish(next_version(), installer);
  EXPECT_EQ(check(false), UpdateReport(UpdateAvailable{next_version()}));
  ASSERT_EQ(site.requests.size(), 2u);
  EXPECT_EQ(site.requests[0].url, kManifestUrl);
  EXPECT_EQ(site.requests[0].max_bytes, 65536u);
  EXPECT_EQ(site.requests[1].url, std::string(kManifestUrl) + ".minisig");
  EXPECT_EQ(site.requests[1].max_bytes, 4096u);
  for (const auto& r : site.requests) {
    EXPECT_EQ(r.deadline, clock.now + 60s);
    EXPECT_EQ(r.start, 0u);
    EXPECT_FALSE(r.end);
  }
  EXPECT_TRUE(progress.empty());
  EXPECT_FALSE(fs::exists(update_site.updates_dir));  // nothing downloaded, nothing created
}

TEST_F(UpdateCheck, DownloadsAndVerifiesTheInstaller) {
  publish(next_version(), installer);
  const UpdateReport report = check(true);
  const fs::path exe = installer_file(next_version());
  EXPECT_EQ(report, UpdateReport(UpdateReady{next_version(), exe}));
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0], UpdateReport(UpdateDownloading{next_version()}));
  EXPECT_EQ(exe.filename(), "Tessivo-" + version_text(next_version()) + "-setup.exe");
  EXPECT_EQ(read_file(exe), installer);
  EXPECT_EQ(left_in_updates(), std::vector<fs::path>{exe.filename()});
  const HttpRequest& get = site.requests.back();
  EXPECT_EQ(get.url, kInstallerUrl);
  EXPECT_EQ(get.max_bytes, installer.size());
  EXPECT_EQ(get.deadline, clock.now + 900s);
}

TEST_F(UpdateCheck, ReusesAVerifiedInstallerAndReplacesAWrongOne) {
  publish(next_version(), installer);
  fs::create_directories(update_site.updates_dir);
  const fs::path exe = installer_file(next_version());
  write_file(exe, installer);
  EXPECT_EQ(check(true), UpdateReport(UpdateReady{next_version(), exe}));
  EXPECT_EQ(site.count_of(kInstallerUrl), 0u);

  std::string wrong = installer;
  wrong[10] = 'y';  // same size, other digest
  write_file(exe, wrong);
  EXPECT_EQ(check(true), UpdateReport(UpdateReady{next_version(), exe}));
  EXPECT_EQ(site.count_of(kInstallerUrl), 1u);
  EXPECT_EQ(read_file(exe), installer);
}

TEST_F(UpdateCheck, DeletesADownloadThatDoesNotMatch) {
  std::string other = installer;
  other[0] = 'z';
  const struct {
    const char* what;
    std::string served;
    UpdateError error;
  } cases[] = {
      {"other digest", other, UpdateError::File},
      {"shorter", installer.substr(1), UpdateError::File},
      {"longer than the manifest says", installer + "!", UpdateError::Server},
  };
  for (const auto& c : cases) {
    publish(next_version(), installer);
    site.files[kInstallerUrl].body = c.served;
    EXPECT_EQ(check(true), UpdateReport(UpdateFailed{c.error})) << c.what;
    EXPECT_TRUE(left_in_updates().empty()) << c.what;
  }
}

TEST_F(UpdateCheck, ReportsEachFailure) {
  const std::string sig_url = std::string(kManifestUrl) + ".minisig";
  const std::string manifest = fill(
      R"({"name": "Tessivo", "version": "{v}", "files": {"windows-x64": {"url": "{u}",
          "sha256": "{s}", "size": 5}}})",
      {{"{v}", version_text(next_version())}, {"{u}", kInstallerUrl}, {"{s}", sha_of("12345")}});
  test::TestSigner stranger;
  const struct {
    const char* what;
    std::function<void()> arrange;
    UpdateError error;
  } cases[] = {
      {"manifest offline", [&] { site.files[kManifestUrl].offline = true; }, UpdateError::Offline},
      {"manifest 404", [&] { site.files.erase(kManifestUrl); }, UpdateError::Server},
      {"manifest above 65536 bytes",
       [&] { publish_raw(manifest + std::string(65536 - manifest.size() + 1, ' ')); },
       UpdateError::Server},
      {"signature offline", [&] { site.files[sig_url].offline = true; }, UpdateError::Offline},
      {"signature 500", [&] { site.files[sig_url].status = 500; }, UpdateError::Server},
      {"signature above 4096 bytes", [&] { site.files[sig_url].body += std::string(4096, '\n'); },
       UpdateError::Server},
      {"signature not UTF-8", [&] { site.files[sig_url].body.insert(20, "\xFF"); },
       UpdateError::Signature},
      {"signed by another key",
       [&] { site.files[sig_url].body = stranger.sign(manifest); }, UpdateError::Signature},
      {"manifest changed after signing",
       [&] { site.files[kManifestUrl].body.insert(1, " "); }, UpdateError::Signature},
      {"signed but damaged", [&] { publish_raw(R"({"name": "Tessivo"})"); },
       UpdateError::Damaged},
      {"installer offline", [&] { site.files[kInstallerUrl] = Served{200, "12345", true}; },
       UpdateError::Offline},
      {"installer 404", [&] { site.files.erase(kInstallerUrl); }, UpdateError::Server},
      {"no updates folder", [&] { files->fail_dirs = true; }, UpdateError::Disk},
      {"no download file", [&] { files->fail_create = true; }, UpdateError::Disk},
      {"a write fails", [&] { files->fail_write = true; }, UpdateError::Disk},
      {"the rename fails", [&] { files->fail_replace = true; }, UpdateError::Disk},
  };
  for (const auto& c : cases) {
    *files = test::FailingFiles();
    publish_raw(manifest);
    site.files[kInstallerUrl] = Served{200, "12345"};
    c.arrange();
    EXPECT_EQ(check(true), UpdateReport(UpdateFailed{c.error})) << c.what;
    EXPECT_TRUE(left_in_updates().empty()) << c.what;
  }
}

TEST(UpdateErrors, HaveTheirLogNamesAndTexts) {
  EXPECT_EQ(update_error_name(UpdateError::Offline), "Offline");
  EXPECT_EQ(update_error_name(UpdateError::Installer), "Installer");
  EXPECT_EQ(update_error_text(UpdateError::Offline), "No connection to the program's site.");
  EXPECT_EQ(update_error_text(UpdateError::Signature),
            "The description of the new version isn't signed with the program's key.");
  EXPECT_EQ(manifest_url_for("tessivo.app"), "https://tessivo.app/download/latest.json");
}

}  // namespace
}  // namespace tessivo
