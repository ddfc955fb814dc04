// The program's folders from the real environment, and the deletions in the temporary
// folder, links included.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <winioctl.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstring>

#include "../support/test_support.h"
#include "shell_fixtures.h"
#include "win/base/text.h"
#include "win/shell/file_names.h"
#include "win/shell/paths.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;
using test::ScopedVariable;

bool present(const fs::path& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The Unix path of a Windows path, under Wine; none elsewhere.
std::optional<std::string> unix_path(const fs::path& p) {
  using Convert = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::nullopt;
  char* name = convert(p.c_str());
  if (!name) return std::nullopt;
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// Removes a tree without following the links in it; under Wine through the Unix rm,
// because Wine's own deletions follow Unix links.
void remove_tree(const fs::path& root) {
  if (const auto unix = unix_path(root)) {
    test::run_child(L"/bin/rm -rf \"" + wide(*unix) + L"\"", {});
    test::wait_until([&] { return !present(root); }, std::chrono::seconds(10));
  }
}

// A fresh folder given to the process as its temporary directory.
struct TempSandbox {
  TempSandbox() {
    remove_tree(root);
    CreateDirectoryW(root.c_str(), nullptr);
  }
  ~TempSandbox() { remove_tree(root); }
  fs::path root = test::windows_path(test::fresh_dir());
  ScopedVariable tmp{L"TMP", root.native()};
  ScopedVariable temp{L"TEMP", root.native()};
  fs::path folder = root / L"Tessivo";
};

// Wine 8 makes neither symbolic links nor junctions; there a Unix symbolic link stands in
// (Wine shows one to a folder as a folder with the reparse-point attribute).
bool unix_link(const fs::path& link, const fs::path& target) {
  const auto from = unix_path(target), to = unix_path(link);
  if (!from || !to) return false;
  const std::wstring command = L"/bin/ln -s \"" + wide(*from) + L"\" \"" + wide(*to) + L"\"";
  // Wine starts a Unix program and returns before it has run.
  return test::run_child(command, {}) &&
         test::wait_until([&] { return present(link); }, std::chrono::seconds(10));
}

enum class Link { None, Windows, Unix };

Link make_file_link(const fs::path& link, const fs::path& target) {
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      present(link)) {
    return Link::Windows;
  }
  return unix_link(link, target) ? Link::Unix : Link::None;
}

Link make_junction(const fs::path& link, const fs::path& target) {
  if (CreateDirectoryW(link.c_str(), nullptr)) {
    const HANDLE dir =
        CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const std::wstring substitute = L"\\??\\" + target.native(), print = target.native();
    std::vector<BYTE> buffer(16 + (substitute.size() + print.size() + 2) * 2);
    auto* header = reinterpret_cast<DWORD*>(buffer.data());
    header[0] = IO_REPARSE_TAG_MOUNT_POINT;
    header[1] = static_cast<DWORD>(buffer.size() - 8);  // data length; reserved 0
    auto* offsets = reinterpret_cast<WORD*>(buffer.data() + 8);
    offsets[0] = 0;
    offsets[1] = static_cast<WORD>(substitute.size() * 2);
    offsets[2] = static_cast<WORD>((substitute.size() + 1) * 2);
    offsets[3] = static_cast<WORD>(print.size() * 2);
    std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * 2);
    std::memcpy(buffer.data() + 16 + offsets[2], print.c_str(), (print.size() + 1) * 2);
    DWORD returned = 0;
    const BOOL made =
        dir != INVALID_HANDLE_VALUE &&
        DeviceIoControl(dir, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    if (dir != INVALID_HANDLE_VALUE) CloseHandle(dir);
    if (made) return Link::Windows;
    RemoveDirectoryW(link.c_str());
  }
  return unix_link(link, target) ? Link::Unix : Link::None;
}

TEST(WinPaths, ProfileFoldersFollowTheEnvironment) {
  {
    ScopedVariable appdata(L"APPDATA", L"Z:\\p\\Roaming");
    ScopedVariable local(L"LOCALAPPDATA", L"Z:\\p\\Local\\");
    EXPECT_EQ(build_settings_path().native(), L"Z:\\p\\Roaming\\Tessivo\\settings.toml");
    EXPECT_EQ(browser_data_dir().native(), L"Z:\\p\\Local\\Tessivo\\browser");
    EXPECT_EQ(updates_dir().native(), L"Z:\\p\\Local\\Tessivo\\updates");
  }
  {
    ScopedVariable appdata(L"APPDATA", std::nullopt);
    ScopedVariable local(L"LOCALAPPDATA", std::nullopt);
    EXPECT_EQ(build_settings_path().native(), L".\\Tessivo\\settings.toml");
    EXPECT_EQ(browser_data_dir().native(), L".\\Tessivo\\browser");
    EXPECT_EQ(updates_dir().native(), L".\\Tessivo\\updates");
  }
  {
    ScopedVariable appdata(L"APPDATA", L"");
    EXPECT_EQ(build_settings_path().native(), L"Tessivo\\settings.toml");
  }
  {
    // A value longer than the first buffer.
    const std::wstring long_value = L"Z:\\" + std::wstring(600, L'd');
    ScopedVariable appdata(L"APPDATA", long_value);
    EXPECT_EQ(build_settings_path().native(), long_value + L"\\Tessivo\\settings.toml");
  }
}

TEST(WinPaths, TemporaryFoldersAreInTheSystemsTemporaryDirectory) {
  TempSandbox sandbox;
  EXPECT_EQ(temp_folder(), sandbox.folder);
  EXPECT_EQ(recordings_dir(), sandbox.folder / L"recordings");
  EXPECT_FALSE(present(sandbox.folder));  // only computed
}

TEST(WinPaths, KnownFolderIsScreenshotsElsePictures) {
  wchar_t* screenshots = nullptr;
  const bool has_screenshots =
      SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Screenshots, 0, nullptr, &screenshots));
  CoTaskMemFree(screenshots);
  wchar_t* pictures = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures)));
  const fs::path expected_pictures = pictures;
  CoTaskMemFree(pictures);
  const fs::path folder = known_folder_path();
  if (!has_screenshots) {
    EXPECT_EQ(folder, expected_pictures);  // as under Wine
  }
  EXPECT_TRUE(present(folder));
}

