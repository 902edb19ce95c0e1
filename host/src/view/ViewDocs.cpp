// The host's view documents. A view document is the record of a document opened for the
// user, with its title and its page view (PageViews.cpp); the one opened last is the active
// one. A
// view document holds one reference on its PD document until it is closed. The progress
// monitor of document operations reports to the front end's progress view (DocProgress.cpp),
// or to no one; an operation is cancelled once the user asked the command line to stop
// (SIGINT, SIGTERM) or the progress view to stop, or when a test's cancel test says so.
#include <algorithm>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "runtime/Interrupt.h"
#include "view/DocProgress.h"
#include "view/ViewModel.h"

namespace qs::host {
namespace {

std::vector<AVDocRec*>& ViewDocs() {
  static std::vector<AVDocRec*> docs;
  return docs;
}

AVDocRec& View(AVDoc doc, const char* call) {
  std::vector<AVDocRec*>& docs = ViewDocs();
  if (doc == nullptr || std::find(docs.begin(), docs.end(), doc) == docs.end())
    cos::BadParameter(call, "not an open view document");
  return *doc;
}

int gDocMonitorData = 0;

// The user's cancel test: the user's request to stop, unless a test installs its own.
ASBool UserAskedToStop(void* /*clientData*/) {
  return InterruptRequested() || view::ProgressStopAsked();
}

CloseQuestion& Question() {
  static auto* question = new CloseQuestion;
  return *question;
}

ASCancelProc gCancelProc = nullptr;
void* gCancelProcData = nullptr;

}  // namespace

namespace view {

const std::vector<AVDocRec*>& OpenViewDocs() { return ViewDocs(); }
AVDocRec& CheckedDoc(AVDoc doc, const char* call) { return View(doc, call); }

// Never destroyed: the host forgets the plug-ins' objects when it quits, after statics are gone.
#define QS_LIVE_HANDLES(Rec, Name)            \
  LiveHandles<Rec>& Name() {                  \
    static auto* live = new LiveHandles<Rec>; \
    return *live;                             \
  }
QS_LIVE_HANDLES(AVMenuRec, Menus)
QS_LIVE_HANDLES(AVMenuItemRec, MenuItems)
QS_LIVE_HANDLES(AVToolBarRec, ToolBars)
QS_LIVE_HANDLES(AVToolButtonRec, ToolButtons)
QS_LIVE_HANDLES(AVPageViewRec, PageViews)
QS_LIVE_HANDLES(AVGrafSelectRec, GrafSelects)
#undef QS_LIVE_HANDLES

}  // namespace view

void SetCloseQuestion(CloseQuestion question) { Question() = std::move(question); }

void BringDocToFront(AVDoc doc) {
  AVDocRec& view = View(doc, "BringDocToFront");
  std::vector<AVDocRec*>& docs = ViewDocs();
  const auto at = std::find(docs.begin(), docs.end(), &view);
  std::rotate(at, at + 1, docs.end());
}

void SetHostCancelProc(ASCancelProc proc, void* clientData) {
  gCancelProc = proc;
  gCancelProcData = clientData;
}

namespace impl {

AVDoc AVAppGetActiveDoc() {
  const std::vector<AVDocRec*>& docs = ViewDocs();
  return docs.empty() ? nullptr : docs.back();
}

PDDoc AVDocGetPDDoc(AVDoc doc) { return View(doc, "AVDocGetPDDoc").pdDoc; }

// Opens a view of the document (taking one reference on it) and makes it the active one.
// The view shows the document's first page.
AVDoc AVDocOpenFromPDDoc(PDDoc doc, ASConstText title) {
  PDDocAcquire(doc);
  auto* view = new AVDocRec;
  view->pdDoc = doc;
  try {
    if (title != nullptr) view->title = ASTextGetUnicode(title);
    view->pageView = view::NewPageView(*view);
  } catch (...) {
    delete view;
    PDDocRelease(doc);
    throw;
  }
  ViewDocs().push_back(view);
  return view;
}

// Closes the view and gives its reference on the document back; the document itself stays
// open while others hold it. Nothing is saved here: without `noSave` the front end's close
// question (a person at the screen) may save the changes first, or keep the document open
// (false).
ASBool AVDocClose(AVDoc doc, ASBool noSave) {
  View(doc, "AVDocClose");
  if (!noSave && Question()) {
    // The question runs the screen: the document may have gone meanwhile.
    const CloseQuestion question = Question();
    if (!question(doc)) return false;
    const std::vector<AVDocRec*>& open = ViewDocs();
    if (std::find(open.begin(), open.end(), doc) == open.end()) return true;
  }
  AVDocRec& view = View(doc, "AVDocClose");
  view::Notify([&](ViewObserver& observer) { observer.DocumentClosing(doc); });
  std::vector<AVDocRec*>& docs = ViewDocs();
  docs.erase(std::find(docs.begin(), docs.end(), &view));
  PDDoc pdDoc = view.pdDoc;
  view::DropSelection(view);
  AVPageViewRec* pageView = view.pageView;
  delete &view;
  try {
    view::DestroyPageView(pageView);
  } catch (const HostError&) {
    // The page goes with the document in any case.
    RethrowIfFatal();
  }
  PDDocRelease(pdDoc);
  return true;
}

// Each open view document, oldest first; the list is taken before the first call, so the
// procedure may close documents.
void AVAppEnumDocs(AVDocEnumProc proc, void* clientData) {
  if (proc == nullptr) Raise(kASErrBadParameter, "AVAppEnumDocs: no procedure");
  const std::vector<AVDocRec*> docs = ViewDocs();
  for (AVDocRec* doc : docs) {
    const std::vector<AVDocRec*>& open = ViewDocs();
    if (std::find(open.begin(), open.end(), doc) == open.end()) continue;
    if (!proc(doc, clientData)) break;
  }
}

ASProgressMonitor AVAppGetDocProgressMonitor(void** clientData) {
  if (clientData != nullptr) *clientData = &gDocMonitorData;
  return view::DocProgressMonitor();
}

ASCancelProc AVAppGetCancelProc(void** cancelProcClientData) {
  if (gCancelProc == nullptr) {
    if (cancelProcClientData != nullptr) *cancelProcClientData = nullptr;
    return &UserAskedToStop;
  }
  if (cancelProcClientData != nullptr) *cancelProcClientData = gCancelProcData;
  return gCancelProc;
}

}  // namespace impl
}  // namespace qs::host
