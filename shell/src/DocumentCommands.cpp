// The document commands that run one pass over the active document: the common pre-check,
// the markup and removal commands, redacting the marked content (in place or in a copy),
// the conversion to images, the text export, the markup templates and the annotation
// summary.
#include <cstdio>

#include <common/HostText.h>
#include <common/HostViews.h>
#include <common/StringTable.h>
#include <dialogs/AppProfile.h>
#include <dialogs/DlgMarkupSettings.h>
#include <dialogs/DlgMarkupTextPattern.h>
#include <dialogs/DlgRemoveAnnotations.h>
#include <dialogs/DlgTemplateInfo.h>
#include <dialogs/PageRangeBlock.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AnnotsMadeHere.h>
#include <engine/ContentConversion.h>
#include <engine/DocumentCleanup.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupAllText.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTemplate.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/RedactingLog.h>
#include <engine/TextExport.h>
#include <platform/CommonDialogs.h>
#include <platform/Unicode.h>
#include <shell/CommandHandlers.h>
#include <shell/DlgProtectedMode.h>
#include <shell/Preferences.h>

#include "CommandSupport.h"

namespace {

constexpr std::uint32_t kIdsOldHost = 3073;
constexpr std::uint32_t kIdsNoPermission = 3075;
constexpr std::uint32_t kIdsCannotDuplicate = 3084;
constexpr std::uint32_t kIdsRemoveAttachmentsQuestion = 3090;
constexpr std::uint32_t kIdsTextFileFilter = 3091;
constexpr std::uint32_t kIdsTemplateFileFilter = 3092;
constexpr std::uint32_t kIdsTemplateWithoutMarks = 3093;

// The numbers of the redacted copies' titles: 1 for the first copy of the session.
std::int32_t g_redactedCopyNumber = 1;

// This host has no protected mode (a sandbox that keeps the plug-in from its settings and
// files), so it never reports one.
bool HostRunsInProtectedMode() { return false; }

// Where a user can switch the protected-mode notice off (a non-zero value).
constexpr const char* kProtectedViewSection = "Settings";
constexpr const char* kProtectedViewEntry = "ProtectedView";

// The summary of a markup or removal pass, or its failure.
using SummaryText = CString& (*)(CRedactingSettings&, CString&);
void AlertOutcome(bool result, const CString& reason, SummaryText summary) {
  if (!result) {
    // A pass that failed without a host error says why in its log's failures (a dictionary
    // that cannot be deciphered, a page whose values can still be read).
    const CRedactingLog& log = CurrentSettings().Log;
    if (reason.empty() && !log.GetFailures().empty())
      AlertText(PassFailureText(log, log.ReportFile()));
    else
      AlertFailure(reason);
    return;
  }
  CString text;
  summary(CurrentSettings(), text);
  // What the pass must tell although it succeeded: the redaction's summary lists it already
  // (its first warnings and how many more, FormatNotices); the others' are added the same
  // way, never the whole list, which may run to hundreds of lines.
  if (summary != &FormatRedactSummary) {
    const CString notices = CurrentSettings().Log.FormatNotices();
    if (!notices.empty()) {
      if (!text.empty() && text.back() != '\n') text += "\n";
      text += notices;
    }
  }
  AlertText(text);
}

// One pass over the active document with the current settings, then its summary.
template <typename Pass>
void RunOnActiveDocument(Pass pass, SummaryText summary) {
  GuardCommand([&] {
    CString reason;
    CAcrobatDoc doc(true);
    const bool result = RunCommandPass([&] { return pass(CurrentSettings(), doc); }, reason);
    AlertOutcome(result, reason, summary);
  });
}

// A pass over the active document that shows nothing when it worked: only a failure is said.
template <typename Pass>
void RunQuietly(Pass pass) {
  GuardCommand([&] {
    CString reason;
    CAcrobatDoc doc(true);
    if (!RunCommandPass([&] { return pass(doc); }, reason)) AlertFailure(reason);
  });
}

// Opens the temporary copy in a new view document with that title; null when the host
// could not. The copy's file goes with the copy's document.
AVDoc OpenCopy(ASPathName path, const CString& title) {
  ASFileSys fileSys = ASGetDefaultFileSys();
  PDDoc pdDoc = PDDocOpen(path, fileSys, nullptr, true);
  if (pdDoc == nullptr) return nullptr;
  AVDoc view = nullptr;
  try {
    PDDocRemoveFileWhenClosed(pdDoc, path);
    const CHostText text(qs::platform::Utf8ToUtf16(title));
    view = AVDocOpenFromPDDoc(pdDoc, text.Handle());
  } catch (const HostError&) {
    PDDocRelease(pdDoc);
    throw;
  }
  // The view holds the document from now on.
  PDDocRelease(pdDoc);
  return view;
}

// The pass over a copy wrote its report beside the copy's temporary file, where no one looks
// for it: the report goes into the document's own log instead, and the stray log goes.
void MoveReportToDocumentLog(const CAcrobatDoc& doc) {
  CRedactingSettings& settings = CurrentSettings();
  const CString stray = settings.Log.ReportFile();
  if (!settings.SaveLogFile || stray.empty()) return;
  CString documentPath;
  doc.GetFilePath(documentPath);
  settings.Log.DocumentPath = documentPath;
  if (WriteOperationLog(settings, documentPath)) std::remove(stray.c_str());
}

// Redacts a copy of the document in a window of its own, titled after the document, at the
// page the document shows. False when the copy could not be opened or redacted.
bool RedactToCopy(CAcrobatDoc& doc, bool& copied, CString& reason) {
  ASPathName path = SaveDocumentCopyToTempFile(doc);
  copied = path != nullptr;
  if (path == nullptr) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  bool result = false;
  try {
    CString name;
    doc.GetFileName(name, false);
    ASInt32 page = 0;
    if (AVDoc active = AVAppGetActiveDoc()) {
      if (AVPageView pageView = AVDocGetPageView(active)) page = AVPageViewGetPageNum(pageView);
    }
    const CString title = name + " Redacted" + std::to_string(g_redactedCopyNumber);
    AVDoc copyView = OpenCopy(path, title);
    ASFileSysReleasePath(fileSys, path);
    path = nullptr;
    if (copyView == nullptr) return false;
    if (AVPageView pageView = AVDocGetPageView(copyView)) AVPageViewGoTo(pageView, page);
    CAcrobatDoc copy(copyView);
    // The marks made in this session are the copy's too: the redaction tells them from the
    // marks the file came with.
    CarryAnnotsMadeHere(doc.HostDoc, copy.HostDoc);
    result = RunCommandPass([&] { return RedactDocument(CurrentSettings(), copy); }, reason);
    ++g_redactedCopyNumber;
    MoveReportToDocumentLog(doc);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    reason = HostErrorText(e);
    result = false;
  }
  if (path != nullptr) ASFileSysReleasePath(fileSys, path);
  return result;
}

}  // namespace

