#include "models/model_fetch.h"

#include <gtest/gtest.h>

#include "model_fakes.h"

namespace tessivo {
namespace {

using namespace test;

std::vector<std::uint8_t> vec(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ZipMember, ReadsStoredAndDeflatedMembers) {
  const std::string content = pattern_bytes(5000, 7) + std::string(5000, 'z');
  const std::string deflated = raw_deflate(content);
  const std::string tail(100, 't');
  EXPECT_EQ(read_zip_member(as_bytes(local_member("a.dll", "", deflated, 8) + tail),
                            deflated.size(), content.size()),
            vec(content));
  EXPECT_EQ(read_zip_member(as_bytes(local_member("a.dll", "extra", content, 0) + tail),
                            content.size(), content.size()),
            vec(content));
  // Exactly the data fills the buffer.
  EXPECT_EQ(
      read_zip_member(as_bytes(local_member("n", "", content, 0)), content.size(), content.size()),
      vec(content));
}

TEST(ZipMember, RefusesWhatIsNotTheMember) {
  const std::string content = pattern_bytes(4000, 8) + std::string(4000, 'q');
  const std::string deflated = raw_deflate(content);
  std::string other_signature = local_member("a", "", deflated, 8);
  other_signature[3] = 0x02;  // a central directory entry's signature
  std::string broken_stream = local_member("a", "", deflated, 8);
  broken_stream[31 + 3] ^= 0x5a;
  std::string cut_stream = local_member("a", "", deflated.substr(0, deflated.size() / 2), 8);
  const struct {
    const char* what;
    std::string buffer;
    std::uint64_t length;
    std::uint64_t size;
  } cases[] = {
      {"shorter than a header", local_member("a", "", "", 0).substr(0, 29), 0, 0},
      {"another signature", other_signature, deflated.size(), content.size()},
      {"name and extra past the data", local_member("a", std::string(3, 'e'), "", 8).substr(0, 32),
       0, content.size()},
      {"data past the buffer", local_member("a", "", deflated, 8), deflated.size() + 1,
       content.size()},
      {"method 12", local_member("a", "", deflated, 12), deflated.size(), content.size()},
      {"a broken deflate stream", broken_stream, deflated.size(), content.size()},
      {"a stream cut short", cut_stream, deflated.size() / 2, content.size()},
      {"inflating past the size", local_member("a", "", deflated, 8), deflated.size(),
       content.size() - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_zip_member(as_bytes(c.buffer), c.length, c.size), std::nullopt) << c.what;
  }
}

TEST(ZipMember, AHugeMemberStopsOneBytePastItsSize) {
  // A few KB that inflate to 16 MB: the inflation ends once it passes the size.
  const std::string bomb = raw_deflate(std::string(16 << 20, '\0'));
  EXPECT_EQ(read_zip_member(as_bytes(local_member("a", "", bomb, 8)), bomb.size(), 1000),
            std::nullopt);
}

class FetchModelFile : public ::testing::Test {
 public:
  void SetUp() override { files.serve(site); }

  RowAnswer fetch(std::size_t row) { return fetch(rows[row]); }
  RowAnswer fetch(const ModelFile& row) {
    const RowEffects effects{
        disk,
        [this](const HttpRequest& r, const HttpSink<RowAnswer>& s) { return site.fetch(r, s); },
        [this] { return clock; },
        [this](ProgressTracker& tracker, std::uint64_t n) {
          counted += n;
          trackers.insert(&tracker);
          return counted <= stop_after;
        }};
    return fetch_model_file(row, dir, effects);
  }
  fs::path final_file(std::size_t row) const { return model_file_path(dir, rows[row]); }
  fs::path part_file(std::size_t row) const { return part_path(final_file(row)); }
  std::string final_content(std::size_t row) const { return read_file(final_file(row)); }
  void put(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    write_file(file, bytes);
  }