TEST(WinPaths, CleaningDeletesOnlyFilesOldEnough) {
  TempSandbox sandbox;
  clean_temp_folder(0);  // no folder yet: nothing happens
  EXPECT_FALSE(present(sandbox.folder));
  ASSERT_TRUE(CreateDirectoryW(sandbox.folder.c_str(), nullptr));
  const fs::path recordings = sandbox.folder / L"recordings";
  ASSERT_TRUE(CreateDirectoryW(recordings.c_str(), nullptr));
  const std::pair<const wchar_t*, long long> files[] = {
      {L"minute.html", 60}, {L"almost.html", 59}, {L"future.html", -3600}, {L"old.html", 7200}};
  for (const auto& [name, age] : files) {
    test::write_file(sandbox.folder / name, "x");
    ASSERT_TRUE(test::age_file(sandbox.folder / name, age));
  }
  clean_temp_folder(60);
  EXPECT_FALSE(present(sandbox.folder / L"minute.html"));
  EXPECT_FALSE(present(sandbox.folder / L"old.html"));
  EXPECT_TRUE(present(sandbox.folder / L"almost.html"));
  EXPECT_TRUE(present(sandbox.folder / L"future.html"));
  clean_temp_folder(0);
  EXPECT_FALSE(present(sandbox.folder / L"almost.html"));
  EXPECT_TRUE(present(sandbox.folder / L"future.html"));  // never, not even with 0
  EXPECT_TRUE(present(recordings));                       // the empty subfolder stays
}

struct LinkTargets {
  fs::path file, folder, inner;
  explicit LinkTargets(const fs::path& root)
      : file(root / L"target.txt"), folder(root / L"target folder"), inner(folder / L"inner.txt") {
    CreateDirectoryW(folder.c_str(), nullptr);
    test::write_file(file, "keep me");
    test::write_file(inner, "keep me too");
  }
  void expect_untouched() const {
    EXPECT_EQ(test::read_file(file), "keep me");
    EXPECT_EQ(test::read_file(inner), "keep me too");
  }
};

