#include "batch/Sequence.h"

#include <host/HostTestHooks.h>

#include <new>

#include <qpdf/QPDF.hh>

#include "as/Files.h"
#include "batch/Commands.h"
#include "pd/PDImpl.h"
#include "runtime/Interrupt.h"

namespace qs::host::batch {
namespace {

// What the commands of the document being run report to, and the monitor they report
// progress through. The host runs one document at a time in a process.
struct ActiveRun {
  ProgressSink* progress = nullptr;
  const volatile std::sig_atomic_t* cancel = nullptr;
  std::vector<std::string> errors;
  std::vector<std::string> notes;
};
ActiveRun* gRun = nullptr;

std::string Utf8(ASConstText text) {
  if (text == nullptr) return {};
  return impl::ASTextGetEncoded(text, impl::ASScriptToHostEncoding(kASRomanScript));
}

void Report(ASReportType type, ASErrorCode error, ASConstText message, ASConstText replacement1,
            ASConstText replacement2, void* /*clientData*/) {
  if (gRun == nullptr) return;
  std::string text = Utf8(message);
  for (ASConstText extra : {replacement1, replacement2}) {
    if (extra != nullptr) text += " " + Utf8(extra);
  }
  if (type == kASReportError) {
    gRun->errors.push_back(text.empty() ? ErrorText(error, {}) : text);
  } else if (!text.empty()) {
    gRun->notes.push_back(type == kASReportWarning ? "warning: " + text : text);
  }
}

// True once the user asked to stop (or the caller's flag says so).
bool StopAsked(const volatile std::sig_atomic_t* cancel) {
  return InterruptRequested() || (cancel != nullptr && *cancel != 0);
}

ASBool Cancelled(void* /*clientData*/) { return gRun != nullptr && StopAsked(gRun->cancel); }

void MonitorBegin(void*) {
  if (gRun && gRun->progress) gRun->progress->Begin();
}
void MonitorEnd(void*) {
  if (gRun && gRun->progress) gRun->progress->End();
}
void MonitorSetDuration(ASInt32 value, void*) {
  if (gRun && gRun->progress) gRun->progress->SetDuration(value);
}
// A command's progress step is where a pass that asks no cancel test of its own stops: the
// host's cancel error fails the command (the document is not saved).
void MonitorSetValue(ASInt32 value, void*) {
  if (gRun && gRun->progress) gRun->progress->SetValue(value);
  if (Cancelled(nullptr)) Raise(kASErrCancelled, "the run was interrupted");
}
ASInt32 MonitorAnswer(void*) { return 0; }
void MonitorSetText(ASText text, void*) {
  if (gRun && gRun->progress) gRun->progress->SetText(Utf8(text));
}

ASProgressMonitorRec gMonitor = {sizeof(ASProgressMonitorRec),
                                 MonitorBegin,
                                 MonitorEnd,
                                 MonitorSetDuration,
                                 MonitorSetValue,
                                 MonitorAnswer,
                                 MonitorAnswer,
                                 MonitorSetText};

std::string CommandLabel(AVCommand cmd) {
  std::string title = CommandTextProp(cmd, "Title");
  return title.empty() ? impl::ASAtomGetString(cmd->name) : title;
}

// Calls a handler entry; a host error escaping it counts as the command's failure.
AVCommandStatus CallEntry(AVCommandStatus (*entry)(AVCommand), AVCommand cmd,
                          AVCommandStatus absent, std::string& error) {
  if (entry == nullptr) return absent;
  try {
    return entry(cmd);
  } catch (const HostError& e) {
    if (e.Code() == kASErrNoMemory) throw;
    error = ErrorText(e.Code(), e.Detail());
    return ASErrorClassOf(e.Code()) == kASErrClassCancelled ? kAVCommandCanceled
                                                            : kAVCommandInError;
  }
}

// Gives the commands back their ready state and takes the document away from them.
void ResetCommands(const std::vector<AVCommand>& commands, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    AVCommand cmd = commands[i];
    std::string ignored;
    if (cmd->handler != nullptr) CallEntry(cmd->handler->Reset, cmd, kAVCommandReady, ignored);
    cmd->status = kAVCommandReady;
    cmd->doc = nullptr;
    cmd->view = nullptr;
    cmd->monitor = nullptr;
    cmd->cancel = nullptr;
    cmd->report = nullptr;
  }
}

// What an owner password forbids that the run did not hold to: a file encrypted with an owner
// password only opens with the empty user password, and its restrictions are the owner's
// wish, which nothing here enforces. Empty when none.
std::string OwnerRestrictions(PDDoc doc) {
  QPDF& qpdf = *pd::Doc(doc, "RunSequence").cos->qpdf;
  if (!qpdf.isEncrypted() || qpdf.ownerPasswordMatched()) return {};
  std::string list;
  const auto add = [&](bool allowed, const char* what) {
    if (!allowed) list += (list.empty() ? "" : ", ") + std::string(what);
  };
  add(qpdf.allowModifyOther(), "changing the document");
  add(qpdf.allowModifyAnnotation(), "changing its comments");
  add(qpdf.allowModifyForm(), "filling its form");
  add(qpdf.allowModifyAssembly(), "assembling its pages");
  add(qpdf.allowExtractAll(), "copying its text and images");
  add(qpdf.allowPrintHighRes(), "printing it");
  return list;
}

}  // namespace

std::string ErrorText(ASErrorCode code, const std::string& detail) {
  char text[256];
  impl::ASGetErrorString(code, text, sizeof text);
  std::string out = text;
  if (!detail.empty() && detail != out) out += " (" + detail + ")";
  return out;
}

