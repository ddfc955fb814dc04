#include "models/model_downloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "model_fakes.h"

namespace tessivo {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Waits = std::vector<std::optional<Steady::duration>>;
using States = std::vector<std::string>;

constexpr std::optional<Steady::duration> kUntilChanged = std::nullopt;

// One manager with its fake host, files in a fresh folder and the four downloads served.
struct Bench {
  Bench() {
    host.downloads = &downloads;
    files.serve(host.site);
  }
  void start(bool enabled) { downloads.start_model_downloads(kMainWindow, enabled, dir); }
  // The download thread's passes until a wait finds the script at its end.
  void run() {
    try {
      downloads.model_download_thread();
    } catch (const EndOfScript&) {
    }
  }
  fs::path final_file(std::size_t row) const { return model_file_path(dir, rows[row]); }
  fs::path part_file(std::size_t row) const { return part_path(final_file(row)); }
  void put(const fs::path& file, std::string_view bytes) const {
    fs::create_directories(file.parent_path());
    write_file(file, bytes);
  }
  void put_all() const {
    for (std::size_t i = 0; i < kModelFileCount; ++i) put(final_file(i), files.content(i));
  }
  bool all_verified() const {
    for (std::size_t i = 0; i < kModelFileCount; ++i) {
      std::error_code error;
      if (!fs::exists(final_file(i), error) || read_file(final_file(i)) != files.content(i)) {
        return false;
      }
    }
    return true;
  }
  std::uint64_t bytes_of_rows_before_data() const {
    return files.zip_member().length + files.model.size() + files.tokenizer.size();
  }
  const std::string& data_url() const { return rows[3].url; }
  // Once, while row 3's transfer is at its `read`th read.
  void during_data_transfer(std::size_t read, std::function<void()> action) {
    host.site.chunk = 10000;
    host.site.before_read = [this, read, action, done = false](std::size_t n) mutable {
      if (!done && n == read && host.site.requests.back().url == data_url()) {
        done = true;
        action();
      }
    };
  }

