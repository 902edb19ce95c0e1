// Markup templates: saving a document's marks, reading a template's header, applying it.
#include <engine/MarkupTemplate.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include <common/FileOps.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <common/PdfDate.h>
#include <common/StringUtils.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/AnnotsMadeHere.h>
#include <docmodel/CosStrings.h>
#include <engine/MarkupPageRange.h>
#include <engine/RedactingLog.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Saves the redacting marks of a document's pages to a cabinet file and puts such a file's marks
// on the pages of another document. The file is a tree: a root with the header values, one cabinet
// per page and, within it, one cabinet per mark, with keys numbered from 0. Reading the header and
// applying a template both load the file through the same checks, which compare the stored counts
// with the entries present before any loop relies on them. Saving and applying must agree on key
// names and numbering, so a change to either side needs the other changed and the version
// considered.
CString Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// A count of the template against the entries of the cabinet that holds what it counts.
void CheckCount(ASConstCab cab, const char* key, const CString& where) {
  // A missing count reads as 0 and passes, as does a negative one, for which the loops that use it
  // run zero times. The limit is loose, because the count is itself an entry: a page with three
  // records and NumAnnots has four entries, so 4 passes and 5 is refused. Readers must therefore
  // still cope with a numbered key that is absent.
  const ASInt32 count = ASCabGetInt(cab, key, 0);
  const ASTArraySize entries = ASCabNumEntries(cab);
  if (count > entries) {
    RaiseMalformed(where + "/" + key + " is " + std::to_string(count) + ", more than the " +
                   std::to_string(entries) + " entries of " + where);
  }
}

// Every page's "NumAnnots" and every record's "QuadsLen" against what the file holds.
void CheckTemplateCounts(ASConstCab root) {
  for (const CString& pageKey : CabCabinetKeys(root)) {
    // rfind with position 0 can match only at the start of the key, so this is a prefix test.
    // Cabinets under other names are passed over unchecked.
    if (pageKey.rfind("Page", 0) != 0) continue;
    ASConstCab page = ASCabGetCab(root, pageKey.c_str());
    CheckCount(page, "NumAnnots", pageKey);
    for (const CString& recordKey : CabCabinetKeys(page)) {
      if (recordKey.rfind("Annot", 0) != 0) continue;
      CheckCount(ASCabGetCab(page, recordKey.c_str()), "QuadsLen", pageKey + "/" + recordKey);
    }
  }
}

CString TemplateProblem(const CString& path, const CString& what) {
  return "The markup template " + path + " " + what + ".";
}

// The template cabinet of the file; null with `problem` saying why when the file is missing,
// not a template of this version, or damaged.
ASCab LoadTemplate(const CString& path, CString& problem) {
  CString why;
  // The owner frees the cabinet on each refusal below; only the release at the end hands it to the
  // caller, who must then free it.
  CabinetOwner cab(CabLoadFromFileA(path.c_str(), why));
  if (!cab) {
    problem = TemplateProblem(path, why);
    return nullptr;
  }
  try {
    if (!ASCabKnown(cab.get(), "RedactingFileVersion")) {
      problem = TemplateProblem(path, "is not a markup template (it has no RedactingFileVersion)");
      return nullptr;
    }
    const ASInt32 version = ASCabGetInt(cab.get(), "RedactingFileVersion", 0);
    // The version must match exactly, so an older template is refused just as a newer one is.
    // Raising kMarkupTemplateVersion makes every file saved before unreadable here.
    if (version != kMarkupTemplateVersion) {
      problem = TemplateProblem(path,
                                "is not a markup template of this version (its "
                                "RedactingFileVersion is " +
                                    std::to_string(version) + ", not " +
                                    std::to_string(kMarkupTemplateVersion) + ")");
      return nullptr;
    }
    CheckTemplateCounts(cab.get());
  } catch (const HostError& e) {
    // Fatal errors travel on to the caller; the others, a failed count check among them, become
    // the text in `problem` and a null result.
    RethrowIfFatal(e);
    problem = TemplateProblem(path, "is damaged: " + HostErrorText(e));
    return nullptr;
  }
  return cab.release();
}

CStringW CosText(CosObj dict, const char* key) {
  CStringW text;
  GetCosTextW(CosDictGet(dict, Atom(key)), text, false);
  return text;
}

