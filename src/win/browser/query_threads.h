#pragma once
// The threads that prepare a query's picture for Google and post the result to the editor.

#include "base/error.h"
#include "query/records.h"

namespace tessivo::win {

// Thread bodies: each posts exactly one QueryResult to the job's overlay with the job's
// request number (kQueryReady) and ends; the result is freed when the window is gone.
void query_thread(QueryJob job);
void voice_question_thread(VoiceQuestionJob job);

// Start the bodies on threads of their own, detached; the error when no thread can start
// (nothing is posted then).
Result<void> start_query_thread(QueryJob job);
Result<void> start_voice_question_thread(VoiceQuestionJob job);

}  // namespace tessivo::win
