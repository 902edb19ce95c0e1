// The PDFEditWrite calls on content lists and elements, writing content back, and setting
// a page's content.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/Pipeline.hh>

#include <host/HostTestHooks.h>

#include "content/ContentReplay.h"
#include "content/PageContent.h"
#include "content/WriterConsumer.h"
#include "cos/CosValues.h"
#include "pd/PDImpl.h"
#include "pdedit/ClipSteps.h"
#include "pdedit/SysFonts.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace content {

namespace {

// The stream holds the content compressed as it was written, the bytes the document's
// writer would have made of it, and the writer takes them as they are: a page of many runs
// writes megabytes of content, held as a few hundred kilobytes until the document is saved.
QPDFObjectHandle NewStream(QPDF& qpdf, std::string deflated) {
  QPDFObjectHandle stream = qpdf.newStream();
  stream.replaceStreamData(deflated, QPDFObjectHandle::newName("/FlateDecode"),
                           QPDFObjectHandle::newNull());
  stream.setFilterOnWrite(false);
  return stream;
}

// The entries of a form's dictionary that its rewritten stream keeps: all but those of the
// old stream's data and those that describe or hold its old content (application data,
// metadata, a proxy of it, a reference to an outside copy, data kept in an outside file):
// they would keep what was edited away. A layer (/OC), the box, the matrix, the group and
// the structure entries stay, so nothing hidden or clipped comes to light.
void KeepFormEntries(QPDFObjectHandle old, QPDFObjectHandle dict) {
  static const std::set<std::string> kDropped = {
      "/Length",    "/Filter",    "/DecodeParms", "/DL",  "/F",   "/FFilter",     "/FDecodeParms",
      "/Resources", "/PieceInfo", "/Metadata",    "/OPI", "/Ref", "/LastModified"};
  for (auto& [key, value] : old.ditems())
    if (kDropped.count(key) == 0) dict.replaceKey(key, value);
}

// A form whose content was edited becomes a new form XObject (others keep theirs, so a
// form drawn on many pages is not copied for each). A form whose content was cut (it closes
// a cycle) becomes an empty one: the form around it is being rewritten, and the old form
// would bring back everything that was edited away inside it.
Resource WriteForm(PDEFormRec& form, CosDocRec& doc) {
  if (form.content == nullptr || (!form.content->cut && !ContentEdited(*form.content)))
    return form.xobject;
  QPDFObjectHandle old = form.xobject.object;
  WrittenContent written = WriteContent(*form.content, doc);
  QPDFObjectHandle dict = written.stream.getDict();
  if (old.isStream()) KeepFormEntries(old.getDict(), dict);
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/Resources", written.resources);
  return Resource{form.xobject.name.empty() ? "/Fm" : form.xobject.name, written.stream};
}

// A new image XObject gets its stream in the file it is written into (again when it is
// written into another file).
void PlaceNewImage(PDEImageRec& image, QPDF& qpdf) {
  if (!image.newXObject) return;
  if (!image.xobject.name.empty() && image.xobject.object.getOwningQPDF() == &qpdf) return;
  QPDFObjectHandle stream = qpdf.newStream();
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  QPDFObjectHandle filter = QPDFObjectHandle::newNull();
  for (auto& [key, value] : image.inlineDict.ditems()) {
    if (key == "/Filter")
      filter = value;
    else if (value.isIndirect())  // a soft mask
      dict.replaceKey(key, value.getOwningQPDF() == &qpdf ? value : cos::CopyForeign(qpdf, value));
    else
      dict.replaceKey(key, value.shallowCopy());
  }
  stream.replaceStreamData(image.inlineData, filter.isNull() ? filter : filter.shallowCopy(),
                           QPDFObjectHandle::newNull());
  image.xobject = Resource{"/Im", stream};
}

// Runs in fonts made from system fonts name the font's object in the document written to:
// one object per font and document, brought up to date with every glyph that document's
// content uses. Runs
// in other fonts made in memory (direct dictionaries: new standard-14 fonts) name the
// document's indirect copy, as every font a document's resources name usually is. New image
// XObjects get their streams in the document.
void ResolveSystemFonts(PDEContentRec& content, CosDocRec& doc) {
  for (PDEElementRec* e : content.elems) {
    if (e->type == kPDEText) {
      auto& text = *static_cast<PDETextRec*>(e);
      // A state found to need nothing: the runs that share it need nothing either.
      const PDETextRec::Run* settled = nullptr;
      for (PDETextRec::Run& run : text.runs) {
        if (settled != nullptr && run.gs.Shares(settled->gs)) continue;
        const TextState& ts = run.gs->text;
        QPDFObjectHandle object = ts.font.object;
        EmbeddedFont* font = EmbeddedFont::Of(ts.fontObject.get());
        if (font != nullptr) {
          for (const PDETextRec::Glyph& g : text.Glyphs(run))
            font->UseIn(doc, g.ch->cid, g.ch->text);
          object = font->ObjectFor(doc);
        } else if (ts.fontObject && ts.font.object.isDictionary() && !ts.font.object.isIndirect()) {
          object = DocContent::Of(doc)->IndirectFont(ts.fontObject, ts.font.object);
        }
        // The state may be shared with runs of other documents: a change is the run's own.
        if (!Resource::SameHandle(object, ts.font.object)) {
          run.gs.Write().text.font.object = object;
        } else if (font == nullptr) {
          settled = &run;
        }
      }
    } else if (e->type == kPDEImage) {
      PlaceNewImage(*static_cast<PDEImageRec*>(e), *doc.qpdf);
    }
    // A form's content is resolved when it is written as a form of its own.
    PDEContentRec* inner = e->type == kPDEForm ? nullptr : HeldContent(*e);
    if (inner != nullptr) ResolveSystemFonts(*inner, doc);
  }
}

}  // namespace