// One record of a mark, keys in their stored order.
ASCab MakeRecord(PDAnnot annot) {
  // The new cabinet belongs to the caller once released; until then the owner frees it if a host
  // call raises midway.
  CabinetOwner record(ASCabNew());
  const CosObj dict = PDAnnotGetCosObj(annot);
  ASCabPutAtom(record.get(), "SubType", PDAnnotGetSubtype(annot));
  ASFixedRect rect{};
  PDAnnotGetRect(annot, &rect);
  CabPutRect("Rect", record.get(), rect);
  CColorValue color;
  PDColorValueRec hostColor{};
  if (PDAnnotGetColor(annot, &hostColor)) {
    // A color space other than gray or CMYK is stored as RGB. All four components are copied
    // whatever the space, and creating a mark copies all four back.
    color.space = hostColor.space == PDDeviceGray   ? CColorValue::kGray
                  : hostColor.space == PDDeviceCMYK ? CColorValue::kCMYK
                                                    : CColorValue::kRGB;
    for (int i = 0; i < 4; ++i) color.component[i] = hostColor.value[i];
  } else {
    // A mark without a color is stored as red, because applying a template skips any record that
    // has no Color.
    color.SetRGB(1, 0, 0);
  }
  color.SaveToCabinet("Color", record.get());
  const CStringW author = CosText(dict, "T");
  // An empty author is left out of the record, so applying the template gives the mark the
  // fallback text "Author" instead of an empty one.
  if (!author.empty()) CabPutText("Author", record.get(), author);
  const CosObj contents = CosDictGet(dict, Atom("Contents"));
  if (CosObjGetType(contents) == CosString) {
    CStringW text;
    if (GetCosTextW(contents, text, false) && !text.empty())
      CabPutText("Contents", record.get(), text);
  }
  if (CosDictKnown(dict, Atom("Subj"))) CabPutText("Subject", record.get(), CosText(dict, "Subj"));
  const CosObj quads = CosDictGet(dict, Atom("QuadPoints"));
  if (CosObjGetType(quads) == CosArray) {
    const ASTArraySize length = CosArrayLength(quads);
    // QuadsLen counts numbers, not quads: one quad gives 8, stored under Q0 to Q7.
    ASCabPutInt(record.get(), "QuadsLen", static_cast<ASInt32>(length));
    for (ASTArraySize q = 0; q < length; ++q) {
      const CosObj value = CosArrayGet(quads, q);
      // PDF numbers may be integers or reals, and each kind needs its own accessor. A real arrives
      // as 16.16 fixed, so 98304 becomes 1.5; applying the template turns it back into fixed.
      const float number = static_cast<float>(CosObjGetType(value) == CosInteger
                                                  ? CosIntegerValue(value)
                                                  : ASFixedToFloat(CosFixedValue(value)));
      ASCabPutDouble(record.get(), Numbered("Q", static_cast<int>(q)).c_str(), number);
    }
  }
  return record.release();
}

}  // namespace

CMarkupTemplateInfo::CMarkupTemplateInfo() = default;
CMarkupTemplateInfo::~CMarkupTemplateInfo() = default;

namespace {

// The header of the template; false with `problem` when the file is not a template that
// can be read (`readable` false) or covers no pages (`readable` true).
bool ReadHeader(CMarkupTemplateInfo& info, const CString& path, CString& problem, bool& readable) {
  // Set first so that each early return reports an unreadable file. It turns true only after the
  // whole header has been read, which lets a caller tell a damaged file from a valid one without
  // pages. After a failure, `info` may be partly filled.
  readable = false;
  CabinetOwner cab(LoadTemplate(path, problem));
  if (!cab) return false;
  try {
    info.PageCount = ASCabGetInt(cab.get(), "NumPages", 0);
    info.Repeat = ASCabGetInt(cab.get(), "NumRepeat", 0);
    info.BoxCount = ASCabGetInt(cab.get(), "NumRedactingBoxes", 0);
    CStringW text;
    info.Description = Utf16ToUtf8(CabGetText(text, "Description", cab.get(), u""));
    info.SourceDocument = Utf16ToUtf8(CabGetText(text, "OriginalPDFDocument", cab.get(), u""));
    info.Author = Utf16ToUtf8(CabGetText(text, "Author", cab.get(), u""));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    problem = TemplateProblem(path, "is damaged: " + HostErrorText(e));
    return false;
  }
  readable = true;
  if (info.PageCount < 1) {
    problem = TemplateProblem(
        path, "covers no pages (its NumPages is " + std::to_string(info.PageCount) + ")");
    return false;
  }
  return true;
}

}  // namespace

bool ReadMarkupTemplateInfo(CMarkupTemplateInfo& info, const CString& path, CString& problem) {
  bool readable = false;
  return ReadHeader(info, path, problem, readable);
}