  FakeModelHost host;
  ModelSite files;
  ModelFileTable rows = files.rows();
  ModelDownloads downloads{host, rows};
  fs::path dir = fresh_dir() / "models";
};

TEST(ModelDownloads, BeforeTheFirstPassTheStateIsOff) {
  Bench b;
  EXPECT_EQ(b.downloads.model_download_fraction(), std::nullopt);
  EXPECT_EQ(b.downloads.models_status_json(),
            nlohmann::json::parse(
                R"({"state": "off", "problem": null, "done": 0, "total": 0, "speed": 0.0})"));
  b.start(true);
  EXPECT_EQ(b.downloads.status().total, b.files.zip_member().length + b.files.model.size() +
                                            b.files.tokenizer.size() + b.files.data.size());
  EXPECT_EQ(b.downloads.status().state, ModelState::off());
  EXPECT_TRUE(b.host.posts.empty());
  EXPECT_EQ(b.downloads.models_dir(), b.dir);
}

TEST(ModelDownloads, AllFilesPresentAtStartAreReadyWithoutANotice) {
  Bench b;
  b.put_all();
  b.start(true);
  b.run();
  EXPECT_EQ(b.host.states(), (States{"off", "ready"}));
  EXPECT_EQ(b.host.ready_posts(), 0);
  EXPECT_TRUE(b.host.lines.empty());
  EXPECT_TRUE(b.host.site.requests.empty());
  EXPECT_EQ(b.host.waits, (Waits{kUntilChanged}));
  EXPECT_TRUE(b.downloads.models_ready());
  EXPECT_EQ(b.downloads.model_download_fraction(), std::nullopt);
  EXPECT_EQ(b.downloads.status().done, b.downloads.status().total);
}

TEST(ModelDownloads, TheFirstDownloadWaitsTwentySecondsThenFetchesAndVerifiesAll) {
  Bench b;
  b.start(true);
  b.host.script = {[&](std::optional<Steady::duration> limit) {
    EXPECT_TRUE(b.host.site.requests.empty());
    const auto status = b.downloads.models_status_json();
    EXPECT_EQ(status["state"], "waiting");
    EXPECT_TRUE(status["problem"].is_null());
    EXPECT_EQ(b.downloads.model_download_fraction(), 0.0f);
    b.host.clock += *limit;
  }};
  b.run();
  EXPECT_EQ(b.host.waits, (Waits{20s, kUntilChanged}));
  EXPECT_EQ(b.host.states(), (States{"off", "waiting", "downloading", "ready"}));
  EXPECT_TRUE(b.all_verified());
  EXPECT_EQ(b.host.lines, std::vector<std::string>{"OpenAI Privacy Filter is downloaded"});
  // wParam 1 right after the state became Ready.
  ASSERT_EQ(b.host.ready_posts(), 1);
  const auto ready = std::find_if(b.host.posts.begin(), b.host.posts.end(),
                                  [](const Post& p) { return p.became_ready; });
  ASSERT_NE(ready, b.host.posts.begin());
  EXPECT_EQ(ready->status["state"], "ready");
  EXPECT_EQ(std::prev(ready)->status["state"], "ready");
  EXPECT_EQ(std::prev(ready, 2)->status["state"], "downloading");
  EXPECT_EQ(b.downloads.status().done, b.downloads.status().total);
  EXPECT_TRUE(b.downloads.models_ready());
  for (std::size_t i = 0; i < kModelFileCount; ++i)
    EXPECT_EQ(b.host.site.count_of(b.rows[i].url), 1u);
}

TEST(ModelDownloads, APauseDuringTheFirstWaitEndsItAndTheResumeDownloadsAtOnce) {
  Bench b;
  b.start(true);
  const auto started = b.host.clock;
  b.host.script = {b.host.then([&] { b.downloads.set_models_paused(true); }), b.host.then([&] {
                     EXPECT_EQ(b.downloads.models_status_json()["state"], "paused");
                     b.downloads.set_models_paused(false);
                   })};
  b.run();
  EXPECT_EQ(b.host.waits, (Waits{20s, kUntilChanged, kUntilChanged}));
  EXPECT_EQ(b.host.states(), (States{"off", "waiting", "paused", "downloading", "ready"}));
  EXPECT_EQ(b.host.clock, started);  // no second wait of 20 seconds
  EXPECT_TRUE(b.all_verified());
}

TEST(ModelDownloads, APauseDuringATransferKeepsThePartAndShowsTheRecount) {
  Bench b;
  b.start(true);
  b.during_data_transfer(5, [&] { b.downloads.set_models_paused(true); });
  std::uint64_t kept = 0;
  b.host.script = {b.host.elapse(), b.host.then([&] {
                     kept = fs::file_size(b.part_file(3));
                     const auto status = b.downloads.models_status_json();
                     EXPECT_EQ(status["state"], "paused");
                     EXPECT_EQ(status["speed"], 0.0);
                     EXPECT_EQ(status["done"], b.bytes_of_rows_before_data() + kept);
                     b.downloads.set_models_paused(false);
                   })};
  b.run();
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, b.files.data.size());
  EXPECT_EQ(b.host.site.starts_of(b.data_url()), (std::vector<std::uint64_t>{0, kept}));
  EXPECT_EQ(b.host.states(),
            (States{"off", "waiting", "downloading", "paused", "downloading", "ready"}));
  EXPECT_EQ(b.host.waits, (Waits{20s, kUntilChanged, kUntilChanged}));
  EXPECT_TRUE(b.all_verified());
  // A stop is no problem: only the end is written.
  EXPECT_EQ(b.host.lines, std::vector<std::string>{"OpenAI Privacy Filter is downloaded"});
  EXPECT_EQ(b.host.site.count_of(b.rows[1].url), 1u);
}

TEST(ModelDownloads, ARepeatedPauseValueRestartsATransferFromItsPart) {
  Bench b;
  b.start(true);
  b.during_data_transfer(3, [&] { b.downloads.set_models_paused(false); });
  b.host.script = {b.host.elapse()};
  b.run();
  const auto starts = b.host.site.starts_of(b.data_url());
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], 0u);
  EXPECT_GT(starts[1], 0u);
  EXPECT_EQ(b.host.waits, (Waits{20s, kUntilChanged}));
  EXPECT_EQ(b.host.states(), (States{"off", "waiting", "downloading", "ready"}));
  EXPECT_TRUE(b.all_verified());
}

