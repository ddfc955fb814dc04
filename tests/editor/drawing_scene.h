#pragma once
// The scene the drawing tests share: a 100 % monitor left of a 150 % one, and a selection that
// spans both with the panels outside it, made by a drag through the editor.

#include <gtest/gtest.h>

#include <memory>

#include "editor/editor.h"
#include "fake_host.h"

namespace tessivo::test {

inline constexpr IntRect kDrawingSelection{40, 40, 560, 300};
inline const Monitor kDrawingLeft{0, 0, 300, 400, 1.0f};
inline const Monitor kDrawingRight{300, 0, 700, 400, 1.5f};
// The first default colour.
inline constexpr Rgba kDefaultRed{0xE5, 0x39, 0x35, 255};

// A session with the default settings and kDrawingSelection selected; no size badge, since
// the fake's texts cannot be measured.
inline void open_drawing_session(FakeHost& host, Editor& editor) {
  host.screen = fake_screen(700, 400, {kDrawingLeft, kDrawingRight}, {});
  host.texts.measure_fails = true;
  host.cursor_screen = IntPoint{5, 5};
  ASSERT_TRUE(editor.freeze_screen(std::make_shared<const Settings>(Settings::default_for(0))));
  const IntRect& r = kDrawingSelection;
  editor.mouse_down(r.left, r.top);
  editor.mouse_move(r.right, r.bottom);
  editor.left_up();
  ASSERT_EQ(editor.session->selection.rect, r);
}

}  // namespace tessivo::test