bool ReadMarkupTemplateInfo(CMarkupTemplateInfo& info, const CString& path) {
  // A missing file is a quiet false. The alert below is kept for a file that exists but cannot be
  // read as a template; one that covers no pages also returns false without an alert.
  if (!FileExistsA(path)) return false;
  CString problem;
  bool readable = false;
  if (ReadHeader(info, path, problem, readable)) return true;
  if (!readable) AVAlertNote("Invalid file format.");
  return false;
}

bool SaveMarkupTemplate(CRedactingSettings& settings, CAcrobatDoc& document,
                        CMarkupTemplateInfo& info) {
  if (document.HostDoc == nullptr || info.Path.empty()) return false;
  // The document may have fewer pages than the template is to cover, and only pages that exist can
  // be read. PageCount below 1 ends here, so no template is saved that ReadHeader would reject for
  // covering no pages.
  const int pages = std::min(document.GetPageCount(), info.PageCount);
  if (pages < 1) return false;
  CProgressOperation progress;
  bool result = false;
  try {
    CabinetOwner root(ASCabNew());
    BeginPassProgress(progress, settings, pages, "Saving as markup template...");
    int total = 0;
    for (int i = 0; i < pages; ++i) {
      if (i % 10 == 0) {
        progress.SetValue(i + 1);
        progress.SetText(
            FormatText("Saving as markup template: %d out of %d pages ", i + 1, pages));
      }
      CAcrobatPage page;
      // The raise goes to the handler below, before the file is written, so a page that cannot be
      // opened never leads to a template lacking its marks.
      if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
      CabinetOwner pageCab(ASCabNew());
      int onPage = 0;
      for (int k = 0; k < page.GetAnnotCount(); ++k) {
        const PDAnnot annot = page.GetAnnot(k);
        if (!PDAnnotIsValid(annot) || !IsRedactingMarkupAnnot(annot)) continue;
        // Records are numbered by marks kept, not by the annotation's index, so the keys have no
        // gaps: marks at indexes 0, 3 and 5 become Annot0, Annot1 and Annot2, with NumAnnots 3.
        ASCabPutCab(pageCab.get(), Numbered("Annot", onPage).c_str(), MakeRecord(annot));
        ++onPage;
        ++total;
      }
      ASCabPutInt(pageCab.get(), "NumAnnots", onPage);
      // Pages without marks are stored too, with NumAnnots 0. The release passes the page cabinet
      // to the root, which frees it from then on.
      ASCabPutCab(root.get(), Numbered("Page", i).c_str(), pageCab.release());
    }
    info.BoxCount = total;
    // This is the number of pages asked for, not the number read. With PageCount 10 and a document
    // of 4 pages, the file holds Page0 to Page3 and NumPages 10; applying it skips the absent
    // pages but still spaces the copies at least 10 pages apart.
    ASCabPutInt(root.get(), "NumPages", info.PageCount);
    ASCabPutInt(root.get(), "NumRepeat", info.Repeat);
    ASCabPutInt(root.get(), "NumRedactingBoxes", total);
    CabPutText("Description", root.get(), Utf8ToUtf16(info.Description));
    // The source path and the author are written back to `info` along with the box count, so the
    // caller's copy matches the header. They stay changed even if the save then fails.
    document.GetFilePath(info.SourceDocument);
    CabPutText("OriginalPDFDocument", root.get(), Utf8ToUtf16(info.SourceDocument));
    info.Author = settings.Author;
    CabPutText("Author", root.get(), Utf8ToUtf16(info.Author));
    ASCabPutInt(root.get(), "RedactingFileVersion", kMarkupTemplateVersion);
    ASInt16 major = 0, minor = 0;
    AVAppGetVersion(&major, &minor);
    ASCabPutInt(root.get(), "AcrobatMajorVersion", major);
    ASCabPutInt(root.get(), "AcrobatMinorVersion", minor);
    ASCabPutInt(root.get(), "QuillshadeVersion", kMarkupTemplateWriterVersion);
    // The answer is the file's: a template that could not be written is not saved, however
    // many marks it holds.
    result = CabSaveToFileA(info.Path.c_str(), root.get());
  } catch (const HostError& e) {
    // Running out of memory or a cancel goes on to the caller without an alert; other host errors
    // are shown to the user and end as false.
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    AlertHostError();
    result = false;
  }
  progress.End();
  return result;
}

