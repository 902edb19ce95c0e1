// Edits of the page tree: new pages, pages deleted, moved, inserted from a document (this
// one or another) and replaced by another document's pages; the page mode and the version
// the document is written with.
//
// The edits go through qpdf's page calls, which flatten the tree first: every page then
// holds its inheritable attributes (resources, boxes, rotation) itself and hangs from the
// root node. A page taken from a document is first prepared in that document: a new
// dictionary with the page's entries and the attributes it inherits, without /Parent (qpdf
// leaves tree nodes out of a copy) or article beads, with copies of its annotations that
// point to it. A destination on a prepared annotation that leads to a page of the same
// insertion leads to its copy; one that leads to any other page leads nowhere (null), so
// that no copy of a page that was not asked for comes along. The prepared objects are new,
// so a page inserted twice gets annotations of its own each time; nothing reaches them in
// the source document, and a save of it does not write them. Pages inserted from another
// document bring the named destinations of their links that lead to pages of the same
// insertion (pd/NamedDestCopy.h).
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <qpdf/QPDFExc.hh>

#include "pd/NamedDestCopy.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

constexpr const char* kInheritable[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// The value of an inheritable attribute as the page sees it (its own or its nearest
// ancestor's); null when none has it. The walk stops at a loop.
QPDFObjectHandle Inherited(QPDFObjectHandle page, const std::string& key) {
  std::vector<QPDFObjGen> seen;
  for (QPDFObjectHandle node = page; node.isDictionary(); node = node.getKey("/Parent")) {
    if (node.isIndirect()) {
      if (std::find(seen.begin(), seen.end(), node.getObjGen()) != seen.end()) break;
      seen.push_back(node.getObjGen());
    }
    QPDFObjectHandle value = node.getKey(key);
    if (!value.isNull()) return value;
  }
  return QPDFObjectHandle::newNull();
}

// Tells the document that its page list changed: the host takes it again on next use.
void PageTreeChanged(PDDocRec& doc) {
  cos::MarkChanged(*doc.cos);
  ++doc.cos->pageTreeChanges;
}

// qpdf's failures of a page edit as host errors.
template <typename Edit>
void Guarded(const char* call, Edit edit) {
  try {
    edit();
  } catch (const HostError&) {
    throw;
  } catch (const QPDFExc& e) {
    Raise(kPDErrDamaged, std::string(call) + ": " + e.getMessageDetail());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    Raise(kPDErrDamaged, std::string(call) + ": " + e.what());
  }
}

// The position a page inserted after page `after` takes: -1 (before the first page) gives
// 0, -2 (after the last page) the page count.
size_t InsertPosition(ASInt32 after, size_t count, const char* call) {
  if (after == PDBeforeFirstPage) return 0;
  if (after == PDLastPage) return count;
  if (after < 0 || static_cast<size_t>(after) >= count) {
    cos::BadParameter(call, "there is no page " + std::to_string(after) + " to insert after (" +
                                std::to_string(count) + " pages)");
  }
  return static_cast<size_t>(after) + 1;
}

// Puts `page` (an indirect page dictionary of the document) at the position.
void InsertAt(QPDF& qpdf, QPDFObjectHandle page, size_t position) {
  const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
  if (position >= pages.size()) {
    qpdf.addPage(page, false);
  } else {
    qpdf.addPageAt(page, true, pages[position]);
  }
}

// A destination array's page, read as the page it leads to: the copy of a page of the
// insertion, null for any other page. Numbers (pages of another file) stay.
void RetargetDestination(QPDFObjectHandle dest,
                         const std::map<QPDFObjGen, QPDFObjectHandle>& copies) {
  if (!dest.isArray() || dest.getArrayNItems() == 0) return;
  QPDFObjectHandle target = dest.getArrayItem(0);
  if (!target.isIndirect()) return;
  const auto found = copies.find(target.getObjGen());
  dest.setArrayItem(0, found != copies.end() ? found->second : QPDFObjectHandle::newNull());
}

// A new dictionary of the source document for an annotation (or a direct copy for an
// action or destination it holds), so that what the copy changes leaves the source alone.
QPDFObjectHandle DirectCopy(QPDFObjectHandle value) {
  return value.isDictionary() || value.isArray() ? value.shallowCopy() : value;
}

// The prepared annotations of a page (see the head of the file): new dictionaries of the
// source document whose /P is the prepared page, whose pop-up and parent links between
// annotations of the page lead to the new ones, and whose destinations are retargeted.
QPDFObjectHandle PrepareAnnots(QPDF& source, QPDFObjectHandle annots, QPDFObjectHandle page,
                               const std::map<QPDFObjGen, QPDFObjectHandle>& copies) {
  QPDFObjectHandle result = QPDFObjectHandle::newArray();
  if (!annots.isArray()) return result;
  std::map<QPDFObjGen, QPDFObjectHandle> made;
  std::vector<QPDFObjectHandle> order;
  for (QPDFObjectHandle annot : annots.aitems()) {
    if (!annot.isDictionary()) continue;
    QPDFObjectHandle copy = source.makeIndirectObject(annot.shallowCopy());
    if (annot.isIndirect()) made.emplace(annot.getObjGen(), copy);
    order.push_back(copy);
  }
  for (QPDFObjectHandle copy : order) {
    copy.replaceKey("/P", page);
    for (const char* key : {"/Popup", "/Parent", "/IRT"}) {
      QPDFObjectHandle link = copy.getKey(key);
      if (!link.isIndirect()) continue;
      const auto found = made.find(link.getObjGen());
      const bool field = std::string(key) == "/Parent" && !link.hasKey("/Subtype");
      if (found != made.end()) {
        copy.replaceKey(key, found->second);
      } else if (field) {
        // A widget's form field comes along holding this widget alone (its other widgets
        // are on other pages).
        QPDFObjectHandle parent = link.shallowCopy();
        parent.removeKey("/Parent");
        parent.replaceKey("/Kids", QPDFObjectHandle::newArray({copy}));
        copy.replaceKey(key, source.makeIndirectObject(parent));
      } else {
        copy.removeKey(key);  // an annotation of another page does not come along
      }
    }
    if (copy.hasKey("/Dest")) {
      QPDFObjectHandle dest = DirectCopy(copy.getKey("/Dest"));
      RetargetDestination(dest, copies);
      copy.replaceKey("/Dest", dest);
    }
    QPDFObjectHandle action = copy.getKey("/A");
    if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo") &&
        action.getKey("/D").isArray()) {
      action = DirectCopy(action);
      QPDFObjectHandle dest = DirectCopy(action.getKey("/D"));
      RetargetDestination(dest, copies);
      action.replaceKey("/D", dest);
      copy.replaceKey("/A", action);
    }
    result.appendItem(copy);
  }
  return result;
}

