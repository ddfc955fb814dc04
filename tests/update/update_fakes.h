#pragma once
// Fakes for the updater: an update site answering through the real byte counting, a clock,
// files that fail on demand, and a host that records every effect.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../support/digests.h"
#include "../support/test_support.h"
#include "test_signer.h"
#include "text/fill.h"
#include "update/sha256.h"
#include "update/update_check.h"
#include "update/updater.h"

namespace tessivo::test {

struct FakeClock {
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} +
                                              std::chrono::hours(1000);
};

struct Served {
  std::uint32_t status = 200;
  std::string body;
  bool offline = false;
};

class FakeSite {
 public:
  explicit FakeSite(FakeClock& clock) : clock_(clock) {}
  std::map<std::string, Served> files;
  std::vector<HttpRequest> requests;

  HttpResult<UpdateError> fetch(const HttpRequest& request, const HttpSink<UpdateError>& sink) {
    requests.push_back(request);
    const auto transfer = [&](const HttpRequest& r, const RawSink& raw) {
      const auto found = files.find(r.url);
      if (found == files.end()) return HttpOutcome::Server;  // as a 404
      if (found->second.offline) return HttpOutcome::Network;
      const std::string& body = found->second.body;
      std::size_t sent = 0;
      const BodyRead read = [&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
        const std::size_t count = std::min({buffer.size(), body.size() - sent, std::size_t{1000}});
        std::memcpy(buffer.data(), body.data() + sent, count);
        sent += count;
        return count;
      };
      return receive_body(r, found->second.status, body.size(), read, raw,
                          [&] { return clock_.now; });
    };
    return run_with_sink<UpdateError>(transfer, request, sink);
  }

  std::size_t count_of(const std::string& url) const {
    std::size_t n = 0;
    for (const auto& r : requests) n += r.url == url;
    return n;
  }

 private:
  FakeClock& clock_;
};

class FailingFiles : public StdUpdateFiles {
 public:
  bool fail_dirs = false, fail_create = false, fail_write = false, fail_replace = false;

  bool create_directories(const std::filesystem::path& dir) override {
    return !fail_dirs && StdUpdateFiles::create_directories(dir);
  }
  std::unique_ptr<OutputFile> create(const std::filesystem::path& file) override {
    if (fail_create) return nullptr;
    auto real = StdUpdateFiles::create(file);
    if (!real || !fail_write) return real;
    struct Broken : OutputFile {
      std::unique_ptr<OutputFile> inner;
      bool write(std::span<const std::uint8_t>) override { return false; }
    };
    auto broken = std::make_unique<Broken>();
    broken->inner = std::move(real);
    return broken;
  }
  bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return !fail_replace && StdUpdateFiles::replace(from, to);
  }
};

inline constexpr const char* kManifestUrl = "https://updates.test/download/latest.json";
inline constexpr const char* kInstallerUrl = "https://updates.test/files/setup.exe";

inline Version next_version() {
  Version v = current_version();
  ++v.patch;
  return v;
}

// The update site's documents, signed by a test key, and the effects of one check.
struct SiteFixture {
  FakeClock clock;
  FakeSite site{clock};
  TestSigner signer;
  std::filesystem::path dir = fresh_dir();
  std::shared_ptr<FailingFiles> files = std::make_shared<FailingFiles>();
  UpdateSite update_site{kManifestUrl, signer.public_key(), dir / "updates"};

  UpdateCheckEffects effects() {
    return {[this](const HttpRequest& r, const HttpSink<UpdateError>& s) { return site.fetch(r, s); },
            files, [this] { return clock.now; }};
  }