bool CreateMarkFromTemplateRecord(PDPage page, ASAtom subtype, const CStringW& author,
                                  const CString& subject, const CStringW& contents,
                                  const CColorValue& color, int borderWidth,
                                  const ASFixedRect& rect, const std::vector<ASFixed>& quads) {
  const CosDoc cosDoc = PDDocGetCosDoc(PDPageGetDoc(page));
  // Puts the edges in order for creation, left below right and bottom below top, as page
  // coordinates grow upward. A record with left 200 and right 100 gives a rectangle from 100 to
  // 200.
  ASFixedRect normal{std::min(rect.left, rect.right), std::max(rect.top, rect.bottom),
                     std::max(rect.left, rect.right), std::min(rect.top, rect.bottom)};
  const PDAnnot annot = PDPageCreateAnnot(page, subtype, &normal);
  PDColorValueRec hostColor{};
  hostColor.space = color.space == CColorValue::kGray   ? PDDeviceGray
                    : color.space == CColorValue::kCMYK ? PDDeviceCMYK
                                                        : PDDeviceRGB;
  for (int i = 0; i < 4; ++i) hostColor.value[i] = color.component[i];
  PDAnnotSetColor(annot, &hostColor);
  const CosObj dict = PDAnnotGetCosObj(annot);
  CosDictPut(dict, Atom("T"), MakeCosTextString(cosDoc, author));
  PDAnnotSetFlags(annot, pdAnnotPrint);
  CosDictPut(dict, Atom("Subj"), CosNewName(cosDoc, false, Atom(subject.c_str())));
  if (!contents.empty()) CosDictPut(dict, Atom("Contents"), MakeCosTextString(cosDoc, contents));
  if (!quads.empty()) {
    const CosObj array = CosNewArray(cosDoc, false, static_cast<ASTArraySize>(quads.size()));
    for (size_t i = 0; i < quads.size(); ++i)
      CosArrayPut(array, static_cast<ASTArraySize>(i), CosNewFixed(cosDoc, false, quads[i]));
    CosDictPut(dict, Atom("QuadPoints"), array);
  }
  // Only squares get a border style, solid with the given width. The width is not part of the
  // record: it comes from the settings in force when the template is applied.
  if (subtype == GetSquareAtom()) {
    const CosObj bs = CosNewDict(cosDoc, false, 2);
    CosDictPut(bs, Atom("W"), CosNewInteger(cosDoc, false, borderWidth));
    CosDictPut(bs, Atom("S"), CosNewName(cosDoc, false, Atom("S")));
    CosDictPut(dict, Atom("BS"), bs);
  }
  ASTimeRec now{};
  GetCurrentTimeRec(now);
  PDAnnotSetDate(annot, &now);
  PDPageAddAnnot(page, PDAnnotAddLast, annot);
  PDAnnotSetRect(annot, &rect);
  RememberAnnotMadeHere(annot);
  // There is no false result: a host call that fails raises, and the caller's pass handles it.
  return true;
}

