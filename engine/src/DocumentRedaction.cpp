#include <engine/DocumentRedaction.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/CosStrings.h>
#include <engine/MarkupPageRange.h>
#include <engine/PageRedaction.h>
#include <engine/RedactingArea.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// The host's script command and annotation summary. A script or summary the host could not
// run fails the pass (its message is among the document's messages): it is never skipped.
void RunDocumentScript(CAcrobatDoc& document, const CStringW& script) {
  if (document.RunJavaScriptCommand(script) != 0) ASRaise(kASErrGeneral);
}
void SummarizeDocumentAnnotations(CAcrobatDoc& document) {
  if (document.SummarizeComments(CStringW(), false, -1, -1) != 0) ASRaise(kASErrGeneral);
}

// The pass's processing time, which the summaries show first.
CString ProcessingTime(CRedactingSettings& settings) {
  CString time;
  return settings.Log.FormatProcessingTime(time);
}

// ---- Structure tree ----

struct StructureWalk {
  std::vector<CosObj> pages;
  std::set<std::pair<ASInt32, ASInt32>> visited;  // (object number, generation) of dictionaries
  int depth = 0;

  bool OnPage(CosObj page) const {
    for (const CosObj& p : pages)
      if (CosObjEqual(p, page)) return true;
    return false;
  }

  // True when anything below `kid` (content of the element's page `pg` when it names none)
  // lies on one of the pages; the alternate texts of the elements on the way are removed.
  bool Visit(CosObj kid, CosObj pg) {
    const CosType type = CosObjGetType(kid);
    if (type == CosInteger) return pg != CosObj{} && OnPage(pg);
    if (type == CosArray) {
      bool touched = false;
      const ASTArraySize n = CosArrayLength(kid);
      for (ASTArraySize i = 0; i < n; ++i) touched = Visit(CosArrayGet(kid, i), pg) || touched;
      return touched;
    }
    if (type != CosDict || depth > 512) return false;
    if (CosObjIsIndirect(kid)) {
      const auto id = std::make_pair(static_cast<ASInt32>(CosObjGetID(kid)),
                                     static_cast<ASInt32>(CosObjGetGeneration(kid)));
      if (!visited.insert(id).second) return false;
    }
    const CosObj ownPage = CosDictGet(kid, ASAtomFromString("Pg"));
    if (CosObjGetType(ownPage) == CosDict) pg = ownPage;
    bool touched = false;
    const CosObj kids = CosDictGet(kid, ASAtomFromString("K"));
    const CosObj objType = CosDictGet(kid, ASAtomFromString("Type"));
    const bool reference =
        CosObjGetType(objType) == CosName && (CosNameValue(objType) == ASAtomFromString("MCR") ||
                                              CosNameValue(objType) == ASAtomFromString("OBJR"));
    if (reference) return pg != CosObj{} && OnPage(pg);
    ++depth;
    if (CosObjGetType(kids) != CosNull) touched = Visit(kids, pg);
    --depth;
    if (touched) {
      for (const char* key : {"ActualText", "Alt", "E"}) {
        const ASAtom atom = ASAtomFromString(key);
        if (CosDictKnown(kid, atom)) CosDictRemove(kid, atom);
      }
    }
    return touched;
  }
};

// ---- What the pass replaced or removed, made unreachable ----

using ObjectId = std::pair<ASInt32, ASInt32>;

ObjectId IdOf(CosObj obj) {
  return {static_cast<ASInt32>(CosObjGetID(obj)), static_cast<ASInt32>(CosObjGetGeneration(obj))};
}

ASAtom Key(const char* name) { return ASAtomFromString(name); }

// The page tree's nodes above the page, nearest first (bounded: a looping tree ends).
std::vector<CosObj> PageAncestors(CosObj page) {
  std::vector<CosObj> nodes;
  std::set<ObjectId> seen;
  for (CosObj node = CosDictGet(page, Key("Parent"));
       CosObjGetType(node) == CosDict && nodes.size() < 256;
       node = CosDictGet(node, Key("Parent"))) {
    if (CosObjIsIndirect(node) && !seen.insert(IdOf(node)).second) break;
    nodes.push_back(node);
  }
  return nodes;
}