RunReport RunSequence(const std::vector<AVCommand>& commands, const DocumentRun& run,
                      ProgressSink* progress, const volatile std::sig_atomic_t* cancel) {
  RunReport report;
  ActiveRun active{progress, cancel, {}, {}};
  struct Scope {
    ActiveRun* previous;
    ~Scope() { gRun = previous; }
  } scope{gRun};
  gRun = &active;

  PDDoc doc = nullptr;
  try {
    ASPathName name = NewPathName(run.input);
    try {
      doc = impl::PDDocOpen(name, nullptr, run.password, true);
    } catch (...) {
      impl::ASFileSysReleasePath(nullptr, name);
      throw;
    }
    impl::ASFileSysReleasePath(nullptr, name);
  } catch (const HostError& e) {
    if (e.Code() == kASErrNoMemory) throw;
    if (e.Code() == kPDErrNeedPassword) {
      report.reason = run.password == nullptr
                          ? "cannot open: the file is encrypted and needs its password (give it "
                            "with --password-file FILE)"
                          : "cannot open: the password given is wrong for this file (give the "
                            "right one with --password-file FILE)";
    } else {
      report.reason = "cannot open: " + ErrorText(e.Code(), e.Detail());
    }
    return report;
  }
  const std::string restrictions = OwnerRestrictions(doc);
  if (!restrictions.empty())
    active.notes.push_back("the file's owner password restricts " + restrictions +
                           "; opened without it, the restrictions were not applied");

  // A command works on a document it was lent and never gives a reference back: the
  // sequence takes one more while the commands run, so that a command that closes the
  // document is caught, its close taking only that reference.
  impl::PDDocAcquire(doc);
  const ASUns32 heldRefs = doc->refs;
  bool lentRefHeld = true;
  size_t ran = 0;
  std::string failure;
  // Out of memory leaves the run at once: the commands and the document are given back
  // before it goes on up.
  struct GiveBack {
    const std::vector<AVCommand>& commands;
    PDDoc doc;
    size_t& ran;
    bool& lentRefHeld;
    bool armed = true;
    ~GiveBack() {
      if (!armed) return;
      try {
        ResetCommands(commands, ran);
        if (lentRefHeld) impl::PDDocRelease(doc);
        impl::PDDocClose(doc);
      } catch (...) {
      }
    }
  };
  GiveBack giveBack{commands, doc, ran, lentRefHeld};
  for (AVCommand cmd : commands) {
    if (StopAsked(cancel)) {
      report.cancelled = true;
      failure = "cancelled";
      break;
    }
    ++ran;
    cmd->doc = doc;
    cmd->monitor = &gMonitor;
    cmd->cancel = &Cancelled;
    cmd->cancelData = cmd;
    cmd->report = &Report;
    cmd->status = kAVCommandReady;
    std::string error;
    AVCommandStatus status = kAVCommandWorking;
    while (status == kAVCommandWorking) {
      status = CallEntry(cmd->handler != nullptr ? cmd->handler->Work : nullptr, cmd,
                         kAVCommandDone, error);
      cmd->status = status;
      if (status == kAVCommandWorking && StopAsked(cancel)) {
        std::string ignored;
        status = CallEntry(cmd->handler->Cancel, cmd, kAVCommandCanceled, ignored);
        cmd->status = kAVCommandCanceled;
        status = kAVCommandCanceled;
      }
    }
    if (doc->refs < heldRefs) {
      failure = CommandLabel(cmd) + " closed the document it was given";
      lentRefHeld = false;
      break;
    }
    if (status == kAVCommandDone) continue;
    // A pass that stops at the user's request may say so as a failure of its own.
    if (status == kAVCommandCanceled || StopAsked(cancel)) {
      report.cancelled = true;
      failure = CommandLabel(cmd) + ": cancelled";
    } else {
      if (error.empty() && !active.errors.empty()) error = active.errors.back();
      failure = CommandLabel(cmd) + " failed" + (error.empty() ? "" : ": " + error);
    }
    break;
  }
  giveBack.armed = false;
  ResetCommands(commands, ran);
  if (lentRefHeld) impl::PDDocRelease(doc);

  // Nothing is written once the user asked to stop.
  if (failure.empty() && StopAsked(cancel)) {
    report.cancelled = true;
    failure = "cancelled";
  }
  if (failure.empty()) {
    try {
      pd::PlacedCopy placed;
      placed.keepExisting = !run.overwrite;
      pd::SaveCopy(doc, run.output, placed);
      report.written = placed.path;
      report.replaced = placed.replaced;
    } catch (const std::bad_alloc&) {
      impl::PDDocClose(doc);
      throw;
    } catch (const HostError& e) {
      if (e.Code() == kASErrNoMemory) {
        impl::PDDocClose(doc);
        throw;
      }
      if (ASErrorClassOf(e.Code()) == kASErrClassCancelled) {
        report.cancelled = true;
        failure = "cancelled";
      } else {
        failure = "cannot write " + run.output + ": " + ErrorText(e.Code(), e.Detail());
      }
    }
  }
  try {
    impl::PDDocClose(doc);
  } catch (const HostError&) {
    // Closing a document that was read frees memory only.
  }
  report.notes = std::move(active.notes);
  report.succeeded = failure.empty();
  report.reason = failure;
  return report;
}

}  // namespace qs::host::batch

namespace qs::host {

BatchSequenceResult RunBatchSequence(const std::vector<AVCommand>& commands,
                                     const std::string& input, const std::string& output) {
  batch::RunReport report =
      batch::RunSequence(commands, {input, output, nullptr}, nullptr, nullptr);
  return {report.succeeded, report.reason, report.notes};
}

}  // namespace qs::host