// The prepared copies (in the source document) of pages first..first+count-1 of `source`,
// without annotations; with `withAnnots`, each page's prepared annotations in `annots`.
std::vector<QPDFObjectHandle> PreparePages(PDDocRec& source, ASInt32 first, ASInt32 count,
                                           bool withAnnots, std::vector<QPDFObjectHandle>& annots) {
  QPDF& qpdf = *source.cos->qpdf;
  const std::vector<QPDFObjectHandle> pages = pd::Pages(source);
  std::vector<QPDFObjectHandle> prepared;
  std::map<QPDFObjGen, QPDFObjectHandle> copies;
  for (ASInt32 i = first; i < first + count; ++i) {
    QPDFObjectHandle page = pages[static_cast<size_t>(i)];
    QPDFObjectHandle copy = page.shallowCopy();
    for (const char* key : kInheritable)
      if (!copy.hasKey(key)) {
        QPDFObjectHandle value = Inherited(page, key);
        if (!value.isNull()) copy.replaceKey(key, value);
      }
    copy.removeKey("/Parent");
    copy.removeKey("/B");
    copy.removeKey("/Annots");
    copy = qpdf.makeIndirectObject(copy);
    copies.emplace(page.getObjGen(), copy);
    prepared.push_back(copy);
  }
  annots.clear();
  for (size_t i = 0; i < prepared.size(); ++i) annots.push_back(QPDFObjectHandle::newArray());
  if (withAnnots) {
    for (ASInt32 i = first; i < first + count; ++i) {
      const auto at = static_cast<size_t>(i - first);
      QPDFObjectHandle page = pages[static_cast<size_t>(i)];
      // The copies take the annotations as drawn: owed drawings are made first.
      QPDFObjectHandle list = page.getKey("/Annots");
      if (list.isArray())
        for (QPDFObjectHandle annot : list.aitems()) cos::DrawIfUndrawn(*source.cos, annot);
      annots[at] = PrepareAnnots(qpdf, list, prepared[at], copies);
    }
  }
  return prepared;
}

