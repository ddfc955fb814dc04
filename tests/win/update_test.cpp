// ctest: desktop
// The updater's Windows side: its files, the visible-window test, the installed-copy test in
// a real process, and whole checks against the loopback HTTPS server through WinHTTP, a
// message loop and ShellExecuteW.
#include "win/update/update.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "https_server.h"
#include "update/sha256.h"
#include "win/base/handles.h"
#include "win/update/update_files.h"
#include "win/update/update_host.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(WinUpdateFiles, OthersMayReadAndDeleteADownloadMeanwhile) {
  const fs::path dir = test::fresh_dir();
  WinUpdateFiles files;
  const fs::path part = dir / "x.part";
  write_file(part, "old content that is longer");
  auto out = files.create(part);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->write(bytes("new")));
  UniqueFile reader(CreateFileW(part.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader);
  reader.reset();
  EXPECT_EQ(files.file_size(part), 3u);  // truncated, not appended
  EXPECT_TRUE(DeleteFileW(part.c_str()));
  out.reset();
  EXPECT_FALSE(fs::exists(part));
}

TEST(WinUpdateFiles, RenamesOverTheTargetAndAppendsToTheLog) {
  const fs::path dir = test::fresh_dir();
  WinUpdateFiles files;
  write_file(dir / "a.part", "verified");
  write_file(dir / "a.exe", "stale");
  EXPECT_TRUE(files.replace(dir / "a.part", dir / "a.exe"));
  EXPECT_EQ(read_file(dir / "a.exe"), "verified");
  EXPECT_FALSE(fs::exists(dir / "a.part"));

  files.append(dir / "log.txt", "one\n");
  {
    // Someone else holds the log open; appending goes on.
    UniqueFile holder(CreateFileW((dir / "log.txt").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    files.append(dir / "log.txt", "two\n");
  }
  EXPECT_EQ(read_file(dir / "log.txt"), "one\ntwo\n");
  fs::create_directories(dir / "folder.exe");
  EXPECT_FALSE(files.remove_file(dir / "folder.exe"));
  EXPECT_EQ(files.file_size(dir / "folder.exe"), std::nullopt);
  std::string whole;
  EXPECT_TRUE(
      files.read(dir / "a.exe", [&](auto chunk) { whole.append(chunk.begin(), chunk.end()); }));
  EXPECT_EQ(whole, "verified");
}

TEST(WinUpdater, OnlyHiddenWindowsLeaveTheProgramUnseen) {
  EXPECT_TRUE(no_window_visible());
  UniqueWindow window(CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                                      nullptr, nullptr, nullptr));
  ASSERT_TRUE(window);
  EXPECT_TRUE(no_window_visible());
  ShowWindow(window.get(), SW_SHOWNOACTIVATE);
  EXPECT_FALSE(no_window_visible());
}

// Runs update_probe.exe copied to `folder` with LOCALAPPDATA set to `local` (or unset).
std::optional<DWORD> probe_installed(const fs::path& folder, const wchar_t* local) {
  const fs::path probe = fs::path(TESSIVO_BINARY_DIR) / "tests" / "update_probe.exe";
  fs::create_directories(folder);
  if (!fs::exists(folder / "update_probe.exe")) fs::copy_file(probe, folder / "update_probe.exe");
  SetEnvironmentVariableW(L"LOCALAPPDATA", local);
  const auto code =
      test::run_program(L"\"" + (folder / "update_probe.exe").native() + L"\" --installed");
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  return code;
}

TEST(WinUpdater, OnlyTheCopyInTheInstallationFolderCounts) {
  // Backslashes throughout, as Windows gives LOCALAPPDATA and the program's path.
  const fs::path root = test::fresh_dir().make_preferred();
  const fs::path right = root / "right" / "Local";
  const fs::path wrong_case = root / "case" / "Local";
  EXPECT_EQ(probe_installed(right / "Programs" / "Tessivo", right.c_str()), 1u);
  EXPECT_EQ(probe_installed(wrong_case / "Programs" / "tessivo", wrong_case.c_str()), 0u);
  EXPECT_EQ(probe_installed(right / "Programs" / "Tessivo", nullptr), 0u);
  EXPECT_EQ(probe_installed(root / "elsewhere", right.c_str()), 0u);
}

TEST(WinUpdater, AnUninstalledCopyStaysSource) {
  const fs::path local = test::fresh_dir();
  const fs::path leftover = local / "Tessivo" / "updates" / "old.part";
  fs::create_directories(leftover.parent_path());
  write_file(leftover, "x");
  SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
  update_init(nullptr);
  update_tick();
  check_updates_now();
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(update_status_json()["state"], "source");
  EXPECT_EQ(update_menu_text(), std::nullopt);
  EXPECT_TRUE(fs::exists(leftover));
}

// A whole check on a hidden main window of this thread, as the program runs one.
class WinUpdateFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::fresh_dir();
    root_ = dir_ / "site";
    fs::create_directories(root_ / "download");
    fs::create_directories(root_ / "files");
    server_ = test::HttpsServer::start(root_);
    ASSERT_TRUE(server_);
    const auto key = test::get_text(server_->url("/pubkey"));
    ASSERT_TRUE(key);
    site_ = UpdateSite{server_->url("/download/latest.json"), *key, dir_ / "updates"};

    WNDCLASSW wc{};
    wc.lpfnWndProc = &WinUpdateFlow::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Tessivo.test.updatemain";
    RegisterClassW(&wc);
    window_.reset(CreateWindowExW(0, wc.lpszClassName, L"Tessivo", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr));
    ASSERT_TRUE(window_);
    current_ = this;
  }
  void TearDown() override { current_ = nullptr; }

  // Publishes a manifest offering the next version with this installer, signed by the site.
  void publish(const std::string& installer, bool legacy_signature = false) {
    Version next = current_version();
    ++next.patch;
    next_ = next;
    write_file(root_ / "files" / "setup.exe", installer);
    Sha256 sha;
    sha.update(bytes(installer));
    const nlohmann::json manifest = {{"name", "Tessivo"},
                                     {"version", version_text(next)},
                                     {"files",
                                      {{"windows-x64",
                                        {{"url", server_->url("/files/setup.exe")},
                                         {"sha256", sha256_hex(sha)},
                                         {"size", installer.size()}}}}}};
    write_file(root_ / "download" / "latest.json", manifest.dump());
    ASSERT_TRUE(test::get_text(server_->url(std::string("/sign?name=download/latest.json") +
                                            (legacy_signature ? "&legacy=1" : ""))));
  }

  // Starts a user's check and runs the message loop until its final report was handled.
  void run_check() {
    host_ = std::make_unique<WinUpdaterHost>(site_);
    updater_init(cell_, *host_, window_.get(), true);
    updater_check_now(cell_, *host_);
    SetTimer(window_.get(), 99, 120000, nullptr);  // a watchdog for the loop
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }

  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WinUpdateFlow* self = current_;
    if (self && message == kUpdateResultMessage) {
      std::unique_ptr<UpdateReport> box(reinterpret_cast<UpdateReport*>(lparam));
      const bool final = !std::holds_alternative<UpdateDownloading>(*box);
      on_update_report(self->cell_, *self->host_, std::move(*box));
      if (final) PostQuitMessage(0);
      return 0;
    }
    if (self && message == WM_CLOSE) {
      self->closed_ = true;
      return 0;
    }
    if (message == WM_TIMER && wparam == 99) {
      ADD_FAILURE() << "no final report within two minutes";
      PostQuitMessage(1);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  std::string state() { return updater_status_json(cell_)["state"]; }

  fs::path dir_, root_;
  std::unique_ptr<test::HttpsServer> server_;
  UpdateSite site_;
  Version next_;
  UniqueWindow window_;
  UpdateCell cell_;
  std::unique_ptr<WinUpdaterHost> host_;
  bool closed_ = false;
  static inline WinUpdateFlow* current_ = nullptr;
};