bool ApplyMarkupTemplate(CRedactingSettings& settings, CAcrobatDoc& document,
                         const CMarkupTemplateInfo& info, int& marksCreated, int& pagesMarked,
                         int& templatePages) {
  // Cleared before the first return, so the caller can read the three counts whatever the outcome.
  marksCreated = pagesMarked = templatePages = 0;
  if (document.HostDoc == nullptr || info.Path.empty()) return false;
  settings.Log.Begin(document, "LOAD REDACTING AREAS FROM TEMPLATE", settings);
  settings.LogLine("Template file: " + info.Path);
  CString problem;
  CabinetOwner cab(LoadTemplate(info.Path, problem));
  if (!cab) {
    // Nothing was touched: the log says why the template was refused.
    settings.LogFailure(problem);
    WriteOperationLog(settings, document);
    return false;
  }
  const int pagesInTemplate = ASCabGetInt(cab.get(), "NumPages", 0);
  settings.LogLine(FormatText("Pages in template: %d", pagesInTemplate));
  settings.LogLine(FormatText("Repeat this template every %d pages", info.Repeat));
  // Page numbers are counted in 64 bits: the repeat and the page count come from files.
  const std::int64_t step = std::max<std::int64_t>(info.Repeat, pagesInTemplate);
  if (pagesInTemplate < 1) {
    settings.LogFailure(TemplateProblem(
        info.Path, "covers no pages (its NumPages is " + std::to_string(pagesInTemplate) + ")"));
    WriteOperationLog(settings, document);
    return false;
  }
  templatePages = pagesInTemplate;
  // The template's pages land on the selected pages only, as any other mark-up's do.
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;

  const int pageCount = range.PageCount;
  CProgressOperation progress;
  const auto finish = [&] {
    progress.End();
    WriteOperationLog(settings, document);
  };
  // Stays -1 until a page is reached, so that the failure text names a page only when one was
  // being worked on.
  int pageShown = -1;
  return RunGuardedPass(
      [&] {
        BeginPassProgress(progress, settings, pageCount, "Applying template...");
        for (std::int64_t base = 0; base < pageCount; base += step) {
          // Template pages that would fall after the document's last page are not applied.
          const int inReach =
              static_cast<int>(std::min<std::int64_t>(pagesInTemplate, pageCount - base));
          for (int k = 0; k < inReach; ++k) {
            const int d = static_cast<int>(base + k);
            // A page outside the selection still uses up its template page. The template stays
            // aligned to the document's page numbers and does not shift to the first selected
            // page.
            if (!range.Covers(d)) continue;
            RaiseIfCancelled();
            pageShown = d;
            if (d % 5 == 0) {
              progress.SetValue(d);
              progress.SetText(FormatText("Applying template: %d out of %d pages ", d, pageCount));
            }
            // The page cabinet and the records below it remain the property of `cab`, so they must
            // not be freed here and are valid only while it lives.
            const ASCab pageCab = ASCabKnown(cab.get(), Numbered("Page", k).c_str())
                                      ? ASCabGetCab(cab.get(), Numbered("Page", k).c_str())
                                      : nullptr;
            if (pageCab == nullptr) continue;
            // At most the entries of the page (checked when the template was loaded).
            const int records = ASCabGetInt(pageCab, "NumAnnots", 0);
            if (records < 1) continue;
            const PageOwner page(PDDocAcquirePage(document.HostDoc, d));
            bool received = false;
            for (int j = 0; j < records; ++j) {
              const CString key = Numbered("Annot", j);
              // The count check lets NumAnnots exceed the records present, so a numbered key may
              // be missing; it is skipped and the following ones are still tried.
              if (!ASCabKnown(pageCab, key.c_str())) continue;
              const ASCab record = ASCabGetCab(pageCab, key.c_str());
              if (record == nullptr) continue;
              const ASAtom subtype = ASCabGetAtom(record, "SubType", Atom("Highlight"));
              if (subtype == ASAtomNull) continue;
              ASFixedRect rect{};
              // Position and color have no usable fallback, so a record lacking either makes no
              // mark. Author, subject and contents have defaults and never cause a skip.
              if (!ASCabKnown(record, "Rect") || !CabGetRect("Rect", record, rect)) continue;
              if (!ASCabKnown(record, "Color")) continue;
              CColorValue color;
              color.LoadFromCabinet("Color", record);
              CStringW author, subject, contents;
              CabGetText(author, "Author", record, u"Author");
              CabGetText(subject, "Subject", record, u"Redacting");
              CabGetText(contents, "Contents", record, u"");
              // At most the entries of the record (checked when the template was loaded).
              const int quadsLength = ASCabGetInt(record, "QuadsLen", 0);
              std::vector<ASFixed> quads;
              // A missing number reads as 0 and keeps its place, so the coordinates after it do
              // not slide into the wrong corner.
              for (int q = 0; q < quadsLength; ++q)
                quads.push_back(
                    ASFloatToFixed(ASCabGetDouble(record, Numbered("Q", q).c_str(), 0.0)));
              received = true;
              if (CreateMarkFromTemplateRecord(page.get(), subtype, author, Utf16ToUtf8(subject),
                                               contents, color, settings.BorderWidth, rect, quads))
                ++marksCreated;
            }
            // Counts the page once, however many of its records were usable; a page whose records
            // were all skipped is not counted.
            if (received) ++pagesMarked;
            ++settings.Log.PagesProcessed;
            settings.Log.RedactingAreasAdded += records;
            settings.LogLine(
                FormatText("Page %d, Number of redacting areas added: %d", d + 1, records));
          }
        }
      },
      finish,
      [&](const HostError& e) {
        // A cancel is logged in its own words, without the page number and the "could not be
        // applied" text that other errors get.
        if (e.Code() == ProcessingCanceledError()) {
          settings.LogFailure(HostErrorText(e));
          return;
        }
        const CString page = pageShown >= 0 ? FormatText("Page %d: ", pageShown + 1) : CString();
        settings.LogFailure(page + "the markup template " + info.Path +
                            " could not be applied: " + HostErrorText(e));
      });
}