// The pages first..first+count-1 of `source` as new pages of `target` (not yet in its
// page tree). Into another document every page goes first, then the annotations: qpdf
// copies a reference to a page only as one to a page copied before, so the annotations'
// links between the pages then find their copies.
std::vector<QPDFObjectHandle> CopyPages(PDDocRec& target, PDDocRec& source, ASInt32 first,
                                        ASInt32 count, bool withAnnots) {
  std::vector<QPDFObjectHandle> annots;
  std::vector<QPDFObjectHandle> pages = PreparePages(source, first, count, withAnnots, annots);
  const bool foreign = &target != &source;
  QPDF& to = *target.cos->qpdf;
  if (foreign) {
    for (size_t i = 0; i < pages.size(); ++i) {
      try {
        pages[i] = cos::CopyForeign(to, pages[i]);
      } catch (const HostError& e) {
        if (e.Code() != kPDErrDamaged) throw;
        Raise(e.Code(),
              "page " + std::to_string(first + static_cast<ASInt32>(i) + 1) + ": " + e.Detail());
      }
    }
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (annots[i].getArrayNItems() == 0) continue;
    QPDFObjectHandle list = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle annot : annots[i].aitems())
      list.appendItem(foreign ? cos::CopyForeign(to, annot) : annot);
    pages[i].replaceKey("/Annots", list);
  }
  return pages;
}

// Checks a range of source pages; the count is cut to the pages there are.
ASInt32 SourceCount(PDDocRec& source, ASInt32 first, ASInt32 count, const char* call) {
  const auto pages = static_cast<ASInt32>(pd::Pages(source).size());
  if (first < 0 || first >= pages)
    cos::BadParameter(call, "there is no source page " + std::to_string(first));
  if (count < 0) cos::BadParameter(call, "a negative page count");
  return std::min(count, pages - first);
}

void CheckCancel(ASCancelProc cancel, void* clientData, const char* call) {
  if (cancel != nullptr && cancel(clientData) != 0)
    Raise(kASErrCancelled, std::string(call) + ": cancelled");
}

std::string VersionText(ASInt16 major, ASInt16 minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

bool ReadVersion(const std::string& text, ASInt16& major, ASInt16& minor) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
  try {
    major = static_cast<ASInt16>(std::stoi(text.substr(0, dot)));
    minor = static_cast<ASInt16>(std::stoi(text.substr(dot + 1)));
  } catch (const std::logic_error&) {  // not a number, or out of range
    return false;
  }
  return true;
}

}  // namespace

