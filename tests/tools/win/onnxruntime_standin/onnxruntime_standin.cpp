// A stand-in for ONNX Runtime's Windows library, for the Wine tiers only (never shipped):
// ONNX Runtime's own DLL hangs under Wine 8. Named onnxruntime.dll, it exports OrtGetApiBase
// and fills the functions of the table that the program calls, on the program's own
// declarations (so it cannot catch a function out of its place; the host tests run the real
// library for that). Its "model" is a JSON file in place of model_q4.onnx:
//
//   "labels":        33                 numbers per token in the output
//   "output":        "logits"           the output's name
//   "rule":          {"<id>": label}    a token with that id scores 10 for the label and 0
//                                       elsewhere; any other id scores 10 for label 0 (O)
//   "session_error": "text"             the session fails to be created with this text
//   "run_error":     "text"             every run fails with this text
//
// A file that is not such JSON fails the session as a damaged model would. The session also
// fails unless the options asked for graph optimisation level 3.
// TESSIVO_STANDIN_ORT_VERSION replaces the version "1.31.0"; when TESSIVO_STANDIN_ORT_MARKER
// names a file, each load of the library appends its own path (UTF-8) and a line feed to it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "privacy/onnxruntime_api.h"

namespace tessivo::ort {

struct OrtStatus {
  OrtErrorCode code;
  std::string message;
};
struct OrtEnv {
  std::string name;
};
struct OrtSessionOptions {
  int level = ORT_ENABLE_ALL;
};
struct OrtMemoryInfo {};
struct OrtSession {
  std::size_t labels = 33;
  std::string output = "logits";
  nlohmann::json rule = nlohmann::json::object();
  std::string run_error;
};
struct OrtValue {
  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  std::vector<std::int64_t> shape;
  void* data = nullptr;  // the caller's, for an input
  std::vector<float> scores;
};
struct OrtTensorTypeAndShapeInfo {
  ONNXTensorElementDataType type;
  std::size_t count;
};

}  // namespace tessivo::ort

