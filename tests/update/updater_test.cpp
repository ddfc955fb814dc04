#include "update/updater.h"

#include <gtest/gtest.h>

#include "update_fakes.h"

namespace tessivo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using namespace test;

class Updater : public ::testing::Test, protected SiteFixture {
 protected:
  void start(bool installed = true) { updater_init(cell, host, FakeHost::kWindow, installed); }
  std::string state() { return updater_status_json(cell)["state"]; }
  std::string v() { return version_text(next_version()); }

  UpdateCell cell;
  FakeHost host{cell, *this};
  const std::string installer = "MZ installer bytes";
};

TEST_F(Updater, ACopyOutsideTheInstallationFolderNeverChecks) {
  fs::create_directories(update_site.updates_dir);
  write_file(update_site.updates_dir / "left.part", "x");
  start(false);
  EXPECT_EQ(state(), "source");
  updater_tick(cell, host);
  updater_check_now(cell, host);
  updater_install(cell, host, false);
  updater_install(cell, host, true);
  EXPECT_TRUE(host.checks.empty());
  EXPECT_TRUE(host.timers.empty());
  EXPECT_TRUE(fs::exists(update_site.updates_dir / "left.part"));
  EXPECT_EQ(state(), "source");
}

TEST(UpdaterInstalled, ComparesTheFolderAsText) {
  const fs::path local = fs::path("base") / "Local";
  EXPECT_TRUE(is_installed_copy(local / "Programs" / "Tessivo", local));
  EXPECT_FALSE(is_installed_copy(local / "Programs" / "tessivo", local));
  EXPECT_FALSE(is_installed_copy(local / "Programs" / "Tessivo" / "bin", local));
  EXPECT_FALSE(is_installed_copy(std::nullopt, local));
  EXPECT_FALSE(is_installed_copy(local / "Programs" / "Tessivo", std::nullopt));
}

TEST_F(Updater, StartUpCleansTheUpdatesFolderAndSetsTheFirstTimer) {
  const fs::path dir = update_site.updates_dir;
  fs::create_directories(dir / "folder.exe");
  for (const char* name : {"a.part", "Tessivo-1.0.0-setup.exe", "b.EXE", "c.Part", "log.old.txt",
                           "notes.txt"}) {
    write_file(dir / name, "x");
  }
  start();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"b.EXE", "c.Part", "folder.exe", "log.old.txt",
                                            "notes.txt"}));
  EXPECT_EQ(host.timers, std::vector<std::chrono::milliseconds>{30000ms});
  EXPECT_EQ(state(), "waiting");
}

TEST_F(Updater, RotatesOnlyALogAbove65536Bytes) {
  const fs::path dir = update_site.updates_dir;
  for (const std::size_t size : {65536u, 65537u}) {
    fs::create_directories(dir);
    write_file(dir / "log.txt", std::string(size, 'l'));
    write_file(dir / "log.old.txt", "older");
    start();
    const bool rotated = size > 65536;
    EXPECT_EQ(fs::exists(dir / "log.txt"), !rotated) << size;
    EXPECT_EQ(read_file(dir / "log.old.txt").size(), rotated ? size : 5u) << size;
    fs::remove_all(dir);
  }
}

TEST_F(Updater, ChecksAfterStartAndThenOnceADay) {
  publish(current_version(), installer);
  host.run_checks = false;
  start();
  updater_tick(cell, host);  // the first tick, 30 s after start
  EXPECT_EQ(host.timers.back(), 60000ms);
  ASSERT_EQ(host.checks, std::vector<bool>{true});
  EXPECT_EQ(state(), "checking");
  updater_tick(cell, host);  // a check runs: no second one
  EXPECT_EQ(host.checks.size(), 1u);

  on_update_report(cell, host, UpdateFailed{UpdateError::Offline});  // a failure counts too
  EXPECT_EQ(state(), "failed");
  clock.now += 86399s;
  updater_tick(cell, host);
  EXPECT_EQ(host.checks.size(), 1u);
  clock.now += 1s;
  host.auto_update = false;
  updater_tick(cell, host);
  EXPECT_EQ(host.checks, (std::vector<bool>{true, false}));  // downloads follow the setting
}