bool CheckCommandAllowed() {
  if (AVAppIsBlocked()) return false;
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  if (major < 5) {
    AlertString(kIdsOldHost);
    return false;
  }
  ASInt32 permission = -1;
  try {
    const CAcrobatDoc doc(true);
    permission = doc.RequestFormPermission(PDPermReqOprModify);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  if (permission != PDPermReqGranted) {
    AlertString(kIdsNoPermission);
    return false;
  }
  // The notice only means something under a host that runs in a protected mode.
  if (HostRunsInProtectedMode() &&
      GetAppProfileInt(kProtectedViewSection, kProtectedViewEntry, 0) == 0) {
    CDlgProtectedMode notice(CommandParentWindow());
    notice.DoModal();
  }
  return true;
}

void OnMarkupFromDictionary(void*) {
  if (!CheckCommandAllowed()) return;
  CDlgMarkupSettings dialog(CommandParentWindow());
  dialog.m_pSettings = &CurrentSettings();
  if (dialog.DoModal() != IDOK) return;
  RunOnActiveDocument(
      [](CRedactingSettings& settings, CAcrobatDoc& doc) {
        return MarkupDictionaryWords(settings, doc, true, false);
      },
      &FormatMarkupSummary);
}

void OnMarkupTextPattern(void*) {
  if (!CheckCommandAllowed()) return;
  CDlgMarkupTextPattern dialog(CommandParentWindow());
  dialog.m_pSettings = &CurrentSettings();
  if (dialog.DoModal() != IDOK) return;
  // Direct redacting redacts what it finds: its summary is the redaction's.
  RunOnActiveDocument(&MarkupTextPatterns, CurrentSettings().PerformDirectRedacting
                                               ? &FormatRedactSummary
                                               : &FormatMarkupSummary);
}

void OnMarkupAllText(void*) {
  if (!CheckCommandAllowed()) return;
  if (!AskPageRange(CurrentSettings(), 3066, 3067, false, true)) return;
  RunOnActiveDocument(&MarkupAllText, &FormatMarkupSummary);
}

void OnMarkupAllImages(void*) {
  if (!CheckCommandAllowed()) return;
  if (!AskPageRange(CurrentSettings(), 3068, 3069, false, true)) return;
  RunOnActiveDocument(
      [](CRedactingSettings& settings, CAcrobatDoc& doc) {
        return MarkupDictionaryWords(settings, doc, false, true);
      },
      &FormatMarkupImagesSummary);
}

void OnRemoveAnnotations(void*) {
  if (!CheckCommandAllowed()) return;
  CDlgRemoveAnnotations dialog(CommandParentWindow());
  dialog.m_pSettings = &CurrentSettings();
  dialog.m_bBatch = false;
  if (dialog.DoModal() != IDOK) return;
  RunOnActiveDocument(&RemoveAnnotations, &FormatRemoveAnnotationsSummary);
}

// A conversion that did not complete is said; one that did shows nothing.
void OnConvertToImage(void*) {
  if (!CheckCommandAllowed()) return;
  if (!AskPageRange(CurrentSettings(), 3070, 3071, false, false)) return;
  RunQuietly([](CAcrobatDoc& doc) { return ConvertContentToImage(CurrentSettings(), doc); });
}

void OnRemoveAttachments(void*) {
  if (!CheckCommandAllowed()) return;
  if (!Confirm(LoadStringResource(kIdsRemoveAttachmentsQuestion))) return;
  RunQuietly([](CAcrobatDoc& doc) { return RemoveFileAttachments(CurrentSettings(), doc); });
}

// The flattening takes the default settings, not the current ones.
void OnFlattenFormFields(void*) {
  if (!CheckCommandAllowed()) return;
  if (!Confirm(kFlattenFormFieldsQuestion)) return;
  RunQuietly([](CAcrobatDoc& doc) {
    CRedactingSettings defaults;
    return FlattenFormFields(defaults, doc);
  });
}

void OnRedactMarkedContent(void*) {
  if (!CheckCommandAllowed()) return;
  if (!AskPageRange(CurrentSettings(), 3064, 3065, false, false)) return;
  GuardCommand([] {
    CAcrobatDoc doc(true);
    CString reason;
    bool result = false;
    if (!CurrentSettings().CreateNewDocument) {
      result = RunCommandPass([&] { return RedactDocument(CurrentSettings(), doc); }, reason);
    } else {
      bool copied = false;
      result = RedactToCopy(doc, copied, reason);
      if (!copied) {
        AlertString(kIdsCannotDuplicate);
        return;
      }
    }
    // The active view is the copy when one was opened.
    RedrawDocumentView(AVAppGetActiveDoc());
    AlertOutcome(result, reason, &FormatRedactSummary);
  });
}

// The export file is named after the document; the current settings are not touched.
void OnExportText(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    CAcrobatDoc doc(true);
    CString documentPath;
    doc.GetFilePath(documentPath);
    const CString defaultName = DefaultExportFileName(documentPath);
    const CString filter = LoadStringResource(kIdsTextFileFilter);
    CFileDialog dialog(FALSE, "txt", defaultName.c_str(),
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER, filter.c_str());
    if (dialog.DoModal() != IDOK) return;
    CRedactingSettings settings;
    settings.ExportToTextFilename = dialog.GetPathName();
    CString reason;
    if (!RunCommandPass([&] { return ExportTextToFile(settings, doc); }, reason))
      AlertFailure(reason);
    else
      AlertText("Text written to " + settings.ExportToTextFilename);
  });
}

