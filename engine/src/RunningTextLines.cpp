#include <engine/RunningTextLines.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Heights of two lines of one size differ by no more than this factor.
constexpr double kSameSize = 1.15;
// A gap between two words of a line wider than this many heights parts cells or tab stops.
constexpr double kWidestWordGap = 2.0;
// The words of a line lie within this many heights of its first word's baseline.
constexpr double kBaselineSpread = 0.5;
// The next line of a block starts within this many heights of the line before it...
constexpr double kEdgeSlack = 0.5;
// ... or the line before it is a first line set in by up to this many heights.
constexpr double kLargestIndent = 6.0;
// Lines of one block lie 0.5 to 3 heights apart (the space between paragraphs included).
constexpr double kNearestStep = 0.5;
constexpr double kFurthestStep = 3.0;
// A wrapped line lies no further below the one before it than this times the page's
// smallest step between lines of that size.
constexpr double kLineSpacingSlack = 1.15;
// The least room a blank takes before the word that did not fit, in heights.
constexpr double kLeastBlank = 0.1;
// Two lines reach a block's right edge when they end within this many heights of it.
constexpr double kEdgeReach = 1.5;
// A block narrower than this many heights (an address, a table's cell) holds no running text.
constexpr double kNarrowestBlock = 12.0;

struct RunningPoint {
  double x = 0;
  double y = 0;
};

RunningPoint PointOf(const ASFixedPoint& p) { return {p.h / 65536.0, p.v / 65536.0}; }

// A line in its own frame: u along its reading direction, v across it, upwards; distances
// along u from its first word's bottom left.
struct LineShape {
  bool Plain = false;
  double ux = 1, uy = 0, vx = 0, vy = 1;
  RunningPoint Origin;
  double Height = 0;
  double Left = 0;
  double Right = 0;
  double FirstWidth = 0;

  double Along(const RunningPoint& p) const {
    return (p.x - Origin.x) * ux + (p.y - Origin.y) * uy;
  }
  double Across(const RunningPoint& p) const {
    return (p.x - Origin.x) * vx + (p.y - Origin.y) * vy;
  }
};

LineShape ShapeOfLine(const std::vector<ASFixedQuad>& words, size_t first, size_t end) {
  LineShape s;
  if (first >= end) return s;
  const ASFixedQuad& lead = words[first];
  const RunningPoint bl = PointOf(lead.bl), br = PointOf(lead.br), tl = PointOf(lead.tl);
  const double hx = tl.x - bl.x, hy = tl.y - bl.y, up = std::hypot(hx, hy);
  double ux = br.x - bl.x, uy = br.y - bl.y;
  const double length = std::hypot(ux, uy);
  if (up <= 1e-6) return s;
  if (length > 1e-6) {
    ux /= length;
    uy /= length;
  } else {  // a word of no width: its direction from its height
    ux = hy / up;
    uy = -hx / up;
  }
  s.ux = ux;
  s.uy = uy;
  s.vx = -uy;
  s.vy = ux;
  s.Origin = bl;
  if (hx * s.vx + hy * s.vy <= 0) return s;  // drawn mirrored
  double previousLeft = -std::numeric_limits<double>::infinity(), reached = 0;
  double widestGap = 0, spread = 0;
  for (size_t w = first; w < end; ++w) {
    const ASFixedQuad& q = words[w];
    const RunningPoint corners[] = {PointOf(q.bl), PointOf(q.br), PointOf(q.tr), PointOf(q.tl)};
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    for (const RunningPoint& c : corners) {
      left = std::min(left, s.Along(c));
      right = std::max(right, s.Along(c));
    }
    const double bottom = s.Across(corners[0]), height = s.Across(corners[3]) - bottom;
    if (height <= 1e-6) return s;
    const double dx = corners[1].x - corners[0].x, dy = corners[1].y - corners[0].y;
    const double wordLength = std::hypot(dx, dy);
    if (wordLength > 1e-6 &&
        (dx * ux + dy * uy <= 0 || std::fabs(ux * dy - uy * dx) > 0.01 * wordLength))
      return s;  // turned against the line's first word
    s.Height = std::max(s.Height, height);
    spread = std::max(spread, std::fabs(bottom));
    if (w == first) {
      s.Left = left;
      s.Right = right;
      s.FirstWidth = right - left;
    } else {
      if (left < previousLeft) return s;  // read against its direction (right to left)
      widestGap = std::max(widestGap, left - reached);
      s.Left = std::min(s.Left, left);
      s.Right = std::max(s.Right, right);
    }
    previousLeft = left;
    reached = std::max(reached, right);
  }
  s.Plain = widestGap <= kWidestWordGap * s.Height && spread <= kBaselineSpread * s.Height;
  return s;
}

// Line `b` as seen from line `a`: how far below a's baseline it lies, and where it starts and
// ends along a's direction.
struct LinePlacement {
  double Step = 0;
  double Left = 0;
  double Right = 0;
};

LinePlacement PlaceLine(const LineShape& a, const LineShape& b) {
  const double along = a.Along(b.Origin);
  return LinePlacement{-a.Across(b.Origin), along + b.Left, along + b.Right};
}

