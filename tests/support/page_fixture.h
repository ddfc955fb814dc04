#pragma once
// The native side's messages as the pages' own tests receive them, kept in
// tests/pages/fixtures/: a message that no longer equals its file is written there anew and the
// test fails, so that the change is looked at and committed with the pages it concerns.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "test_support.h"

namespace tessivo::test {

inline std::string page_fixture_text(const nlohmann::json& message) {
  return message.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

inline void check_page_fixture(const std::string& name, const nlohmann::json& message) {
  const std::filesystem::path file = source_path("tests/pages/fixtures/" + name);
  const std::string wanted = page_fixture_text(message);
  if (read_file(file) == wanted) return;
  write_file(file, wanted);
  ADD_FAILURE() << file << " changed and was written anew: look at the difference and commit it";
}

}  // namespace tessivo::test
