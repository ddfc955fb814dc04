#include "win/stubs/stub_calls.h"

#include <mutex>

namespace tessivo::win {
namespace {

std::mutex& calls_mutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& calls() {
  static auto* list = new std::vector<std::string>();  // lives to the end of the process
  return *list;
}

}  // namespace

void record_stub_call(std::string_view call) {
  std::lock_guard lock(calls_mutex());
  calls().emplace_back(call);
}

std::vector<std::string> stub_calls() {
  std::lock_guard lock(calls_mutex());
  return calls();
}

void clear_stub_calls() {
  std::lock_guard lock(calls_mutex());
  calls().clear();
}

}  // namespace tessivo::win
