#include "draw/icons.h"

#include <array>

#include "draw/painter.h"
#include "toml/reader.h"

namespace tessivo {
namespace {

using Kind = IconPart::Kind;

constexpr IconPart stroke(std::string_view path) { return {Kind::Stroke, path}; }
constexpr IconPart filled(std::string_view path) { return {Kind::Fill, path}; }
constexpr IconPart dot(float cx, float cy, float radius) {
  return {Kind::Circle, {}, cx, cy, radius};
}

constexpr std::string_view kRoundedSquare =
    "M 5 4.5 H 15 C 16 4.5 16.5 5 16.5 6 V 14 C 16.5 15 16 15.5 15 15.5 H 5 C 4 15.5 3.5 15 3.5 "
    "14 V 6 C 3.5 5 4 4.5 5 4.5 Z";
constexpr std::string_view kMicrophoneBody =
    "M 10 3 C 11.4 3 12.5 4.1 12.5 5.5 V 9.5 C 12.5 10.9 11.4 12 10 12 C 8.6 12 7.5 10.9 7.5 9.5 "
    "V 5.5 C 7.5 4.1 8.6 3 10 3 Z";
constexpr std::string_view kMicrophoneStand =
    "M 5 9.5 C 5 12.3 7.2 14.5 10 14.5 C 12.8 14.5 15 12.3 15 9.5 M 10 14.5 V 17";

constexpr IconPart kPencil[] = {
    stroke("M 13.5 3.5 L 16.5 6.5 L 7 16 L 3.5 16.5 L 4 13 Z M 11.5 5.5 L 14.5 8.5")};
constexpr IconPart kBrush[] = {
    stroke("M 16.5 3.5 L 10.5 9.5"),
    filled("M 10.5 9.5 C 12 11 11.5 13 10 14.5 C 8.5 16 6 16.5 3.5 16.5 C 3.5 14 4 11.5 5.5 10 "
           "C 7 8.5 9 8 10.5 9.5 Z")};
constexpr IconPart kLine[] = {stroke("M 4 16 L 16 4")};
constexpr IconPart kArrow[] = {stroke("M 4 16 L 15.5 4.5 M 8.5 4.5 L 15.5 4.5 L 15.5 11.5")};
constexpr IconPart kRectangle[] = {stroke(kRoundedSquare)};
constexpr IconPart kFilledRectangle[] = {filled(kRoundedSquare)};
constexpr IconPart kText[] = {stroke("M 4.5 6 V 4 H 15.5 V 6 M 10 4 V 16 M 7.5 16 H 12.5")};
constexpr IconPart kMagicPencil[] = {
    stroke("M 2.5 11.5 C 2.5 9 5.4 7 9 7 C 12.6 7 15.5 9 15.5 11.5 C 15.5 14 12.6 16 9 16 C 5.4 "
           "16 2.5 14 2.5 11.5 Z"),
    filled("M 15.5 1.5 L 16.4 3.6 L 18.5 4.5 L 16.4 5.4 L 15.5 7.5 L 14.6 5.4 L 12.5 4.5 L 14.6 "
           "3.6 Z")};
constexpr IconPart kMask[] = {
    stroke("M 3.5 4.5 H 16.5 M 14.5 10 H 16.5 M 3.5 15.5 H 11"),
    filled("M 4.5 8 H 11.5 C 12.1 8 12.5 8.4 12.5 9 V 11 C 12.5 11.6 12.1 12 11.5 12 H 4.5 C 3.9 "
           "12 3.5 11.6 3.5 11 V 9 C 3.5 8.4 3.9 8 4.5 8 Z")};
constexpr IconPart kUndo[] = {
    stroke("M 7.5 4.5 L 4 8 L 7.5 11.5 M 4 8 H 12 C 14.5 8 16.5 10 16.5 12.5 C 16.5 15 14.5 16 "
           "12 16 H 8")};
constexpr IconPart kCopy[] = {
    stroke("M 4.5 12.5 C 3.9 12.5 3.5 12.1 3.5 11.5 V 5 C 3.5 4.2 4.2 3.5 5 3.5 H 11.5 C 12.1 3.5 "
           "12.5 3.9 12.5 4.5"),
    stroke("M 8.5 7 H 15 C 15.8 7 16.5 7.7 16.5 8.5 V 15 C 16.5 15.8 15.8 16.5 15 16.5 H 8.5 C 7.7 "
           "16.5 7 15.8 7 15 V 8.5 C 7 7.7 7.7 7 8.5 7 Z")};
constexpr IconPart kCopyText[] = {
    stroke("M 6 3.5 H 14 C 15.1 3.5 16 4.4 16 5.5 V 14.5 C 16 15.6 15.1 16.5 14 16.5 H 6 C 4.9 "
           "16.5 4 15.6 4 14.5 V 5.5 C 4 4.4 4.9 3.5 6 3.5 Z M 7 7.5 H 13 M 7 10.5 H 13 M 7 13.5 H "
           "10.5")};
constexpr IconPart kSave[] = {
    stroke("M 10 3.5 V 12.5 M 6.5 9 L 10 12.5 L 13.5 9 M 4 13.5 V 15 C 4 15.8 4.7 16.5 5.5 16.5 "
           "H 14.5 C 15.3 16.5 16 15.8 16 15 V 13.5")};
constexpr IconPart kRecord[] = {
    stroke("M 10 3 C 13.9 3 17 6.1 17 10 C 17 13.9 13.9 17 10 17 C 6.1 17 3 13.9 3 10 C 3 6.1 "
           "6.1 3 10 3 Z"),
    dot(10, 10, 3.5f)};
constexpr IconPart kImages[] = {
    stroke("M 5 4 H 15 C 16.1 4 17 4.9 17 6 V 14 C 17 15.1 16.1 16 15 16 H 5 C 3.9 16 3 15.1 3 14 "
           "V 6 C 3 4.9 3.9 4 5 4 Z"),
    stroke("M 3.5 14 L 8 9.5 L 11.5 13 L 13.5 11 L 16.5 14"), dot(13, 7.5f, 1.4f)};
constexpr IconPart kQuestion[] = {
    stroke("M 7.5 7.5 C 7.5 5.6 8.9 4.5 10.2 4.5 C 11.7 4.5 12.8 5.6 12.8 7 C 12.8 9 10.2 9.4 "
           "10.2 11.8"),
    dot(10.2f, 14.8f, 1)};
constexpr IconPart kClose[] = {stroke("M 5.5 5.5 L 14.5 14.5 M 14.5 5.5 L 5.5 14.5")};
constexpr IconPart kMicrophone[] = {stroke(kMicrophoneBody), stroke(kMicrophoneStand)};
constexpr IconPart kMicrophoneOff[] = {stroke(kMicrophoneBody), stroke(kMicrophoneStand),
                                       stroke("M 3.5 3 L 16.5 17")};
constexpr IconPart kPause[] = {
    filled("M 6 4.5 H 8.5 V 15.5 H 6 Z M 11.5 4.5 H 14 V 15.5 H 11.5 Z")};
constexpr IconPart kResume[] = {filled("M 6.5 4.5 L 15.5 10 L 6.5 15.5 Z")};
constexpr IconPart kStop[] = {
    filled("M 6 5 H 14 C 14.7 5 15 5.3 15 6 V 14 C 15 14.7 14.7 15 14 15 H 6 C 5.3 15 5 14.7 5 "
           "14 V 6 C 5 5.3 5.3 5 6 5 Z")};

constexpr std::array<IconEntry, 22> kIcons = {{
    {IconId::Pencil, "Pencil", kPencil},
    {IconId::Brush, "Brush", kBrush},
    {IconId::Line, "Line", kLine},
    {IconId::Arrow, "Arrow", kArrow},
    {IconId::Rectangle, "Rectangle", kRectangle},
    {IconId::FilledRectangle, "FilledRectangle", kFilledRectangle},
    {IconId::Text, "Text", kText},
    {IconId::MagicPencil, "MagicPencil", kMagicPencil},
    {IconId::Mask, "mask", kMask},
    {IconId::Undo, "undo", kUndo},
    {IconId::Copy, "copy", kCopy},
    {IconId::CopyText, "copyText", kCopyText},
    {IconId::Save, "save", kSave},
    {IconId::Record, "record", kRecord},
    {IconId::Images, "images", kImages},
    {IconId::Question, "question", kQuestion},
    {IconId::Close, "close", kClose},
    {IconId::Microphone, "microphone", kMicrophone},
    {IconId::MicrophoneOff, "microphoneOff", kMicrophoneOff},
    {IconId::Pause, "pause", kPause},
    {IconId::Resume, "resume", kResume},
    {IconId::Stop, "stop", kStop},
}};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits with an optional fraction (or a fraction alone) and an optional exponent:
// "inf", "nan", hexadecimal and the like are no numbers here.
bool is_decimal(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

class Tokens {
 public:
  explicit Tokens(std::string_view data) : data_(data) {}

  std::optional<std::string_view> next() {
    while (pos_ < data_.size() && is_space(data_[pos_])) ++pos_;
    if (pos_ == data_.size()) return std::nullopt;
    const size_t start = pos_;
    while (pos_ < data_.size() && !is_space(data_[pos_])) ++pos_;
    return data_.substr(start, pos_ - start);
  }

  // Fills every number, or answers false at the first token that is none.
  template <size_t N>
  bool numbers(std::array<double, N>& out) {
    for (double& v : out) {
      const auto token = next();
      if (!token || !is_decimal(*token)) return false;
      v = toml::parse_float_text(*token);
    }
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace

std::span<const IconEntry> icon_table() { return kIcons; }

std::span<const IconPart> icon_parts(IconId id) { return kIcons[size_t(id)].parts; }

std::optional<Path> parse_icon_path(std::string_view data) {
  PathBuilder builder;
  Tokens tokens(data);
  double x = 0;  // the last end point given
  double y = 0;
  while (const auto command = tokens.next()) {
    if (command->size() != 1) return std::nullopt;
    switch ((*command)[0]) {
      case 'M':
      case 'L': {
        std::array<double, 2> v{};
        if (!tokens.numbers(v)) return std::nullopt;
        x = v[0];
        y = v[1];
        (*command)[0] == 'M' ? builder.move_to(x, y) : builder.line_to(x, y);
        break;
      }
      case 'H':
      case 'V': {
        std::array<double, 1> v{};
        if (!tokens.numbers(v)) return std::nullopt;
        ((*command)[0] == 'H' ? x : y) = v[0];
        builder.line_to(x, y);
        break;
      }
      case 'C': {
        std::array<double, 6> v{};
        if (!tokens.numbers(v)) return std::nullopt;
        x = v[4];
        y = v[5];
        builder.cubic_to(v[0], v[1], v[2], v[3], x, y);
        break;
      }
      case 'Z':
        builder.close();
        break;
      default:
        return std::nullopt;
    }
  }
  return builder.finish();
}

void draw_icon(PixmapView target, std::span<const IconPart> parts, const IntRect& square,
               uint32_t colour, float scale) {
  const double s = scale;
  const double dx = square.left + (double(square.width()) - 20 * s) / 2;
  const double dy = square.top + (double(square.height()) - 20 * s) / 2;
  const Transform placed = Transform::scale(s, s).then(Transform::translate(dx, dy));
  const Rgba paint = Rgba::from_word(colour);
  const Stroke line = Stroke::solid(1.5, LineCap::Round, LineJoin::Round);
  Painter painter(target);
  for (const IconPart& part : parts) {
    switch (part.kind) {
      case Kind::Stroke:
        if (const auto path = parse_icon_path(part.path)) {
          painter.stroke_path(*path, line, paint, placed);
        }
        break;
      case Kind::Fill:
        if (const auto path = parse_icon_path(part.path)) {
          painter.fill_path(*path, paint, placed);
        }
        break;
      case Kind::Circle:
        if (const auto circle = circle_path(part.cx, part.cy, part.radius)) {
          painter.fill_path(*circle, paint, placed);
        }
        break;
    }
  }
}

}  // namespace tessivo
