#include "script/FormFlattening.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "cos/BoundedSink.h"
#include "cos/CosImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host::script {
namespace {

std::string Subtype(QPDFObjectHandle annot) {
  QPDFObjectHandle subtype = annot.getKey("/Subtype");
  return subtype.isName() ? subtype.getName() : std::string();
}

// A resource name not yet used in the dictionary.
std::string FreshName(QPDFObjectHandle dict, int& counter) {
  for (;;) {
    std::string name = "/QsFlat" + std::to_string(++counter);
    if (!dict.hasKey(name)) return name;
  }
}

// Takes the fields whose widgets were removed out of the form: a widget out of its
// parent's /Kids, a field without widgets and kids left out of its parent (or /Fields),
// with its value, and every removed object out of /CO.
void RemoveFieldsOf(QPDF& qpdf, const std::vector<QPDFObjectHandle>& widgets) {
  QPDFObjectHandle form = qpdf.getRoot().getKey("/AcroForm");
  if (!form.isDictionary()) return;
  std::set<QPDFObjGen> removed;
  auto removeFrom = [&](QPDFObjectHandle array, QPDFObjectHandle item) {
    if (!array.isArray()) return;
    for (int i = array.getArrayNItems() - 1; i >= 0; --i) {
      QPDFObjectHandle entry = array.getArrayItem(i);
      if (entry.isSameObjectAs(item) ||
          (entry.isIndirect() && item.isIndirect() && entry.getObjGen() == item.getObjGen()))
        array.eraseItem(i);
    }
  };
  for (QPDFObjectHandle node : widgets) {
    // Walk up while the node leaves its parent without kids.
    for (int depth = 0; node.isDictionary() && depth < 64; ++depth) {
      if (node.isIndirect()) removed.insert(node.getObjGen());
      QPDFObjectHandle parent = node.getKey("/Parent");
      if (!parent.isDictionary()) {
        removeFrom(form.getKey("/Fields"), node);
        break;
      }
      QPDFObjectHandle kids = parent.getKey("/Kids");
      removeFrom(kids, node);
      if (kids.isArray() && kids.getArrayNItems() > 0) break;
      parent.removeKey("/Kids");
      node = parent;
    }
  }
  QPDFObjectHandle order = form.getKey("/CO");
  if (order.isArray())
    for (int i = order.getArrayNItems() - 1; i >= 0; --i) {
      QPDFObjectHandle entry = order.getArrayItem(i);
      if (entry.isIndirect() && removed.count(entry.getObjGen())) order.eraseItem(i);
    }
  QPDFObjectHandle fields = form.getKey("/Fields");
  if (!fields.isArray() || fields.getArrayNItems() == 0) qpdf.getRoot().removeKey("/AcroForm");
}

}  // namespace

int FlattenPages(PDDocRec& doc, int first, int last) {
  cos::DrawAllUndrawn(*doc.cos);  // the appearances are what goes into the pages
  QPDF& qpdf = *doc.cos->qpdf;
  const std::vector<QPDFObjectHandle>& pages = pd::Pages(doc);
  const int count = static_cast<int>(pages.size());
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  if (first > last) return 0;
  // Text and choice fields without appearances get them from their values first: every
  // field when the form asks for new appearances, else each widget that has no normal
  // appearance (flattening it as it is would drop a visible value).
  if (qpdf.getRoot().getKey("/AcroForm").isDictionary()) {
    QPDFAcroFormDocumentHelper form(qpdf);
    if (form.getNeedAppearances()) {
      form.generateAppearancesIfNeeded();
    } else {
      for (int i = first; i <= last; ++i)
        for (QPDFAnnotationObjectHelper& widget :
             form.getWidgetAnnotationsForPage(QPDFPageObjectHelper(pages[i]))) {
          if (widget.getAppearanceDictionary().isDictionary() &&
              !widget.getAppearanceStream("/N").isNull())
            continue;
          QPDFFormFieldObjectHelper field = form.getFieldForAnnotation(widget);
          const std::string type = field.isNull() ? std::string() : field.getFieldType();
          if (type != "/Tx" && type != "/Ch") continue;
          field.generateAppearance(widget);
          // qpdf fills the value in through a token filter that runs only when the stream
          // is written; the flattening copies the stream, so the filtered data is made the
          // stream's own first.
          QPDFObjectHandle appearance = widget.getAppearanceStream("/N");
          if (appearance.isStream())
            appearance.replaceStreamData(cos::DecodeBounded(appearance, cos::kContentStreamLimit),
                                         QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        }
    }
  }
  int drawn = 0;
  std::vector<QPDFObjectHandle> widgets;
  const int hidden = an_invisible | an_hidden;
  for (int i = first; i <= last; ++i) {
    QPDFPageObjectHelper page(pages[i]);
    QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
    if (!annots.isArray() || annots.getArrayNItems() == 0) continue;
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) {
      xobjects = QPDFObjectHandle::newDictionary();
      resources.replaceKey("/XObject", xobjects);
    }
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    const int rotation = rotate.isInteger() ? static_cast<int>(rotate.getIntValue()) : 0;
    std::string content;
    int counter = 0;
    std::set<QPDFObjGen> flattenedParents;
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isDictionary()) continue;
      const std::string subtype = Subtype(annot);
      if (subtype == "/Popup") {
        kept.appendItem(annot);  // dropped below when its parent was flattened
        continue;
      }
      QPDFAnnotationObjectHelper helper(annot);
      QPDFObjectHandle appearance = helper.getAppearanceStream("/N");
      const bool visible = (helper.getFlags() & hidden) == 0;
      if (appearance.isStream() && visible) {
        const std::string name = FreshName(xobjects, counter);
        const std::string drawing = helper.getPageContentForAppearance(name, rotation, 0, hidden);
        if (!drawing.empty()) {
          xobjects.replaceKey(name, appearance);
          content += drawing;
          ++drawn;
        }
      } else if (subtype != "/Widget") {
        kept.appendItem(annot);  // nothing to draw (a link, an annotation without a look)
        continue;
      }
      // Drawn (or a widget, which leaves with its field either way).
      if (annot.isIndirect()) flattenedParents.insert(annot.getObjGen());
      if (subtype == "/Widget") widgets.push_back(annot);
    }
    QPDFObjectHandle left = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle annot : kept.aitems()) {
      QPDFObjectHandle parent = annot.getKey("/Parent");
      if (Subtype(annot) == "/Popup" && parent.isIndirect() &&
          flattenedParents.count(parent.getObjGen()))
        continue;
      left.appendItem(annot);
    }
    if (left.getArrayNItems() == 0)
      page.getObjectHandle().removeKey("/Annots");
    else
      page.getObjectHandle().replaceKey("/Annots", left);
    if (!content.empty()) {
      // The page's own content is closed in q ... Q, so a state it leaves set doesn't move
      // the appearances.
      page.addPageContents(QPDFObjectHandle::newStream(&qpdf, "q\n"), true);
      page.addPageContents(QPDFObjectHandle::newStream(&qpdf, "\nQ\n" + content), false);
    }
  }
  RemoveFieldsOf(qpdf, widgets);
  cos::MarkChanged(*doc.cos);
  doc.cos->flags |= PDDocNeedsSave | PDDocRequiresFullSave;
  return drawn;
}

}  // namespace qs::host::script