namespace impl {

PDPage PDDocCreatePage(PDDoc doc, ASInt32 afterPageNum, ASFixedRect mediaBox) {
  PDDocRec& d = pd::Doc(doc, "PDDocCreatePage");
  QPDF& qpdf = *d.cos->qpdf;
  const size_t position = InsertPosition(afterPageNum, pd::Pages(d).size(), "PDDocCreatePage");
  if (mediaBox.right == mediaBox.left || mediaBox.top == mediaBox.bottom)
    cos::BadParameter("PDDocCreatePage", "an empty media box");
  Guarded("PDDocCreatePage", [&] {
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey(
        "/MediaBox",
        QPDFObjectHandle::newArray({cos::FixedToNumber(std::min(mediaBox.left, mediaBox.right)),
                                    cos::FixedToNumber(std::min(mediaBox.bottom, mediaBox.top)),
                                    cos::FixedToNumber(std::max(mediaBox.left, mediaBox.right)),
                                    cos::FixedToNumber(std::max(mediaBox.bottom, mediaBox.top))}));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    page.replaceKey("/Contents", qpdf.newStream(std::string()));
    InsertAt(qpdf, qpdf.makeIndirectObject(page), position);
  });
  PageTreeChanged(d);
  return PDDocAcquirePage(doc, static_cast<ASInt32>(position));
}

void PDDocDeletePages(PDDoc doc, ASInt32 firstPage, ASInt32 lastPage, ASProgressMonitor progMon,
                      void* progMonClientData) {
  PDDocRec& d = pd::Doc(doc, "PDDocDeletePages");
  const auto count = static_cast<ASInt32>(pd::Pages(d).size());
  if (lastPage == PDLastPage) lastPage = count - 1;
  if (firstPage < 0 || lastPage < firstPage || lastPage >= count) {
    cos::BadParameter("PDDocDeletePages", "no pages " + std::to_string(firstPage) + " to " +
                                              std::to_string(lastPage) + " (" +
                                              std::to_string(count) + " pages)");
  }
  if (progMon != nullptr && progMon->beginOperation != nullptr)
    progMon->beginOperation(progMonClientData);
  Guarded("PDDocDeletePages", [&] {
    QPDF& qpdf = *d.cos->qpdf;
    const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
    for (ASInt32 i = lastPage; i >= firstPage; --i) qpdf.removePage(pages[static_cast<size_t>(i)]);
  });
  PageTreeChanged(d);
  if (progMon != nullptr && progMon->endOperation != nullptr)
    progMon->endOperation(progMonClientData);
}

void PDDocMovePage(PDDoc doc, ASInt32 moveAfterThisPage, ASInt32 pageToMove) {
  PDDocRec& d = pd::Doc(doc, "PDDocMovePage");
  const size_t count = pd::Pages(d).size();
  if (pageToMove < 0 || static_cast<size_t>(pageToMove) >= count)
    cos::BadParameter("PDDocMovePage", "there is no page " + std::to_string(pageToMove));
  size_t position = InsertPosition(moveAfterThisPage, count, "PDDocMovePage");
  if (position == static_cast<size_t>(pageToMove) ||
      position == static_cast<size_t>(pageToMove) + 1)
    return;  // it stays where it is
  Guarded("PDDocMovePage", [&] {
    QPDF& qpdf = *d.cos->qpdf;
    QPDFObjectHandle page = qpdf.getAllPages()[static_cast<size_t>(pageToMove)];
    qpdf.removePage(page);
    if (position > static_cast<size_t>(pageToMove)) --position;
    InsertAt(qpdf, page, position);
  });
  PageTreeChanged(d);
}

void PDDocInsertPages(PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc sourceDoc, ASInt32 startPage,
                      ASInt32 numPages, ASUns16 /*insertFlags*/, ASProgressMonitor progMon,
                      void* progMonClientData, ASCancelProc cancelProc,
                      void* cancelProcClientData) {
  PDDocRec& d = pd::Doc(doc, "PDDocInsertPages");
  PDDocRec& source = pd::Doc(sourceDoc, "PDDocInsertPages");
  size_t position = InsertPosition(mergeAfterThisPage, pd::Pages(d).size(), "PDDocInsertPages");
  const ASInt32 count = SourceCount(source, startPage, numPages, "PDDocInsertPages");
  if (count == 0) return;
  CheckCancel(cancelProc, cancelProcClientData, "PDDocInsertPages");
  if (progMon != nullptr && progMon->beginOperation != nullptr)
    progMon->beginOperation(progMonClientData);
  // Every page is copied before the first goes in, so a failure inserts none.
  std::vector<QPDFObjectHandle> pages;
  Guarded("PDDocInsertPages", [&] { pages = CopyPages(d, source, startPage, count, true); });
  Guarded("PDDocInsertPages", [&] {
    for (QPDFObjectHandle page : pages) InsertAt(*d.cos->qpdf, page, position++);
    // The named destinations that the copied links use come along into another document.
    if (&d != &source) pd::CarryNamedDestinations(d, source, startPage, pages);
  });
  PageTreeChanged(d);
  if (progMon != nullptr && progMon->endOperation != nullptr)
    progMon->endOperation(progMonClientData);
}

// The target pages keep their dictionaries (and with them their annotations, the
// bookmarks and links that lead to them); their contents, resources, boxes and rotation
// become those of the source pages.
void PDDocReplacePages(PDDoc doc, ASInt32 startPage, PDDoc sourceDoc, ASInt32 sourceStartPage,
                       ASInt32 numPages, ASBool mergeTextAnnots, ASProgressMonitor progMon,
                       void* progMonClientData, ASCancelProc cancelProc,
                       void* cancelProcClientData) {
  PDDocRec& d = pd::Doc(doc, "PDDocReplacePages");
  PDDocRec& source = pd::Doc(sourceDoc, "PDDocReplacePages");
  const auto targetCount = static_cast<ASInt32>(pd::Pages(d).size());
  ASInt32 count = SourceCount(source, sourceStartPage, numPages, "PDDocReplacePages");
  if (startPage < 0 || startPage >= targetCount)
    cos::BadParameter("PDDocReplacePages", "there is no page " + std::to_string(startPage));
  count = std::min(count, targetCount - startPage);
  if (count == 0) return;
  CheckCancel(cancelProc, cancelProcClientData, "PDDocReplacePages");
  if (progMon != nullptr && progMon->beginOperation != nullptr)
    progMon->beginOperation(progMonClientData);
  std::vector<QPDFObjectHandle> copies;
  Guarded("PDDocReplacePages",
          [&] { copies = CopyPages(d, source, sourceStartPage, count, mergeTextAnnots != 0); });
  Guarded("PDDocReplacePages", [&] {
    const std::vector<QPDFObjectHandle> pages = d.cos->qpdf->getAllPages();
    for (ASInt32 i = 0; i < count; ++i) {
      QPDFObjectHandle page = pages[static_cast<size_t>(startPage + i)];
      QPDFObjectHandle copy = copies[static_cast<size_t>(i)];
      for (const char* key : {"/Contents", "/Resources", "/MediaBox", "/CropBox", "/TrimBox",
                              "/BleedBox", "/ArtBox", "/Rotate", "/UserUnit", "/Group"}) {
        if (copy.hasKey(key)) {
          page.replaceKey(key, copy.getKey(key));
        } else {
          page.removeKey(key);
        }
      }
      // What the page's ancestors hold must not show through where the source has nothing.
      if (!page.hasKey("/CropBox")) page.replaceKey("/CropBox", page.getKey("/MediaBox"));
      if (!page.hasKey("/Rotate")) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(0));
      if (mergeTextAnnots != 0) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
          annots = QPDFObjectHandle::newArray();
          page.replaceKey("/Annots", annots);
        }
        QPDFObjectHandle merged = copy.getKey("/Annots");
        if (merged.isArray()) {
          for (QPDFObjectHandle annot : merged.aitems()) {
            if (!annot.getKey("/Subtype").isNameAndEquals("/Text")) continue;
            annot.replaceKey("/P", page);
            annot.removeKey("/Popup");
            annots.appendItem(annot);
          }
        }
      }
    }
  });
  cos::MarkChanged(*d.cos);
  if (progMon != nullptr && progMon->endOperation != nullptr)
    progMon->endOperation(progMonClientData);
}

