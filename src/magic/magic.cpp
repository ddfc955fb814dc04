#include "magic/magic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tessivo {
namespace {

constexpr std::size_t kMinPoints = 8;
constexpr double kMinDiagonal = 8;
constexpr double kOvershootCut = 0.1;  // of the diagonal
constexpr double kMaxGap = 0.35;       // of the diagonal
constexpr std::size_t kSamples = 96;
constexpr std::size_t kStray = kSamples / 40;  // samples ignored at each side of the box
constexpr double kMinSide = 2;
constexpr double kMaxError = 0.2;

using Samples = std::array<ShapePoint, kSamples>;

// IEEE total order, so that not-a-number neither breaks a sort nor wins a comparison by chance.
int64_t total_key(double value) {
  const auto bits = std::bit_cast<int64_t>(value);
  return bits < 0 ? bits ^ INT64_MAX : bits;
}
bool total_less(double a, double b) { return total_key(a) < total_key(b); }

double distance(ShapePoint a, ShapePoint b) {
  return std::hypot(double{a.x} - b.x, double{a.y} - b.y);
}

double diagonal(std::span<const ShapePoint> points) {
  const auto [min_x, max_x] = std::ranges::minmax(segment_points(points, Axis::X), total_less);
  const auto [min_y, max_y] = std::ranges::minmax(segment_points(points, Axis::Y), total_less);
  return std::hypot(double{max_x} - min_x, double{max_y} - min_y);
}

// The points up to the one of the second half nearest to the start, when it came back close
// enough: what follows is the overshoot past the start.
std::span<const ShapePoint> cut_overshoot(std::span<const ShapePoint> points, double diag) {
  std::size_t best = points.size() / 2;
  double best_distance = distance(points[0], points[best]);
  for (std::size_t k = best + 1; k < points.size(); ++k) {
    const double d = distance(points[0], points[k]);
    if (total_less(d, best_distance)) {
      best = k;
      best_distance = d;
    }
  }
  if (best_distance <= kOvershootCut * diag) return points.first(best + 1);
  return points;
}

// kSamples points evenly spaced along the closed outline.
Samples resample(const std::vector<ShapePoint>& outline, const std::vector<float>& lengths,
                 double perimeter) {
  Samples samples;
  std::size_t i = 0;
  double accumulated = 0;
  for (std::size_t k = 0; k < kSamples; ++k) {
    const double target = static_cast<double>(k) * perimeter / kSamples;
    while (i + 1 < lengths.size() && target > accumulated + lengths[i]) {
      accumulated += lengths[i];
      ++i;
    }
    const double length = lengths[i];
    const double t = length == 0 ? 0 : std::clamp((target - accumulated) / length, 0.0, 1.0);
    const ShapePoint a = outline[i];
    const ShapePoint b = outline[i + 1];
    samples[k] = {static_cast<float>(a.x + t * (double{b.x} - a.x)),
                  static_cast<float>(a.y + t * (double{b.y} - a.y))};
  }
  return samples;
}

struct Candidate {
  RecognizedShape shape;
  double error;
};

struct Centred {
  std::array<double, kSamples> dx, dy;
  double mx = 0, my = 0;
};

Centred centre(const Samples& samples) {
  Centred c;
  for (const ShapePoint& p : samples) {
    c.mx += p.x;
    c.my += p.y;
  }
  c.mx /= kSamples;
  c.my /= kSamples;
  for (std::size_t k = 0; k < kSamples; ++k) {
    c.dx[k] = samples[k].x - c.mx;
    c.dy[k] = samples[k].y - c.my;
  }
  return c;
}

// Scales a and b by the least-squares solution of p U + q V = 1, when both are positive.
void refine_axes(const std::array<double, kSamples>& u, const std::array<double, kSamples>& v,
                 double& a, double& b) {
  double su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
  for (std::size_t k = 0; k < kSamples; ++k) {
    const double uu = (u[k] / a) * (u[k] / a);
    const double vv = (v[k] / b) * (v[k] / b);
    su += uu;
    sv += vv;
    suu += uu * uu;
    svv += vv * vv;
    suv += uu * vv;
  }
  const double det = suu * svv - suv * suv;
  const double p = (svv * su - suv * sv) / det;
  const double q = (suu * sv - suv * su) / det;
  if (p > 0 && q > 0) {
    a /= std::sqrt(p);
    b /= std::sqrt(q);
  }
}

std::optional<Candidate> fit_ellipse(const Samples& samples) {
  const Centred c = centre(samples);
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t k = 0; k < kSamples; ++k) {
    sxx += c.dx[k] * c.dx[k];
    syy += c.dy[k] * c.dy[k];
    sxy += c.dx[k] * c.dy[k];
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  std::array<double, kSamples> u, v;
  double suu = 0, svv = 0;
  for (std::size_t k = 0; k < kSamples; ++k) {
    u[k] = cs * c.dx[k] + sn * c.dy[k];
    v[k] = cs * c.dy[k] - sn * c.dx[k];
    suu += u[k] * u[k];
    svv += v[k] * v[k];
  }
  // The semi-axes of an ellipse whose points are spread evenly around it.
  double a = std::sqrt(2 * suu / kSamples);
  double b = std::sqrt(2 * svv / kSamples);
  if (a < kMinSide || b < kMinSide) return std::nullopt;
  refine_axes(u, v, a, b);
  double error = 0;
  for (std::size_t k = 0; k < kSamples; ++k) error += std::abs(std::hypot(u[k] / a, v[k] / b) - 1);
  error /= kSamples;
  const Ellipse ellipse{static_cast<float>(c.mx), static_cast<float>(c.my), static_cast<float>(a),
                        static_cast<float>(b), static_cast<float>(angle)};
  return Candidate{ellipse, error};
}

// Distance from p to the outline of the box: outside, to the box; inside, to the nearest side.
double box_distance(ShapePoint p, double left, double top, double right, double bottom) {
  const double beyond_x = std::max({left - p.x, p.x - right, 0.0});
  const double beyond_y = std::max({top - p.y, p.y - bottom, 0.0});
  if (beyond_x > 0 || beyond_y > 0) return std::hypot(beyond_x, beyond_y);
  return std::min({p.x - left, right - p.x, p.y - top, bottom - p.y});
}

std::optional<Candidate> fit_rectangle(const Samples& samples) {
  auto xs = segment_points(samples, Axis::X);
  auto ys = segment_points(samples, Axis::Y);
  std::ranges::sort(xs, total_less);
  std::ranges::sort(ys, total_less);
  const double left = xs[kStray];
  const double right = xs[kSamples - 1 - kStray];
  const double top = ys[kStray];
  const double bottom = ys[kSamples - 1 - kStray];
  const double w = right - left;
  const double h = bottom - top;
  if (w < kMinSide || h < kMinSide) return std::nullopt;
  double sum = 0;
  for (const ShapePoint& p : samples) sum += box_distance(p, left, top, right, bottom);
  const double error = sum / kSamples / ((w + h) / 4);
  const Rectangle box{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                      static_cast<float>(bottom)};
  return Candidate{box, error};
}

std::optional<Candidate> better(std::optional<Candidate> ellipse,
                                std::optional<Candidate> rectangle) {
  if (!ellipse) return rectangle;
  if (!rectangle) return ellipse;
  return total_less(rectangle->error, ellipse->error) ? rectangle : ellipse;
}

}  // namespace

