// An update from start to end: the test build of the program (its update site is a loopback
// server with the build tree's own key) is installed in the sandbox, finds the signed
// description of a newer version, downloads and verifies the installer, runs it silently
// and ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "../support/test_support.h"
#include "../win/https_server.h"
#include "harness.h"
#include "update/sha256.h"
#include "update/update_check.h"
#include "update/version.h"

using namespace std::chrono_literals;

namespace tessivo::e2e {
namespace {

namespace fs = std::filesystem;

fs::path test_build_dir() { return fs::path(TESSIVO_BINARY_DIR) / "update-test"; }

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Update, AnInstalledCopyInstallsTheNextVersionAndEnds) {
  const fs::path build = test_build_dir();
  ASSERT_TRUE(fs::exists(build / "tessivo_update_test.exe")) << "the test build is missing";
  const nlohmann::json site = nlohmann::json::parse(test::read_file(build / "site.json"));

  const Sandbox box = Sandbox::create();
  const fs::path root = box.root / "site";
  fs::create_directories(root / "download");
  fs::create_directories(root / "files");
  test::HttpsServerOptions options;
  options.port = site["port"].get<int>();
  options.signing_key = build / "update.key";
  auto server = test::HttpsServer::start(root, options);
  ASSERT_TRUE(server);

  // The next version, whose "installer" records how it was started.
  const std::string installer =
      test::read_file(fs::path(TESSIVO_BINARY_DIR) / "tests" / "update_probe.exe");
  ASSERT_FALSE(installer.empty());
  Version next = current_version();
  ++next.patch;
  test::write_file(root / "files" / "setup.exe", installer);
  Sha256 sha;
  sha.update(bytes(installer));
  const nlohmann::json manifest = {{"name", "Tessivo"},
                                   {"version", version_text(next)},
                                   {"files",
                                    {{"windows-x64",
                                      {{"url", server->url("/files/setup.exe")},
                                       {"sha256", sha256_hex(sha)},
                                       {"size", installer.size()}}}}}};
  test::write_file(root / "download" / "latest.json", manifest.dump());
  ASSERT_TRUE(test::get_text(server->url("/sign?name=download/latest.json")));

  // Installed where the installer puts the program.
  const fs::path installed = box.localappdata / "Programs" / "Tessivo" / "tessivo.exe";
  fs::create_directories(installed.parent_path());
  fs::copy_file(build / "tessivo_update_test.exe", installed);
  const fs::path marker = box.root / "installer-ran.txt";
  StartOptions start;
  start.environment[L"TESSIVO_PROBE_OUT"] = marker.native();
  auto p = Process::start(installed, box, start);
  ASSERT_TRUE(p) << p.error().text();
  ASSERT_NE((*p)->wait_for_window(L"Tessivo.main", 30s), nullptr);

  // The first check comes 30 s after the start.
  const auto code = (*p)->wait_for_exit(100s);
  ASSERT_TRUE(code) << "still running\n" << (*p)->error_output();
  EXPECT_EQ(*code, 0u) << (*p)->error_output();
  ASSERT_TRUE(test::wait_for_file(marker, 30s));
  EXPECT_NE(test::read_file(marker).find("/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /UPDATE"),
            std::string::npos)
      << test::read_file(marker);
  const fs::path updates = box.localappdata / "Tessivo" / "updates";
  EXPECT_EQ(test::read_file(installer_path(updates, next)), installer);
  const std::string log = test::read_file(updates / "log.txt");
  EXPECT_NE(log.find(" " + version_text(next) + " is downloaded\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" installing from "), std::string::npos) << log;
}

}  // namespace
}  // namespace tessivo::e2e