TEST(ModelDownloads, SwitchingOffDeletesTheFilesAndSubfoldersAndKeepsTheModelsFolder) {
  for (const bool stray : {false, true}) {
    Bench b;
    b.put_all();
    for (std::size_t i = 0; i < kModelFileCount; ++i) b.put(b.part_file(i), "left over");
    const fs::path other = b.dir / kModelFolder / "notes.txt";
    if (stray) b.put(other, "not ours");
    b.start(true);
    b.host.on_release = [&] {
      // Off is out before the slot empties; the files go after it.
      EXPECT_EQ(b.downloads.status().state, ModelState::off());
      EXPECT_FALSE(b.downloads.models_ready());
      EXPECT_TRUE(fs::exists(b.final_file(3)));
    };
    b.host.script = {b.host.then([&] {
      EXPECT_TRUE(b.downloads.models_ready());
      b.downloads.set_models_enabled(false);
    })};
    b.run();
    EXPECT_EQ(b.host.releases, 1);
    EXPECT_EQ(b.host.states(), (States{"off", "ready", "off"}));
    for (std::size_t i = 0; i < kModelFileCount; ++i) {
      EXPECT_FALSE(fs::exists(b.final_file(i))) << i;
      EXPECT_FALSE(fs::exists(b.part_file(i))) << i;
    }
    EXPECT_FALSE(fs::exists(b.dir / kRuntimeFolder));
    EXPECT_EQ(fs::exists(b.dir / kModelFolder), stray);
    EXPECT_EQ(fs::exists(other), stray);
    EXPECT_TRUE(fs::is_directory(b.dir));
    EXPECT_EQ(b.downloads.model_download_fraction(), std::nullopt);
    EXPECT_EQ(b.downloads.models_status_json()["state"], "off");
    EXPECT_TRUE(b.host.lines.empty());
  }
}

TEST(ModelDownloads, FilesInUseDoNotStopTheSwitchOff) {
  Bench b;
  b.put_all();
  b.host.disk.in_use.insert(b.final_file(0));
  b.start(false);
  b.run();
  EXPECT_TRUE(fs::exists(b.final_file(0)));
  EXPECT_TRUE(fs::exists(b.dir / kRuntimeFolder));
  EXPECT_FALSE(fs::exists(b.dir / kModelFolder));
  EXPECT_EQ(b.downloads.status().state, ModelState::off());
  EXPECT_EQ(b.host.releases, 1);
}

TEST(ModelDownloads, AProblemWaitsWithItAndTriesAgainTwoMinutesLater) {
  const struct {
    ModelProblem problem;
    std::size_t row;  // the row that fails
    std::function<void(Bench&)> break_it, mend_it;
  } cases[] = {
      {ModelProblem::Offline, 1, [](Bench& b) { b.host.site.files[b.rows[1].url].offline = true; },
       [](Bench& b) { b.host.site.files[b.rows[1].url].offline = false; }},
      {ModelProblem::Server, 2, [](Bench& b) { b.host.site.files[b.rows[2].url].status = 503; },
       [](Bench& b) { b.host.site.files[b.rows[2].url].status = 200; }},
      {ModelProblem::Damaged, 3, [](Bench& b) { b.host.site.files[b.rows[3].url].body[7] ^= 1; },
       [](Bench& b) { b.host.site.files[b.rows[3].url].body[7] ^= 1; }},
      {ModelProblem::Disk, 0, [](Bench& b) { b.host.disk.fail_folders = true; },
       [](Bench& b) { b.host.disk.fail_folders = false; }},
  };
  for (const auto& c : cases) {
    const std::string name(model_problem_log_name(c.problem));
    Bench b;
    c.break_it(b);
    b.start(true);
    b.host.script = {b.host.elapse(), [&](std::optional<Steady::duration> limit) {
                       const auto status = b.downloads.models_status_json();
                       EXPECT_EQ(status["state"], "waiting") << name;
                       EXPECT_EQ(status["problem"], model_problem_page_name(c.problem)) << name;
                       EXPECT_EQ(status["speed"], 0.0) << name;
                       c.mend_it(b);
                       b.host.clock += *limit;
                     }};
    b.run();
    EXPECT_EQ(b.host.waits, (Waits{20s, 120s, kUntilChanged})) << name;
    EXPECT_EQ(b.host.lines,
              (std::vector<std::string>{"The download of OpenAI Privacy Filter stopped: " + name,
                                        "OpenAI Privacy Filter is downloaded"}));
    EXPECT_EQ(b.host.states(),
              (States{"off", "waiting", "downloading", "waiting", "downloading", "ready"}))
        << name;
    EXPECT_TRUE(b.all_verified()) << name;
    // The next pass begins with the first row that is not yet present.
    for (std::size_t i = 0; i < c.row; ++i) {
      EXPECT_EQ(b.host.site.count_of(b.rows[i].url), 1u) << name << " row " << i;
    }
  }
}

