// The redaction pass over a document, and the services the commands use around the passes.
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
#include <docmodel/CosStrings.h>
#include <engine/MarkupPageRange.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/PageRedaction.h>
#include <engine/RedactedMarks.h>
#include <engine/RedactingArea.h>
#include <engine/SecondReader.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

#include "RedactionCleanup.h"
#include "SharedImageRedaction.h"

namespace {

// The host's script command and annotation summary. A script the host could not run fails
// the pass (its message is among the document's messages): it is never skipped. The summary
// is written beside the document, as the log is: where it cannot be (a read-only or full
// folder), the redaction goes on and the summary's failure is a warning with its cause.
void RunDocumentScript(CAcrobatDoc& document, const CStringW& script) {
  if (document.RunJavaScriptCommand(script) != kAVCommandDone) ASRaise(kASErrGeneral);
}
void SummarizeDocumentAnnotations(CRedactingSettings& settings, CAcrobatDoc& document) {
  const size_t before = document.Messages.size();
  if (document.SummarizeComments(CStringW(), false, -1, -1) == kAVCommandDone) return;
  const CString cause = document.Messages.size() > before
                            ? qs::platform::Utf16ToUtf8(document.Messages.back())
                            : CString("the host gave no reason");
  settings.LogWarning("the annotation summary could not be written (" + cause + ")");
}

// The steps the redaction's progress shows after its pages: the other drawings of the
// images it redacted, the clean-up of what the pages no longer use, the search for copies of
// the removed texts elsewhere in the document, and the log.
constexpr int kStepsAfterPages = 4;

// The pass's processing time, which the summaries show first.
CString ProcessingTime(CRedactingSettings& settings) {
  CString time;
  return settings.Log.FormatProcessingTime(time);
}

// The texts the page's areas cover before its redaction (SecondReader.h). A page whose words
// cannot be read cannot be checked: it fails, with its reason.
bool TakeCoveredTexts(CRedactingSettings& settings, CRedactionCheck& check, CAcrobatPage& page,
                      int index, std::vector<CRedactingArea>& areas,
                      std::vector<CCoveredText>& covered) {
  try {
    ASFixedRect pageBox{};
    page.GetCropBox(pageBox);
    covered = check.TakeCoveredTexts(index, NormalizedRect(pageBox), areas);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    covered.clear();
    settings.LogFailure("Page " + std::to_string(index + 1) +
                        ": the text under its marks could not be read to check the redaction (" +
                        HostErrorText(e) + ")");
    return false;
  }
}

// After the page's redaction: a text its areas covered that the second reader still reads
// inside the area fails the page, named by its kind.
bool CheckNothingStillReadable(CRedactingSettings& settings, CRedactionCheck& check, int index,
                               const std::vector<CCoveredText>& covered) {
  try {
    const std::vector<CString> lines = check.FindTextsStillReadable(index, covered);
    for (const CString& line : lines) settings.LogFailure(line);
    return lines.empty();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    settings.LogFailure("Page " + std::to_string(index + 1) +
                        ": the redacted page could not be read again to check it (" +
                        HostErrorText(e) + ")");
    return false;
  }
}

}  // namespace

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
    // A copy: the document itself stays with its own file (a plain full save would move it
    // onto the temporary one, where its later saves and its log would go).
    PDDocSave(document.HostDoc, PDSaveFull | PDSaveCopy, path, fileSys);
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
  out += log.FormatNotices();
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
  std::vector<ASInt32> areaPages;  // the pages with areas
  std::set<ObjectId> drawnBefore;  // the XObjects those drew before
  std::map<ObjectId, CosObj> annotationsBefore;
  CRedactionCheck check(settings, document.HostDoc,
                        static_cast<unsigned short>(settings.SortOrder));
  CRedactedMarks redacted(settings, document);  // what the marks covered, and whose they were
  const CRedactedImagesRecording imageCopies(settings);
  // The progress runs over the pages, then over the steps after them (kStepsAfterPages), so
  // that the strip moves to the end and a stop asked at any time is seen at the next step:
  // each value set is where the user's Cancel stops the pass (the monitor raises the host's
  // cancel error), up to the log written last.
  const int count = range.ProgressCount();
  const auto stepAfterPages = [&](int step, const char* text) {
    if (!progress.Running()) return;
    progress.SetValue(count + step);
    if (text != nullptr) progress.SetText(text);
  };
  try {
    progress.Begin(monitor, monitorData, count + kStepsAfterPages, LoadStringResource(3160));
    annotationsBefore = PageAnnotations(document);
    CStringW script;
    if (settings.ScriptToRun(true, script)) RunDocumentScript(document, script);
    if (settings.SummarizeAnnotations) SummarizeDocumentAnnotations(settings, document);

    for (int i = range.First; i <= range.Last; ++i) {
      // Every page: a page can take long (thousands of marks), and the last ones are as
      // much the pass's as the first.
      if (progress.Running()) {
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
        // The page's content is read once for the whole page: held from here, the word
        // finder's reading for the check, the list of what the page draws and the
        // redaction all use it (each would read it again else).
        bool contentHeld = false;
        try {
          contentHeld = page.AcquireContent();
        } catch (const HostError& e) {
          RethrowIfFatal(e);  // unreadable content: the page fails below
        }
        // What the marks cover, as the searches read it, to look for after the redaction.
        std::vector<CCoveredText> covered;
        if (!TakeCoveredTexts(settings, check, page, i, areas, covered)) result = false;
        const bool markedBefore = page.HasPrivateKey(kRedactedPageMarker);
        // What the page draws before: what it no longer draws afterwards was redacted (or
        // removed), and no other page may keep its original by name.
        if (contentHeld) {
          try {
            const std::set<ObjectId> drawn = DrawnXObjectIds(page);
            drawnBefore.insert(drawn.begin(), drawn.end());
          } catch (const HostError& e) {
            RethrowIfFatal(e);  // unreadable content: the page fails below
          }
        }
        redacted.Read(page, areas, check.LastReading());
        if (!RedactPageDirectly(settings, page, areas)) result = false;
        redacted.Keep(areas);
        if (page.ContentAcquired) page.ReleaseContent();
        if (!CheckNothingStillReadable(settings, check, i, covered)) result = false;
        if (page.HasPrivateKey(kRedactedPageMarker) && !markedBefore) redactedPages.push_back(i);
        areaPages.push_back(i);
      }
      ++settings.Log.PagesProcessed;
    }
    if (settings.ScriptToRun(false, script)) {
      stepAfterPages(0, "Redacting: running the script after the pages");
      RunDocumentScript(document, script);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    CString message;
    GetHostErrorString(message);
    settings.LogFailure("The redaction stopped: " + message);
    result = false;
  }
  // Other pages (or places) that draw an image the pages redacted.
  stepAfterPages(1, "Redacting: the images the pages share with others");
  if (!RedactOtherDrawingsOfImages(settings, document, imageCopies.Copies())) result = false;
  stepAfterPages(2, "Redacting: clearing what the pages no longer use");
  try {
    ForgetRemovedAnnotations(document, annotationsBefore);
    if (!redactedPages.empty()) PushDownInheritedResources(document);
    if (!drawnBefore.empty()) {
      for (const ASInt32 i : areaPages) {
        CAcrobatPage page;
        if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
        for (const ObjectId& id : DrawnXObjectIds(page)) drawnBefore.erase(id);
      }
      ForgetGivenUpXObjects(document, drawnBefore);
    }
    RemoveStructureAlternateTexts(document, redactedPages);
    if (settings.DeleteMetadata) RemoveDocumentMetadata(settings, document);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    settings.LogFailure(
        "The document's metadata or structure, or what the pass removed, could not be cleared: " +
        HostErrorText(e));
    result = false;
  }
  stepAfterPages(3, "Redacting: looking for the removed text elsewhere in the document");
  redacted.Report();
  // The last moment a stop undoes the pass: the log then says what was done.
  stepAfterPages(kStepsAfterPages, settings.SaveLogFile ? "Redacting: writing the log" : nullptr);
  progress.End();
  PDDocSetFlags(document.HostDoc, PDDocNeedsSave | PDDocRequiresFullSave);
  if (settings.SaveLogFile) WriteOperationLog(settings, document);
  return result;
}