// The XObjects a page's content draws by name from the page's resources (those its forms
// draw come from the forms' own). `all` is set when one can't be told (an XObject of an
// unknown kind).
struct DrawnXObjects {
  std::set<ObjectId> ids;
  bool all = false;
};
bool CollectDrawnXObject(CElementLocation& /*location*/, PDEElement element, int type,
                         void* clientData) {
  auto& drawn = *static_cast<DrawnXObjects*>(clientData);
  CosObj object{};
  if (type == kPDEImage)
    object = PDEImageGetCosObj(element);
  else if (type == kPDEForm)
    object = PDEFormGetCosObj(element);
  else if (type == kPDEXObject)
    drawn.all = true;
  if (CosObjIsIndirect(object)) drawn.ids.insert(IdOf(object));
  return true;
}

struct CopyState {
  CosObj to;
  const DrawnXObjects* drawn;
};
// Copies one entry of a resource dictionary; the /XObject entry keeps only what is drawn.
ASBool CopyResourceEntry(CosObj key, CosObj value, void* clientData) {
  auto& state = *static_cast<CopyState*>(clientData);
  CosDictPut(state.to, CosNameValue(key), value);
  return true;
}
ASBool CopyDrawnXObject(CosObj key, CosObj value, void* clientData) {
  auto& state = *static_cast<CopyState*>(clientData);
  if (!CosObjIsIndirect(value) || state.drawn->all || state.drawn->ids.count(IdOf(value)) != 0)
    CosDictPut(state.to, CosNameValue(key), value);
  return true;
}

// The resources a page inherits, as its own: the same dictionary when it names no XObject
// or the page draws every one it names, else a copy whose /XObject names only those the
// page draws (so an image or form a redacted page gave up is not kept by a page that
// merely inherited its name).
CosObj OwnResources(CAcrobatPage& page, CosObj inherited) {
  const CosObj xobjects = CosDictGet(inherited, Key("XObject"));
  int names = 0;
  if (CosObjGetType(xobjects) == CosDict)
    CosObjEnum(
        xobjects, [](CosObj, CosObj, void* n) -> ASBool { return ++*static_cast<int*>(n) < 1; },
        &names);
  if (names == 0) return inherited;
  DrawnXObjects drawn;
  if (!page.AcquireContent()) ASRaise(kASErrUnsupported);
  WalkContentNoForms(page.Content, CollectDrawnXObject, &drawn,
                     ASFixedMatrix{0x10000, 0, 0, 0x10000, 0, 0});
  page.ReleaseContent();
  const CosDoc cosDoc = page.GetCosDoc();
  CopyState resources{CosNewDict(cosDoc, false, 8), &drawn};
  CosObjEnum(inherited, CopyResourceEntry, &resources);
  CopyState kept{CosNewDict(cosDoc, false, 8), &drawn};
  CosObjEnum(xobjects, CopyDrawnXObject, &kept);
  CosDictPut(resources.to, Key("XObject"), kept.to);
  return resources.to;
}

// Every page gets the resources it inherits as its own entry and the page tree's nodes lose
// theirs: a redacted page was written with new resources of its own, and the old ones,
// left on a node, would keep what it no longer draws (a replaced image, a form before its
// text was removed) in the saved file. Other pages keep what they draw.
void PushDownInheritedResources(CAcrobatDoc& document) {
  const int count = document.GetPageCount();
  std::vector<CosObj> pages;
  bool unread = false;
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    const CosObj dict = PDPageGetCosObj(page.HostPage);
    pages.push_back(dict);
    if (CosDictKnown(dict, Key("Resources"))) continue;
    for (const CosObj& node : PageAncestors(dict)) {
      const CosObj inherited = CosDictGet(node, Key("Resources"));
      if (CosObjGetType(inherited) != CosDict) continue;
      // A page whose content can't be read keeps every name it inherits (it may draw any),
      // and the pass is told: what a redacted page gave up may still be named there.
      CosObj own = inherited;
      try {
        own = OwnResources(page, inherited);
      } catch (const HostError& e) {
        RethrowIfFatal(e);
        unread = true;
      }
      CosDictPut(dict, Key("Resources"), own);
      break;
    }
  }
  for (const CosObj& dict : pages)
    for (const CosObj& node : PageAncestors(dict))
      if (CosDictKnown(node, Key("Resources"))) CosDictRemove(node, Key("Resources"));
  if (unread) ASRaise(kPDErrDamaged);
}