TEST(ModelDownloads, SwitchingOnAfterAnOffBeforeAnyDownloadStillWaitsTwentySeconds) {
  Bench b;
  b.start(false);
  b.host.script = {b.host.then([&] { b.downloads.set_models_enabled(true); }), b.host.elapse()};
  b.run();
  EXPECT_EQ(b.host.waits, (Waits{kUntilChanged, 20s, kUntilChanged}));
  EXPECT_EQ(b.host.states(), (States{"off", "waiting", "downloading", "ready"}));
  EXPECT_EQ(b.host.ready_posts(), 1);
}

TEST(ModelDownloads, AnOffDuringTheFirstWaitLeavesNoSecondWait) {
  Bench b;
  b.start(true);
  b.host.script = {b.host.then([&] { b.downloads.set_models_enabled(false); }),
                   b.host.then([&] { b.downloads.set_models_enabled(true); })};
  b.run();
  EXPECT_EQ(b.host.waits, (Waits{20s, kUntilChanged, kUntilChanged}));
  EXPECT_EQ(b.host.states(), (States{"off", "waiting", "off", "downloading", "ready"}));
}

TEST(ModelDownloads, TheWaitEndsOnAChangeThatCameBeforeIt) {
  Bench b;
  b.start(true);
  b.downloads.wake_model_downloads();
  EXPECT_TRUE(b.downloads.wait_for_model_control(20));
  EXPECT_TRUE(b.host.waits.empty());
  // A wake from the privacy model stops a transfer like any control change.
  ProgressTracker tracker{0, b.host.clock};
  EXPECT_FALSE(b.downloads.count_download_progress(tracker, 10));
}

TEST(ModelDownloads, ProgressCountsEveryChunkAndSmoothsTheSpeedOncePerTick) {
  Bench b;
  b.start(true);
  const auto t0 = b.host.clock;
  ProgressTracker tracker{0, t0};
  const struct {
    Steady::duration at;
    std::uint64_t bytes;
    std::size_t posts;
    double speed;
  } steps[] = {
      {100ms, 1000, 0, 0},
      {300ms, 1000, 1, 2000 / 0.3},
      {400ms, 3000, 1, 2000 / 0.3},
      {549ms, 1000, 1, 2000 / 0.3},  // 249 ms since the tick
      {550ms, 500, 2, 0.7 * (2000 / 0.3) + 0.3 * (4500 / 0.25)},
  };
  std::uint64_t done = 0;
  for (const auto& s : steps) {
    b.host.clock = t0 + s.at;
    EXPECT_TRUE(b.downloads.count_download_progress(tracker, s.bytes));
    done += s.bytes;
    EXPECT_EQ(b.downloads.status().done, done);
    EXPECT_EQ(b.host.posts.size(), s.posts);
    EXPECT_NEAR(b.downloads.status().speed, s.speed, 1e-6);
  }
  EXPECT_EQ(tracker.bytes, 0u);
  EXPECT_EQ(tracker.instant, t0 + 550ms);
  // A control change stops the transfer and counts nothing.
  b.downloads.set_models_paused(false);
  EXPECT_FALSE(b.downloads.count_download_progress(tracker, 500));
  EXPECT_EQ(b.downloads.status().done, done);
}

