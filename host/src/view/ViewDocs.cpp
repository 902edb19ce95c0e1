// The host's view documents. The host has no windows: a view document is the record of a
// document opened for the user, with its title; the one opened last is the active one. A
// view document holds one reference on its PD document until it is closed. The default
// progress monitor of document operations reports to no one; an operation is cancelled once
// the user asked the command line to stop (SIGINT, SIGTERM), or when a test's cancel test
// says so.
#include <algorithm>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "runtime/Interrupt.h"

struct AVDocRec {
  PDDoc pdDoc = nullptr;
  std::u16string title;
};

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

void NoProgress(void*) {}
void NoProgressValue(ASInt32, void*) {}
ASInt32 NoProgressAnswer(void*) { return 0; }
void NoProgressText(ASText, void*) {}

ASProgressMonitorRec gDocMonitor = {sizeof(ASProgressMonitorRec),
                                    NoProgress,
                                    NoProgress,
                                    NoProgressValue,
                                    NoProgressValue,
                                    NoProgressAnswer,
                                    NoProgressAnswer,
                                    NoProgressText};
int gDocMonitorData = 0;

// The user's cancel test: the user's request to stop, unless a test installs its own.
ASBool UserAskedToStop(void* /*clientData*/) { return InterruptRequested(); }

ASCancelProc gCancelProc = nullptr;
void* gCancelProcData = nullptr;

}  // namespace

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
AVDoc AVDocOpenFromPDDoc(PDDoc doc, ASConstText title) {
  PDDocAcquire(doc);
  auto* view = new AVDocRec{
      doc, title != nullptr ? std::u16string(ASTextGetUnicode(title)) : std::u16string()};
  ViewDocs().push_back(view);
  return view;
}

// Closes the view and gives its reference on the document back; the document itself stays
// open while others hold it. Nothing is saved.
ASBool AVDocClose(AVDoc doc, ASBool /*noSave*/) {
  AVDocRec& view = View(doc, "AVDocClose");
  std::vector<AVDocRec*>& docs = ViewDocs();
  docs.erase(std::find(docs.begin(), docs.end(), &view));
  PDDoc pdDoc = view.pdDoc;
  delete &view;
  PDDocRelease(pdDoc);
  return true;
}

ASProgressMonitor AVAppGetDocProgressMonitor(void** clientData) {
  if (clientData != nullptr) *clientData = &gDocMonitorData;
  return &gDocMonitor;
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
