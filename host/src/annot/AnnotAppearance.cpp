// Normal appearances of markup annotations, drawn from their entries.
#include "annot/AnnotAppearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "as/PDFDocEncoding.h"
#include "font/FontEncodings.h"
#include "font/FontStandard14.h"
#include "runtime/HostImpl.h"

namespace qs::host::annot {
namespace {

// Builds the look of a markup annotation as a form XObject from the entries of its dictionary.
// DrawAppearance checks the subtype, has Draw fill a Drawing with content operators, box, matrix
// and flags, then makes the resources those operators name and stores the stream under /AP.
// DrawLater instead records some kinds as owed, in the undrawn set; DrawUndrawn settles such a
// debt when the Cos layer asks, and RedrawBeforeWrite draws whatever drawnAnnots holds before a
// save. Both procedures are registered by the static initializer at the end. Content is in page
// coordinates under an identity matrix, except for FreeText and Text, which use a local box
// starting at 0 0.
struct Point {
  double x = 0, y = 0;
};

// A number as content text: at most three decimals, no trailing zeros.
std::string Num(double v) {
  // Without this, -0.0004 would print as "-0.000" and be stripped to "-0".
  if (std::fabs(v) < 0.0005) return "0";
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s(text);
  while (s.back() == '0') s.pop_back();
  // The printed point stops the loop above before it reaches whole digits: 100 becomes "100.000",
  // then "100.", then "100", not "1".
  if (s.back() == '.') s.pop_back();
  return s;
}

// A missing key reads as null, which is no number, so it gives the fallback as well.
double NumberOf(QPDFObjectHandle value, double fallback) {
  double v = 0;
  return value.getValueAsNumber(v) ? v : fallback;
}

// All or nothing: one entry that is not a number empties the result, so callers can rely on the
// size and no later number moves to a wrong position.
std::vector<double> Numbers(QPDFObjectHandle array) {
  std::vector<double> out;
  if (!array.isArray()) return out;
  const int n = array.getArrayNItems();
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (!array.getArrayItem(i).getValueAsNumber(v)) return {};
    out.push_back(v);
  }
  return out;
}

// The colour operator for an annotation colour array (/C, /IC): gray, RGB or CMYK; empty
// when the array has no colour.
std::string ColorOp(QPDFObjectHandle color, bool stroke) {
  // The number of components picks the operator, upper case for stroking and lower case for
  // filling: [1 0 0] gives "1 0 0 RG" or "1 0 0 rg". The result has no line end; callers add it,
  // and test for empty to choose their own default.
  const std::vector<double> c = Numbers(color);
  std::string op;
  for (double v : c) op += Num(v) + " ";
  switch (c.size()) {
    case 1:
      return op + (stroke ? "G" : "g");
    case 3:
      return op + (stroke ? "RG" : "rg");
    case 4:
      return op + (stroke ? "K" : "k");
    default:
      return {};
  }
}

// The border width: /BS /W, else the third number of /Border, else 1.
double BorderWidth(QPDFObjectHandle annot) {
  QPDFObjectHandle bs = annot.getKey("/BS");
  // A /W that is present settles the width: if it is not a number it counts as 1 and /Border is
  // not consulted. A negative width becomes 0.
  if (bs.isDictionary() && bs.hasKey("/W")) return std::max(0.0, NumberOf(bs.getKey("/W"), 1));
  const std::vector<double> border = Numbers(annot.getKey("/Border"));
  if (border.size() >= 3) return std::max(0.0, border[2]);
  return 1;
}

std::string Move(Point p) { return Num(p.x) + " " + Num(p.y) + " m\n"; }
std::string Line(Point p) { return Num(p.x) + " " + Num(p.y) + " l\n"; }
// Linear interpolation: t = 0 gives a, t = 1 gives b. The text markup uses it to climb from the
// bottom edge of a quadrilateral towards its top.
Point Mix(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The quadrilaterals of /QuadPoints (x1 y1 ... x4 y4 each: the first two points along one
// side of the marked text, the last two along the other), else the rectangle as one.
std::vector<std::array<Point, 4>> Quads(QPDFObjectHandle annot, double l, double b, double r,
                                        double t) {
  std::vector<std::array<Point, 4>> quads;
  const std::vector<double> q = Numbers(annot.getKey("/QuadPoints"));
  // An incomplete group at the end is ignored: 20 numbers give two quadrilaterals and the last
  // four are dropped.
  for (size_t i = 0; i + 8 <= q.size(); i += 8)
    quads.push_back({Point{q[i], q[i + 1]}, Point{q[i + 2], q[i + 3]}, Point{q[i + 4], q[i + 5]},
                     Point{q[i + 6], q[i + 7]}});
  // The corners follow the order Draw expects: top left, top right, bottom left, bottom right. So
  // q[0] to q[2] is the left edge and q[2] to q[3] the bottom one.
  if (quads.empty()) quads.push_back({Point{l, t}, Point{r, t}, Point{l, b}, Point{r, b}});
  return quads;
}

// Four Bezier curves, counterclockwise from the rightmost point, with control points k times the
// radius away from the end points, which comes very close to a true ellipse. The last curve ends
// where the first began, so the path needs no closing operator to be stroked or filled.
std::string Ellipse(double l, double b, double r, double t) {
  const double k = 0.5523;
  const double cx = (l + r) / 2, cy = (b + t) / 2, rx = (r - l) / 2, ry = (t - b) / 2;
  auto c = [](double x1, double y1, double x2, double y2, double x3, double y3) {
    return Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(x3) + " " + Num(y3) +
           " c\n";
  };
  std::string s = Move({cx + rx, cy});
  s += c(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
  s += c(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
  s += c(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
  s += c(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
  return s;
}

// Text of a PDF text string in WinAnsiEncoding (characters it lacks become '?').
std::string WinAnsiText(const std::string& pdText) {
  std::string out;
  for (char16_t u : PDTextToUnicode(pdText)) {
    if (u == u'\r' || u == u'\n') {
      // Either line end becomes the newline at which WrapText splits paragraphs.
      out += '\n';
    } else if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF)) {
      // In these two ranges the WinAnsi code equals the Unicode value, so the unit can be stored
      // as one byte.
      out += static_cast<char>(u);
    } else {
      out += '?';
    }
  }
  return out;
}

double TextWidth(const std::string& text, double size) {
  const content::Standard14Font* font = content::FindStandard14("Helvetica");
  double width = 0;
  for (unsigned char c : text) {
    const char* glyph = content::kWinAnsiEncoding[c];
    const int w = glyph != nullptr && font != nullptr ? content::Standard14Width(*font, glyph) : -1;
    // Widths are in thousandths of the font size; a code without a known glyph counts as 556. At
    // size 12 that is 556 * 12 / 1000 = 6.672.
    width += (w < 0 ? 556 : w) * size / 1000.0;
  }
  return width;
}

// Lines that fit the width, broken at blanks where one is found.
std::vector<std::string> WrapText(const std::string& text, double size, double width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The comparison includes the end of the text, so an empty text gives one empty line and a text
  // ending in a newline gives an empty last line.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string paragraph = text.substr(start, end - start);
    // Each pass removes at least one character, and a single character is accepted however wide it
    // is. So the loop ends even when the width is zero or negative.
    while (TextWidth(paragraph, size) > width && paragraph.size() > 1) {
      size_t cut = paragraph.size();
      while (cut > 1 && TextWidth(paragraph.substr(0, cut), size) > width) --cut;
      // The search includes position cut itself, so a blank just behind the last fitting character
      // counts: if "ab" of "ab cd" fits, cut stays 2 and the blank is dropped below. A blank at
      // position 0 is passed over, as it would yield an empty line.
      const size_t blank = paragraph.rfind(' ', cut);
      if (blank != std::string::npos && blank > 0) cut = blank;
      lines.push_back(paragraph.substr(0, cut));
      paragraph.erase(0, cut);
      if (!paragraph.empty() && paragraph[0] == ' ') paragraph.erase(0, 1);
    }
    lines.push_back(paragraph);
    start = end + 1;
  }
  return lines;
}

std::string Literal(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    // A bare parenthesis could end the string early or leave it open, and a backslash would start
    // an escape.
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// The font size and fill colour operator of a default appearance string ("/Helv 12 Tf 0 g").
void ReadDA(QPDFObjectHandle da, double& size, std::string& color) {
  // The outputs keep the caller's defaults unless the string sets them, so they must be filled
  // before the call.
  if (!da.isString()) return;
  std::vector<std::string> tokens;
  const std::string text = da.getUTF8Value();
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) tokens.push_back(text.substr(i, j - i));
    i = j;
  }
  // Operands stand before their operator, so each operator looks back over the tokens. "/Helv 12
  // Tf 0 g" gives size 12 and colour "0 g"; if there are several colour operators, the last one
  // wins. The font name is not used.
  for (size_t k = 0; k < tokens.size(); ++k) {
    const std::string& op = tokens[k];
    if (op == "Tf" && k >= 1) size = std::atof(tokens[k - 1].c_str());
    const size_t n = op == "g" ? 1 : op == "rg" ? 3 : op == "k" ? 4 : 0;
    // An operator with too few tokens before it is skipped, which also keeps k - n from going
    // below zero.
    if (n > 0 && k >= n) {
      color.clear();
      for (size_t m = k - n; m < k; ++m) color += tokens[m] + " ";
      color += op;
    }
  }
  // Written as a negation so that a NaN fails too. Zero, which atof also returns for text that is
  // no number, a negative size and anything from 1000 up become 12.
  if (!(size > 0 && size < 1000)) size = 12;
}

// What Draw hands to DrawAppearance. The flags and the opacity decide which resources are made, so
// content that names /Helv must come with font set.
struct Drawing {
  std::string content;
  double bbox[4] = {0, 0, 0, 0};
  double matrix[6] = {1, 0, 0, 1, 0, 0};
  bool font = false;
  bool multiply = false;
  double opacity = 1;
  bool grownRect = false;  // the bounding box is the new /Rect
};

// Local box of a page-rotated annotation: the rectangle turned back by the rotation, and
// the matrix that turns it onto the rectangle.
void RotatedBox(Drawing& d, double w, double h, int rotate) {
  // For a rectangle of 100 by 40 and a rotation of 90 the box is 40 by 100 and the matrix 0 1 -1 0
  // 0 0, which sends (x, y) to (-y, x) and so covers 100 by 40 again. No translation is needed: a
  // viewer moves the transformed box onto /Rect.
  const bool quarter = rotate == 90 || rotate == 270;
  d.bbox[0] = 0;
  d.bbox[1] = 0;
  d.bbox[2] = quarter ? h : w;
  d.bbox[3] = quarter ? w : h;
  const double c = rotate == 180 ? -1 : rotate == 0 ? 1 : 0;
  const double s = rotate == 90 ? 1 : rotate == 270 ? -1 : 0;
  const double m[6] = {c, s, -s, c, 0, 0};
  std::copy(m, m + 6, d.matrix);
}

bool Draw(QPDFObjectHandle annot, const std::string& kind, Drawing& d) {
  const std::vector<double> rect = Numbers(annot.getKey("/Rect"));
  if (rect.size() != 4) return false;
  // The corners of /Rect may come in either order; the code below relies on l <= r and b <= t.
  const double l = std::min(rect[0], rect[2]), r = std::max(rect[0], rect[2]);
  const double b = std::min(rect[1], rect[3]), t = std::max(rect[1], rect[3]);
  d.bbox[0] = l;
  d.bbox[1] = b;
  d.bbox[2] = r;
  d.bbox[3] = t;
  d.opacity = std::clamp(NumberOf(annot.getKey("/CA"), 1), 0.0, 1.0);
  const std::string stroke = ColorOp(annot.getKey("/C"), true);
  const std::string fill = ColorOp(annot.getKey("/C"), false);
  std::string& s = d.content;
  const double w = BorderWidth(annot);

  if (kind == "Highlight") {
    // Multiplying with the page lets the marked text show through the filled colour.
    d.multiply = true;
    s += (fill.empty() ? "1 1 0 rg" : fill) + "\n";
    // The order 0, 1, 3, 2 walks around the outline, because both sides are stored in the same
    // direction; 0, 1, 2, 3 would cross itself. One fill after the loop paints all the
    // quadrilaterals as a single path.
    for (const auto& q : Quads(annot, l, b, r, t))
      s += Move(q[0]) + Line(q[1]) + Line(q[3]) + Line(q[2]) + "h\n";
    s += "f\n";
  } else if (kind == "Underline" || kind == "StrikeOut" || kind == "Squiggly") {
    s += (stroke.empty() ? "0 G" : stroke) + "\n";
    for (const auto& q : Quads(annot, l, b, r, t)) {
      const double height = Distance(q[0], q[2]);
      // A flat quadrilateral has nothing to mark, and its height is a divisor below.
      if (height <= 0) continue;
      const double thick = std::max(0.5, height / 14);
      s += Num(thick) + " w\n";
      if (kind == "StrikeOut") {
        s += Move(Mix(q[2], q[0], 0.5)) + Line(Mix(q[3], q[1], 0.5)) + "S\n";
      } else if (kind == "Underline") {
        // Puts the middle of the line one thickness above the bottom edge: height 14 gives
        // thickness 1 and the fraction 1/14. The cap keeps it in the lower half of very low text.
        const double at = std::min(0.5, thick / height);
        s += Move(Mix(q[2], q[0], at)) + Line(Mix(q[3], q[1], at)) + "S\n";
      } else {
        const double length = Distance(q[2], q[3]);
        // Each step is about a quarter of the height long: height 12 and length 60 give 20 steps.
        // At least two are made, so short marks still bend.
        const int steps = std::max(2, static_cast<int>(length / (height / 4)));
        for (int i = 0; i <= steps; ++i) {
          const Point base = Mix(q[2], q[3], static_cast<double>(i) / steps);
          // Points alternate between 2% and 14% of the height. The offset is taken along the left
          // edge and added to the point on the bottom edge, so the zigzag follows rotated text.
          const Point up = Mix(q[2], q[0], i % 2 == 0 ? 0.02 : 0.14);
          const Point p{base.x + up.x - q[2].x, base.y + up.y - q[2].y};
          s += i == 0 ? Move(p) : Line(p);
        }
        s += "S\n";
      }
    }
  } else if (kind == "Square" || kind == "Circle") {
    const std::string interior = ColorOp(annot.getKey("/IC"), false);
    // Insets the path by half the stroke so that its outer edge meets the rectangle: width 2 moves
    // each side in by 1. The limits keep a wide border from turning the path inside out.
    const double half = std::min({w / 2, (r - l) / 2, (t - b) / 2});
    const double x0 = l + half, y0 = b + half, x1 = r - half, y1 = t - half;
    const std::string path = kind == "Square" ? Num(x0) + " " + Num(y0) + " " + Num(x1 - x0) + " " +
                                                    Num(y1 - y0) + " re\n"
                                              : Ellipse(x0, y0, x1, y1);
    const bool stroked = w > 0 && !stroke.empty();
    if (!interior.empty()) s += interior + "\n";
    if (stroked) s += stroke + "\n" + Num(w) + " w\n";
    // B fills and strokes, f fills, S strokes, and n ends the path unpainted. Unlike the other
    // kinds there is no default colour: without /C there is no outline.
    s += path + (!interior.empty() ? (stroked ? "B\n" : "f\n") : (stroked ? "S\n" : "n\n"));
  } else if (kind == "Ink" || kind == "Line" || kind == "Polygon" || kind == "PolyLine") {
    std::vector<std::vector<double>> paths;
    if (kind == "Ink") {
      QPDFObjectHandle list = annot.getKey("/InkList");
      for (int i = 0; list.isArray() && i < list.getArrayNItems(); ++i)
        paths.push_back(Numbers(list.getArrayItem(i)));
    } else {
      paths.push_back(Numbers(annot.getKey(kind == "Line" ? "/L" : "/Vertices")));
    }
    // Round caps and joins; the caps are also what makes a path of one point visible.
    s += (stroke.empty() ? "0 G" : stroke) + "\n" + Num(w) + " w 1 J 1 j\n";
    // A rectangle without width or height (a straight stroke's box) grows to hold the
    // stroke; any other is kept as it was set.
    double x0 = l, y0 = b, x1 = r, y1 = t;
    for (const auto& p : paths) {
      for (size_t i = 0; i + 1 < p.size(); i += 2) {
        x0 = std::min(x0, p[i] - w / 2);
        x1 = std::max(x1, p[i] + w / 2);
        y0 = std::min(y0, p[i + 1] - w / 2);
        y1 = std::max(y1, p[i + 1] + w / 2);
      }
    }
    // A line from 50 100 to 150 100 of width 2 in a rectangle without height gives the box 49 99
    // 151 101. DrawAppearance then writes that box to /Rect, as the two must agree for the drawing
    // to keep its scale.
    if ((r - l <= 0 || t - b <= 0) && (x0 < l || y0 < b || x1 > r || y1 > t)) {
      d.bbox[0] = x0;
      d.bbox[1] = y0;
      d.bbox[2] = x1;
      d.bbox[3] = y1;
      d.grownRect = true;
    }
    for (const auto& p : paths) {
      if (p.size() < 2) continue;
      s += Move({p[0], p[1]});
      // A single point gets a line to itself, which the round caps paint as a dot.
      if (p.size() < 4) s += Line({p[0], p[1]});
      for (size_t i = 2; i + 1 < p.size(); i += 2) s += Line({p[i], p[i + 1]});
      if (kind == "Polygon") s += "h\n";
    }
    s += "S\n";
  } else if (kind == "FreeText") {
    QPDFObjectHandle it = annot.getKey("/IT");
    const bool typewriter = it.isName() && it.getName() == "/FreeTextTypeWriter";
    // The remainder keeps its sign, so 360 is added and the remainder taken again in the call
    // below: -90 becomes 270.
    const int rotate = static_cast<int>(NumberOf(annot.getKey("/Rotate"), 0)) % 360;
    RotatedBox(d, r - l, t - b, (rotate + 360) % 360);
    const double bw = d.bbox[2], bh = d.bbox[3];
    double size = 12;
    std::string textColor = typewriter && !fill.empty() ? fill : "0 g";
    // Must follow the defaults above: a colour in /DA replaces them, and a /DA without one leaves
    // them standing.
    ReadDA(annot.getKey("/DA"), size, textColor);
    if (!typewriter && w > 0) {
      s += (stroke.empty() ? "0 G" : stroke) + "\n" + Num(w) + " w\n";
      s += Num(w / 2) + " " + Num(w / 2) + " " + Num(bw - w) + " " + Num(bh - w) + " re S\n";
    }
    QPDFObjectHandle contents = annot.getKey("/Contents");
    // The raw string bytes are passed on, since WinAnsiText does the decoding itself.
    const std::string text = contents.isString() ? WinAnsiText(contents.getStringValue()) : "";
    const double pad = 2 + (typewriter ? 0 : w);
    s += "q " + Num(pad) + " " + Num(pad) + " " + Num(std::max(0.0, bw - 2 * pad)) + " " +
         Num(std::max(0.0, bh - 2 * pad)) + " re W n\nBT\n/Helv " + Num(size) + " Tf\n" +
         textColor + "\n";
    // The first baseline lies 0.718 of the font size under the padded top: height 100, padding 3
    // and size 10 give 89.82.
    double y = bh - pad - size * 0.718;
    bool first = true;
    for (const std::string& line : WrapText(text, size, bw - 2 * pad)) {
      if (first) {
        s += Num(pad) + " " + Num(y) + " Td\n";
        first = false;
      } else {
        // Td moves relative to the start of the previous line, so only the first line gets a full
        // position and later ones just step down by 1.15 times the size.
        s += "0 " + Num(-size * 1.15) + " Td\n";
      }
      s += Literal(line) + " Tj\n";
      y -= size * 1.15;
    }
    s += "ET Q\n";
    d.font = true;
  } else if (kind == "Text") {
    // A note: a sheet with three lines of writing. Viewers keep notes upright on rotated
    // pages themselves (they treat them as not rotating), so the sheet is drawn unrotated.
    RotatedBox(d, r - l, t - b, 0);
    const double bw = d.bbox[2], bh = d.bbox[3];
    s += (fill.empty() ? "1 1 0 rg" : fill) + "\n0 G 0.6 w\n";
    // The inset of 0.3 is half the line width of 0.6, which keeps the whole outline inside the
    // box.
    s += "0.3 0.3 " + Num(bw - 0.6) + " " + Num(bh - 0.6) + " re B\n";
    for (int i = 1; i <= 3; ++i) {
      // The lines lie at three quarters, half and a quarter of the height.
      const double y = bh * (1 - i / 4.0);
      s += Num(bw * 0.2) + " " + Num(y) + " m " + Num(bw * 0.8) + " " + Num(y) + " l S\n";
    }
  } else {
    // Reached by a kind that IsDrawnKind lists but no branch above handles; the annotation then
    // stays as it was.
    return false;
  }
  return true;
}

QPDFObjectHandle Array(const double* values, int n) {
  std::vector<QPDFObjectHandle> items;
  for (int i = 0; i < n; ++i) items.push_back(QPDFObjectHandle::newReal(Num(values[i])));
  return QPDFObjectHandle::newArray(items);
}

}  // namespace

// Takes the subtype without its slash. A kind added here needs a branch in Draw as well.
bool IsDrawnKind(const std::string& subtype) {
  static const char* const kinds[] = {"Highlight", "Underline", "StrikeOut", "Squiggly",
                                      "Square",    "Circle",    "Ink",       "Line",
                                      "Polygon",   "PolyLine",  "FreeText",  "Text"};
  return std::any_of(std::begin(kinds), std::end(kinds),
                     [&](const char* kind) { return subtype == kind; });
}

bool DrawAppearance(PDDocRec& doc, QPDFObjectHandle annot) {
  if (!annot.isDictionary()) return false;
  QPDFObjectHandle subtype = annot.getKey("/Subtype");
  if (!subtype.isName()) return false;
  const std::string kind = subtype.getName().substr(1);
  if (!IsDrawnKind(kind)) return false;
  Drawing d;
  // Up to here the annotation has only been read, so a failure leaves it unchanged.
  if (!Draw(annot, kind, d)) return false;

  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  std::string content = d.content;
  if (d.opacity < 1 || d.multiply) {
    QPDFObjectHandle gs = QPDFObjectHandle::newDictionary();
    gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    if (d.opacity < 1) {
      // /CA applies to stroking and /ca to filling; both are set so that outline and interior fade
      // alike.
      gs.replaceKey("/CA", QPDFObjectHandle::newReal(Num(d.opacity)));
      gs.replaceKey("/ca", QPDFObjectHandle::newReal(Num(d.opacity)));
    }
    if (d.multiply) gs.replaceKey("/BM", QPDFObjectHandle::newName("/Multiply"));
    QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
    states.replaceKey("/GS0", gs);
    resources.replaceKey("/ExtGState", states);
    // The state has to be set before the first painting operator to apply to the whole drawing.
    content = "/GS0 gs\n" + content;
  }
  if (d.font) {
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/Helv", font);
    resources.replaceKey("/Font", fonts);
  }

  // A stream this host drew before is filled again; any other appearance is replaced.
  QPDFObjectHandle ap = annot.getKey("/AP");
  QPDFObjectHandle stream = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
  const bool ours = annot.isIndirect() && doc.drawnAnnots.count(annot.getObjGen()) != 0;
  // Filling the same stream again keeps its object number, so repeated drawing does not add a new
  // object to the file each time.
  if (!(ours && stream.isStream())) stream = QPDFObjectHandle::newStream(doc.cos->qpdf.get());
  // The content is plain, so the null filter and parameters keep a refilled stream from being read
  // with those of its former data.
  stream.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/FormType", QPDFObjectHandle::newInteger(1));
  dict.replaceKey("/BBox", Array(d.bbox, 4));
  dict.replaceKey("/Matrix", Array(d.matrix, 6));
  dict.replaceKey("/Resources", resources);
  // A fresh dictionary also drops any /D and /R appearances, which would still show the old look.
  QPDFObjectHandle newAp = QPDFObjectHandle::newDictionary();
  newAp.replaceKey("/N", stream);
  annot.replaceKey("/AP", newAp);
  if (d.grownRect) annot.replaceKey("/Rect", Array(d.bbox, 4));
  // /AS selects among several named states; /N is now a single stream.
  annot.removeKey("/AS");
  // Both sets are keyed by object number, so a direct dictionary is drawn but not remembered for
  // the next save.
  if (annot.isIndirect()) {
    doc.drawnAnnots.insert(annot.getObjGen());
    doc.cos->undrawn.erase(annot.getObjGen());
  }
  return true;
}

bool DrawLater(PDDocRec& doc, QPDFObjectHandle annot) {
  // Ink, Line, Polygon and PolyLine must stay off this list: their drawing can change /Rect, and a
  // caller reading it before the drawing was made would see the old one.
  static const char* const later[] = {"Square",    "Circle",    "Highlight",
                                      "Underline", "StrikeOut", "Squiggly"};
  QPDFObjectHandle subtype = annot.isDictionary() ? annot.getKey("/Subtype") : annot;
  const std::string kind = subtype.isName() ? subtype.getName().substr(1) : std::string();
  const bool owed = annot.isIndirect() && std::any_of(std::begin(later), std::end(later),
                                                      [&](const char* k) { return kind == k; });
  if (!owed) return DrawAppearance(doc, annot);
  // Two records with different uses: drawnAnnots has the save draw it, undrawn has a reader of the
  // appearance trigger the drawing first.
  doc.drawnAnnots.insert(annot.getObjGen());
  doc.cos->undrawn.insert(annot.getObjGen());
  return true;
}

namespace {

// An owed drawing, when the Cos calls need it.
void DrawUndrawn(CosDocRec& cos, QPDFObjectHandle annot) {
  // Cleared before drawing because DrawAppearance clears it only on success; an annotation without
  // a usable /Rect would otherwise stay owed.
  if (annot.isIndirect()) cos.undrawn.erase(annot.getObjGen());
  if (cos.pdDoc != nullptr) DrawAppearance(*cos.pdDoc, annot);
}

// Before a document is written, every annotation drawn here is drawn again from its
// entries as they are now (and every owed drawing is made).
void RedrawBeforeWrite(PDDocRec& doc) {
  // Loops over a copy, since the body erases from drawnAnnots and DrawAppearance inserts into it.
  for (const QPDFObjGen& og :
       std::vector<QPDFObjGen>(doc.drawnAnnots.begin(), doc.drawnAnnots.end())) {
    QPDFObjectHandle annot = doc.cos->qpdf->getObject(og);
    if (annot.isDictionary()) {
      DrawAppearance(doc, annot);
    } else {
      // The object is no longer a dictionary, so there is nothing left to draw and it is
      // forgotten.
      doc.drawnAnnots.erase(og);
    }
  }
}

// Exists for its side effects: the comma expression makes both registrations during static
// initialization and then yields true.
const bool kInstalled =
    (pd::AddBeforeWriteHook(RedrawBeforeWrite), cos::SetDrawUndrawnProc(DrawUndrawn), true);

}  // namespace

}  // namespace qs::host::annot