bool SameDirectionAndSize(const LineShape& a, const LineShape& b) {
  if (!a.Plain || !b.Plain) return false;
  if (a.ux * b.ux + a.uy * b.uy <= 0 || std::fabs(a.ux * b.uy - a.uy * b.ux) > 0.01) return false;
  return std::max(a.Height, b.Height) <= kSameSize * std::min(a.Height, b.Height);
}

// Whether `b` follows `a` in one block of lines (the space between paragraphs allowed), and
// whether it starts where a wrapped line of `a` would.
bool FollowsInBlock(const LineShape& a, const LineShape& b, LinePlacement& at, bool& atEdge) {
  if (!SameDirectionAndSize(a, b)) return false;
  const double h = std::max(a.Height, b.Height);
  at = PlaceLine(a, b);
  if (at.Step < kNearestStep * h || at.Step > kFurthestStep * h) return false;
  if (at.Left >= a.Right || a.Left >= at.Right) return false;  // not under it
  const double indent = at.Left - a.Left;
  if (std::fabs(indent) > kLargestIndent * h) return false;
  atEdge = std::fabs(indent) <= kEdgeSlack * h || indent < 0;
  return true;
}

// The smallest step between lines of one size, in heights, by size: sizes a few per cent
// apart share a bucket, and a query looks at the buckets around its own.
class LineSpacings {
 public:
  void Add(double height, double step) {
    const long bucket = BucketOf(height);
    const double ratio = step / height;
    auto [at, added] = m_smallest.try_emplace(bucket, ratio);
    if (!added) at->second = std::min(at->second, ratio);
  }
  double Smallest(double height) const {
    double smallest = std::numeric_limits<double>::infinity();
    const long bucket = BucketOf(height);
    for (auto at = m_smallest.lower_bound(bucket - 3);
         at != m_smallest.end() && at->first <= bucket + 3; ++at)
      smallest = std::min(smallest, at->second);
    return smallest;
  }

 private:
  static long BucketOf(double height) { return std::lround(std::log(height) / std::log(1.04)); }
  std::map<long, double> m_smallest;
};

}  // namespace

void CRunningTextLines::Clear() {
  m_words.clear();
  m_lines.clear();
  m_lineStart = 0;
  m_lineApart = false;
}

void CRunningTextLines::AddWord(const ASFixedQuad& quad, bool apart) {
  m_words.push_back(quad);
  m_lineApart = m_lineApart || apart;
}

void CRunningTextLines::EndLine(size_t lineEnd, bool apart) {
  m_lines.push_back(Line{m_lineStart, m_words.size(), lineEnd, m_lineApart || apart});
  m_lineStart = m_words.size();
  m_lineApart = false;
}

void CRunningTextLines::FindContinuedLineEnds(std::vector<size_t>& lineEnds) const {
  const size_t n = m_lines.size();
  if (n < 2) return;
  std::vector<LineShape> shapes(n);
  for (size_t i = 0; i < n; ++i)
    if (!m_lines[i].Apart)
      shapes[i] = ShapeOfLine(m_words, m_lines[i].FirstWord, m_lines[i].EndWord);
  // Which line follows the one before it in a block, where it starts, and the page's line
  // spacing by size.
  std::vector<char> follows(n, 0), atEdge(n, 0);
  std::vector<LinePlacement> placed(n);
  LineSpacings spacings;
  for (size_t i = 1; i < n; ++i) {
    bool edge = false;
    if (!FollowsInBlock(shapes[i - 1], shapes[i], placed[i], edge)) continue;
    follows[i] = 1;
    atEdge[i] = edge ? 1 : 0;
    if (edge) spacings.Add(std::max(shapes[i - 1].Height, shapes[i].Height), placed[i].Step);
  }
  // Each block's right edge, in its first line's frame, and whether two lines reach it.
  size_t begin = 0;
  while (begin < n) {
    size_t end = begin + 1;
    while (end < n && follows[end]) ++end;
    const LineShape& frame = shapes[begin];
    double edge = -std::numeric_limits<double>::infinity();
    double start = std::numeric_limits<double>::infinity();
    for (size_t i = begin; i < end; ++i) {
      edge = std::max(edge, frame.Along(shapes[i].Origin) + shapes[i].Right);
      start = std::min(start, frame.Along(shapes[i].Origin) + shapes[i].Left);
    }
    int reaching = 0;
    for (size_t i = begin; i < end; ++i)
      if (frame.Along(shapes[i].Origin) + shapes[i].Right >= edge - kEdgeReach * frame.Height)
        ++reaching;
    const bool wide = edge - start >= kNarrowestBlock * frame.Height;
    for (size_t i = begin + 1; i < end && reaching >= 2 && wide; ++i) {
      if (!atEdge[i]) continue;
      const LineShape& a = shapes[i - 1];
      const LineShape& b = shapes[i];
      const double h = std::max(a.Height, b.Height);
      if (placed[i].Step > kLineSpacingSlack * spacings.Smallest(h) * h + 1e-6) continue;
      const double right = frame.Along(a.Origin) + a.Right;
      if (right + kLeastBlank * h + b.FirstWidth > edge) lineEnds.push_back(m_lines[i - 1].LineEnd);
    }
    begin = end;
  }
}