TEST_F(Updater, AnAutomaticCheckIsLoggedButNotShown) {
  site.files[kManifestUrl] = Served{200, "", true};
  start();
  updater_tick(cell, host);
  host.pump();
  EXPECT_TRUE(host.notices.empty());
  EXPECT_EQ(host.log(), "2030-01-02 03:04 Offline: No connection to the program's site.\n");
  const auto status = updater_status_json(cell);
  EXPECT_EQ(status.dump(), nlohmann::json({{"checked", "2030-01-02 03:04"},
                                           {"current", version_text(current_version())},
                                           {"problem", "No connection to the program's site."},
                                           {"state", "failed"},
                                           {"version", nullptr}})
                               .dump());
  EXPECT_EQ(host.pushed.back(), status);
}

TEST_F(Updater, AUsersCheckIsShown) {
  start();
  publish(current_version(), installer);
  updater_check_now(cell, host);
  host.pump();
  const std::string current = version_text(current_version());
  EXPECT_EQ(host.notices.back(),
            (Notice{false, "No updates", "Version " + current + " is the latest."}));
  EXPECT_EQ(host.log(), "2030-01-02 03:04 " + current + " is the latest\n");

  site.files[kManifestUrl].status = 500;
  updater_check_now(cell, host);
  host.pump();
  EXPECT_EQ(host.notices.back(),
            (Notice{true, "Couldn't update", "The program's site answered with an error."}));
  // The flag went with that check: the next automatic one is silent again.
  clock.now += 86400s;
  updater_tick(cell, host);
  host.pump();
  EXPECT_EQ(host.notices.size(), 2u);
}

TEST_F(Updater, WithoutAutomaticUpdatesTheMenuOffersTheVersionAndInstallsAtOnce) {
  host.auto_update = false;
  host.windows_visible = true;
  publish(next_version(), installer);
  start();
  updater_tick(cell, host);
  host.pump();
  EXPECT_EQ(state(), "available");
  EXPECT_TRUE(host.notices.empty());  // not asked by the user
  EXPECT_EQ(updater_menu_text(cell, false), "Update to " + v());
  EXPECT_EQ(updater_menu_text(cell, true), std::nullopt);
  EXPECT_FALSE(fs::exists(installer_file(next_version())));

  updater_install(cell, host, true);
  EXPECT_EQ(host.checks.back(), true);
  host.pump();
  ASSERT_EQ(host.installers_started, std::vector<fs::path>{installer_file(next_version())});
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(read_file(installer_file(next_version())), installer);
  EXPECT_NE(host.log().find(v() + " is downloaded\n2030-01-02 03:04 installing from " +
                            path_text(installer_file(next_version()))),
            std::string::npos);
}

TEST_F(Updater, AUsersCheckOfAnAvailableVersionSaysWhereToInstallIt) {
  host.auto_update = false;
  publish(next_version(), installer);
  start();
  updater_check_now(cell, host);
  host.pump();
  EXPECT_EQ(host.notices.back(),
            (Notice{false, "Tessivo " + v() + " is available",
                    "It is installed from the icon's menu or from the settings."}));
  EXPECT_EQ(host.checks, std::vector<bool>{false});
}

