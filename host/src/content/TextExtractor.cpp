// Text extraction from the element tree.
#include "content/TextExtractor.h"

#include <set>
#include <utility>
#include <vector>

#include "as/PDFDocEncoding.h"
#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "content/TextLayout.h"

namespace qs::host::content {
namespace {

// The /ActualText of a marked-content sequence's properties (given inline or named in the
// resources), decoded; false when it has none.
bool ReplacementText(const MarkedEvent& marked, std::u16string& text) {
  QPDFObjectHandle dict =
      marked.inlineProperties.isDictionary() ? marked.inlineProperties : marked.properties.object;
  if (!dict.isDictionary()) return false;
  QPDFObjectHandle value = dict.getKey("/ActualText");
  if (!value.isString()) return false;
  text = PDTextToUnicode(value.getStringValue());
  return true;
}

class Walk {
 public:
  explicit Walk(ExtractedText& out) : out_(out) {}

  // Each font's count of characters without a Unicode value becomes a warning, so that
  // text read as U+FFFD is never taken for text read right.
  void WarnUnmapped() {
    for (const auto& [font, count] : unmapped_) {
      std::string name = "(unknown)";
      if (font != nullptr) {
        QPDFObjectHandle dict = font->Dict();
        name = dict.isIndirect() ? dict.getObjGen().unparse(' ') + " R" : "direct";
        if (!font->BaseFont().empty()) name += " (" + font->BaseFont() + ")";
      }
      out_.warnings.push_back(std::to_string(count) + " characters of font " + name +
                              " have no known Unicode value; they read U+FFFD");
    }
  }

  void Content(PDEContentRec& content, const Matrix& toStart) {
    for (PDEElementRec* e : content.elems) {
      if (e->type == kPDEText) {
        Text(static_cast<PDETextRec&>(*e), toStart);
      } else if (e->type == kPDEForm) {
        Form(static_cast<PDEFormRec&>(*e), toStart);
      } else if (e->type == kPDEContainer && !inReplacement_) {
        Container(static_cast<PDEContainerRec&>(*e), toStart);
      } else if (PDEContentRec* inner = HeldContent(*e)) {
        Content(*inner, toStart);
      }
    }
  }

 private:
  // A sequence with a replacement text stands for everything it draws, nested sequences
  // and forms included.
  void Container(PDEContainerRec& container, const Matrix& toStart) {
    PDEContentRec* inner = HeldContent(container);
    if (inner == nullptr) return;
    ReplacementSpan span;
    if (!ReplacementText(container.marked, span.text)) {
      Content(*inner, toStart);
      return;
    }
    span.first = out_.chars.size();
    inReplacement_ = true;
    Content(*inner, toStart);
    inReplacement_ = false;
    span.end = out_.chars.size();
    if (span.end > span.first) out_.replacements.push_back(std::move(span));
  }

  void Text(PDETextRec& text, const Matrix& toStart) {
    int index = 0;
    for (size_t r = 0; r < text.runs.size(); ++r) {
      const PDETextRec::Run& run = text.runs[r];
      const Matrix ctm = run.gs->ctm.Then(toStart);
      // Text space to the start space, for displacements (a glyph's offset only translates).
      const Matrix textToStart = run.Tm().Then(ctm);
      const auto glyphs = text.Glyphs(run);
      for (size_t g = 0; g < glyphs.size(); ++g, ++index) {
        const PDETextRec::Glyph& glyph = glyphs[g];
        const Point offset = run.Offset(glyph);
        const GlyphLayout layout = LayoutGlyph(
            run.gs->text, *glyph.ch, Matrix::Translate(offset.x, offset.y).Then(run.Tm()), ctm);
        ExtractedChar ch;
        ch.text = glyph.ch->text;
        ch.box = layout.box;
        ch.trm = layout.trm;
        ch.glyphBox = layout.glyph;
        ch.advance = textToStart.ApplyVector(layout.advance);
        ch.estimated = glyph.ch->estimated;
        ch.render = run.gs->text.render;
        ch.element = &text;
        ch.run = static_cast<int>(r);
        ch.glyph = static_cast<int>(g);
        ch.index = index;
        ch.toStart = toStart;
        if (ch.text.empty()) CountUnmapped(run.gs->text.fontObject.get());
        out_.chars.push_back(std::move(ch));
      }
    }
  }

  void CountUnmapped(const Font* font) {
    for (auto& [known, count] : unmapped_) {
      if (known == font) {
        ++count;
        return;
      }
    }
    unmapped_.emplace_back(font, 1);
  }

  // A form's content draws in the form's space: its /Matrix, then the CTM at the Do.
  void Form(PDEFormRec& form, const Matrix& toStart) {
    QPDFObjectHandle stream = form.xobject.object;
    const QPDFObjGen og = stream.isStream() ? stream.getObjGen() : QPDFObjGen();
    if (active_.size() >= static_cast<size_t>(ContentInterpreter::kMaxFormDepth) ||
        (og.isIndirect() && active_.count(og) != 0)) {
      out_.warnings.push_back("form " + form.xobject.name +
                              " draws itself or nests too deep; not entered");
      return;
    }
    PDEContentRec* inner = InnerContent(form);
    if (inner == nullptr) return;
    active_.insert(og);
    Content(*inner, form.formMatrix.Then(form.gs->ctm).Then(toStart));
    active_.erase(og);
  }

  ExtractedText& out_;
  std::multiset<QPDFObjGen> active_;
  bool inReplacement_ = false;

  // Characters whose Unicode value no font says, by font in the order first met.
  std::vector<std::pair<const Font*, int>> unmapped_;
};

}  // namespace

namespace {

// The characters of the content's own text (not of its forms), to size the list once.
size_t CountChars(const PDEContentRec& content) {
  size_t n = 0;
  for (const PDEElementRec* e : content.elems) {
    if (e->type == kPDEText) {
      for (const PDETextRec::Run& run : static_cast<const PDETextRec*>(e)->runs) n += run.Count();
    } else if (e->type == kPDEContainer || e->type == kPDEGroup) {
      if (const PDEContentRec* inner = HeldContent(*e)) n += CountChars(*inner);
    }
  }
  return n;
}

}  // namespace

ExtractedText ExtractText(PDEContentRec& content) {
  ExtractedText out;
  out.chars.reserve(CountChars(content));
  Walk walk(out);
  walk.Content(content, Matrix{});
  walk.WarnUnmapped();
  return out;
}

}  // namespace qs::host::content
