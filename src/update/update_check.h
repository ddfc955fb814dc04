#pragma once
// The update check that runs on its own worker thread: fetch the manifest and its signature,
// verify them, and download and verify the installer when asked to.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "http/http.h"
#include "update/manifest.h"
#include "update/update_files.h"
#include "update/version.h"

namespace tessivo {

enum class UpdateError : std::uint8_t { Offline, Server, Damaged, Signature, File, Disk, Installer };

// "Offline", "Server"...: the name written to the log.
std::string_view update_error_name(UpdateError error);
// The translated text shown to the user.
std::string update_error_text(UpdateError error);

struct UpdateDownloading {
  Version version;
  bool operator==(const UpdateDownloading&) const = default;
};
struct UpdateLatest {
  bool operator==(const UpdateLatest&) const = default;
};
struct UpdateAvailable {
  Version version;
  bool operator==(const UpdateAvailable&) const = default;
};
struct UpdateReady {
  Version version;
  std::filesystem::path installer;
  bool operator==(const UpdateReady&) const = default;
};
struct UpdateFailed {
  UpdateError error;
  bool operator==(const UpdateFailed&) const = default;
};
// What the check thread reports: Downloading while it runs, then exactly one of the others.
using UpdateReport =
    std::variant<UpdateDownloading, UpdateLatest, UpdateAvailable, UpdateReady, UpdateFailed>;

using UpdateFetch =
    std::function<HttpResult<UpdateError>(const HttpRequest&, const HttpSink<UpdateError>&)>;

// Where updates come from and go to. Built into the program; tests bring their own.
struct UpdateSite {
  std::string manifest_url;  // the signature is at the same address with ".minisig"
  std::string public_key;    // the minisign key's base64 line
  std::filesystem::path updates_dir;
};

// "https://" + host + "/download/latest.json"
std::string manifest_url_for(std::string_view host);

// What one check needs of the world; copied into the worker thread.
struct UpdateCheckEffects {
  UpdateFetch fetch;
  std::shared_ptr<UpdateFiles> files;
  std::function<std::chrono::steady_clock::time_point()> now;
};

inline constexpr std::uint64_t kManifestLimit = 65536;
inline constexpr std::uint64_t kSignatureLimit = 4096;
inline constexpr std::chrono::seconds kCheckDeadline{60};
inline constexpr std::chrono::seconds kDownloadDeadline{900};

// "Tessivo-{}-setup.exe" in the updates folder.
std::filesystem::path installer_path(const std::filesystem::path& updates_dir,
                                     const Version& version);

std::expected<std::vector<std::uint8_t>, UpdateError> fetch_to_memory(
    const UpdateFetch& fetch, const std::string& url, std::uint64_t limit,
    std::chrono::steady_clock::time_point deadline);

// The verified installer of `update`: one already downloaded, or a new download streamed to
// the ".part" file, which gets the installer's name only once its size and digest match.
std::expected<std::filesystem::path, UpdateError> download_installer(
    const AvailableUpdate& update, const UpdateSite& site, const UpdateCheckEffects& effects);

// The whole check; `progress` hears Downloading before an installer download starts.
UpdateReport check_for_update(const UpdateSite& site, bool download,
                              const UpdateCheckEffects& effects,
                              const std::function<void(const UpdateReport&)>& progress);

}  // namespace tessivo
