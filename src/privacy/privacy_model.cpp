#include "privacy/privacy_model.h"

#include <charconv>
#include <optional>
#include <string>
#include <type_traits>

#include "privacy/token_labels.h"
#include "text/fill.h"

namespace tessivo {
namespace {

static_assert(std::is_same_v<std::filesystem::path::value_type, ort::OrtChar>,
              "the library takes paths in the file system's own units");

// The status's message, the status freed; nothing for success.
std::optional<std::string> failure(const ort::OrtApi& api, ort::OrtStatus* status) {
  if (!status) return std::nullopt;
  const char* message = api.GetErrorMessage(status);
  std::string text = message ? message : "";
  api.ReleaseStatus(status);
  if (text.empty()) text = "ONNX Runtime failed without saying why";
  return text;
}

// A decimal number of one or more digits.
std::optional<unsigned long long> number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

bool compatible_runtime_version(std::string_view version) {
  const std::size_t first = version.find('.');
  if (first == std::string_view::npos) return false;
  const std::size_t second = version.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  const auto major = number(version.substr(0, first));
  const auto minor = number(version.substr(first + 1, second - first - 1));
  const auto patch = number(version.substr(second + 1));
  return major && minor && patch && *major == 1 && *minor >= 31;
}

Result<const ort::OrtApi*> OnnxRuntime::api(const std::filesystem::path& library) {
  if (api_) return api_;
  auto opened = open_(library);
  if (!opened) return std::unexpected(opened.error());
  const ort::OrtApiBase* base = opened->get_api_base ? opened->get_api_base() : nullptr;
  if (!base || !base->GetApi || !base->GetVersionString) {
    return fail("the ONNX Runtime library has no API base");
  }
  const char* reported = base->GetVersionString();
  const std::string version = reported ? reported : "";
  if (!compatible_runtime_version(version)) {
    return fail(fill("ONNX Runtime {} is not compatible: this program needs 1.31 or a later 1.x",
                     {{"{}", version}}));
  }
  const ort::OrtApi* table = base->GetApi(ort::kApiVersion);
  if (!table) {
    return fail(
        fill("ONNX Runtime {} does not offer the functions of API version 31", {{"{}", version}}));
  }
  library_ = std::move(*opened);
  api_ = table;
  return api_;
}

Result<std::shared_ptr<const OrtEnvironment>> OnnxRuntime::environment() {
  if (environment_) return environment_;
  if (!api_) return fail("the ONNX Runtime library is not loaded");
  ort::OrtEnv* env = nullptr;
  if (auto error =
          failure(*api_, api_->CreateEnv(ort::ORT_LOGGING_LEVEL_WARNING, "default", &env))) {
    return fail(std::move(*error));
  }
  environment_ = std::make_shared<const OrtEnvironment>(*api_, env);
  return environment_;
}

Result<std::unique_ptr<PrivacyModel>> load_privacy_model(OnnxRuntime& runtime,
                                                         const std::filesystem::path& library,
                                                         const std::filesystem::path& folder) {
  auto table = runtime.api(library);
  if (!table) return std::unexpected(table.error());
  const ort::OrtApi& api = **table;
  auto environment = runtime.environment();
  if (!environment) return std::unexpected(environment.error());

  ort::OrtSessionOptions* raw_options = nullptr;
  if (auto error = failure(api, api.CreateSessionOptions(&raw_options))) return fail(*error);
  const OrtOwned<ort::OrtSessionOptions, &ort::OrtApi::ReleaseSessionOptions> options(raw_options,
                                                                                      {&api});
  if (auto error = failure(
          api, api.SetSessionGraphOptimizationLevel(options.get(), ort::ORT_ENABLE_LAYOUT))) {
    return fail(*error);
  }
  const std::filesystem::path model_file = folder / "model_q4.onnx";
  ort::OrtSession* raw_session = nullptr;
  if (auto error = failure(api, api.CreateSession((*environment)->get(), model_file.c_str(),
                                                  options.get(), &raw_session))) {
    return fail(*error);
  }
  OrtSessionHandle session(raw_session, {&api});

  auto tokenizer = tokenizer::Tokenizer::from_file(folder / "tokenizer.json");
  if (!tokenizer) return std::unexpected(tokenizer.error());
  return std::make_unique<PrivacyModel>(std::move(*environment), api, std::move(session),
                                        std::move(*tokenizer));
}

Result<std::vector<float>> privacy_model_logits(const PrivacyModel& model,
                                                std::span<const std::uint32_t> ids) {
  const ort::OrtApi& api = model.api();
  // The tensors read these arrays in place until the run is over.
  std::vector<std::int64_t> input_ids(ids.begin(), ids.end());
  std::vector<std::int64_t> mask(ids.size(), 1);
  const std::int64_t shape[2] = {1, static_cast<std::int64_t>(ids.size())};

  ort::OrtMemoryInfo* raw_info = nullptr;
  if (auto error = failure(api, api.CreateCpuMemoryInfo(ort::OrtArenaAllocator,
                                                        ort::OrtMemTypeDefault, &raw_info))) {
    return fail(*error);
  }
  const OrtOwned<ort::OrtMemoryInfo, &ort::OrtApi::ReleaseMemoryInfo> info(raw_info, {&api});
  using OwnedValue = OrtOwned<ort::OrtValue, &ort::OrtApi::ReleaseValue>;
  const auto tensor = [&](std::vector<std::int64_t>& values) -> Result<OwnedValue> {
    ort::OrtValue* value = nullptr;
    if (auto error =
            failure(api, api.CreateTensorWithDataAsOrtValue(
                             info.get(), values.data(), values.size() * sizeof values[0], shape, 2,
                             ort::ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64, &value))) {
      return fail(*error);
    }
    return OwnedValue(value, {&api});
  };
  auto id_tensor = tensor(input_ids);
  if (!id_tensor) return std::unexpected(id_tensor.error());
  auto mask_tensor = tensor(mask);
  if (!mask_tensor) return std::unexpected(mask_tensor.error());

  const char* const input_names[] = {"input_ids", "attention_mask"};
  const ort::OrtValue* const inputs[] = {id_tensor->get(), mask_tensor->get()};
  const char* const output_names[] = {"logits"};
  ort::OrtValue* raw_output = nullptr;
  if (auto error = failure(api, api.Run(model.session(), nullptr, input_names, inputs, 2,
                                        output_names, 1, &raw_output))) {
    return fail(*error);
  }
  const OwnedValue output(raw_output, {&api});

  ort::OrtTensorTypeAndShapeInfo* raw_shape = nullptr;
  if (auto error = failure(api, api.GetTensorTypeAndShape(output.get(), &raw_shape))) {
    return fail(*error);
  }
  const OrtOwned<ort::OrtTensorTypeAndShapeInfo, &ort::OrtApi::ReleaseTensorTypeAndShapeInfo>
      output_shape(raw_shape, {&api});
  ort::ONNXTensorElementDataType type = ort::ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  if (auto error = failure(api, api.GetTensorElementType(output_shape.get(), &type))) {
    return fail(*error);
  }
  if (type != ort::ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
    return fail("the model's logits are not 32-bit floats");
  }
  std::size_t count = 0;
  if (auto error = failure(api, api.GetTensorShapeElementCount(output_shape.get(), &count))) {
    return fail(*error);
  }
  void* data = nullptr;
  if (auto error = failure(api, api.GetTensorMutableData(raw_output, &data))) return fail(*error);
  if (count == 0) return std::vector<float>{};
  if (!data) return fail("the model's logits have no data");
  const auto* values = static_cast<const float*>(data);
  return std::vector<float>(values, values + count);
}

Result<std::vector<PrivateSpan>> run_privacy_model(const PrivacyModel& model,
                                                   std::string_view text) {
  auto encoding = model.tokenizer().encode(text);
  if (!encoding) return std::unexpected(encoding.error());
  const std::size_t n = encoding->ids.size();
  if (n == 0) return std::vector<PrivateSpan>{};
  auto logits = privacy_model_logits(model, encoding->ids);
  if (!logits) return std::unexpected(logits.error());
  if (logits->size() != n * kLabelCount) {
    return fail(fill("the model gave {} scores for {} tokens",
                     {{"{}", std::to_string(logits->size())}, {"{}", std::to_string(n)}}));
  }
  const std::vector<TokenLabel> labels = decode_token_labels(*logits);
  return labels_to_spans(labels, encoding->offsets);
}

Result<std::vector<PrivateSpan>> PrivacyModel::spans(std::string_view text) {
  return run_privacy_model(*this, text);
}

}  // namespace tessivo
