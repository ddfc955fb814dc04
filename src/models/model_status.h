#pragma once
// The state of the privacy model's downloads as everybody sees it: why they wait, where they
// are, and the bytes done, in all and per second.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tessivo {

enum class ModelProblem : std::uint8_t { Offline, Server, Damaged, Disk };

// "offline", "server", ... for the settings page.
std::string_view model_problem_page_name(ModelProblem problem);
// "Offline", "Server", ... for the error stream.
std::string_view model_problem_log_name(ModelProblem problem);

struct ModelState {
  enum class Kind : std::uint8_t { Off, Waiting, Downloading, Paused, Ready };
  Kind kind = Kind::Off;
  std::optional<ModelProblem> problem;  // Waiting only: none before the first download

  static ModelState off() { return {Kind::Off, std::nullopt}; }
  static ModelState waiting(std::optional<ModelProblem> problem = std::nullopt) {
    return {Kind::Waiting, problem};
  }
  static ModelState downloading() { return {Kind::Downloading, std::nullopt}; }
  static ModelState paused() { return {Kind::Paused, std::nullopt}; }
  static ModelState ready() { return {Kind::Ready, std::nullopt}; }
  bool operator==(const ModelState&) const = default;
};

// "off", "waiting", "downloading", "paused", "ready"
std::string_view model_state_page_name(ModelState::Kind kind);

struct DownloadStatus {
  std::uint64_t done = 0;   // bytes downloaded
  std::uint64_t total = 0;  // bytes of all downloads
  double speed = 0;         // bytes a second, smoothed
  ModelState state;
};

// {"done", "problem", "speed", "state", "total"}: "problem" is null unless waiting with one,
// "speed" null when it is not a finite number.
nlohmann::json models_status_object(const DownloadStatus& status);

// Done over total while the downloads are neither off nor ready (0 without a total).
std::optional<float> download_fraction(const DownloadStatus& status);

}  // namespace tessivo
