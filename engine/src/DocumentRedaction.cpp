#include <engine/DocumentRedaction.h>

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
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

CString Printf(const CString& format, const CString& time, std::initializer_list<int> values) {
  // The formats hold one %s (the time) first, then only %d.
  CString out;
  size_t at = 0;
  auto value = values.begin();
  bool timeDone = false;
  while (at < format.size()) {
    const size_t next = format.find('%', at);
    if (next == CString::npos || next + 1 >= format.size()) {
      out.append(format, at, CString::npos);
      break;
    }
    out.append(format, at, next - at);
    const char kind = format[next + 1];
    if (kind == 's' && !timeDone) {
      out += time;
      timeDone = true;
    } else if (kind == 'd' && value != values.end()) {
      out += std::to_string(*value++);
    } else if (kind == '%') {
      out += '%';
    } else {
      out.append(format, next, 2);
    }
    at = next + 2;
  }
  return out;
}

CString& Summary(CRedactingSettings& settings, std::uint32_t number,
                 std::initializer_list<int> values, CString& out) {
  CString time;
  settings.Log.FormatProcessingTime(time);
  out = Printf(LoadStringResource(number), time, values);
  return out;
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
  for (const char* key : {"Title", "Subject", "Author", "Keywords", "Creator", "Producer"})
    document.SetInfoString(key, " ");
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
  return Summary(
      settings, 3216,
      {log.PagesProcessed, log.CharactersRedacted, log.ImagesRedacted, log.FormFieldsDeleted}, out);
}
CString& FormatMarkupSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  return Summary(settings, 3217, {log.PagesProcessed, log.WordsHighlighted, log.AnnotationsAdded},
                 out);
}
CString& FormatRemoveAnnotationsSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  return Summary(settings, 3218, {log.PagesProcessed, log.AnnotationsDeleted}, out);
}
CString& FormatTemplateSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  return Summary(settings, 3219, {log.PagesProcessed, log.RedactingAreasAdded}, out);
}
CString& FormatMarkupImagesSummary(CRedactingSettings& settings, CString& out) {
  const CRedactingLog& log = settings.Log;
  return Summary(settings, 3220, {log.PagesProcessed, log.ImagesHighlighted}, out);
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
    if (c < 0x80) {
      shown = CString(1, static_cast<char>(c));
    } else {
      std::u16string wide;
      if (c >= 0x10000) {
        wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(c);
      }
      shown = qs::platform::Utf16ToUtf8(wide);
    }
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
  bool result = true;

  const int n = document.GetPageCount();
  int first = std::max(settings.StartPage, 0);
  int last = settings.LastPage;
  if (settings.PageSelection != 1 && settings.PageSelection != 2) {
    first = 0;
    last = n - 1;
  }
  if (first >= n) return false;

  std::vector<ASInt32> redactedPages;
  bool begun = false;
  try {
    if (last >= n || last < 0) last = n - 1;
    const int count = std::max(last - first + 1, 1);
    if (monitor != nullptr) {
      if (monitor->beginOperation != nullptr) monitor->beginOperation(monitorData);
      begun = true;
      if (monitor->setDuration != nullptr) monitor->setDuration(count, monitorData);
      if (monitor->setText != nullptr) {
        CHostText text(CStringW(qs::platform::Utf8ToUtf16(LoadStringResource(3160))));
        monitor->setText(text.Handle(), monitorData);
      }
    }
    CStringW script;
    if (settings.ScriptToRun(true, script)) RunDocumentScript(document, script);
    if (settings.SummarizeAnnotations) SummarizeDocumentAnnotations(document);

    for (int i = first; i <= last; ++i) {
      if (i % 10 == 0 && monitor != nullptr) {
        if (monitor->setCurrValue != nullptr) monitor->setCurrValue(i - first + 1, monitorData);
        if (monitor->setText != nullptr) {
          char line[128];
          std::snprintf(line, sizeof line, LoadStringResource(3161).c_str(), i - first + 1, count);
          CHostText text(CStringW(qs::platform::Utf8ToUtf16(line)));
          monitor->setText(text.Handle(), monitorData);
        }
      }
      if (settings.PageSubset == 1 && (i + 1) % 2 == 0) continue;
      if (settings.PageSubset == 2 && (i + 1) % 2 != 0) continue;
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
    settings.LogLine("The redaction stopped: " + message);
    result = false;
  }
  try {
    RemoveStructureAlternateTexts(document, redactedPages);
    if (settings.DeleteMetadata) RemoveDocumentMetadata(settings, document);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    settings.LogLine("The document's metadata or structure could not be cleared.");
    result = false;
  }
  if (begun && monitor->endOperation != nullptr) monitor->endOperation(monitorData);
  PDDocSetFlags(document.HostDoc, PDDocNeedsSave | PDDocRequiresFullSave);
  if (settings.SaveLogFile) WriteOperationLog(settings, document);
  return result;
}
