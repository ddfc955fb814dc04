// ctest: desktop
// The clipboard for real: each format written, read back, and opening retried while another
// program holds the clipboard.
#include "win/clipboard/clipboard.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "clipboard/clipboard_blocks.h"
#include "shell_fixtures.h"
#include "win/base/handles.h"

namespace tessivo::win {
namespace {

class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    window_ = test::make_message_window(L"clipboard test");
    ASSERT_TRUE(window_);
  }

  HWND window() const { return window_.get(); }

  // The raw bytes of one format on the clipboard, or none.
  std::optional<std::vector<uint8_t>> raw(UINT format) {
    if (!OpenClipboard(window())) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    if (HANDLE data = GetClipboardData(format)) {
      if (const auto* p = static_cast<const uint8_t*>(GlobalLock(data))) {
        bytes.emplace(p, p + GlobalSize(data));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return bytes;
  }

  UniqueWindow window_;
};

// True when `block` starts with `expected` (the system may round a block's size up).
bool starts_with(const std::vector<uint8_t>& block, const std::vector<uint8_t>& expected) {
  return block.size() >= expected.size() &&
         std::equal(expected.begin(), expected.end(), block.begin());
}

TEST_F(Clipboard, ImageRoundTripsAsDib) {
  Image image = Image::blank(3, 2);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 7);
  ASSERT_TRUE(copy_image_to_clipboard(window(), image).has_value());
  const auto dib = raw(CF_DIB);
  ASSERT_TRUE(dib.has_value());
  EXPECT_TRUE(starts_with(*dib, *dib_block(image)));
  EXPECT_EQ(GetClipboardOwner(), window());
  // An image is no text.
  EXPECT_FALSE(clipboard_text(window()).has_value());
}

TEST_F(Clipboard, TextRoundTripsWithCrLf) {
  const std::string text = "first\nsecond \xC3\xA9\xF0\x9F\x98\x80\n";
  ASSERT_TRUE(copy_text_to_clipboard(window(), text).has_value());
  const auto units = raw(CF_UNICODETEXT);
  ASSERT_TRUE(units.has_value());
  EXPECT_TRUE(starts_with(*units, unicode_text_block(text)));
  EXPECT_EQ(clipboard_text(window()), "first\r\nsecond \xC3\xA9\xF0\x9F\x98\x80\r\n");
}

TEST_F(Clipboard, FileRoundTripsAsDrop) {
  const std::wstring path = L"C:\\users\\Tessivo \u00E9\\rec 1.mp4";
  ASSERT_TRUE(copy_file_to_clipboard(window(), path).has_value());
  const auto block = raw(CF_HDROP);
  ASSERT_TRUE(block.has_value());
  EXPECT_TRUE(
      starts_with(*block, file_drop_block(std::u16string_view(
                              reinterpret_cast<const char16_t*>(path.data()), path.size()))));
  ASSERT_TRUE(OpenClipboard(window()));
  const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 1u);
  wchar_t name[MAX_PATH] = {};
  DragQueryFileW(drop, 0, name, MAX_PATH);
  CloseClipboard();
  EXPECT_EQ(std::wstring(name), path);
  EXPECT_FALSE(clipboard_text(window()).has_value());
}

TEST_F(Clipboard, AnEmptyImageIsRefusedAndTheClipboardKept) {
  ASSERT_TRUE(copy_text_to_clipboard(window(), "kept").has_value());
  EXPECT_FALSE(copy_image_to_clipboard(window(), Image{}).has_value());
  EXPECT_EQ(clipboard_text(window()), "kept");
}

TEST_F(Clipboard, SettingDataOnAClosedClipboardFails) {
  const uint8_t bytes[] = {'x', 0, 0, 0};
  const auto result = set_clipboard_data(CF_UNICODETEXT, bytes);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind(), Error::Kind::Os);
  EXPECT_NE(result.error().code(), 0u);
}

// Another program holds the clipboard open for `hold_ms` milliseconds; the test runs while it
// does and then waits for it to end.
class HeldClipboard {
 public:
  explicit HeldClipboard(DWORD hold_ms) {
    const std::wstring event_name =
        L"Local\\Tessivo.test.clipboard." + std::to_wstring(GetCurrentProcessId());
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
    test::HoldingTool tool = test::start_holding_tool(
        L"clipboard_holder.exe", std::to_wstring(hold_ms), ready_.get(), event_name);
    process_ = std::move(tool.process);
    held_ = tool.held;
  }
  ~HeldClipboard() {
    if (process_) WaitForSingleObject(process_.get(), 30000);
  }
  bool held() const { return held_; }
  DWORD exit_code() {
    WaitForSingleObject(process_.get(), 30000);
    DWORD code = 1;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  UniqueHandle ready_;
  UniqueHandle process_;
  bool held_ = false;
};

TEST_F(Clipboard, OpeningWaitsForAShortHold) {
  HeldClipboard holder(50);
  ASSERT_TRUE(holder.held());
  EXPECT_FALSE(OpenClipboard(window()));  // held indeed: one plain attempt fails
  ASSERT_TRUE(copy_text_to_clipboard(window(), "after the hold").has_value());
  EXPECT_EQ(clipboard_text(window()), "after the hold");
  EXPECT_EQ(holder.exit_code(), 0u);
}

TEST_F(Clipboard, OpeningGivesUpOnALongHoldWithTheWindowsError) {
  ASSERT_TRUE(copy_text_to_clipboard(window(), "before").has_value());
  HeldClipboard holder(2000);
  ASSERT_TRUE(holder.held());
  const auto result = copy_text_to_clipboard(window(), "during");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind(), Error::Kind::Os);
  EXPECT_NE(result.error().code(), 0u);
  EXPECT_NE(result.error().text().find("(os error "), std::string::npos);
  EXPECT_FALSE(open_clipboard(window()));
  EXPECT_FALSE(clipboard_text(window()).has_value());
  EXPECT_EQ(holder.exit_code(), 0u);
  EXPECT_EQ(clipboard_text(window()), "before");  // nothing was replaced
}

}  // namespace
}  // namespace tessivo::win
