#include "models/model_status.h"

#include <cmath>

namespace tessivo {

std::string_view model_problem_page_name(ModelProblem problem) {
  switch (problem) {
    case ModelProblem::Offline:
      return "offline";
    case ModelProblem::Server:
      return "server";
    case ModelProblem::Damaged:
      return "damaged";
    case ModelProblem::Disk:
      return "disk";
  }
  return "offline";
}

std::string_view model_problem_log_name(ModelProblem problem) {
  switch (problem) {
    case ModelProblem::Offline:
      return "Offline";
    case ModelProblem::Server:
      return "Server";
    case ModelProblem::Damaged:
      return "Damaged";
    case ModelProblem::Disk:
      return "Disk";
  }
  return "Offline";
}

std::string_view model_state_page_name(ModelState::Kind kind) {
  switch (kind) {
    case ModelState::Kind::Off:
      return "off";
    case ModelState::Kind::Waiting:
      return "waiting";
    case ModelState::Kind::Downloading:
      return "downloading";
    case ModelState::Kind::Paused:
      return "paused";
    case ModelState::Kind::Ready:
      return "ready";
  }
  return "off";
}

nlohmann::json models_status_object(const DownloadStatus& status) {
  nlohmann::json problem = nullptr;
  if (status.state.kind == ModelState::Kind::Waiting && status.state.problem) {
    problem = model_problem_page_name(*status.state.problem);
  }
  nlohmann::json speed = nullptr;
  if (std::isfinite(status.speed)) speed = status.speed;
  return {{"state", model_state_page_name(status.state.kind)},
          {"problem", std::move(problem)},
          {"done", status.done},
          {"total", status.total},
          {"speed", std::move(speed)}};
}

std::optional<float> download_fraction(const DownloadStatus& status) {
  if (status.state.kind == ModelState::Kind::Off || status.state.kind == ModelState::Kind::Ready) {
    return std::nullopt;
  }
  if (status.total == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(status.done) / static_cast<double>(status.total));
}

}  // namespace tessivo
