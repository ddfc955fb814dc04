#include "win/browser/query_threads.h"

#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "query/prepare.h"
#include "win/overlay/overlay_results.h"

namespace tessivo::win {
namespace {

// Nothing thrown leaves a thread body; only when not even the box can be had is nothing
// posted.
template <typename Work>
void post_result(WindowHandle overlay, uint64_t request, Work work) noexcept {
  try {
    post_query_result(reinterpret_cast<HWND>(overlay), request,
                      std::make_unique<QueryResult>(work()));
  } catch (...) {
  }
}

template <typename Job, typename Body>
Result<void> start_detached(Job job, Body body) {
  try {
    std::thread(body, std::move(job)).detach();
    return {};
  } catch (const std::system_error& e) {
    return fail(e.what());
  } catch (const std::bad_alloc& e) {
    return fail(e.what());
  }
}

}  // namespace

void query_thread(QueryJob job) {
  post_result(job.overlay, job.request, [&] { return run_query_job(job); });
}

void voice_question_thread(VoiceQuestionJob job) {
  post_result(job.overlay, job.request, [&] { return run_voice_job(job); });
}

Result<void> start_query_thread(QueryJob job) {
  return start_detached(std::move(job), query_thread);
}

Result<void> start_voice_question_thread(VoiceQuestionJob job) {
  return start_detached(std::move(job), voice_question_thread);
}

}  // namespace tessivo::win