TEST_F(WinUpdateFlow, DownloadsVerifiesAndStartsTheInstallerThenCloses) {
  const fs::path probe = fs::path(TESSIVO_BINARY_DIR) / "tests" / "update_probe.exe";
  const std::string installer = read_file(probe);
  ASSERT_FALSE(installer.empty());
  publish(installer);
  const fs::path marker = dir_ / "installer-ran.txt";
  SetEnvironmentVariableW(L"TESSIVO_PROBE_OUT", marker.c_str());
  ASSERT_TRUE(host_autoupdate());  // the stand-in of the setting until settings are wired in
  run_check();
  const fs::path exe = installer_path(site_.updates_dir, next_);
  EXPECT_TRUE(closed_);
  EXPECT_EQ(read_file(exe), installer);
  EXPECT_FALSE(fs::exists(fs::path(exe).replace_extension(".part")));
  const bool ran = test::wait_for_file(marker, std::chrono::seconds(30));
  SetEnvironmentVariableW(L"TESSIVO_PROBE_OUT", nullptr);
  ASSERT_TRUE(ran);
  EXPECT_NE(read_file(marker).find("/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /UPDATE"),
            std::string::npos);
  const std::string log = read_file(site_.updates_dir / "log.txt");
  EXPECT_NE(log.find(" " + version_text(next_) + " is downloaded\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" installing from " + narrow(exe.native()) + "\n"), std::string::npos) << log;
}

TEST_F(WinUpdateFlow, RefusesALegacySignature) {
  publish("MZ not really an installer", /*legacy_signature=*/true);
  run_check();
  EXPECT_FALSE(closed_);
  EXPECT_EQ(state(), "failed");
  EXPECT_FALSE(fs::exists(installer_path(site_.updates_dir, next_)));
  const std::string log = read_file(site_.updates_dir / "log.txt");
  EXPECT_NE(log.find(" Signature: The description of the new version isn't signed with the "
                     "program's key.\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace tessivo::win