namespace {

using namespace tessivo::ort;

HMODULE self = nullptr;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring variable(const wchar_t* name) {
  wchar_t buffer[1024];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
  return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

void mark_loaded() {
  const std::wstring marker = variable(L"TESSIVO_STANDIN_ORT_MARKER");
  if (marker.empty()) return;
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH * 4);
  const std::string line = utf8(std::wstring(path, length)) + "\n";
  HANDLE file = CreateFileW(marker.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

OrtStatus* error(OrtErrorCode code, std::string message) {
  return new OrtStatus{code, std::move(message)};
}

bool read_file(const wchar_t* path, std::string& out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) {
    out.append(buffer, got);
  }
  CloseHandle(file);
  return ok;
}

OrtStatus* TESSIVO_ORT_CALL create_status(OrtErrorCode code, const char* message) noexcept {
  return error(code, message ? message : "");
}
OrtErrorCode TESSIVO_ORT_CALL get_error_code(const OrtStatus* status) noexcept {
  return status->code;
}
const char* TESSIVO_ORT_CALL get_error_message(const OrtStatus* status) noexcept {
  return status->message.c_str();
}
void TESSIVO_ORT_CALL release_status(OrtStatus* status) noexcept { delete status; }

OrtStatus* TESSIVO_ORT_CALL create_env(OrtLoggingLevel, const char* name, OrtEnv** out) noexcept {
  *out = new OrtEnv{name ? name : ""};
  return nullptr;
}
void TESSIVO_ORT_CALL release_env(OrtEnv* env) noexcept { delete env; }

OrtStatus* TESSIVO_ORT_CALL create_session_options(OrtSessionOptions** out) noexcept {
  *out = new OrtSessionOptions;
  return nullptr;
}
OrtStatus* TESSIVO_ORT_CALL set_optimization_level(OrtSessionOptions* options,
                                                   GraphOptimizationLevel level) noexcept {
  options->level = level;
  return nullptr;
}
void TESSIVO_ORT_CALL release_session_options(OrtSessionOptions* options) noexcept {
  delete options;
}

OrtStatus* TESSIVO_ORT_CALL create_session(const OrtEnv* env, const wchar_t* path,
                                           const OrtSessionOptions* options,
                                           OrtSession** out) noexcept {
  const std::string shown = utf8(path);
  if (!env) return error(ORT_INVALID_ARGUMENT, "no environment");
  if (options->level != ORT_ENABLE_LAYOUT) {
    return error(ORT_INVALID_ARGUMENT, "the stand-in wants graph optimisation level 3, not " +
                                           std::to_string(options->level));
  }
  std::string text;
  if (!read_file(path, text)) {
    return error(ORT_NO_SUCHFILE, "Load model from " + shown + " failed: the file can't be read");
  }
  const auto model = nlohmann::json::parse(text, nullptr, false);
  if (!model.is_object()) {
    return error(ORT_INVALID_PROTOBUF,
                 "Load model from " + shown + " failed: not a model of the stand-in");
  }
  try {
    if (model.contains("session_error")) {
      return error(ORT_FAIL, model["session_error"].get<std::string>());
    }
    auto session = std::make_unique<OrtSession>();
    session->labels = model.value("labels", std::size_t{33});
    session->output = model.value("output", std::string("logits"));
    session->rule = model.value("rule", nlohmann::json::object());
    for (const auto& [id, label] : session->rule.items()) {
      if (!label.is_number_unsigned()) throw std::invalid_argument("label of " + id);
    }
    session->run_error = model.value("run_error", std::string());
    *out = session.release();
    return nullptr;
  } catch (const std::exception& e) {
    // Nothing may leave the library: a member of the wrong type is a damaged model.
    return error(
        ORT_INVALID_PROTOBUF,
        "Load model from " + shown + " failed: not a model of the stand-in (" + e.what() + ")");
  }
}
void TESSIVO_ORT_CALL release_session(OrtSession* session) noexcept { delete session; }

OrtStatus* TESSIVO_ORT_CALL create_cpu_memory_info(OrtAllocatorType, OrtMemType,
                                                   OrtMemoryInfo** out) noexcept {
  *out = new OrtMemoryInfo;
  return nullptr;
}
void TESSIVO_ORT_CALL release_memory_info(OrtMemoryInfo* info) noexcept { delete info; }

OrtStatus* TESSIVO_ORT_CALL create_tensor(const OrtMemoryInfo*, void* data, std::size_t bytes,
                                          const std::int64_t* shape, std::size_t shape_count,
                                          ONNXTensorElementDataType type, OrtValue** out) noexcept {
  std::int64_t count = 1;
  for (std::size_t i = 0; i < shape_count; ++i) count *= shape[i];
  if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64 ||
      static_cast<std::size_t>(count) * sizeof(std::int64_t) != bytes) {
    return error(ORT_INVALID_ARGUMENT, "the stand-in takes int64 tensors of the data's size");
  }
  *out = new OrtValue{type, std::vector<std::int64_t>(shape, shape + shape_count), data, {}};
  return nullptr;
}
void TESSIVO_ORT_CALL release_value(OrtValue* value) noexcept { delete value; }

OrtStatus* TESSIVO_ORT_CALL run(OrtSession* session, const OrtRunOptions*,
                                const char* const* input_names, const OrtValue* const* inputs,
                                std::size_t input_count, const char* const* output_names,
                                std::size_t output_count, OrtValue** outputs) noexcept {
  if (input_count != 2 || std::string(input_names[0]) != "input_ids" ||
      std::string(input_names[1]) != "attention_mask") {
    return error(ORT_INVALID_ARGUMENT, "the stand-in takes input_ids and attention_mask");
  }
  if (output_count != 1 || session->output != output_names[0]) {
    return error(ORT_INVALID_ARGUMENT, std::string("Invalid output name: ") + output_names[0]);
  }
  if (!session->run_error.empty()) return error(ORT_FAIL, session->run_error);
  const OrtValue& ids = *inputs[0];
  const OrtValue& mask = *inputs[1];
  if (ids.shape.size() != 2 || ids.shape[0] != 1 || mask.shape != ids.shape) {
    return error(ORT_INVALID_ARGUMENT, "the stand-in takes inputs of shape [1, n]");
  }
  const auto n = static_cast<std::size_t>(ids.shape[1]);
  auto* out = new OrtValue;
  out->type = ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
  out->shape = {1, static_cast<std::int64_t>(n), static_cast<std::int64_t>(session->labels)};
  out->scores.assign(n * session->labels, 0.0f);
  for (std::size_t t = 0; t < n; ++t) {
    const std::int64_t id = static_cast<const std::int64_t*>(ids.data)[t];
    const std::int64_t on = static_cast<const std::int64_t*>(mask.data)[t];
    const std::size_t label = session->rule.value(std::to_string(id), std::size_t{0});
    if (label < session->labels) out->scores[t * session->labels + label] = 10.0f * on;
  }
  outputs[0] = out;
  return nullptr;
}

OrtStatus* TESSIVO_ORT_CALL get_mutable_data(OrtValue* value, void** out) noexcept {
  *out = value->scores.empty() ? value->data : value->scores.data();
  return nullptr;
}
OrtStatus* TESSIVO_ORT_CALL get_type_and_shape(const OrtValue* value,
                                               OrtTensorTypeAndShapeInfo** out) noexcept {
  std::size_t count = 1;
  for (const std::int64_t dimension : value->shape) count *= static_cast<std::size_t>(dimension);
  *out = new OrtTensorTypeAndShapeInfo{value->type, count};
  return nullptr;
}
OrtStatus* TESSIVO_ORT_CALL get_element_type(const OrtTensorTypeAndShapeInfo* info,
                                             ONNXTensorElementDataType* out) noexcept {
  *out = info->type;
  return nullptr;
}
OrtStatus* TESSIVO_ORT_CALL get_element_count(const OrtTensorTypeAndShapeInfo* info,
                                              std::size_t* out) noexcept {
  *out = info->count;
  return nullptr;
}
void TESSIVO_ORT_CALL release_type_and_shape(OrtTensorTypeAndShapeInfo* info) noexcept {
  delete info;
}

OrtApi make_table() {
  OrtApi table{};
  table.CreateStatus = create_status;
  table.GetErrorCode = get_error_code;
  table.GetErrorMessage = get_error_message;
  table.CreateEnv = create_env;
  table.CreateSession = create_session;
  table.Run = run;
  table.CreateSessionOptions = create_session_options;
  table.SetSessionGraphOptimizationLevel = set_optimization_level;
  table.CreateTensorWithDataAsOrtValue = create_tensor;
  table.GetTensorMutableData = get_mutable_data;
  table.GetTensorElementType = get_element_type;
  table.GetTensorShapeElementCount = get_element_count;
  table.GetTensorTypeAndShape = get_type_and_shape;
  table.CreateCpuMemoryInfo = create_cpu_memory_info;
  table.ReleaseEnv = release_env;
  table.ReleaseStatus = release_status;
  table.ReleaseMemoryInfo = release_memory_info;
  table.ReleaseSession = release_session;
  table.ReleaseValue = release_value;
  table.ReleaseTensorTypeAndShapeInfo = release_type_and_shape;
  table.ReleaseSessionOptions = release_session_options;
  return table;
}

const OrtApi* TESSIVO_ORT_CALL get_api(std::uint32_t version) noexcept {
  static const OrtApi table = make_table();
  return version >= 1 && version <= kApiVersion ? &table : nullptr;
}

const char* TESSIVO_ORT_CALL get_version_string() noexcept {
  static std::string version;
  version = utf8(variable(L"TESSIVO_STANDIN_ORT_VERSION"));
  if (version.empty()) version = "1.31.0";
  return version.c_str();
}

const OrtApiBase base = {get_api, get_version_string};

}  // namespace

extern "C" __declspec(dllexport) const OrtApiBase* TESSIVO_ORT_CALL OrtGetApiBase() noexcept {
  return &base;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    mark_loaded();
  }
  return TRUE;
}
