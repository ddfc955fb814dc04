// The shared file calls on real files: a new file never opens an existing one, a replacement
// goes through a temporary file that never stays behind, and the overlay's host tells a taken
// name by its error.
#include "win/base/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../support/test_support.h"
#include "editor/editor_host.h"
#include "shell_fixtures.h"
#include "win/overlay/overlay_host.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;

std::string pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 7 % 251);
  return bytes;
}

std::vector<std::wstring> names_in(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().native());
  }
  return names;
}

class Files : public ::testing::Test {
 protected:
  fs::path dir_ = test::windows_path(test::fresh_dir());
};

TEST_F(Files, ANewFileIsWrittenOnlyWhereNoneExists) {
  const fs::path file = dir_ / L"shot.png";
  EXPECT_EQ(create_new(file, file_bytes("first")), true);
  EXPECT_EQ(test::read_file(file), "first");
  EXPECT_EQ(create_new(file, file_bytes("second, longer")), false);
  EXPECT_EQ(test::read_file(file), "first");
  // Held open by another program that lets nobody else write: still only "taken".
  const HANDLE holder =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(create_new(file, file_bytes("third")), false);
  CloseHandle(holder);
  EXPECT_EQ(test::read_file(file), "first");
  const auto missing_folder = create_new(dir_ / L"none" / L"shot.png", file_bytes("x"));
  ASSERT_FALSE(missing_folder);
  EXPECT_EQ(missing_folder.error().code(), uint32_t(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, ReplacingLeavesExactlyTheNewBytesAndNoTemporaryFile) {
  const fs::path file = dir_ / L"shot.png";
  test::write_file(file, pattern(1 << 20, 'a'));
  const std::string picture = pattern(100 * 1024, 'q');
  ASSERT_TRUE(replace_file(file, file_bytes(picture)));
  EXPECT_EQ(test::read_file(file), picture);
  EXPECT_EQ(names_in(dir_), std::vector<std::wstring>{L"shot.png"});
  // A file that is not there yet is made.
  ASSERT_TRUE(replace_file(dir_ / L"new.png", file_bytes("n")));
  EXPECT_EQ(test::read_file(dir_ / L"new.png"), "n");
}

TEST_F(Files, AReplacementThatCannotHappenKeepsTheOldFileWhole) {
  const fs::path file = dir_ / L"shot.png";
  const std::string old = pattern(300 * 1024, 'o');
  test::write_file(file, old);
  // Held open without sharing deletion: nothing can be moved over it.
  const HANDLE holder =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const auto replaced = replace_file(file, file_bytes(pattern(1000, 'n')));
  CloseHandle(holder);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(test::read_file(file), old);
  EXPECT_EQ(names_in(dir_), std::vector<std::wstring>{L"shot.png"});

  // A folder that does not exist: the error of the temporary file, nothing made.
  EXPECT_FALSE(replace_file(dir_ / L"none" / L"shot.png", file_bytes("x")));
  EXPECT_FALSE(fs::exists(dir_ / L"none"));
}

TEST_F(Files, FoldersAreMadeWithTheirParentsButNotOverAFile) {
  const fs::path nested = dir_ / L"a b" / L"c\u00E9" / L"d";
  ASSERT_TRUE(create_folders(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(create_folders(nested));  // already there
  test::write_file(dir_ / L"file", "x");
  for (const fs::path& bad : {dir_ / L"file", dir_ / L"file" / L"sub"}) {
    const auto made = create_folders(bad);
    ASSERT_FALSE(made) << bad;
    EXPECT_NE(made.error().text().find("(os error"), std::string::npos);
  }
  EXPECT_EQ(test::read_file(dir_ / L"file"), "x");
}

TEST_F(Files, MovingOverReplacesTheTarget) {
  ASSERT_TRUE(write_file(dir_ / L"from", file_bytes("new")));
  ASSERT_TRUE(write_file(dir_ / L"to", file_bytes("old, longer")));
  ASSERT_TRUE(write_file(dir_ / L"to", file_bytes("old")));  // truncated
  EXPECT_EQ(test::read_file(dir_ / L"to"), "old");
  ASSERT_TRUE(move_over(dir_ / L"from", dir_ / L"to"));
  EXPECT_EQ(test::read_file(dir_ / L"to"), "new");
  EXPECT_FALSE(fs::exists(dir_ / L"from"));
}

TEST_F(Files, TheOverlayHostReportsATakenNameAsTheFileExistsError) {
  OverlayHost host(nullptr);
  const std::u16string file = units_of((dir_ / L"shot.png").native());
  const std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_TRUE(host.create_new_file(file, bytes));
  const auto again = host.create_new_file(file, std::vector<uint8_t>{9});
  ASSERT_FALSE(again);
  EXPECT_TRUE(is_file_exists_error(again.error())) << again.error().text();
  EXPECT_EQ(test::read_file(dir_ / L"shot.png"), "\x01\x02\x03");
  // The next free name is the numbered one.
  EXPECT_EQ(host.unique_file_path(units_of(dir_.native()), "shot", "png"),
            units_of((dir_ / L"shot (2).png").native()));
}

}  // namespace
}  // namespace tessivo::win