TEST(ModelStatus, TheJsonObjectForTheSettingsPage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinite = std::numeric_limits<double>::infinity();
  const struct {
    DownloadStatus status;
    const char* json;
  } cases[] = {
      {{5, 10, 2.5, ModelState::downloading()},
       R"({"done":5,"problem":null,"speed":2.5,"state":"downloading","total":10})"},
      {{0, 10, 0, ModelState::waiting()},
       R"({"done":0,"problem":null,"speed":0.0,"state":"waiting","total":10})"},
      {{1, 10, 0, ModelState::waiting(ModelProblem::Damaged)},
       R"({"done":1,"problem":"damaged","speed":0.0,"state":"waiting","total":10})"},
      {{1, 10, 0, ModelState::waiting(ModelProblem::Offline)},
       R"({"done":1,"problem":"offline","speed":0.0,"state":"waiting","total":10})"},
      {{1, 10, 0, ModelState::waiting(ModelProblem::Server)},
       R"({"done":1,"problem":"server","speed":0.0,"state":"waiting","total":10})"},
      {{1, 10, 0, ModelState::waiting(ModelProblem::Disk)},
       R"({"done":1,"problem":"disk","speed":0.0,"state":"waiting","total":10})"},
      {{3, 9, nan, ModelState::downloading()},
       R"({"done":3,"problem":null,"speed":null,"state":"downloading","total":9})"},
      {{3, 9, infinite, ModelState::downloading()},
       R"({"done":3,"problem":null,"speed":null,"state":"downloading","total":9})"},
      {{10, 10, 0, ModelState::paused()},
       R"({"done":10,"problem":null,"speed":0.0,"state":"paused","total":10})"},
      {{10, 10, 0, ModelState::ready()},
       R"({"done":10,"problem":null,"speed":0.0,"state":"ready","total":10})"},
      {{0, 0, 0, ModelState::off()},
       R"({"done":0,"problem":null,"speed":0.0,"state":"off","total":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(models_status_object(c.status).dump(), c.json);
}

TEST(ModelStatus, TheFractionForTheMaskButton) {
  const struct {
    DownloadStatus status;
    std::optional<float> fraction;
  } cases[] = {
      {{5, 10, 0, ModelState::off()}, std::nullopt},
      {{10, 10, 0, ModelState::ready()}, std::nullopt},
      {{0, 0, 0, ModelState::waiting()}, 0.0f},
      {{1, 4, 0, ModelState::downloading()}, 0.25f},
      {{3, 4, 0, ModelState::paused()}, 0.75f},
      {{2, 8, 0, ModelState::waiting(ModelProblem::Disk)}, 0.25f},
  };
  for (const auto& c : cases) EXPECT_EQ(download_fraction(c.status), c.fraction);
}

// A host whose waits are real, for the download thread on a thread of its own.
class ThreadedHost : public FakeModelHost {
 public:
  std::atomic<bool> stop{false};
  Steady::time_point now() override { return Steady::now(); }
  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
            std::optional<Steady::duration> at_most) override {
    if (stop) throw EndOfScript{};
    if (at_most) {
      wake.wait_for(lock, *at_most);
    } else {
      wake.wait(lock);
    }
    if (stop) throw EndOfScript{};
  }
};

TEST(ModelDownloadsThreads, TheSwitchOffPublishesOffBeforeItEmptiesTheSlotAndDeletesAfter) {
  ThreadedHost host;
  ModelSite files;
  const ModelFileTable rows = files.rows();
  ModelDownloads downloads(host, rows);
  host.downloads = &downloads;
  const fs::path dir = fresh_dir() / "models";
  for (std::size_t i = 0; i < kModelFileCount; ++i) {
    fs::create_directories(model_file_path(dir, rows[i]).parent_path());
    write_file(model_file_path(dir, rows[i]), files.content(i));
  }

  std::mutex slot;  // the privacy model's slot, held for a whole model call
  std::atomic<bool> releasing{false}, released{false};
  host.on_release = [&] {
    releasing = true;
    std::lock_guard hold(slot);
    released = true;
  };
  downloads.start_model_downloads(kMainWindow, true, dir);
  std::thread thread([&] {
    try {
      downloads.model_download_thread();
    } catch (const EndOfScript&) {
    }
  });
  const auto until = [](auto condition) {
    const auto end = Steady::now() + 10s;
    while (!condition() && Steady::now() < end) std::this_thread::sleep_for(1ms);
    return condition();
  };
  ASSERT_TRUE(until([&] { return downloads.models_ready(); }));

  // A masking run saw Ready and holds the slot while the setting goes off.
  {
    std::unique_lock run(slot);
    downloads.set_models_enabled(false);
    ASSERT_TRUE(until([&] { return releasing.load(); }));
    EXPECT_EQ(downloads.status().state, ModelState::off());
    EXPECT_FALSE(downloads.models_ready());  // what the run checks again: it loads nothing
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(released);
    for (std::size_t i = 0; i < kModelFileCount; ++i) {
      EXPECT_TRUE(fs::exists(model_file_path(dir, rows[i]))) << i;
    }
  }
  EXPECT_TRUE(until([&] { return !fs::exists(dir / kModelFolder); }));
  EXPECT_TRUE(released);
  for (std::size_t i = 0; i < kModelFileCount; ++i) {
    EXPECT_FALSE(fs::exists(model_file_path(dir, rows[i]))) << i;
  }

  host.stop = true;
  downloads.wake_model_downloads();
  thread.join();
}

}  // namespace
}  // namespace tessivo