bool ContentEdited(PDEContentRec& content) {
  if (content.changed) return true;
  for (PDEElementRec* e : content.elems) {
    if (e->edited) return true;
    PDEContentRec* inner = HeldContent(*e);
    if (inner != nullptr && ContentEdited(*inner)) return true;
  }
  return false;
}

WrittenContent WriteContent(PDEContentRec& content, CosDocRec& doc) {
  FaultPoint(HostFault::ContentWrite);
  ResolveSystemFonts(content, doc);
  WriterConsumer writer;
  writer.DeflateAsWritten();
  ReplayContent(content, writer, [&](PDEFormRec& form) { return WriteForm(form, doc); });
  writer.Finish();
  return WrittenContent{NewStream(*doc.qpdf, writer.TakeDeflated()), writer.Resources()};
}

}  // namespace content

ASUns32 HostContentObjectCount() { return PDEObjectRec::Live().load(); }
std::uint64_t HostTextRunSteps() { return content::TextRunSteps(); }
std::uint64_t HostPageContentReads() { return content::PageContentReads(); }

namespace impl {

using namespace qs::host::content;

void PDEAcquire(PDEObject object) {
  if (object == nullptr) Raise(kASErrBadParameter, "PDEAcquire: no object");
  content::Acquire(object);
}

void PDERelease(PDEObject object) { content::Release(object); }

PDEContent PDEContentCreate() { return new PDEContentRec; }

// Inserts the element after the one at `addAfterIndex` (kPDEBeforeFirst puts it first,
// kPDEAfterLast or any index past the end appends); the content takes its own reference.
void PDEContentAddElem(PDEContent content, ASInt32 addAfterIndex, PDEElement element) {
  PDEContentRec& c = ContentOf(content, "PDEContentAddElem");
  PDEElementRec& e = ElementOf(element, "PDEContentAddElem");
  size_t at = c.elems.size();
  if (addAfterIndex < 0) {
    at = 0;
  } else if (static_cast<size_t>(addAfterIndex) < c.elems.size()) {
    at = static_cast<size_t>(addAfterIndex) + 1;
  }
  FaultPoint(HostFault::ContentAdd);
  c.elems.insert(c.elems.begin() + static_cast<long>(at), Ref<PDEElementRec>::Share(&e));
  c.changed = true;
}

void PDEContentRemoveElem(PDEContent content, ASInt32 index) {
  PDEContentRec& c = ContentOf(content, "PDEContentRemoveElem");
  if (index < 0 || static_cast<size_t>(index) >= c.elems.size())
    Raise(kASErrBadParameter,
          "PDEContentRemoveElem: index " + std::to_string(index) + " out of range");
  // The element goes after it left the list (its destruction may reach the list).
  Ref<PDEElementRec> e = std::move(c.elems[static_cast<size_t>(index)]);
  c.elems.erase(c.elems.begin() + index);
  c.changed = true;
}

void PDEElementSetMatrix(PDEElement element, const ASFixedMatrix* matrix) {
  PDEElementRec& e = ElementOf(element, "PDEElementSetMatrix");
  if (matrix == nullptr) Raise(kASErrBadParameter, "PDEElementSetMatrix: no matrix");
  SetElementMatrix(e, FromFixed(*matrix));
  ClipStepChanged(e);
  e.edited = true;
}

// A deep copy (forms, containers and groups with copies of their content) with one
// reference. The flags are accepted for the callers' sake; every copy is deep.
PDEElement PDEElementCopy(PDEElement element, ASUns32 /*flags*/) {
  return ElementOf(element, "PDEElementCopy").Clone();
}

// Removes steps of the element's clip (index 0 the outermost).
void PDEClipRemoveElems(PDEClip clip, ASInt32 index, ASInt32 count) {
  if (clip == nullptr || clip->type != kPDEClip)
    Raise(kASErrBadParameter, "PDEClipRemoveElems: not a clip");
  PDEElementRec& owner = *static_cast<PDEClipRec*>(clip)->owner;
  const auto strip = [&](GraphicsState& gs) {
    std::vector<std::shared_ptr<const ClipNode>> chain;
    for (auto node = gs.clip; node; node = node->parent) chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
    if (index < 0 || count < 0 ||
        static_cast<size_t>(index) + static_cast<size_t>(count) > chain.size())
      Raise(kASErrBadParameter, "PDEClipRemoveElems: range out of the clip");
    chain.erase(chain.begin() + index, chain.begin() + index + count);
    std::shared_ptr<const ClipNode> rebuilt;
    for (const auto& node : chain) {
      auto copy = std::make_shared<ClipNode>(*node);
      copy->parent = rebuilt;
      rebuilt = copy;
    }
    gs.clip = rebuilt;
  };
  if (owner.type == kPDEText) {
    for (auto& run : static_cast<PDETextRec&>(owner).runs) strip(run.gs.Write());
  }
  strip(owner.gs.Write());
  owner.edited = true;
}

void PDEGroupSetContent(PDEGroup group, PDEContent content) {
  if (group == nullptr || group->type != kPDEGroup)
    Raise(kASErrBadParameter, "PDEGroupSetContent: not a group");
  auto& g = static_cast<PDEGroupRec&>(*group);
  PDEContentRec& c = ContentOf(content, "PDEGroupSetContent");
  g.content = Ref<PDEContentRec>::Share(&c);
  g.edited = true;
}

// The content as a new content stream of `doc` and its resources (a direct dictionary).
// With kPDEContentToForm the stream is a form XObject: when the content was read from a
// form, it keeps that form's entries as an edited form does (its layer, box, matrix...), so
// nothing the form hid or clipped comes to light.
void PDEContentToCosObj(PDEContent content, PDEContentToCosObjFlags flags, CosDoc doc,
                        CosObj* stream, CosObj* resources) {
  PDEContentRec& c = ContentOf(content, "PDEContentToCosObj");
  CosDocRec& d = cos::Doc(doc, "PDEContentToCosObj");
  WrittenContent written = WriteContent(c, d);
  if (flags & kPDEContentToForm) {
    QPDFObjectHandle dict = written.stream.getDict();
    if (c.formDict.isDictionary()) KeepFormEntries(c.formDict, dict);
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/Resources", written.resources);
  }
  cos::MarkChanged(d);
  if (stream != nullptr) *stream = cos::Wrap(d, written.stream);
  if (resources != nullptr) *resources = cos::Wrap(d, written.resources);
}

// A form element over a form XObject: its /Resources become `resources` (when given), it
// gets /Type, /Subtype and, when it has none, a /BBox around what it draws; `matrix` is
// where it is drawn (its own /Matrix included).
PDEForm PDEFormCreateFromCosObj(const CosObj* stream, const CosObj* resources,
                                const ASFixedMatrix* matrix) {
  if (stream == nullptr) Raise(kASErrBadParameter, "PDEFormCreateFromCosObj: no stream");
  QPDFObjectHandle handle = cos::Expect(*stream, CosStream, "PDEFormCreateFromCosObj");
  CosDocRec& d = cos::DocOf(*stream, "PDEFormCreateFromCosObj");
  QPDFObjectHandle dict = handle.getDict();
  if (resources != nullptr && *resources != CosObj{0, 0})
    dict.replaceKey("/Resources", cos::Expect(*resources, CosDict, "PDEFormCreateFromCosObj"));
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  auto doc = DocContent::Of(d);
  if (!dict.getKey("/BBox").isArray()) {
    const Ref<PDEContentRec> parsed =
        doc->Parse(StreamBytes(handle, "PDEFormCreateFromCosObj"), dict.getKey("/Resources"));
    Rect box;
    for (PDEElementRec* e : parsed->elems) box.Add(ElementBox(*e));
    if (!box.valid) box = Rect::Of(0, 0, 0, 0);
    dict.replaceKey(
        "/BBox",
        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
            QPDFObjectHandle::newReal(box.left, 6), QPDFObjectHandle::newReal(box.bottom, 6),
            QPDFObjectHandle::newReal(box.right, 6), QPDFObjectHandle::newReal(box.top, 6)}));
  }
  cos::MarkChanged(d);
  // Held until it is handed out: placing it raises when its own /Matrix cannot be inverted.
  auto form = MakeRef<PDEFormRec>();
  form->doc = doc;
  form->xobject = Resource{"/Fm", handle};
  cos::MatrixFromArray(dict.getKey("/Matrix"), form->formMatrix);
  if (matrix != nullptr) SetElementMatrix(*form, FromFixed(*matrix));
  return form.Detach();
}

// Writes the page's cached content as a new /Contents stream with new /Resources: the old
// stream is left to the pages that share it (a save drops it when none does).
void PDPageSetPDEContent(PDPage page, ExtensionID /*extension*/) {
  PDPageRec& p = pd::Page(page, "PDPageSetPDEContent");
  auto doc = DocContent::Of(*p.doc->cos);
  // The content the callers hold, even when /Contents was replaced since it was read.
  PDEContentRec* content = doc->Cached(p.dict);
  if (content == nullptr) content = doc->PageContent(p.dict);
  WrittenContent written = WriteContent(*content, *p.doc->cos);
  p.dict.replaceKey("/Contents", written.stream);
  p.dict.replaceKey("/Resources", written.resources);
  cos::MarkChanged(*p.doc->cos);
  doc->PageWritten(p.dict);
  content->changed = false;
}

}  // namespace impl
}  // namespace qs::host