std::vector<float> segment_lengths(std::span<const ShapePoint> points) {
  std::vector<float> lengths;
  if (points.size() < 2) return lengths;
  lengths.reserve(points.size() - 1);
  for (std::size_t i = 1; i < points.size(); ++i) {
    lengths.push_back(static_cast<float>(distance(points[i - 1], points[i])));
  }
  return lengths;
}

std::vector<float> segment_points(std::span<const ShapePoint> points, Axis axis) {
  std::vector<float> values;
  values.reserve(points.size());
  for (const ShapePoint& p : points) values.push_back(axis == Axis::X ? p.x : p.y);
  return values;
}

std::optional<RecognizedShape> recognize_stroke(std::span<const ShapePoint> points) {
  if (points.size() < kMinPoints) return std::nullopt;
  const double diag = diagonal(points);
  const auto used = cut_overshoot(points, diag);
  if (diag < kMinDiagonal) return std::nullopt;
  if (distance(used.front(), used.back()) > kMaxGap * diag) return std::nullopt;

  std::vector<ShapePoint> outline(used.begin(), used.end());
  outline.push_back(used.front());
  const auto lengths = segment_lengths(outline);
  double perimeter = 0;
  for (float length : lengths) perimeter += length;
  if (perimeter <= 0) return std::nullopt;

  const Samples samples = resample(outline, lengths, perimeter);
  const auto winner = better(fit_ellipse(samples), fit_rectangle(samples));
  if (!winner || !(winner->error <= kMaxError)) return std::nullopt;
  return winner->shape;
}

}  // namespace tessivo
