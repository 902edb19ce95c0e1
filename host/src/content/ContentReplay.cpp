// Replaying the element tree as content events.
#include "content/ContentReplay.h"

#include "content/TextLayout.h"

namespace qs::host::content {
namespace {

// The texts a marked-content sequence may give in place of what it draws: a replacement
// text, an alternate description, an expansion. Once what the sequence holds was edited
// (characters removed or replaced, elements taken out) they no longer describe it, and a
// removed text must not stay readable through them: they are left out when it is written.
const char* const kReplacementTextKeys[] = {"/ActualText", "/Alt", "/E"};

// Gives back the event untouched unless its dictionary holds one of the keys. The keys are removed
// from a shallow copy, so the dictionary in the document, which other sequences may name too,
// keeps its entries.
MarkedEvent WithoutReplacementTexts(const MarkedEvent& marked) {
  QPDFObjectHandle dict =
      marked.inlineProperties.isDictionary() ? marked.inlineProperties : marked.properties.object;
  if (!dict.isDictionary()) return marked;
  bool found = false;
  for (const char* key : kReplacementTextKeys) found = found || dict.hasKey(key);
  if (!found) return marked;
  MarkedEvent out = marked;
  out.inlineProperties = dict.shallowCopy();
  for (const char* key : kReplacementTextKeys) out.inlineProperties.removeKey(key);
  // The stripped copy now travels inline. A named resource left here would still lead to the full
  // dictionary and its texts.
  out.properties = Resource{};
  return out;
}

}  // namespace

// Sends the events in element order, going down into containers and groups by recursion. A form's
// content is not walked here: the XObject of its event stands for it.
void ReplayContent(PDEContentRec& content, ContentConsumer& consumer, const FormResolver& forms) {
  const bool boxes = consumer.NeedsGlyphBoxes();
  std::vector<PlacedGlyph> glyphs;  // one list, its storage reused by every run
  for (PDEElementRec* e : content.elems) {
    switch (e->type) {
      case kPDEText: {
        auto* text = static_cast<PDETextRec*>(e);
        // front() and back() below need a run, so a text without runs sends not even an empty
        // BeginText/EndText pair.
        if (text->runs.empty()) break;
        consumer.BeginText(*text->runs.front().gs);
        for (PDETextRec::Run& run : text->runs) {
          // Each run becomes one event with its own state and matrix. The list is moved in here
          // and moved back after the call, so its storage survives from run to run.
          TextEvent event{run.gs, run.Tm(), std::move(glyphs), "TJ"};
          event.glyphs.clear();
          event.glyphs.reserve(run.Count());
          for (const PDETextRec::Glyph& g : text->Glyphs(run)) {
            PlacedGlyph& placed = event.glyphs.emplace_back();
            placed.ch = g.ch;
            // A glyph stores one distance; the run's font decides the axis: 500 becomes (500, 0)
            // in a horizontal font and (0, 500) in a vertical one.
            placed.offset = run.Offset(g);
            if (!boxes) continue;
            // The glyph's own origin: an offset of (10, 0) under a text matrix that only moves by
            // (100, 700) puts it at (110, 700).
            const GlyphLayout layout = LayoutGlyph(
                run.gs->text, *g.ch,
                Matrix::Translate(placed.offset.x, placed.offset.y).Then(event.tm), run.gs->ctm);
            placed.trm = layout.trm;
            placed.box = layout.box;
          }
          consumer.Text(event);
          glyphs = std::move(event.glyphs);
        }
        consumer.EndText(*text->runs.back().gs);
        break;
      }
      case kPDEPath: {
        auto* path = static_cast<PDEPathRec*>(e);
        consumer.Path(PathEvent{path->gs, path->path, path->paint, ""});
        break;
      }
      case kPDEImage: {
        auto* image = static_cast<PDEImageRec*>(e);
        consumer.Image(ImageEvent{image->gs, image->xobject, image->inlineDict,
                                  image->xobject.name.empty() ? &image->inlineData : nullptr,
                                  image->inlineColorSpace});
        break;
      }
      case kPDEForm: {
        auto* form = static_cast<PDEFormRec*>(e);
        // With an empty resolver the form is drawn with the XObject it was read with.
        const Resource xobject = forms ? forms(*form) : form->xobject;
        FormEvent event{form->gs, xobject, form->formMatrix};
        consumer.BeginForm(event);
        consumer.EndForm(event);
        break;
      }
      case kPDEContainer: {
        auto* container = static_cast<PDEContainerRec*>(e);
        // Checked over the whole content, so an edit deep inside strips the texts of each
        // container around it.
        const bool edited = container->content != nullptr && ContentEdited(*container->content);
        consumer.BeginMarked(edited ? WithoutReplacementTexts(container->marked)
                                    : container->marked);
        // Without content the sequence is still opened and closed, which keeps the marks balanced.
        if (container->content != nullptr) ReplayContent(*container->content, consumer, forms);
        consumer.EndMarked();
        break;
      }
      case kPDEGroup: {
        auto* group = static_cast<PDEGroupRec*>(e);
        if (group->content != nullptr) ReplayContent(*group->content, consumer, forms);
        break;
      }
      // Both kinds share one event; its operator tells them apart.
      case kPDEShading:
      case kPDEXObject: {
        auto* other = static_cast<PDEOtherRec*>(e);
        consumer.Shading(ShadingEvent{other->gs, other->resource, other->op});
        break;
      }
      case kPDEPlace:
        consumer.MarkPoint(static_cast<PDEOtherRec*>(e)->marked);
        break;
      case kPDEUnknown: {
        auto* other = static_cast<PDEOtherRec*>(e);
        consumer.Raw(RawEvent{other->gs, other->op, other->operands});
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace qs::host::content