void OnMarkupWithTemplate(void*) {
  if (!CheckCommandAllowed()) return;
  const CString filter = LoadStringResource(kIdsTemplateFileFilter);
  CFileDialog open(TRUE, "qmt", nullptr, OFN_EXPLORER, filter.c_str());
  if (open.DoModal() != IDOK) return;
  const CString path = open.GetPathName();
  CDlgTemplateInfo dialog(CommandParentWindow());
  // A file that is not a readable template is said, a missing one too.
  CString problem;
  if (!ReadMarkupTemplateInfo(dialog.m_info, path, problem)) {
    AlertText(problem);
    return;
  }
  dialog.m_bReadOnly = true;
  if (dialog.DoModal() != IDOK) return;
  dialog.m_info.Path = path;
  RunOnActiveDocument(
      [&](CRedactingSettings& settings, CAcrobatDoc& doc) {
        int marks = 0, pages = 0, templatePages = 0;
        return ApplyMarkupTemplate(settings, doc, dialog.m_info, marks, pages, templatePages);
      },
      &FormatTemplateSummary);
}

void OnSaveTemplate(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    CAcrobatDoc doc(true);
    CDlgTemplateInfo dialog(CommandParentWindow());
    dialog.m_bReadOnly = false;
    doc.GetFilePath(dialog.m_info.SourceDocument);
    dialog.m_info.Author = CurrentSettings().Author;
    if (dialog.DoModal() != IDOK) return;
    const CString filter = LoadStringResource(kIdsTemplateFileFilter);
    CFileDialog save(FALSE, "qmt", "RedactingTemplate",
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER, filter.c_str());
    if (save.DoModal() != IDOK) return;
    CMarkupTemplateInfo& info = dialog.m_info;
    info.Path = save.GetPathName();
    CString reason;
    const bool saved =
        RunCommandPass([&] { return SaveMarkupTemplate(CurrentSettings(), doc, info); }, reason);
    // A template without marks is no use, whether it was written or not; one that could not
    // be written is said.
    if (info.BoxCount == 0) {
      AlertText(LoadStringFilled(kIdsTemplateWithoutMarks, {info.PageCount}));
    } else if (!saved) {
      AlertFailure(reason);
    } else {
      AlertText("Template saved to " + info.Path);
    }
  });
}

// The summary goes beside the document (the host's own place for it); a summary the host
// could not make is said.
void OnSummarizeAnnotations(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    CAcrobatDoc doc(true);
    const CAcrobatDoc::CommandStatus status = doc.SummarizeComments(CStringW(), true, -1, -1);
    if (status != kAVCommandInError) return;
    CString reason;
    for (const CStringW& message : doc.Messages) {
      if (!reason.empty()) reason += "\n";
      reason += qs::platform::Utf16ToUtf8(message);
    }
    AlertFailure(reason);
  });
}