// The annotations on the document's pages (indirect ones: what other objects can name).
std::map<ObjectId, CosObj> PageAnnotations(CAcrobatDoc& document) {
  std::map<ObjectId, CosObj> annots;
  const int count = document.GetPageCount();
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    const CosObj list = CosDictGet(PDPageGetCosObj(page.HostPage), Key("Annots"));
    if (CosObjGetType(list) != CosArray) continue;
    for (ASTArraySize k = 0, n = CosArrayLength(list); k < n; ++k) {
      const CosObj annot = CosArrayGet(list, k);
      if (CosObjGetType(annot) == CosDict && CosObjIsIndirect(annot))
        annots.emplace(IdOf(annot), annot);
    }
  }
  return annots;
}

bool Dropped(CosObj obj, const std::set<ObjectId>& drop) {
  return CosObjIsIndirect(obj) && drop.count(IdOf(obj)) != 0;
}

// A structure tree's object reference to a dropped object.
bool DroppedReference(CosObj kid, const std::set<ObjectId>& drop) {
  if (CosObjGetType(kid) != CosDict) return false;
  const CosObj type = CosDictGet(kid, Key("Type"));
  return CosObjGetType(type) == CosName && CosNameValue(type) == Key("OBJR") &&
         Dropped(CosDictGet(kid, Key("Obj")), drop);
}

void RemoveDroppedFromArray(CosObj array, const std::set<ObjectId>& drop) {
  if (CosObjGetType(array) != CosArray) return;
  for (ASTArraySize i = CosArrayLength(array); i-- > 0;) {
    const CosObj item = CosArrayGet(array, i);
    if (Dropped(item, drop) || DroppedReference(item, drop)) CosArrayRemoveNth(array, i);
  }
}

// The structure elements' kids and associated files lose what was dropped.
void RemoveDroppedFromStructure(CosObj element, const std::set<ObjectId>& drop,
                                std::set<ObjectId>& seen, int depth) {
  if (CosObjGetType(element) == CosArray) {
    for (ASTArraySize i = 0, n = CosArrayLength(element); i < n; ++i)
      RemoveDroppedFromStructure(CosArrayGet(element, i), drop, seen, depth);
    return;
  }
  if (CosObjGetType(element) != CosDict || depth > 512) return;
  if (CosObjIsIndirect(element) && !seen.insert(IdOf(element)).second) return;
  RemoveDroppedFromArray(CosDictGet(element, Key("AF")), drop);
  const CosObj kids = CosDictGet(element, Key("K"));
  if (DroppedReference(kids, drop) || Dropped(kids, drop)) {
    CosDictRemove(element, Key("K"));
    return;
  }
  RemoveDroppedFromArray(kids, drop);
  RemoveDroppedFromStructure(kids, drop, seen, depth + 1);
}

// What names the annotations the pass removed (the page's annotations before it, less
// those after) loses them: the structure tree's object references, the form's /Fields
// and /CO, and every /AF that names them or the files they carried (unless an annotation
// that stays carries the same file).
void ForgetRemovedAnnotations(CAcrobatDoc& document, const std::map<ObjectId, CosObj>& before) {
  const std::map<ObjectId, CosObj> after = PageAnnotations(document);
  std::set<ObjectId> drop;
  for (const auto& [id, annot] : before) {
    if (after.count(id) != 0) continue;
    drop.insert(id);
    const CosObj file = CosDictGet(annot, Key("FS"));
    if (CosObjIsIndirect(file)) drop.insert(IdOf(file));
  }
  if (drop.empty()) return;
  for (const auto& [id, annot] : after) {
    const CosObj file = CosDictGet(annot, Key("FS"));
    if (CosObjIsIndirect(file)) drop.erase(IdOf(file));
  }
  const CosObj catalog = document.GetCatalog();
  RemoveDroppedFromArray(CosDictGet(catalog, Key("AF")), drop);
  const CosObj form = CosDictGet(catalog, Key("AcroForm"));
  if (CosObjGetType(form) == CosDict) {
    RemoveDroppedFromArray(CosDictGet(form, Key("Fields")), drop);
    RemoveDroppedFromArray(CosDictGet(form, Key("CO")), drop);
  }
  for (int i = 0, count = document.GetPageCount(); i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    RemoveDroppedFromArray(CosDictGet(PDPageGetCosObj(page.HostPage), Key("AF")), drop);
  }
  const CosObj root = CosDictGet(catalog, Key("StructTreeRoot"));
  if (CosObjGetType(root) == CosDict) {
    std::set<ObjectId> seen;
    RemoveDroppedFromStructure(root, drop, seen, 0);
  }
}

}  // namespace

