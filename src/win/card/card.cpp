#include "win/card/card.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>
// clang-format on

#include <optional>
#include <string>
#include <utility>

#include "base/ui_cell.h"
#include "card/card_layout.h"
#include "text/text.h"
#include "win/base/dpi.h"
#include "win/base/dwm.h"
#include "win/base/handles.h"
#include "win/base/text.h"
#include "win/browser/browser_state.h"
#include "win/browser/browser_windows.h"
#include "win/browser/query_run.h"

namespace tessivo::win {
namespace {

constexpr wchar_t kCardClass[] = L"Tessivo.card";
constexpr COLORREF kBackground = RGB(32, 32, 32);
constexpr COLORREF kBorder = RGB(64, 64, 64);
constexpr COLORREF kText = RGB(0xEC, 0xEC, 0xEC);
constexpr COLORREF kDimmed = RGB(0x9A, 0xA0, 0xA6);

struct AnswerCard {
  std::string text;
  HWND window = nullptr;
  HWND edit = nullptr;
  IntRect selection;
  IntRect work_area;
  UniqueGdiObject font;
  UniqueGdiObject button_font;
  UINT dpi = 96;
  bool waiting = false;
  bool button_hot = false;
};

UiCell<AnswerCard>& card_cell() {
  thread_local UiCell<AnswerCard> cell;
  return cell;
}

// One read or write of the card; a default result without a card or while it is held.
template <typename Step>
auto with_card(Step&& step) {
  using R = std::invoke_result_t<Step, AnswerCard&>;
  auto card = card_cell().borrow();
  if constexpr (std::is_void_v<R>) {
    if (card) step(**card);
  } else {
    if (!card) return R{};
    return step(**card);
  }
}

HBRUSH card_brush() {
  thread_local const UniqueGdiObject brush(CreateSolidBrush(kBackground));
  return static_cast<HBRUSH>(brush.get());
}

UniqueGdiObject make_font(int32_t character_height) {
  return UniqueGdiObject(CreateFontW(-character_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI Variable Text"));
}

// What painting and hit tests need of the card, read in one step.
struct CardLook {
  HWND window = nullptr;
  HFONT button_font = nullptr;
  UINT dpi = 96;
  bool hot = false;
};

std::optional<CardLook> card_look() {
  return with_card([](AnswerCard& c) {
    return std::optional(
        CardLook{c.window, static_cast<HFONT>(c.button_font.get()), c.dpi, c.button_hot});
  });
}

struct MeasuredButton {
  std::wstring text;
  IntRect rect;
  SIZE extent{};
};

MeasuredButton measure_card_button(const CardLook& look, HDC dc) {
  MeasuredButton out;
  out.text = wide(translate("Show the conversation"));
  const HGDIOBJ old = SelectObject(dc, look.button_font);
  GetTextExtentPoint32W(dc, out.text.c_str(), int(out.text.size()), &out.extent);
  SelectObject(dc, old);
  RECT client{};
  GetClientRect(look.window, &client);
  out.rect = card_button_rect(client.right, client.bottom, out.extent.cx, look.dpi);
  return out;
}

bool card_button_hit(int32_t x, int32_t y) {
  const auto look = card_look();
  if (!look) return false;
  const HDC dc = GetDC(look->window);
  if (!dc) return false;
  const MeasuredButton button = measure_card_button(*look, dc);
  ReleaseDC(look->window, dc);
  return button.rect.contains(x, y);
}

void paint_card_button(HWND window) {
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(window, &ps);
  if (const auto look = card_look(); look && dc) {
    const MeasuredButton button = measure_card_button(*look, dc);
    const HGDIOBJ old = SelectObject(dc, look->button_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look->hot ? kText : kDimmed);
    TextOutW(dc, button.rect.left,
             button.rect.top + (int32_t(button.rect.height()) - button.extent.cy) / 2,
             button.text.c_str(), int(button.text.size()));
    SelectObject(dc, old);
  }
  EndPaint(window, &ps);
}

int32_t card_text_height(HDC dc, HFONT font, std::string_view text, int32_t width) {
  const std::wstring w = wide(text);
  RECT r{0, 0, std::max<int32_t>(1, width), 0};
  const HGDIOBJ old = SelectObject(dc, font);
  DrawTextW(dc, w.c_str(), int(w.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  SelectObject(dc, old);
  return r.bottom - r.top;
}

// Sizes and places the card and its text box, and shows the card without activating it.
void lay_out_card() {
  struct Facts {
    std::string text;
    HWND window = nullptr;
    HWND edit = nullptr;
    HFONT font = nullptr;
    CardPlace place;
  };
  const auto facts = with_card([](AnswerCard& c) {
    return std::optional(Facts{c.text, c.window, c.edit, static_cast<HFONT>(c.font.get()),
                               CardPlace{c.dpi, c.selection, c.work_area, 0}});
  });
  if (!facts) return;
  CardPlace place = facts->place;
  place.scroll_bar_width = GetSystemMetricsForDpi(SM_CXVSCROLL, place.dpi);
  const HDC dc = GetDC(facts->window);
  if (!dc) return;
  const auto width_of = [&](std::string_view line) {
    const std::wstring w = wide(line);
    SIZE size{};
    const HGDIOBJ old = SelectObject(dc, facts->font);
    GetTextExtentPoint32W(dc, w.c_str(), int(w.size()), &size);
    SelectObject(dc, old);
    return int32_t(size.cx);
  };
  const auto height_of = [&](std::string_view text, int32_t width) {
    return card_text_height(dc, facts->font, text, width);
  };
  const CardLayout layout = layout_card(facts->text, place, width_of, height_of);
  ReleaseDC(facts->window, dc);
  SetWindowPos(facts->window, HWND_TOPMOST, layout.card.left, layout.card.top,
               int(layout.card.width()), int(layout.card.height()),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  MoveWindow(facts->edit, layout.text_box.left, layout.text_box.top, int(layout.text_box.width()),
             int(layout.text_box.height()), TRUE);
  ShowScrollBar(facts->edit, SB_VERT, layout.scroll_bar);
  InvalidateRect(facts->window, nullptr, TRUE);
}

LRESULT CALLBACK card_edit_subclass_proc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR) {
  try {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (message) {
      case WM_SETFOCUS: {
        const LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
        HideCaret(edit);
        return result;
      }
      case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) {
          PostMessageW(GetParent(edit), WM_CLOSE, 0, 0);
          return 0;
        }
        if (wparam == 'C' && ctrl) {
          DWORD start = 0, end = 0;
          SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
          if (start != end) break;
          SendMessageW(edit, EM_SETSEL, 0, -1);
          SendMessageW(edit, WM_COPY, 0, 0);
          SendMessageW(edit, EM_SETSEL, start, end);
          return 0;
        }
        if (wparam == 'A' && ctrl) {
          SendMessageW(edit, EM_SETSEL, 0, -1);
          return 0;
        }
        break;
      case WM_CHAR:
        if (wparam == 1 || wparam == 27) return 0;  // no beep for Ctrl+A and Esc
        break;
      case WM_NCDESTROY:
        RemoveWindowSubclass(edit, card_edit_subclass_proc, id);
        break;
      default:
        break;
    }
    return DefSubclassProc(edit, message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

LRESULT handle_card_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      close_card();
      return 0;
    case WM_PAINT:
      paint_card_button(window);
      return 0;
    case WM_SETCURSOR:
      if (HWND(wparam) == window && LOWORD(lparam) == HTCLIENT) {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        SetCursor(LoadCursorW(nullptr, card_button_hit(p.x, p.y) ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      const HDC dc = HDC(wparam);
      SetTextColor(dc, with_card([](AnswerCard& c) { return c.waiting; }) ? kDimmed : kText);
      SetBkColor(dc, kBackground);
      return LRESULT(card_brush());
    }
    case WM_MOUSEMOVE: {
      const bool hot = card_button_hit(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      const bool was = with_card([&](AnswerCard& c) { return std::exchange(c.button_hot, hot); });
      if (was != hot) InvalidateRect(window, nullptr, TRUE);
      if (hot) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      if (with_card([](AnswerCard& c) { return std::exchange(c.button_hot, false); })) {
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (card_button_hit(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam))) {
        const auto answer_window =
            with_browser_list([](BrowserWindowList& l) { return l.first_with_answer_card(false); });
        if (answer_window) place_browser_next_to_selection(window_of(*answer_window));
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK card_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return handle_card_message(window, message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

IntRect work_area_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return {0, 0, 1024, 768};
  return {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
          int32_t(info.rcWork.bottom)};
}

}  // namespace

void card_create(const IntRect& selection) {
  close_card();
  const RECT r{selection.left, selection.top, selection.right, selection.bottom};
  const HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = effective_monitor_dpi(monitor);
  const CardSizes sizes = card_sizes(dpi);
  UniqueGdiObject font = make_font(sizes.text_font);
  UniqueGdiObject button_font = make_font(sizes.button_font);
  if (!font || !button_font) return;

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = card_window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = card_brush();
  wc.lpszClassName = kCardClass;
  RegisterClassExW(&wc);  // again at every card: a second registration changes nothing

  UniqueWindow window(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCardClass, L"Tessivo",
                                      WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr,
                                      instance, nullptr));
  if (!window) return;
  DwmSetWindowAttribute(window.get(), kDwmWindowCornerPreference, &kDwmCornerRound,
                        sizeof kDwmCornerRound);
  const COLORREF border = kBorder;
  DwmSetWindowAttribute(window.get(), kDwmBorderColor, &border, sizeof border);
  const HWND edit = CreateWindowExW(0, L"EDIT", L"",
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE,
                                    0, 0, 0, 0, window.get(), nullptr, instance, nullptr);
  if (!edit) return;  // the window and the fonts go with their owners
  SendMessageW(edit, WM_SETFONT, WPARAM(font.get()), FALSE);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  SetWindowTheme(edit, L"DarkMode_Explorer", nullptr);
  SetWindowSubclass(edit, card_edit_subclass_proc, 1, 0);

  AnswerCard card;
  card.window = window.release();
  card.edit = edit;
  card.selection = selection;
  card.work_area = work_area_of(monitor);
  card.font = std::move(font);
  card.button_font = std::move(button_font);
  card.dpi = dpi;
  const HWND shown = card.window;
  if (!card_cell().replace(std::move(card))) {
    DestroyWindow(shown);
    return;
  }
  set_card_text(translate("Google is thinking…"), true);
  // Activated by the window manager as well, not only made the foreground: a popup that was
  // only made the foreground loses the activation again at once under Wine, closing the card.
  SetWindowPos(shown, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(shown);
  SetFocus(edit);
}

void set_card_text(std::string_view text, bool waiting) {
  const HWND edit = with_card([&](AnswerCard& c) {
    c.text = std::string(text);
    c.waiting = waiting;
    return c.edit;
  });
  if (!edit) return;
  SetWindowTextW(edit, wide(card_text_with_crlf(text)).c_str());
  lay_out_card();
}

void close_card() {
  release_card_window();
  auto taken = card_cell().take();
  if (!taken || !*taken) return;
  // The window goes before its fonts; the text box goes with the window.
  DestroyWindow((*taken)->window);
  taken->reset();
}

}  // namespace tessivo::win
