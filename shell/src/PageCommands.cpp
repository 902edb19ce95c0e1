// The document commands around the log and the marked and redacted pages: viewing and
// clearing the document's HTML log, going to the next or previous page with redacting
// markup, and printing or bookmarking the redacted pages.
#include <cstdio>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <common/ShellLaunch.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/DocumentRedaction.h>
#include <engine/RedactingLog.h>
#include <engine/RedactingMarks.h>
#include <platform/Unicode.h>
#include <shell/CommandHandlers.h>
#include <shell/Preferences.h>

#include "CommandSupport.h"

namespace {

constexpr std::uint32_t kIdsCannotOpenLog = 3076;
constexpr std::uint32_t kIdsNoLogYet = 3077;
constexpr std::uint32_t kIdsLoggingOff = 3078;
constexpr std::uint32_t kIdsDeleteLogQuestion = 3079;
constexpr std::uint32_t kIdsCannotDeleteLog = 3080;
constexpr std::uint32_t kIdsNoLog = 3081;
constexpr std::uint32_t kIdsNoNextMarkedPage = 3082;
constexpr std::uint32_t kIdsNoPreviousMarkedPage = 3083;

CString Filled(const char* format, int number) {
  char text[256];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

// The active document's log, when it has one.
bool FindActiveDocumentLog(CString& log) {
  const CAcrobatDoc doc(true);
  if (doc.HostDoc == nullptr) return false;
  CString path;
  doc.GetFilePath(path);
  return CRedactingLog::FindLogFor(path, log);
}

// Goes from the active view's page towards the end (`step` 1) or the start (-1) to the
// first page with redacting markup.
void GoToMarkedPage(int step) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([step] {
    AVDoc active = AVAppGetActiveDoc();
    if (active == nullptr) return;
    const CAcrobatDoc doc(true);
    AVPageView pageView = AVDocGetPageView(active);
    if (pageView == nullptr) return;
    const ASInt32 current = AVPageViewGetPageNum(pageView);
    const int count = doc.GetPageCount();
    {
      CWaitCursor wait;
      for (int page = current + step; page >= 0 && page < count; page += step) {
        if (PageHasRedactingMarkup(doc, page)) {
          AVPageViewGoTo(pageView, page);
          return;
        }
      }
    }
    AlertString(step > 0 ? kIdsNoNextMarkedPage : kIdsNoPreviousMarkedPage);
  });
}

// The redacted pages of the active document, once the user agreed to `question` (filled
// with their count); empty when there are none (said) or the user said no.
std::vector<ASInt32> AgreedRedactedPages(const char* question) {
  std::vector<ASInt32> pages;
  CAcrobatDoc doc(true);
  if (doc.HostDoc == nullptr) return pages;
  CollectRedactedPages(CurrentSettings(), doc, pages);
  if (pages.empty()) {
    AlertText(kNoRedactedPagesText);
    return pages;
  }
  if (!Confirm(Filled(question, static_cast<int>(pages.size()))) || AVAppGetActiveDoc() == nullptr)
    pages.clear();
  return pages;
}

}  // namespace

bool PageHasRedactingMarkup(const CAcrobatDoc& doc, int pageIndex) {
  CAcrobatPage page;
  if (!doc.AcquirePage(page, pageIndex)) return false;
  const int count = page.GetAnnotCount();
  for (int i = 0; i < count; ++i) {
    const PDAnnot annot = page.GetAnnot(i);
    if (PDAnnotIsValid(annot) && IsRedactingMarkupAnnot(annot)) return true;
  }
  return false;
}

// The log is handed to the desktop's opener; a log that cannot be opened is said.
void OnViewLogFile(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    CString log;
    if (!FindActiveDocumentLog(log)) {
      AlertString(CurrentSettings().SaveLogFile ? kIdsNoLogYet : kIdsLoggingOff);
      return;
    }
    if (!ShellExecuteFileW(qs::platform::Utf8ToUtf16(log), u"open", CStringW(), SW_SHOWNORMAL))
      AlertString(kIdsCannotOpenLog);
  });
}

// Only the document's own log is deleted, never a file of another kind that has its name.
void OnClearLogFile(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    CString log;
    if (!FindActiveDocumentLog(log)) {
      AlertString(kIdsNoLog);
      return;
    }
    if (!Confirm(LoadStringResource(kIdsDeleteLogQuestion))) return;
    if (std::remove(log.c_str()) != 0) AlertString(kIdsCannotDeleteLog);
  });
}

void OnNextMarkedPage(void*) { GoToMarkedPage(1); }
void OnPrevMarkedPage(void*) { GoToMarkedPage(-1); }

// One job a page, to the host's default printer. A job the host could not print is said, and
// the pages after it are not sent.
void OnPrintRedactedPages(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    const std::vector<ASInt32> pages = AgreedRedactedPages(kPrintRedactedPagesQuestion);
    for (const ASInt32 page : pages) {
      AVDocPrintParamsRec params{};
      params.size = sizeof params;
      params.interactive = false;
      params.cancelDialog = false;
      params.binaryOK = true;
      params.shrinkToFit = true;
      params.firstPage = page;
      params.lastPage = page;
      params.psLevel = 3;
      AVDocPrintPagesWithParams(AVAppGetActiveDoc(), &params);
    }
  });
}

// A bookmark a page after the document's own, then the bookmarks panel is shown. A bookmark
// that could not be made whole is said.
void OnBookmarkRedactedPages(void*) {
  if (!CheckCommandAllowed()) return;
  GuardCommand([] {
    const std::vector<ASInt32> pages = AgreedRedactedPages(kBookmarkRedactedPagesQuestion);
    if (pages.empty()) return;
    const CAcrobatDoc doc(true);
    PDBookmark root = doc.GetRootBookmark();
    bool whole = true;
    for (const ASInt32 page : pages) {
      const CString title = Filled(kRedactedPageBookmarkTitle, page + 1);
      PDBookmark bookmark = PDBookmarkAddNewChild(root, title.c_str());
      whole = SetBookmarkTitle(bookmark, title.c_str(), true) && whole;
      whole = SetBookmarkGoToPage(bookmark, page) && whole;
    }
    AVDocSetViewMode(AVAppGetActiveDoc(), PDUseBookmarks);
    if (!whole) AlertFailure();
  });
}