void RemoveStructureAlternateTexts(CAcrobatDoc& document, const std::vector<ASInt32>& pages) {
  if (document.HostDoc == nullptr || pages.empty()) return;
  const CosObj root = CosDictGet(document.GetCatalog(), ASAtomFromString("StructTreeRoot"));
  if (CosObjGetType(root) != CosDict) return;
  StructureWalk walk;
  for (ASInt32 index : pages) {
    CAcrobatPage page;
    if (document.AcquirePage(page, index)) walk.pages.push_back(PDPageGetCosObj(page.HostPage));
  }
  walk.Visit(CosDictGet(root, ASAtomFromString("K")), CosObj{});
}

bool RemoveDocumentMetadata(CRedactingSettings& /*settings*/, CAcrobatDoc& document) {
  static const char* const kNamed[] = {"Title",    "Subject", "Author",
                                       "Keywords", "Creator", "Producer"};
  for (const char* key : kNamed)
    if (!document.SetInfoString(key, " ")) ASRaise(kASErrGeneral);
  // Every other entry goes the same way: the document's own keys ("Claimant", "Case") hold
  // the same kind of text. Text entries are blanked like the named ones, so that whoever
  // reads a key still finds it; an entry of another kind (a name, an array, a dictionary
  // can spell text too) is removed. The dates and the trapping state say nothing of the
  // content and stay.
  const CosObj info = CosDocGetInfoDict(PDDocGetCosDoc(document.HostDoc));
  std::vector<std::pair<ASAtom, CosObj>> entries;
  CosObjEnum(
      info,
      [](CosObj key, CosObj value, void* list) -> ASBool {
        static_cast<std::vector<std::pair<ASAtom, CosObj>>*>(list)->emplace_back(CosNameValue(key),
                                                                                 value);
        return true;
      },
      &entries);
  const std::set<ASAtom> kept = {ASAtomFromString("CreationDate"), ASAtomFromString("ModDate"),
                                 ASAtomFromString("Trapped")};
  for (const auto& [key, value] : entries) {
    if (kept.count(key) != 0) continue;
    if (CosObjGetType(value) == CosString) {
      CosDictPut(info, key, CosNewString(PDDocGetCosDoc(document.HostDoc), false, " ", 1));
    } else {
      CosDictRemove(info, key);
    }
  }
  // The XMP packet repeats the information entries (and may hold more of the same kind):
  // it is written anew with the six properties as blank as Info's.
  ASText old = PDDocGetXAPMetadata(document.HostDoc);
  const bool hasXmp = old != nullptr;
  if (old != nullptr) ASTextDestroy(old);
  if (hasXmp) {
    static const char16_t kBlankXmp[] =
        u"<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        u"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        u" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        u"<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"> </rdf:li></rdf:Alt></dc:title>\n"
        u"<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\"> </rdf:li></rdf:Alt>"
        u"</dc:description>\n"
        u"<dc:creator><rdf:Seq><rdf:li> </rdf:li></rdf:Seq></dc:creator>\n"
        u"<pdf:Keywords> </pdf:Keywords>\n"
        u"<xmp:CreatorTool> </xmp:CreatorTool>\n"
        u"<pdf:Producer> </pdf:Producer>\n"
        u"</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    const CHostText text{CStringW(kBlankXmp)};
    PDDocSetXAPMetadata(document.HostDoc, text.Handle());
  }
  return true;
}

ASPathName SaveDocumentCopyToTempFile(CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return nullptr;
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName path = nullptr;
  try {
    path = ASFileSysGetTempPathName(fileSys, nullptr);
    PDDocSave(document.HostDoc, PDSaveFull, path, fileSys);
    // The copy holds everything the redaction is about to remove.
    char* display = ASFileSysDisplayStringFromPath(fileSys, path);
    const int changed = display != nullptr ? ::chmod(display, S_IRUSR | S_IWUSR) : -1;
    if (display != nullptr) ASfree(display);
    if (changed != 0) ASRaise(kASErrUnsupported);
    // ... and goes with the document.
    PDDocRemoveFileWhenClosed(document.HostDoc, path);
    return path;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    AlertHostError();
    if (path != nullptr) {
      ASFileSysRemoveFile(fileSys, path);
      ASFileSysReleasePath(fileSys, path);
    }
    return nullptr;
  }
}