  Steady::time_point clock{};
  FakeSite site{clock};
  DiskFiles disk;
  ModelSite files;
  ModelFileTable rows = files.rows();
  fs::path dir = fresh_dir() / "models";
  std::uint64_t counted = 0;
  std::uint64_t stop_after = ~std::uint64_t{0};
  std::set<ProgressTracker*> trackers;
};

TEST_F(FetchModelFile, TakesTheLibraryOutOfTheArchiveByOneRangedRequest) {
  EXPECT_EQ(fetch(0), RowAnswer::Done);
  EXPECT_EQ(final_content(0), files.library);
  EXPECT_FALSE(fs::exists(part_file(0)));
  ASSERT_EQ(site.requests.size(), 1u);
  const HttpRequest& r = site.requests[0];
  const ZipMember m = files.zip_member();
  EXPECT_EQ(r.url, "https://runtime.test" + std::string(kModelFilePaths[0]));
  EXPECT_EQ(r.start, m.offset);
  EXPECT_EQ(r.end, m.offset + m.length + 1053);
  EXPECT_EQ(r.max_bytes, m.length + 2048);
  EXPECT_FALSE(r.deadline);
  EXPECT_EQ(counted, m.length + 1054);  // every received byte counts
}

TEST_F(FetchModelFile, TakesAStoredLibraryUnchanged) {
  files.member = local_member("onnxruntime.dll", "", files.library, 0);
  files.compressed = files.library;
  files.archive = files.before + files.member + pattern_bytes(2000, 9);
  rows = files.rows();
  files.serve(site);
  EXPECT_EQ(fetch(0), RowAnswer::Done);
  EXPECT_EQ(final_content(0), files.library);
}

TEST_F(FetchModelFile, AMemberThatIsNotTheLibraryIsDamaged) {
  const struct {
    const char* what;
    std::string member;
  } cases[] = {
      {"method 12", local_member("lib/onnxruntime.dll", "xx", files.compressed, 12)},
      {"another signature", "PK\x01\x02" + files.member.substr(4)},
  };
  for (const auto& c : cases) {
    site.files[rows[0].url].body = files.before + c.member + pattern_bytes(3000, 6);
    EXPECT_EQ(fetch(0), RowAnswer::Damaged) << c.what;
    EXPECT_FALSE(fs::exists(final_file(0))) << c.what;
  }
}

TEST_F(FetchModelFile, StreamsAModelFileIntoItsPartAndChecksIt) {
  EXPECT_EQ(fetch(3), RowAnswer::Done);
  EXPECT_EQ(final_content(3), files.data);
  EXPECT_FALSE(fs::exists(part_file(3)));
  ASSERT_EQ(site.requests.size(), 1u);
  EXPECT_EQ(site.requests[0].start, 0u);
  EXPECT_FALSE(site.requests[0].end);
  EXPECT_EQ(site.requests[0].max_bytes, files.data.size());
  EXPECT_EQ(counted, files.data.size());
  EXPECT_EQ(trackers.size(), 1u);
}

TEST_F(FetchModelFile, ResumesFromWhatTheLastTryLeft) {
  const struct {
    const char* what;
    std::string part;
    std::uint64_t start;
  } cases[] = {
      {"no part file", "(none)", 0},
      {"an empty part file", "", 0},
      {"a part file with a start", files.data.substr(0, 123456), 123456},
      {"a part file longer than the file", files.data + "more", 0},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    site.requests.clear();
    if (c.part != "(none)") put(part_file(3), c.part);
    EXPECT_EQ(fetch(3), RowAnswer::Done) << c.what;
    EXPECT_EQ(final_content(3), files.data) << c.what;
    ASSERT_EQ(site.requests.size(), 1u) << c.what;
    EXPECT_EQ(site.requests[0].start, c.start) << c.what;
    EXPECT_EQ(site.requests[0].max_bytes, files.data.size() - c.start) << c.what;
  }
}

TEST_F(FetchModelFile, APartFileOfFullLengthGoesStraightToTheCheck) {
  put(part_file(3), files.data);
  EXPECT_EQ(fetch(3), RowAnswer::Done);
  EXPECT_EQ(final_content(3), files.data);
  EXPECT_TRUE(site.requests.empty());

  put(part_file(2), files.tokenizer.substr(0, 5) + "X" + files.tokenizer.substr(6));
  EXPECT_EQ(fetch(2), RowAnswer::Damaged);
  EXPECT_FALSE(fs::exists(part_file(2)));
  EXPECT_TRUE(site.requests.empty());
}

TEST_F(FetchModelFile, AServerIgnoringTheRangeStillYieldsTheBytesFromTheStart) {
  site.files[rows[3].url].ignore_range = true;
  put(part_file(3), files.data.substr(0, 70001));
  EXPECT_EQ(fetch(3), RowAnswer::Done);
  EXPECT_EQ(final_content(3), files.data);
  site.files[rows[0].url].ignore_range = true;
  EXPECT_EQ(fetch(0), RowAnswer::Done);
  EXPECT_EQ(final_content(0), files.library);
}

TEST_F(FetchModelFile, ACorruptedPartFailsTheCheckAndTheNextTryStartsOver) {
  std::string corrupted = files.data.substr(0, 5000);
  corrupted[10] ^= 0x40;
  put(part_file(3), corrupted);
  EXPECT_EQ(fetch(3), RowAnswer::Damaged);
  EXPECT_FALSE(fs::exists(part_file(3)));
  EXPECT_FALSE(fs::exists(final_file(3)));
  EXPECT_EQ(fetch(3), RowAnswer::Done);
  EXPECT_EQ(site.starts_of(rows[3].url), (std::vector<std::uint64_t>{5000, 0}));
  EXPECT_EQ(final_content(3), files.data);
}

TEST_F(FetchModelFile, APresentFileOfTheRightLengthIsNotCheckedAgain) {
  put(final_file(1), std::string(files.model.size(), 'o'));
  EXPECT_EQ(fetch(1), RowAnswer::Done);
  EXPECT_TRUE(site.requests.empty());
  EXPECT_EQ(final_content(1), std::string(files.model.size(), 'o'));
}

TEST_F(FetchModelFile, ARowWithoutADigestIsNeverFetched) {
  for (const char* digest :
       {"", "0123", "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"}) {
    for (std::size_t row : {0u, 3u}) {
      ModelFile unverifiable = rows[row];
      unverifiable.sha256 = digest;
      EXPECT_EQ(fetch(unverifiable), RowAnswer::Server) << row << " " << digest;
    }
  }
  EXPECT_TRUE(site.requests.empty());
  EXPECT_FALSE(fs::exists(dir));
}

Served offline(std::string body) {
  Served served(std::move(body));
  served.offline = true;
  return served;
}

TEST_F(FetchModelFile, ProblemsOfTheTransfer) {
  const struct {
    const char* what;
    Served served;
    RowAnswer answer;
  } cases[] = {
      {"no connection", offline(files.data), RowAnswer::Offline},
      {"an error status", Served{"gone", 404}, RowAnswer::Server},
      {"a 206 to no range", Served{files.data, 206}, RowAnswer::Server},
      {"more than the file's size", Served{files.data + "x"}, RowAnswer::Server},
      {"the same length of other bytes", Served{pattern_bytes(files.data.size(), 99)},
       RowAnswer::Damaged},
      {"a shorter file", Served{files.data.substr(1)}, RowAnswer::Damaged},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    site.files[rows[3].url] = c.served;
    EXPECT_EQ(fetch(3), c.answer) << c.what;
    EXPECT_FALSE(fs::exists(final_file(3))) << c.what;
  }
}

TEST_F(FetchModelFile, ABrokenTransferKeepsItsBytesForTheNextTry) {
  site.files[rows[3].url].cut_after = 100000;
  EXPECT_EQ(fetch(3), RowAnswer::Offline);
  EXPECT_EQ(read_file(part_file(3)), files.data.substr(0, 100000));
  site.files[rows[3].url].cut_after.reset();
  EXPECT_EQ(fetch(3), RowAnswer::Done);
  EXPECT_EQ(site.starts_of(rows[3].url), (std::vector<std::uint64_t>{0, 100000}));
  EXPECT_EQ(final_content(3), files.data);
}

TEST_F(FetchModelFile, AStopKeepsThePartOfAModelFileAndDropsTheMember) {
  stop_after = 50000;
  EXPECT_EQ(fetch(3), RowAnswer::Stopped);
  const auto kept = fs::file_size(part_file(3));
  EXPECT_GT(kept, 50000u);  // the chunk that met the stop is written all the same
  EXPECT_LT(kept, files.data.size());
  counted = 0;
  stop_after = 100;
  EXPECT_EQ(fetch(0), RowAnswer::Stopped);
  EXPECT_FALSE(fs::exists(part_file(0)));
  EXPECT_FALSE(fs::exists(final_file(0)));
}

TEST_F(FetchModelFile, DiskFailures) {
  const struct {
    const char* what;
    std::size_t row;
    std::function<void(FetchModelFile&)> arrange;
  } cases[] = {
      {"no folder", 3, [](FetchModelFile& t) { t.disk.fail_folders = true; }},
      {"no folder for the member", 0, [](FetchModelFile& t) { t.disk.fail_folders = true; }},
      {"a part that cannot be read", 3,
       [](FetchModelFile& t) {
         t.put(t.part_file(3), t.files.data.substr(0, 10));
         t.disk.fail_read = true;
       }},
      {"a long part that cannot be removed", 3,
       [](FetchModelFile& t) {
         t.put(t.part_file(3), t.files.data + "x");
         t.disk.in_use.insert(t.part_file(3));
       }},
      {"a part that cannot be opened", 3, [](FetchModelFile& t) { t.disk.fail_append = true; }},
      {"a chunk that cannot be written", 3, [](FetchModelFile& t) { t.disk.fail_write = true; }},
      {"the member that cannot be written", 0,
       [](FetchModelFile& t) { t.disk.fail_create = true; }},
      {"a final file in use", 3, [](FetchModelFile& t) { t.disk.in_use.insert(t.final_file(3)); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    disk = DiskFiles();
    c.arrange(*this);
    EXPECT_EQ(fetch(c.row), RowAnswer::Disk) << c.what;
  }
  // A verified part that could not be moved is checked again and moved by the next try.
  ASSERT_EQ(fs::file_size(part_file(3)), files.data.size());
  disk.in_use.clear();
  site.requests.clear();
  EXPECT_EQ(fetch(3), RowAnswer::Done);
  EXPECT_TRUE(site.requests.empty());
  EXPECT_EQ(final_content(3), files.data);
}

TEST(ModelFiles, TheTableFromTheBuildValues) {
  ModelSources sources{"rt.example:444", "hub.example", {10, 20}, {}};
  for (std::size_t i = 0; i < kModelFileCount; ++i) {
    sources.values[i] = {std::string(64, static_cast<char>('a' + i)), 100 * (i + 1)};
  }
  const ModelFileTable rows = model_files_from(sources);
  EXPECT_EQ(rows[0].member, (ZipMember{10, 20}));
  for (std::size_t i = 1; i < kModelFileCount; ++i) EXPECT_FALSE(rows[i].member) << i;
  EXPECT_EQ(rows[0].url,
            "https://rt.example:444/microsoft/onnxruntime/releases/download/v1.31.0/"
            "onnxruntime-win-x64-1.31.0.zip");
  EXPECT_EQ(rows[3].url,
            "https://hub.example/openai/privacy-filter/resolve/"
            "7ffa9a043d54d1be65afb281eddf0ffbe629385b/onnx/model_q4.onnx_data");
  EXPECT_EQ(rows[2].sha256, std::string(64, 'c'));
  EXPECT_EQ(rows[2].size, 300u);
  // The member's compressed length and the other files' sizes.
  EXPECT_EQ(model_download_total(rows), 20u + 200 + 300 + 400);

  const fs::path dir = fs::path("base") / "models";
  EXPECT_EQ(model_file_path(dir, rows[0]), dir / "onnxruntime-1.31.0" / "onnxruntime.dll");
  EXPECT_EQ(model_file_path(dir, rows[1]), dir / "privacy-filter" / "model_q4.onnx");
  EXPECT_EQ(part_path(model_file_path(dir, rows[3])),
            dir / "privacy-filter" / "model_q4.onnx_data.part");
  EXPECT_EQ(part_path(model_file_path(dir, rows[0])),
            dir / "onnxruntime-1.31.0" / "onnxruntime.dll.part");
  EXPECT_EQ(model_folder_path(dir), dir / "privacy-filter");
}

}  // namespace
}  // namespace tessivo
