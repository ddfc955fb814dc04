#include <gtest/gtest.h>

#include "http/http.h"

namespace tessivo {
namespace {

TEST(Redirects, WhichStatusesAreFollowed) {
  for (std::uint32_t status : {301u, 302u, 303u, 307u, 308u})
    EXPECT_TRUE(is_redirect_status(status));
  for (std::uint32_t status : {200u, 206u, 300u, 304u, 305u, 306u, 404u}) {
    EXPECT_FALSE(is_redirect_status(status)) << status;
  }
}

TEST(Redirects, TheLocationStaysOnHttps) {
  const std::string current = "https://hub.example:8443/org/model/resolve/abc/onnx/model.onnx?x=1";
  const struct {
    const char* location;
    std::optional<std::string> target;
  } cases[] = {
      {"https://cdn.example/files/a?sig=1", "https://cdn.example/files/a?sig=1"},
      {"HTTPS://cdn.example/b", "HTTPS://cdn.example/b"},
      {"  https://cdn.example/c\t", "https://cdn.example/c"},
      {"//cdn.example/d", "https://cdn.example/d"},
      {"/api/e?y=2", "https://hub.example:8443/api/e?y=2"},
      {"other.onnx", "https://hub.example:8443/org/model/resolve/abc/onnx/other.onnx"},
      {"f?z=3", "https://hub.example:8443/org/model/resolve/abc/onnx/f?z=3"},
      {"http://cdn.example/plain", std::nullopt},
      {"HTTP://cdn.example/plain", std::nullopt},
      {"ftp://cdn.example/x", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redirect_target(current, c.location), c.target) << c.location;
  }
  EXPECT_EQ(redirect_target("https://h.example", "x"), "https://h.example/x");
  EXPECT_EQ(redirect_target("https://h.example?q", "/y"), "https://h.example/y");
  EXPECT_EQ(redirect_target("http://h.example/a", "/y"), std::nullopt);
}

}  // namespace
}  // namespace tessivo