PDPageMode PDDocGetPageMode(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetPageMode");
  QPDFObjectHandle mode = pd::Root(d).getKey("/PageMode");
  if (!mode.isName()) return PDUseNone;
  const std::string name = mode.getName();
  if (name == "/UseOutlines") return PDUseBookmarks;
  if (name == "/UseThumbs") return PDUseThumbs;
  if (name == "/FullScreen") return PDFullScreen;
  if (name == "/UseOC") return PDUseOC;
  if (name == "/UseAttachments") return PDUseAttachments;
  return PDUseNone;
}

void PDDocSetPageMode(PDDoc doc, PDPageMode mode) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetPageMode");
  const char* name = nullptr;
  switch (mode) {
    case PDDontCare:
      return;
    case PDUseNone:
      name = "/UseNone";
      break;
    case PDUseThumbs:
      name = "/UseThumbs";
      break;
    case PDUseBookmarks:
      name = "/UseOutlines";
      break;
    case PDFullScreen:
      name = "/FullScreen";
      break;
    case PDUseOC:
      name = "/UseOC";
      break;
    case PDUseAttachments:
      name = "/UseAttachments";
      break;
    default:
      cos::BadParameter("PDDocSetPageMode", "no page mode " + std::to_string(mode));
  }
  QPDFObjectHandle root = pd::Root(d);
  root.replaceKey("/PageMode", QPDFObjectHandle::newName(name));
  cos::MarkEdited(*d.cos, root, "/PageMode");
}

// The version the document is written with: the one set, else the higher of the file's
// header and the catalog's /Version.
void PDDocGetVersion(PDDoc doc, ASInt16* major, ASInt16* minor) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetVersion");
  ASInt16 ma = 1;
  ASInt16 mi = 0;
  if (!d.version.empty()) {
    ReadVersion(d.version, ma, mi);
  } else {
    ReadVersion(d.cos->qpdf->getPDFVersion(), ma, mi);
    QPDFObjectHandle catalog = pd::Root(d).getKey("/Version");
    ASInt16 cma = 0;
    ASInt16 cmi = 0;
    if (catalog.isName() && ReadVersion(catalog.getName().substr(1), cma, cmi) &&
        (cma > ma || (cma == ma && cmi > mi))) {
      ma = cma;
      mi = cmi;
    }
  }
  if (major != nullptr) *major = ma;
  if (minor != nullptr) *minor = mi;
}

// The version the next saves write in the header; the catalog's /Version, which would
// override it for readers, is removed.
void PDDocSetVersion(PDDoc doc, ASInt16 major, ASInt16 minor) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetVersion");
  if (major != 1 && major != 2) cos::BadParameter("PDDocSetVersion", "no PDF version");
  if (minor < 0 || minor > 9) cos::BadParameter("PDDocSetVersion", "no PDF version");
  d.version = VersionText(major, minor);
  QPDFObjectHandle root = pd::Root(d);
  if (root.hasKey("/Version")) {
    root.removeKey("/Version");
    cos::MarkEdited(*d.cos, root, "/Version");
  } else {
    cos::MarkChanged(*d.cos);
  }
}

}  // namespace impl
}  // namespace qs::host
