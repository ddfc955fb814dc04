#include "update/update_check.h"

#include "base/utf.h"
#include "text/text.h"
#include "update/sha256.h"
#include "update/signature.h"

namespace tessivo {
namespace fs = std::filesystem;

namespace {

UpdateError from_http(const HttpError<UpdateError>& error) {
  switch (error.kind()) {
    case HttpFailure::Network:
      return UpdateError::Offline;
    case HttpFailure::Server:
      return UpdateError::Server;
    case HttpFailure::Stopped:
      break;
  }
  return error.failure();
}

bool is_utf8(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    // A replacement character is an error unless the text really holds one (EF BF BD).
    if (next_code_point(text, pos) == U'\uFFFD' && text.substr(at, 3) != "\xEF\xBF\xBD") {
      return false;
    }
  }
  return true;
}

bool reusable(const fs::path& installer, const AvailableUpdate& update, UpdateFiles& files) {
  if (files.file_size(installer) != update.size) return false;
  Sha256 sha;
  if (!files.read(installer, [&](std::span<const std::uint8_t> chunk) { sha.update(chunk); })) {
    return false;
  }
  return sha256_hex(sha) == update.sha256;
}

}  // namespace

std::string_view update_error_name(UpdateError error) {
  switch (error) {
    case UpdateError::Offline: return "Offline";
    case UpdateError::Server: return "Server";
    case UpdateError::Damaged: return "Damaged";
    case UpdateError::Signature: return "Signature";
    case UpdateError::File: return "File";
    case UpdateError::Disk: return "Disk";
    case UpdateError::Installer: return "Installer";
  }
  return "Offline";
}

std::string update_error_text(UpdateError error) {
  std::string_view english;
  switch (error) {
    case UpdateError::Offline: english = "No connection to the program's site."; break;
    case UpdateError::Server: english = "The program's site answered with an error."; break;
    case UpdateError::Damaged: english = "The description of the new version is damaged."; break;
    case UpdateError::Signature:
      english = "The description of the new version isn't signed with the program's key.";
      break;
    case UpdateError::File:
      english = "The downloaded file doesn't match the description of the new version.";
      break;
    case UpdateError::Disk: english = "The new version couldn't be saved."; break;
    case UpdateError::Installer: english = "The installer of the new version didn't start."; break;
  }
  return std::string(translate(english));
}

std::string manifest_url_for(std::string_view host) {
  return "https://" + std::string(host) + "/download/latest.json";
}

fs::path installer_path(const fs::path& updates_dir, const Version& version) {
  return updates_dir / ("Tessivo-" + version_text(version) + "-setup.exe");
}

std::expected<std::vector<std::uint8_t>, UpdateError> fetch_to_memory(
    const UpdateFetch& fetch, const std::string& url, std::uint64_t limit,
    std::chrono::steady_clock::time_point deadline) {
  std::vector<std::uint8_t> body;
  const HttpRequest request{.url = url, .start = 0, .end = std::nullopt, .deadline = deadline, .max_bytes = limit};
  const auto result = fetch(request, [&](std::span<const std::uint8_t> chunk) {
    body.insert(body.end(), chunk.begin(), chunk.end());
    return std::expected<void, UpdateError>();
  });
  if (!result) return std::unexpected(from_http(result.error()));
  return body;
}

std::expected<fs::path, UpdateError> download_installer(const AvailableUpdate& update,
                                                        const UpdateSite& site,
                                                        const UpdateCheckEffects& effects) {
  UpdateFiles& files = *effects.files;
  if (!files.create_directories(site.updates_dir)) return std::unexpected(UpdateError::Disk);
  const fs::path installer = installer_path(site.updates_dir, update.version);
  fs::path part = installer;
  part.replace_extension(".part");
  if (reusable(installer, update, files)) return installer;

  auto out = files.create(part);
  if (!out) return std::unexpected(UpdateError::Disk);
  Sha256 sha;
  std::uint64_t count = 0;
  const HttpRequest request{
      .url = update.url,
      .start = 0,
      .end = std::nullopt,
      .deadline = effects.now() + kDownloadDeadline,
      .max_bytes = update.size};
  const auto result = effects.fetch(
      request, [&](std::span<const std::uint8_t> chunk) -> std::expected<void, UpdateError> {
        sha.update(chunk);
        count += chunk.size();
        if (!out->write(chunk)) return std::unexpected(UpdateError::Disk);
        return {};
      });
  out.reset();

  std::optional<UpdateError> failure;
  if (!result) {
    failure = from_http(result.error());
  } else if (count != update.size || sha256_hex(sha) != update.sha256) {
    failure = UpdateError::File;
  } else if (!files.replace(part, installer)) {
    failure = UpdateError::Disk;
  }
  if (failure) {
    files.remove_file(part);
    return std::unexpected(*failure);
  }
  return installer;
}

UpdateReport check_for_update(const UpdateSite& site, bool download,
                              const UpdateCheckEffects& effects,
                              const std::function<void(const UpdateReport&)>& progress) {
  const auto deadline = effects.now() + kCheckDeadline;
  const auto manifest = fetch_to_memory(effects.fetch, site.manifest_url, kManifestLimit, deadline);
  if (!manifest) return UpdateFailed{manifest.error()};
  const auto signature =
      fetch_to_memory(effects.fetch, site.manifest_url + ".minisig", kSignatureLimit, deadline);
  if (!signature) return UpdateFailed{signature.error()};
  if (!is_utf8(*signature)) return UpdateFailed{UpdateError::Signature};
  const std::string_view signature_text(reinterpret_cast<const char*>(signature->data()),
                                        signature->size());
  if (!verify_signature(*manifest, signature_text, site.public_key)) {
    return UpdateFailed{UpdateError::Signature};
  }
  const auto offer = parse_manifest(*manifest, current_version());
  if (!offer) return UpdateFailed{UpdateError::Damaged};
  if (!*offer) return UpdateLatest{};
  const AvailableUpdate& update = **offer;
  if (!download) return UpdateAvailable{update.version};
  progress(UpdateDownloading{update.version});
  const auto installer = download_installer(update, site, effects);
  if (!installer) return UpdateFailed{installer.error()};
  return UpdateReady{update.version, *installer};
}

}  // namespace tessivo