TEST_F(Updater, AutomaticUpdatesInstallOnceNoWindowIsVisible) {
  publish(next_version(), installer);
  host.windows_visible = true;
  start();
  updater_tick(cell, host);
  ASSERT_EQ(host.posted.size(), 2u);
  host.pump();
  EXPECT_EQ(state(), "ready");
  EXPECT_EQ(updater_status_json(cell)["version"], v());
  // Downloading was pushed on the way.
  EXPECT_TRUE(std::any_of(host.pushed.begin(), host.pushed.end(),
                          [](const auto& s) { return s["state"] == "downloading"; }));
  EXPECT_TRUE(host.installers_started.empty());
  updater_tick(cell, host);
  EXPECT_TRUE(host.installers_started.empty());
  host.windows_visible = false;
  updater_tick(cell, host);
  EXPECT_EQ(host.installers_started.size(), 1u);
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(host.checks.size(), 1u);
}

TEST_F(Updater, AReadyUpdateInstallsAtOnceWhenTheDownloadEndsAndNoWindowIsVisible) {
  publish(next_version(), installer);
  start();
  updater_tick(cell, host);
  host.pump();
  EXPECT_EQ(host.installers_started.size(), 1u);
  EXPECT_EQ(host.closes, 1);
}

TEST_F(Updater, AnInstallerThatDoesNotStartIsAFailure) {
  publish(next_version(), installer);
  host.installer_starts = false;
  start();
  updater_tick(cell, host);
  host.pump();
  EXPECT_EQ(host.closes, 0);
  EXPECT_EQ(state(), "failed");
  EXPECT_EQ(updater_status_json(cell)["problem"], "The installer of the new version didn't start.");
  EXPECT_EQ(host.pushed.back()["state"], "failed");
  const std::string log = host.log();
  EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1),
            "2030-01-02 03:04 the installer didn't start\n");
}

TEST_F(Updater, AnInstallCommandDuringACheckActsOnItsOutcome) {
  host.auto_update = false;
  host.windows_visible = true;
  host.run_checks = false;
  publish(next_version(), installer);
  start();
  updater_check_now(cell, host);  // the user's check, without download
  updater_install(cell, host, true);  // the menu acts only for an available or ready update
  updater_install(cell, host, false);  // the page's command sets the flags
  updater_check_now(cell, host);
  EXPECT_EQ(host.checks, std::vector<bool>{false});
  on_update_report(cell, host, UpdateAvailable{next_version()});
  EXPECT_EQ(host.notices.size(), 1u);
  EXPECT_TRUE(host.installers_started.empty());
  // The next install command downloads and installs.
  host.run_checks = true;
  updater_install(cell, host, false);
  EXPECT_EQ(host.checks, (std::vector<bool>{false, true}));
  host.pump();
  EXPECT_EQ(host.installers_started.size(), 1u);
}

TEST_F(Updater, AnAutomaticCheckEndingReadyAfterAnInstallCommandInstalls) {
  host.windows_visible = true;
  host.run_checks = false;
  start();
  updater_tick(cell, host);
  updater_install(cell, host, false);
  on_update_report(cell, host, UpdateReady{next_version(), installer_file(next_version())});
  EXPECT_EQ(host.installers_started.size(), 1u);
  EXPECT_EQ(host.notices.size(), 0u);  // a ready installer starts instead of a notice
}

TEST_F(Updater, ReportsWithoutStateAreDropped) {
  on_update_report(cell, host, UpdateLatest{});
  on_update_report(cell, host, UpdateDownloading{next_version()});
  updater_tick(cell, host);
  EXPECT_TRUE(host.pushed.empty());
  EXPECT_FALSE(fs::exists(update_site.updates_dir));
  EXPECT_EQ(updater_status_json(cell).dump(),
            nlohmann::json({{"checked", nullptr},
                            {"current", version_text(current_version())},
                            {"problem", nullptr},
                            {"state", "source"},
                            {"version", nullptr}})
                .dump());
}

TEST(UpdaterLog, StampsLocalTimeToTheMinute) {
  EXPECT_EQ(log_stamp(2024, 3, 7, 9, 5), "2024-03-07 09:05");
  EXPECT_EQ(log_stamp(987, 12, 31, 23, 59), "0987-12-31 23:59");
}

}  // namespace
}  // namespace tessivo
