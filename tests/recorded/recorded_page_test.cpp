// The recorded window's logic on a fake window and program: its size, "init", the page's
// messages, the exports by generation, waiting saves and every road of saving.
#include "recorded/recorded_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../text/language_scope.h"
#include "recorded_fakes.h"

namespace tessivo {
namespace {

using nlohmann::json;
using test::FakeRecorded;
using test::recording_of;
using Log = std::vector<std::string>;

std::unique_ptr<ExportResult> done_result(const std::string& file, uint64_t bytes, uint32_t w,
                                          uint32_t h, bool video) {
  return std::make_unique<ExportResult>(ExportResult{ExportResult::Done{
      ExportedFile{std::filesystem::path("R") / "1700" / file, bytes, w, h, video}}});
}
std::unique_ptr<ExportResult> failed_result(std::string text) {
  return std::make_unique<ExportResult>(ExportResult{ExportResult::Failed{std::move(text)}});
}

void page_says(FakeRecorded& host, const json& message) {
  on_recorded_message(host, message.dump());
}
// "prepare" from the page, answered by the export's result.
void prepared(FakeRecorded& host, const char* format, bool video) {
  page_says(host, {{"type", "prepare"}, {"format", format}, {"from", 1}, {"to", 3}});
  const ExportJob& job = host.jobs.back();
  on_export_done(host, job.number,
                 done_result(path_text(job.output.filename()), 2'400'000, 400, 300, video));
}

TEST(RecordedWindow, ClientSizeFollowsTheVideoAndTheWorkArea) {
  const struct {
    uint32_t vw, vh;
    int32_t ww, wh;
    uint32_t dpi;
    ClientSize size;
  } cases[] = {
      {1920, 1080, 1920, 1040, 96, {1216, 780}},  // within three quarters of the height
      {200, 150, 2880, 1560, 144, {930, 294}},    // its own size, at least 620 x 1.5 wide
      {1280, 720, 1920, 1040, 96, {1216, 780}},   // same ratio, scaled down alike
      {1280, 100, 1000, 2000, 96, {750, 154}},    // a narrow work area: its width decides
      {0, 1080, 0, 1040, 96, {620, 780}},         // 0 / 0: the width ratio is not a number
      {1, 1, 1920, 1040, 96, {620, 97}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recorded_client_size(c.vw, c.vh, c.ww, c.wh, c.dpi), c.size)
        << c.vw << "x" << c.vh << " on " << c.ww << "x" << c.wh << " at " << c.dpi;
  }
}

TEST(RecordedWindow, InitFromTheRecording) {
  const struct {
    double seconds;
    bool voice;
    const char* format;
  } formats[] = {
      {10, false, "gif"}, {15, false, "gif"}, {15.5, false, "video"}, {10, true, "video"}};
  for (const auto& c : formats) {
    const json init = recorded_init_message(recording_of(c.seconds, c.voice));
    EXPECT_EQ(init["format"], c.format) << c.seconds << " " << c.voice;
    EXPECT_EQ(init["sound"], c.voice);
  }
  const struct {
    uint64_t frames;
    double seconds;
    const char* method;
    const char* details;
  } details[] = {
      {301, 10.02, kMethodGdi, "30 fps · GDI"},
      {45, 3, kMethodGraphicsCard, "15 fps · the graphics card"},
      {25, 10, kMethodGdi, "3 fps · GDI"},  // 2.5: halves away from zero
      {1, 0, kMethodGdi, "1000 fps · GDI"},
  };
  for (const auto& c : details) {
    EXPECT_EQ(recorded_init_message(recording_of(c.seconds, false, c.frames, c.method))["details"],
              c.details);
  }
  const json init = recorded_init_message(recording_of(10.02, false, 301));
  EXPECT_EQ(init, (json{{"type", "init"},
                        {"url", "https://recording.tessivo.example/recording.mp4"},
                        {"seconds", 10.02},
                        {"format", "gif"},
                        {"sound", false},
                        {"details", "30 fps · GDI"},
                        {"language", "en"},
                        {"rightToLeft", false},
                        {"texts", json::object()}}));
  {
    test::LanguageScope arabic(test::code("ar"));
    const json translated = recorded_init_message(recording_of(12, false));
    EXPECT_EQ(translated["language"], "ar");
    EXPECT_EQ(translated["rightToLeft"], true);
    EXPECT_TRUE(translated["texts"].is_object());
  }
  EXPECT_EQ(recorded_window_title(), "Recording — Tessivo");
}

TEST(RecordedWindow, ReadyIsAnsweredOnlyWhileAWindowIsOpen) {
  FakeRecorded host;
  page_says(host, {{"type", "ready"}});
  EXPECT_TRUE(host.posted.empty());
  host.open(recording_of(10, false));
  page_says(host, {{"type", "ready"}});
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(host.posted[0]["type"], "init");
}

TEST(RecordedWindow, PrepareReadsFormatAndRange) {
  const struct {
    std::string text;
    bool starts;
    bool video;
    double from, to;
  } cases[] = {
      {R"({"type":"prepare","format":"gif","from":1.5,"to":4})", true, false, 1.5, 4},
      {R"({"type":"prepare","format":"GIF","from":1,"to":2})", true, true, 1, 2},
      {R"({"type":"prepare","format":"video","from":-2,"to":3})", true, true, -2, 3},
      {R"({"type":"prepare"})", true, true, 0, 0},
      {R"({"type":"prepare","format":"gif","from":"1","to":null})", true, false, 0, 0},
      {R"({"type":"prepare","format":1,"from":[1],"to":{"a":2}})", true, true, 0, 0},
      {R"({"type":"prepared","format":"gif"})", false, false, 0, 0},
      {R"({"type":"pre","format":"gif"})", false, false, 0, 0},
      {R"({"type":"prepare ","format":"gif"})", false, false, 0, 0},
      {R"({"type":["prepare"]})", false, false, 0, 0},
      {R"(["prepare"])", false, false, 0, 0},
      {R"(prepare)", false, false, 0, 0},
  };
  for (const auto& c : cases) {
    FakeRecorded host;
    host.open(recording_of(10, true));
    on_recorded_message(host, c.text);
    ASSERT_EQ(host.jobs.size(), c.starts ? 1u : 0u) << c.text;
    if (!c.starts) continue;
    const ExportJob& job = host.jobs[0];
    EXPECT_EQ(job.video, c.video) << c.text;
    EXPECT_EQ(job.from, c.from) << c.text;
    EXPECT_EQ(job.to, c.to) << c.text;
    EXPECT_EQ(job.number, 1u);
    EXPECT_EQ(path_text(job.output),
              path_text(std::filesystem::path("R") / "1700" / (c.video ? "1.mp4" : "1.gif")));
    EXPECT_EQ(path_text(job.source),
              path_text(std::filesystem::path("R") / "1700" / "recording.mp4"));
    EXPECT_TRUE(job.voice);
    EXPECT_EQ(job.window, &host);
    EXPECT_EQ(job.generation->load(), 1u);
  }
}

TEST(RecordedWindow, WholeWithinFourHundredthsOfBothEnds) {
  const struct {
    double from, to;
    bool whole;
  } cases[] = {{0.03, 9.97, true}, {0.05, 9.97, false}, {0.03, 9.95, false}, {0, 10, true}};
  for (const auto& c : cases) {
    FakeRecorded host;
    host.open(recording_of(10, false));
    page_says(host, {{"type", "prepare"}, {"format", "video"}, {"from", c.from}, {"to", c.to}});
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_EQ(host.jobs[0].whole, c.whole) << c.from << " " << c.to;
  }
}

TEST(RecordedWindow, OnlyTheCurrentGenerationReachesThePage) {
  FakeRecorded host;
  host.open(recording_of(10, false));
  for (int i = 0; i < 3; ++i) page_says(host, {{"type", "prepare"}, {"format", "gif"}});
  ASSERT_EQ(host.jobs.size(), 3u);
  EXPECT_EQ(host.jobs[2].number, 3u);
  on_export_progress(host, 1, 50);
  on_export_progress(host, 3, 42);
  on_export_done(host, 2, done_result("2.gif", 10, 1, 1, false));  // finished late: deleted
  on_export_done(host, 1, std::make_unique<ExportResult>(ExportResult{ExportResult::Cancelled{}}));
  on_export_done(host, 3, done_result("3.gif", 2'400'000, 1280, 720, false));
  EXPECT_EQ(
      host.take_posted(),
      (std::vector<json>{{{"type", "progress"}, {"percent", 42}},
                         {{"type", "prepared"}, {"bytes", 2'400'000}, {"size", "1280×720"}}}));
  EXPECT_EQ(host.take_log(),
            Log{"delete " + path_text(std::filesystem::path("R") / "1700" / "2.gif")});
  // A new "prepare" deletes the finished file it replaces and forgets a failure.
  page_says(host, {{"type", "prepare"}, {"format", "video"}});
  EXPECT_EQ(host.take_log(),
            Log{"delete " + path_text(std::filesystem::path("R") / "1700" / "3.gif")});
  on_export_done(host, 4, failed_result("Access is denied. (os error 5)"));
  EXPECT_TRUE(host.peek([](RecordedState& s) { return s.problem.has_value(); }));
  page_says(host, {{"type", "prepare"}, {"format", "video"}});
  EXPECT_FALSE(host.peek([](RecordedState& s) { return s.problem.has_value(); }));
  // A result after the window closed is dropped, its file deleted.
  host.close_window();
  host.take_log();
  on_export_done(host, 5, done_result("5.mp4", 10, 1, 1, true));
  on_export_progress(host, 5, 10);
  EXPECT_EQ(host.take_log(),
            Log{"delete " + path_text(std::filesystem::path("R") / "1700" / "5.mp4")});
}

TEST(RecordedWindow, AThreadThatCannotStartIsAFailedExport) {
  FakeRecorded host;
  host.open(recording_of(10, false));
  page_says(host, {{"type", "save"}});  // waits for the export
  host.start_error = Error::os(8, "Not enough memory resources are available.");
  page_says(host, {{"type", "prepare"}, {"format", "gif"}});
  EXPECT_EQ(host.take_posted(),
            (std::vector<json>{
                {{"type", "failed"},
                 {"problem", "Not enough memory resources are available. (os error 8)"}}}));
  EXPECT_TRUE(host.peek([](RecordedState& s) { return s.problem && !s.pending_save; }));
  page_says(host, {{"type", "copy"}});  // refused until the next "prepare"
  EXPECT_TRUE(host.is_open());
  EXPECT_EQ(host.take_log(), Log{});
}

// Each scenario: the page's steps, then what became of the waiting save.
TEST(RecordedWindow, SavesWaitForTheExport) {
  const auto done = [] { return done_result("x", 1, 1, 1, false); };
  const auto failed = [] { return failed_result("broken"); };
  const struct {
    const char* name;
    std::vector<std::pair<json, std::unique_ptr<ExportResult> (*)()>> steps;
    Log log;
  } cases[] = {
      {"Save while exporting, then saved on prepared",
       {{{{"type", "prepare"}, {"format", "gif"}}, nullptr},
        {{{"type", "save"}}, nullptr},
        {nullptr, done}},
       {"move " + path_text(std::filesystem::path("R") / "1700" / "x") +
            " to C:\\Shots\\Clip 2026-12-27.gif",
        "Recording saved: C:\\Shots\\Clip 2026-12-27.gif", "close"}},
      {"Copy replaces the waiting save",
       {{{{"type", "prepare"}, {"format", "gif"}}, nullptr},
        {{{"type", "save"}}, nullptr},
        {{{"type", "copy"}}, nullptr},
        {nullptr, done}},
       {"move " + path_text(std::filesystem::path("R") / "1700" / "x") +
            " to C:\\Shots\\Clip 2026-12-27.gif",
        "clipboard C:\\Shots\\Clip 2026-12-27.gif",
        "Recording saved and copied: C:\\Shots\\Clip 2026-12-27.gif", "close"}},
      {"a range change keeps it for the new export",
       {{{{"type", "prepare"}, {"format", "gif"}}, nullptr},
        {{{"type", "save"}}, nullptr},
        {{{"type", "prepare"}, {"format", "gif"}, {"from", 2}}, nullptr},
        {nullptr, done}},
       {"move " + path_text(std::filesystem::path("R") / "1700" / "x") +
            " to C:\\Shots\\Clip 2026-12-27.gif",
        "Recording saved: C:\\Shots\\Clip 2026-12-27.gif", "close"}},
      {"a failed export forgets it",
       {{{{"type", "prepare"}, {"format", "gif"}}, nullptr},
        {{{"type", "save"}}, nullptr},
        {nullptr, failed},
        {{{"type", "prepare"}, {"format", "gif"}}, nullptr},
        {nullptr, done}},
       {}},
      {"Save before any prepare waits for the first export",
       {{{{"type", "save"}}, nullptr},
        {{{"type", "prepare"}, {"format", "gif"}}, nullptr},
        {nullptr, done}},
       {"move " + path_text(std::filesystem::path("R") / "1700" / "x") +
            " to C:\\Shots\\Clip 2026-12-27.gif",
        "Recording saved: C:\\Shots\\Clip 2026-12-27.gif", "close"}},
  };
  for (const auto& c : cases) {
    FakeRecorded host;
    host.open(recording_of(10, false));
    for (const auto& [message, result] : c.steps) {
      if (result) {
        on_export_done(host, host.jobs.back().number, result());
      } else {
        page_says(host, message);
      }
    }
    EXPECT_EQ(host.take_log(), c.log) << c.name;
  }
}

TEST(RecordedWindow, TheClosingQuestionsAnswers) {
  const auto saved = [](FakeRecorded& host) {
    on_export_done(host, host.jobs.back().number, done_result("1.gif", 1, 1, 1, false));
  };
  const auto failed = [](FakeRecorded& host) {
    on_export_done(host, host.jobs.back().number, failed_result("broken"));
  };
  const auto running = [](FakeRecorded&) {};
  const struct {
    const char* name;
    void (*before)(FakeRecorded&);
    CloseAnswer answer;
    void (*after)(FakeRecorded&);
    bool open;
    Log log;
  } cases[] = {
      {"Yes with the export ready",
       saved,
       CloseAnswer::Yes,
       running,
       false,
       {"move " + path_text(std::filesystem::path("R") / "1700" / "1.gif") +
            " to C:\\Shots\\Clip 2026-12-27.gif",
        "Recording saved: C:\\Shots\\Clip 2026-12-27.gif", "close"}},
      {"Yes before the export is ready saves when it arrives",
       running,
       CloseAnswer::Yes,
       saved,
       false,
       {"move " + path_text(std::filesystem::path("R") / "1700" / "1.gif") +
            " to C:\\Shots\\Clip 2026-12-27.gif",
        "Recording saved: C:\\Shots\\Clip 2026-12-27.gif", "close"}},
      {"Yes after a failure does nothing", failed, CloseAnswer::Yes, running, true, {}},
      {"No closes without saving",
       running,
       CloseAnswer::No,
       saved,
       false,
       {"close", "delete " + path_text(std::filesystem::path("R") / "1700" / "1.gif")}},
      {"Cancel leaves the window", saved, CloseAnswer::Cancel, running, true, {}},
  };
  for (const auto& c : cases) {
    FakeRecorded host;
    host.open(recording_of(10, false));
    page_says(host, {{"type", "prepare"}, {"format", "gif"}});
    c.before(host);
    on_close_answer(host, c.answer);
    c.after(host);
    EXPECT_EQ(host.is_open(), c.open) << c.name;
    EXPECT_EQ(host.take_log(), c.log) << c.name;
  }
}

// One save of a finished video export on each road, from its settings to its notices.
TEST(RecordedWindow, EverySavingRoad) {
  const std::string video = path_text(std::filesystem::path("R") / "1700" / "1.mp4");
  const struct {
    const char* name;
    SaveAction action;
    bool ask = false, copy = false;
    std::function<void(FakeRecorded&)> arrange = [](FakeRecorded&) {};
    bool closes = true;
    Log log;
  } cases[] = {
      {"Save without asking",
       SaveAction::Save,
       false,
       false,
       {},
       true,
       {"move " + video + " to C:\\Shots\\Clip 2026-12-27.mp4",
        "Recording saved: C:\\Shots\\Clip 2026-12-27.mp4", "close"}},
      {"Save with ask on opens the dialog, and shows no balloon",
       SaveAction::Save,
       true,
       false,
       {},
       true,
       {"dialog C:\\Shots Clip 2026-12-27 mp4", "replace D:\\Chosen\\clip.mp4 with " + video,
        "close"}},
      {"Ctrl+Shift+S always asks",
       SaveAction::SaveAs,
       false,
       true,
       {},
       true,
       {"dialog C:\\Shots Clip 2026-12-27 mp4", "replace D:\\Chosen\\clip.mp4 with " + video,
        "clipboard D:\\Chosen\\clip.mp4", "close"}},
      {"the dialog cancelled",
       SaveAction::SaveAs,
       false,
       false,
       [](FakeRecorded& h) { h.dialog_answer.reset(); },
       false,
       {"dialog C:\\Shots Clip 2026-12-27 mp4"}},
      {"a blank folder is the default one",
       SaveAction::Save,
       false,
       false,
       [](FakeRecorded& h) { h.settings->save.folder = " \t"; },
       true,
       {"move " + video + " to C:\\Users\\Ana\\Pictures\\Screenshots\\Clip 2026-12-27.mp4",
        "Recording saved: C:\\Users\\Ana\\Pictures\\Screenshots\\Clip 2026-12-27.mp4", "close"}},
      {"the folder cannot be made",
       SaveAction::Save,
       false,
       false,
       [](FakeRecorded& h) { h.folder_error = Error::os(5, "Access is denied."); },
       false,
       {"balloon Couldn't save: C:\\Shots: Access is denied. (os error 5)"}},
      {"the move fails",
       SaveAction::Copy,
       false,
       false,
       [](FakeRecorded& h) {
         h.move_error = Error::os(112, "There is not enough space on the disk.");
       },
       false,
       {"balloon Couldn't save: C:\\Shots\\Clip 2026-12-27.mp4: There is not enough space on the "
        "disk. (os error 112)"}},
      {"the replace fails",
       SaveAction::SaveAs,
       false,
       false,
       [](FakeRecorded& h) { h.move_error = Error::os(32, "The file is in use."); },
       false,
       {"dialog C:\\Shots Clip 2026-12-27 mp4",
        "balloon Couldn't save: D:\\Chosen\\clip.mp4: The file is in use. (os error 32)"}},
      {"the clipboard fails after the save",
       SaveAction::Copy,
       false,
       false,
       [](FakeRecorded& h) { h.clipboard_error = Error::os(1418, "No clipboard."); },
       true,
       {"move " + video + " to C:\\Shots\\Clip 2026-12-27.mp4",
        "balloon Couldn't copy: C:\\Shots\\Clip 2026-12-27.mp4: No clipboard. (os error 1418)",
        "close"}},
      {"Copy with copy off still copies",
       SaveAction::Copy,
       false,
       false,
       {},
       true,
       {"move " + video + " to C:\\Shots\\Clip 2026-12-27.mp4",
        "clipboard C:\\Shots\\Clip 2026-12-27.mp4",
        "Recording saved and copied: C:\\Shots\\Clip 2026-12-27.mp4", "close"}},
      {"Save with copy on copies too",
       SaveAction::Save,
       false,
       true,
       {},
       true,
       {"move " + video + " to C:\\Shots\\Clip 2026-12-27.mp4",
        "clipboard C:\\Shots\\Clip 2026-12-27.mp4",
        "Recording saved and copied: C:\\Shots\\Clip 2026-12-27.mp4", "close"}},
      {"a name taken meanwhile: the next free one",
       SaveAction::Save,
       false,
       false,
       [](FakeRecorded& h) { h.taken_meanwhile = 2; },
       true,
       {"move " + video + " to C:\\Shots\\Clip 2026-12-27 (3).mp4",
        "Recording saved: C:\\Shots\\Clip 2026-12-27 (3).mp4", "close"}},
      {"names taken 101 times: the last error",
       SaveAction::Save,
       false,
       false,
       [](FakeRecorded& h) { h.taken_meanwhile = 1000; },
       false,
       {"balloon Couldn't save: C:\\Shots\\Clip 2026-12-27 (101).mp4: The file exists. (os error "
        "80)"}},
  };
  for (const auto& c : cases) {
    FakeRecorded host;
    host.settings->save.ask = c.ask;
    host.settings->save.copy = c.copy;
    if (c.arrange) c.arrange(host);
    host.open(recording_of(20, true));
    page_says(host, {{"type", "prepare"}, {"format", "video"}, {"from", 1}, {"to", 3}});
    on_export_done(host, 1, done_result("1.mp4", 5, 1280, 720, true));
    host.take_posted();
    save_recording(host, c.action);
    EXPECT_EQ(host.take_log(), c.log) << c.name;
    EXPECT_EQ(host.is_open(), !c.closes) << c.name;
    if (!c.closes) {  // the export stays to try again
      EXPECT_TRUE(host.peek([](RecordedState& s) { return s.exported.has_value(); })) << c.name;
    }
  }
}

TEST(RecordedWindow, ASecondSaveOfTheSameNameGetsANumber) {
  FakeRecorded host;
  for (const char* expected :
       {"C:\\Shots\\Clip 2026-12-27.gif", "C:\\Shots\\Clip 2026-12-27 (2).gif"}) {
    host.open(recording_of(10, false));
    prepared(host, "gif", false);
    host.log.clear();
    page_says(host, {{"type", "save"}});
    ASSERT_GE(host.log.size(), 2u);
    EXPECT_EQ(host.log[1], std::string("Recording saved: ") + expected);
  }
}

TEST(RecordedWindow, AFileTakenOutForASaveIsDroppedWhenANewerExportStarted) {
  FakeRecorded host;
  host.settings->save.ask = true;
  host.open(recording_of(10, false));
  prepared(host, "gif", false);
  host.take_log();
  // The dialog's own loop lets a "prepare" in, then the dialog is cancelled: the file taken out
  // is stale and goes, the new export is the one to wait for.
  host.dialog_answer.reset();
  host.during_dialog = [&] { page_says(host, {{"type", "prepare"}, {"format", "video"}}); };
  page_says(host, {{"type", "save"}});
  EXPECT_EQ(host.take_log(),
            (Log{"dialog C:\\Shots Clip 2026-12-27 gif",
                 "delete " + path_text(std::filesystem::path("R") / "1700" / "1.gif")}));
  EXPECT_FALSE(host.peek([](RecordedState& s) { return s.exported.has_value(); }));
  EXPECT_EQ(host.jobs.back().number, 2u);
}

}  // namespace
}  // namespace tessivo
