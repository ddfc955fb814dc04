// Opening the runtime library: the version rule, the table of version 31, and which opens
// are kept, on a library made of a few functions here.
#include <gtest/gtest.h>

#include <string>

#include "privacy/privacy_model.h"

namespace tessivo {
namespace {

// What the library made here answers; one library a test.
struct FakeLibrary {
  std::string version = "1.31.0";
  bool offers_table = true;
  std::uint32_t asked_version = 0;
  ort::OrtApi table{};
};
FakeLibrary library;

const ort::OrtApi* TESSIVO_ORT_CALL get_api(std::uint32_t version) noexcept {
  library.asked_version = version;
  return library.offers_table ? &library.table : nullptr;
}
const char* TESSIVO_ORT_CALL get_version_string() noexcept { return library.version.c_str(); }
const ort::OrtApiBase base = {get_api, get_version_string};
const ort::OrtApiBase* TESSIVO_ORT_CALL get_api_base() noexcept { return &base; }

TEST(OnnxRuntime, TheVersionRule) {
  struct Case {
    const char* version;
    bool compatible;
  };
  const Case cases[] = {
      {"1.31.0", true},    {"1.31.1", true},     {"1.32.0", true},   {"1.100.7", true},
      {"1.30.9", false},   {"2.31.0", false},    {"0.31.0", false},  {"1.31", false},
      {"1.31.0.1", false}, {"1.31.x", false},    {"1..0", false},    {"", false},
      {" 1.31.0", false},  {"1.31.0-rc", false}, {"1.-31.0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compatible_runtime_version(c.version), c.compatible) << c.version;
  }
}

TEST(OnnxRuntime, KeepsTheFirstCompatibleLibraryAndTriesAgainAfterAFailure) {
  library = {};
  int opens = 0;
  std::weak_ptr<void> last_handle;
  OnnxRuntime runtime([&](const std::filesystem::path&) -> Result<RuntimeLibrary> {
    ++opens;
    auto handle = std::make_shared<int>(opens);
    last_handle = handle;
    return RuntimeLibrary{get_api_base, handle};
  });

  library.version = "1.30.2";
  auto old = runtime.api("/models/onnxruntime.so");
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().text(),
            "ONNX Runtime 1.30.2 is not compatible: this program needs 1.31 or a later 1.x");
  EXPECT_TRUE(last_handle.expired()) << "a refused library is closed again";

  library.version = "1.31.0";
  library.offers_table = false;
  auto tableless = runtime.api("/models/onnxruntime.so");
  ASSERT_FALSE(tableless);
  EXPECT_EQ(tableless.error().text(),
            "ONNX Runtime 1.31.0 does not offer the functions of API version 31");
  EXPECT_EQ(library.asked_version, 31u);
  EXPECT_TRUE(last_handle.expired());

  library.offers_table = true;
  auto api = runtime.api("/models/onnxruntime.so");
  ASSERT_TRUE(api) << api.error().text();
  EXPECT_EQ(*api, &library.table);
  EXPECT_FALSE(last_handle.expired()) << "the accepted library stays open";
  EXPECT_EQ(opens, 3);
  // Later calls reuse it without opening the file again.
  EXPECT_EQ(*runtime.api("/models/onnxruntime.so"), &library.table);
  EXPECT_EQ(opens, 3);
}

TEST(OnnxRuntime, AFailedOpenIsTheAnswer) {
  int opens = 0;
  OnnxRuntime runtime([&](const std::filesystem::path&) -> Result<RuntimeLibrary> {
    ++opens;
    if (opens == 1) return fail("the library could not be opened");
    return RuntimeLibrary{nullptr, nullptr};
  });
  auto first = runtime.api("/models/onnxruntime.so");
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().text(), "the library could not be opened");
  auto second = runtime.api("/models/onnxruntime.so");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text(), "the ONNX Runtime library has no API base");
  EXPECT_FALSE(runtime.environment());
}

}  // namespace
}  // namespace tessivo
