#pragma once
// The privacy model on ONNX Runtime: the runtime library's table and its one environment,
// the session and tokenizer of the model folder, and one run from a text to its findings.
// The library itself is opened by the platform (by its absolute path on Windows); from its
// entry point on, everything here is the same on every platform.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "mask/private_span.h"
#include "privacy/model_slot.h"
#include "privacy/onnxruntime_api.h"
#include "tokenizer/tokenizer.h"

namespace tessivo {

// An opened runtime library: its entry point, and the handle that keeps it open.
struct RuntimeLibrary {
  ort::OrtGetApiBaseFunction get_api_base = nullptr;
  std::shared_ptr<void> handle;
};
using RuntimeLibraryOpener = std::function<Result<RuntimeLibrary>(const std::filesystem::path&)>;

// "1.x.y" with x at least 31: the versions whose table 31 this program was written for.
bool compatible_runtime_version(std::string_view version);

// The one environment of the process, released when the last holder lets it go.
class OrtEnvironment {
 public:
  OrtEnvironment(const ort::OrtApi& api, ort::OrtEnv* env) : api_(api), env_(env) {}
  OrtEnvironment(const OrtEnvironment&) = delete;
  OrtEnvironment& operator=(const OrtEnvironment&) = delete;
  ~OrtEnvironment() { api_.ReleaseEnv(env_); }
  const ort::OrtEnv* get() const { return env_; }

 private:
  const ort::OrtApi& api_;
  ort::OrtEnv* env_;
};

// The library and the environment, each made once and then kept: the first open that passes
// the version check keeps the library and its table (a failed one is closed, and the next
// call tries again); the first load creates the environment. Called under the model slot's
// lock, never from two threads at once.
class OnnxRuntime {
 public:
  explicit OnnxRuntime(RuntimeLibraryOpener open) : open_(std::move(open)) {}
  OnnxRuntime(const OnnxRuntime&) = delete;
  OnnxRuntime& operator=(const OnnxRuntime&) = delete;

  Result<const ort::OrtApi*> api(const std::filesystem::path& library);
  // After api has succeeded.
  Result<std::shared_ptr<const OrtEnvironment>> environment();

 private:
  RuntimeLibraryOpener open_;
  RuntimeLibrary library_;
  const ort::OrtApi* api_ = nullptr;
  std::shared_ptr<const OrtEnvironment> environment_;
};

// Owns one object of the library, released through its table's function `Release`.
template <typename T, auto Release>
struct OrtRelease {
  const ort::OrtApi* api = nullptr;
  void operator()(T* object) const { (api->*Release)(object); }
};
template <typename T, auto Release>
using OrtOwned = std::unique_ptr<T, OrtRelease<T, Release>>;
using OrtSessionHandle = OrtOwned<ort::OrtSession, &ort::OrtApi::ReleaseSession>;

// One loaded model. The environment is declared first so that it goes last.
class PrivacyModel final : public SlotModel {
 public:
  PrivacyModel(std::shared_ptr<const OrtEnvironment> environment, const ort::OrtApi& api,
               OrtSessionHandle session, tokenizer::Tokenizer tokenizer)
      : environment_(std::move(environment)),
        api_(api),
        session_(std::move(session)),
        tokenizer_(std::move(tokenizer)) {}

  Result<std::vector<PrivateSpan>> spans(std::string_view text) override;

  const ort::OrtApi& api() const { return api_; }
  ort::OrtSession* session() const { return session_.get(); }
  const tokenizer::Tokenizer& tokenizer() const { return tokenizer_; }
  const std::shared_ptr<const OrtEnvironment>& environment() const { return environment_; }

 private:
  std::shared_ptr<const OrtEnvironment> environment_;
  const ort::OrtApi& api_;
  OrtSessionHandle session_;
  tokenizer::Tokenizer tokenizer_;
};

// The library at `library`, then "model_q4.onnx" and "tokenizer.json" of the folder; the
// first failing step's text.
Result<std::unique_ptr<PrivacyModel>> load_privacy_model(OnnxRuntime& runtime,
                                                         const std::filesystem::path& library,
                                                         const std::filesystem::path& folder);

// The session's "logits" for one sequence of token ids, with a mask of ones: every value
// of the output, as ONNX Runtime gave them. Not for an empty sequence.
Result<std::vector<float>> privacy_model_logits(const PrivacyModel& model,
                                                std::span<const std::uint32_t> ids);

// The findings of the model in a text: tokens, scores, labels, spans.
Result<std::vector<PrivateSpan>> run_privacy_model(const PrivacyModel& model,
                                                   std::string_view text);

}  // namespace tessivo
