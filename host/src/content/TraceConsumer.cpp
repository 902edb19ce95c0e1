// The trace consumer.
#include "content/TraceConsumer.h"

#include <platform/Unicode.h>

namespace qs::host::content {

// Prints content events as indented text lines that can be compared. The handlers build their text
// with the format helpers and pass it to Line, which alone appends to the output. Text objects,
// marked content and entered forms share one depth counter, so begin and end events must balance
// for the indentation to hold.
std::string FormatMatrix(const Matrix& m, int decimals) {
  return "[" + FormatNumber(m.a, decimals) + " " + FormatNumber(m.b, decimals) + " " +
         FormatNumber(m.c, decimals) + " " + FormatNumber(m.d, decimals) + " " +
         FormatNumber(m.e, decimals) + " " + FormatNumber(m.f, decimals) + "]";
}

std::string FormatRect(const Rect& r, int decimals) {
  // An invalid rectangle prints as empty brackets, which keeps it distinct from a valid one of
  // zero size.
  if (!r.valid) return "[]";
  return "[" + FormatNumber(r.left, decimals) + " " + FormatNumber(r.bottom, decimals) + " " +
         FormatNumber(r.right, decimals) + " " + FormatNumber(r.top, decimals) + "]";
}

std::string Utf8(const std::u16string& text) { return qs::platform::Utf16ToUtf8(text); }

void TraceConsumer::Line(const std::string& text) {
  // Two spaces for each open level: at depth 2 a line starts with four.
  out_.append(static_cast<size_t>(depth_) * 2, ' ');
  out_ += text;
  out_ += '\n';
}

void TraceConsumer::BeginText(const GraphicsState&) {
  Line("BT");
  ++depth_;
}

void TraceConsumer::EndText(const GraphicsState&) {
  // The depth drops before the line is written, so that ET lines up with its BT.
  --depth_;
  Line("ET");
}

void TraceConsumer::Text(const TextEvent& event) {
  const TextState& ts = event.state->text;
  // Scaling is kept as a fraction and printed as the percentage Tz takes: 0.5 prints as 50.
  std::string line = event.op + " font " + (ts.font.name.empty() ? "(none)" : ts.font.name) + " " +
                     FormatNumber(ts.size, 3) + " Tc " + FormatNumber(ts.charSpace, 3) + " Tw " +
                     FormatNumber(ts.wordSpace, 3) + " Tz " + FormatNumber(ts.hscale * 100, 3) +
                     " Ts " + FormatNumber(ts.rise, 3) + " Tr " + std::to_string(ts.render) +
                     " tm " + FormatMatrix(event.tm);
  Line(line);
  for (const PlacedGlyph& g : event.glyphs) {
    // A question mark stands for a character whose text is unknown; one that its font maps to no
    // character prints as an empty string instead.
    std::string text = g.ch->text.empty() && !g.ch->noCharacter ? "?" : Utf8(g.ch->text);
    Line("  glyph " + std::to_string(g.ch->code) + " \"" + text + "\" box " + FormatRect(g.box) +
         (g.adjust != 0 ? " adjust " + FormatNumber(g.adjust, 3) : "") +
         (g.ch->estimated ? " estimated" : ""));
  }
}

void TraceConsumer::Path(const PathEvent& event) {
  // Only the number of segments is printed, so two paths that differ just in coordinates give the
  // same line.
  std::string line = "path " + event.paint + (event.clip.empty() ? "" : " clip " + event.clip) +
                     " ctm " + FormatMatrix(event.state->ctm) + " segments " +
                     std::to_string(event.path.size());
  Line(line);
}

void TraceConsumer::Image(const ImageEvent& event) {
  Line(std::string("image ") + (event.xobject.name.empty() ? "inline" : event.xobject.name) +
       " ctm " + FormatMatrix(event.state->ctm));
}

void TraceConsumer::BeginForm(const FormEvent& event) {
  Line("form " + event.xobject.name + " ctm " + FormatMatrix(event.state->ctm) + " matrix " +
       FormatMatrix(event.formMatrix));
  // Without entering forms there is no content to indent, and EndForm returns early on the same
  // flag; the two tests must agree or the depth drifts.
  if (entersForms_) ++depth_;
}

void TraceConsumer::EndForm(const FormEvent&) {
  if (!entersForms_) return;
  --depth_;
  Line("end form");
}

void TraceConsumer::Shading(const ShadingEvent& event) {
  Line(event.op + " " + event.resource.name);
}

void TraceConsumer::BeginMarked(const MarkedEvent& event) {
  Line(event.op + " " + event.tag +
       (event.properties.name.empty() ? "" : " " + event.properties.name) +
       (event.inlineProperties.isDictionary() ? " " + event.inlineProperties.unparse() : ""));
  ++depth_;
}

void TraceConsumer::EndMarked() {
  --depth_;
  Line("EMC");
}

void TraceConsumer::MarkPoint(const MarkedEvent& event) { Line(event.op + " " + event.tag); }

void TraceConsumer::Raw(const RawEvent& event) {
  std::string line = "raw " + event.op;
  for (QPDFObjectHandle operand : event.operands) line += " " + operand.unparse();
  Line(line);
}

void TraceConsumer::Warning(const std::string& what) { Line("warning: " + what); }

}  // namespace qs::host::content