  // Publishes a manifest of `version` for `installer` (its digest and size unless given).
  void publish(const Version& version, const std::string& installer,
               std::optional<std::string> digest = std::nullopt,
               std::optional<std::uint64_t> size = std::nullopt) {
    const std::string manifest = fill(
        R"({"name": "Tessivo", "version": "{v}", "files": {"windows-x64": )"
        R"({"url": "{u}", "sha256": "{s}", "size": {n}}}})",
        {{"{v}", version_text(version)},
         {"{u}", kInstallerUrl},
         {"{s}", digest.value_or(sha_of(installer))},
         {"{n}", std::to_string(size.value_or(installer.size()))}});
    publish_raw(manifest);
    site.files[kInstallerUrl] = Served{200, installer};
  }

  void publish_raw(const std::string& manifest) {
    site.files[kManifestUrl] = Served{200, manifest};
    site.files[std::string(kManifestUrl) + ".minisig"] = Served{200, signer.sign(manifest)};
  }

  std::filesystem::path installer_file(const Version& v) {
    return installer_path(update_site.updates_dir, v);
  }
};

struct Notice {
  bool error;
  std::string title;
  std::string text;
  bool operator==(const Notice&) const = default;
};

// Records every effect; refuses to be called while the updater's cell is borrowed.
class FakeHost : public UpdaterHost {
 public:
  FakeHost(UpdateCell& cell, SiteFixture& fixture) : cell_(cell), fixture_(fixture) {}

  bool auto_update = true;
  bool windows_visible = false;
  bool installer_starts = true;
  bool run_checks = true;  // run each started check at once and queue its reports
  std::vector<std::chrono::milliseconds> timers;
  std::vector<bool> checks;  // the download flag of each started check
  std::deque<UpdateReport> posted;
  std::vector<Notice> notices;
  std::vector<nlohmann::json> pushed;
  std::vector<std::filesystem::path> installers_started;
  int closes = 0;

  // Hands every queued report to the updater, as the main window would.
  void pump() {
    while (!posted.empty()) {
      UpdateReport report = std::move(posted.front());
      posted.pop_front();
      on_update_report(cell_, *this, std::move(report));
    }
  }
  std::string log() { return read_file(fixture_.update_site.updates_dir / "log.txt"); }

  std::chrono::steady_clock::time_point now() override { return guard(), fixture_.clock.now; }
  std::string local_stamp() override { return guard(), "2030-01-02 03:04"; }
  UpdateFiles& files() override { return guard(), *fixture_.files; }
  std::filesystem::path updates_dir() override {
    return guard(), fixture_.update_site.updates_dir;
  }
  void set_timer(WindowRef window, std::chrono::milliseconds period) override {
    guard();
    EXPECT_EQ(window, kWindow);
    timers.push_back(period);
  }
  void start_check_thread(WindowRef window, bool download) override {
    guard();
    EXPECT_EQ(window, kWindow);
    checks.push_back(download);
    if (!run_checks) return;
    // Progress is queued while the check runs, the final report after it.
    UpdateReport last = check_for_update(fixture_.update_site, download, fixture_.effects(),
                                         [&](const UpdateReport& r) { posted.push_back(r); });
    posted.push_back(std::move(last));
  }
  bool autoupdate() override { return guard(), auto_update; }
  void notify_info(std::string_view title, std::string_view text) override {
    guard();
    notices.push_back({false, std::string(title), std::string(text)});
  }
  void notify_error(std::string_view title, std::string_view text) override {
    guard();
    notices.push_back({true, std::string(title), std::string(text)});
  }
  void push_updates(const nlohmann::json& status) override {
    guard();
    pushed.push_back(status);
  }
  bool no_window_visible() override { return guard(), !windows_visible; }
  bool start_installer(const std::filesystem::path& installer) override {
    guard();
    installers_started.push_back(installer);
    return installer_starts;
  }
  void close_program(WindowRef window) override {
    guard();
    EXPECT_EQ(window, kWindow);
    ++closes;
  }

  static inline const WindowRef kWindow = reinterpret_cast<WindowRef>(0x1234);

 private:
  void guard() { EXPECT_FALSE(cell_.is_borrowed()) << "host called with the state borrowed"; }
  UpdateCell& cell_;
  SiteFixture& fixture_;
};

}  // namespace tessivo::test