CString& FormatRedactSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  out = LoadStringFilled(3216, {ProcessingTime(settings), log.PagesProcessed,
                                log.CharactersRedacted, log.ImagesRedacted, log.FormFieldsDeleted});
  return out;
}
CString& FormatMarkupSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  out = LoadStringFilled(3217, {ProcessingTime(settings), log.PagesProcessed, log.WordsHighlighted,
                                log.AnnotationsAdded});
  return out;
}
CString& FormatRemoveAnnotationsSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  out = LoadStringFilled(3218,
                         {ProcessingTime(settings), log.PagesProcessed, log.AnnotationsDeleted});
  return out;
}
CString& FormatTemplateSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  out = LoadStringFilled(3219,
                         {ProcessingTime(settings), log.PagesProcessed, log.RedactingAreasAdded});
  return out;
}
CString& FormatMarkupImagesSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  out =
      LoadStringFilled(3220, {ProcessingTime(settings), log.PagesProcessed, log.ImagesHighlighted});
  return out;
}

bool CollectRedactedPages(CRedactingSettings& /*settings*/, CAcrobatDoc& document,
                          std::vector<ASInt32>& pages) {
  pages.clear();
  const int count = document.GetPageCount();
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) continue;
    if (page.HasPrivateKey(kRedactedPageMarker)) pages.push_back(i);
  }
  return true;
}

bool RedactDocument(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  settings.Log.Begin(document, LoadStringResource(3154), settings);
  if (settings.SaveLogFile) {
    char line[128];
    const char32_t c = settings.RedactingChar;
    CString shown;
    qs::platform::AppendUtf8(shown, c);
    settings.LogLine("Redacting character: " + shown);
    std::snprintf(line, sizeof line, "Add exemption codes: %d", settings.AddExemptionBoxes ? 1 : 0);
    settings.LogLine(line);
    std::snprintf(line, sizeof line, "Stroke redacting boxes: %d", settings.StrokeBoxes ? 1 : 0);
    settings.LogLine(line);
    std::snprintf(line, sizeof line, "Fill redacting boxes: %d", settings.FillBoxes ? 1 : 0);
    settings.LogLine(line);
    std::snprintf(line, sizeof line, "Overlap method: %d", settings.OverlapMethod);
    settings.LogLine(line);
  }
  ASProgressMonitor monitor = document.GetProgressMonitor();
  void* monitorData = document.ProgressClientData;
  CProgressOperation progress;
  bool result = true;

  // The pages of every pass's rule: the redaction covers every page a mark-up through the
  // same settings marked.
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;

  std::vector<ASInt32> redactedPages;
  std::map<ObjectId, CosObj> annotationsBefore;
  try {
    annotationsBefore = PageAnnotations(document);
    const int count = range.ProgressCount();
    progress.Begin(monitor, monitorData, count, LoadStringResource(3160));
    CStringW script;
    if (settings.ScriptToRun(true, script)) RunDocumentScript(document, script);
    if (settings.SummarizeAnnotations) SummarizeDocumentAnnotations(document);

    for (int i = range.First; i <= range.Last; ++i) {
      if (i % 10 == 0 && progress.Running()) {
        const int value = i - range.First + 1;
        progress.SetValue(value);
        progress.SetText(LoadStringFilled(3161, {value, count}));
      }
      if (!range.Includes(i)) continue;
      CAcrobatPage page;
      if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
      std::vector<CRedactingArea> areas;
      CollectPageRedactingAreas(settings, page, i + 1, areas);
      if (!areas.empty()) {
        const bool markedBefore = page.HasPrivateKey(kRedactedPageMarker);
        if (!RedactPage(settings, page, areas)) result = false;
        if (page.HasPrivateKey(kRedactedPageMarker) && !markedBefore) redactedPages.push_back(i);
      }
      ++settings.Log.PagesProcessed;
    }
    if (settings.ScriptToRun(false, script)) RunDocumentScript(document, script);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    CString message;
    GetHostErrorString(message);
    settings.LogFailure("The redaction stopped: " + message);
    result = false;
  }
  try {
    ForgetRemovedAnnotations(document, annotationsBefore);
    if (!redactedPages.empty()) PushDownInheritedResources(document);
    RemoveStructureAlternateTexts(document, redactedPages);
    if (settings.DeleteMetadata) RemoveDocumentMetadata(settings, document);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    settings.LogFailure(
        "The document's metadata or structure, or what the pass removed, could not be cleared.");
    result = false;
  }
  progress.End();
  PDDocSetFlags(document.HostDoc, PDDocNeedsSave | PDDocRequiresFullSave);
  if (settings.SaveLogFile) WriteOperationLog(settings, document);
  return result;
}