TEST(WinPaths, CleaningDeletesLinksButNeverTheirTargets) {
  TempSandbox sandbox;
  const LinkTargets targets(sandbox.root);
  ASSERT_TRUE(CreateDirectoryW(sandbox.folder.c_str(), nullptr));
  const Link file_link = make_file_link(sandbox.folder / L"link.txt", targets.file);
  ASSERT_NE(file_link, Link::None);
  ASSERT_NE(make_junction(sandbox.folder / L"junction", targets.folder), Link::None);
  clean_temp_folder(0);
  targets.expect_untouched();
  // A real link goes itself. Wine cannot delete a Unix link without deleting its target,
  // so there the link has to stay.
  EXPECT_EQ(present(sandbox.folder / L"link.txt"), file_link == Link::Unix);
  EXPECT_TRUE(present(sandbox.folder / L"junction"));
}

TEST(WinPaths, FolderTreesGoWithoutEnteringLinks) {
  TempSandbox sandbox;
  const LinkTargets targets(sandbox.root);
  const fs::path tree = sandbox.folder / L"recordings";
  const fs::path nested = tree / L"1" / L"frames";
  ASSERT_TRUE(SUCCEEDED(SHCreateDirectoryExW(nullptr, nested.c_str(), nullptr)));
  test::write_file(nested / L"0001.raw", "frame");
  test::write_file(tree / L"audio.raw", "audio");
  const Link file_link = make_file_link(tree / L"1" / L"link.txt", targets.file);
  ASSERT_NE(file_link, Link::None);
  const Link junction = make_junction(tree / L"1" / L"junction", targets.folder);
  ASSERT_NE(junction, Link::None);
  delete_folder_tree(tree);
  targets.expect_untouched();
  EXPECT_FALSE(present(nested));
  EXPECT_FALSE(present(tree / L"audio.raw"));
  EXPECT_EQ(present(tree / L"1" / L"link.txt"), file_link == Link::Unix);
  EXPECT_EQ(present(tree / L"1" / L"junction"), junction == Link::Unix);
  EXPECT_EQ(present(tree), file_link == Link::Unix || junction == Link::Unix);

  // A tree that is itself a link: only the link may go.
  const fs::path linked = sandbox.root / L"linked tree";
  const Link tree_link = make_junction(linked, targets.folder);
  ASSERT_NE(tree_link, Link::None);
  delete_folder_tree(linked);
  targets.expect_untouched();
  EXPECT_EQ(present(linked), tree_link == Link::Unix);
}

TEST(WinPaths, FolderTreesWithoutLinksGoWhole) {
  TempSandbox sandbox;
  const fs::path tree = sandbox.folder / L"recordings";
  ASSERT_TRUE(SUCCEEDED(SHCreateDirectoryExW(nullptr, (tree / L"a" / L"b").c_str(), nullptr)));
  test::write_file(tree / L"a" / L"b" / L"f.bin", "f");
  test::write_file(tree / L"g.bin", "g");
  delete_folder_tree(tree);
  EXPECT_FALSE(present(tree));
  EXPECT_TRUE(present(sandbox.folder));
  delete_folder_tree(tree);  // gone already: nothing happens
}

TEST(WinPaths, UniqueFilePathSkipsNamesThatExist) {
  const fs::path folder = test::windows_path(test::fresh_dir());
  EXPECT_EQ(unique_file_path(folder, "picture", "png"), folder / L"picture.png");
  test::write_file(folder / L"picture.png", "1");
  EXPECT_EQ(unique_file_path(folder, "picture", "png"), folder / L"picture (2).png");
  test::write_file(folder / L"picture (2).png", "2");
  EXPECT_EQ(unique_file_path(folder, "picture", "png"), folder / L"picture (3).png");
  // A folder of that name counts as taken too.
  CreateDirectoryW((folder / L"clip.mp4").c_str(), nullptr);
  EXPECT_EQ(unique_file_path(folder, "clip", "mp4"), folder / L"clip (2).mp4");
}

}  // namespace
}  // namespace tessivo::win
