#pragma once
// What the plug-in's tests may set and read of the host beside its function tables: the
// alerts it recorded, the units and version it reports, and a document's reference count;
// and what a front end does to the viewer's objects (host/ViewFrontEnd.h).
// Everything else of the host stays private to it.

#include <cstdint>
#include <string>
#include <vector>

#include <host/BatchTypes.h>
#include <host/HostTypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>
#include <host/ViewFrontEnd.h>

namespace qs::host {

// ---- Alerts: the host has no windows, so it records every alert it shows ----
enum class AlertKind { Note, Confirm };

struct RecordedAlert {
  AlertKind kind;
  std::string text;  // UTF-8
  bool answer;       // the answer given to a yes/no alert; false for a note
};

// The alerts shown since the start or the last clearing, oldest first.
const std::vector<RecordedAlert>& RecordedAlerts();
void ClearRecordedAlerts();

// The answer of every yes/no alert from now on. Without a user to ask, the host answers
// "no" until told otherwise, so that nothing is done that was not asked for.
void SetAlertAnswer(bool yes);
bool AlertAnswer();

// ---- The application's settings reported through the viewer calls ----
// Units preference answers (AVAppGetPreference with avpUnits).
enum : ASInt32 { kHostUnitsPoints = 0, kHostUnitsInches = 1, kHostUnitsMillimetres = 2 };

void SetHostUnits(ASInt32 units);
void SetHostName(const std::string& name);
void SetHostLanguage(const std::string& language);
void SetHostVersion(ASInt16 major, ASInt16 minor);
// The product name of the configuration key "Product" (default "Exchange-Pro").
void SetHostProduct(const std::string& product);
// Back to the defaults (inches, "qshost", "ENU", version 9.0, "Exchange-Pro").
void ResetAppSettings();

// ---- The menu bar ----
// Takes the host's menu of that name off the menu bar, as on a host that has no such menu;
// false when the menu bar has none. The menu bar is built afresh after the plug-ins unload.
bool RemoveHostMenu(const std::string& name);

// ---- Documents and pages ----
// The number of references the host holds on a document or a page (0 for null).
ASUns32 HostDocReferenceCount(PDDoc doc);
ASUns32 HostPageReferenceCount(PDPage page);
// The number of page-content objects (contents, elements, clips, fonts) alive in the host.
ASUns32 HostContentObjectCount();
// The number of runs of text elements the host stepped over or moved, since the start, to
// find or edit characters and runs by their index: a pass over an element that asks for
// its characters or edits it in order costs a few for each run, not a walk from the start.
std::uint64_t HostTextRunSteps();
// How often the host has read a page since the start, by reader: the content parsed into its
// element tree, its words found by a word finder, and its text read by the renderer's text
// extraction (PDPageEnumRendererText; an empty appearance page is not read).
std::uint64_t HostPageContentReads();
std::uint64_t HostWordFinderPageReads();
std::uint64_t HostRendererTextReads();

// ---- Fault injection: the host fails at a chosen point as a system would ----
enum class HostFault {
  StreamRead,    // reading a stream's data: page content, forms, fonts
  ContentWrite,  // writing content back (PDPageSetPDEContent, PDEContentToCosObj)
  ContentAdd,    // adding an element to a content (PDEContentAddElem)
};
// The (skip + 1)-th time from now that the host reaches `fault`, it fails there with
// `error`: kASErrNoMemory is thrown as std::bad_alloc (what a failed allocation throws),
// any other code as a host error. One fault is armed at a time; it fires once.
void InjectHostFault(HostFault fault, ASErrorCode error, int skip = 0);
void ClearHostFault();

// ---- The user's cancel test (AVAppGetCancelProc): by default it answers whether the user
// asked the command line to stop (SIGINT, SIGTERM); a test installs one to cancel a long
// operation at a chosen point (null puts the default back) ----
void SetHostCancelProc(ASCancelProc proc, void* clientData);
// ---- Printing: the host's printer writes PDF files (platform/GdiPrint.h) ----
struct RecordedPrint {
  std::string output;  // the file written; empty when there was nowhere to print
  ASInt32 firstPage;   // 0-based, as printed
  ASInt32 lastPage;
  bool printed;  // the file was written
};
// Where the printer writes when a print names no file (empty: nowhere; the request is only
// recorded).
void SetHostPrinterOutput(const std::string& path);
// Every print request since the last call, oldest first; empties the record.
std::vector<RecordedPrint> TakeRecordedPrints();

// ---- Batch sequences ----
struct BatchSequenceResult {
  bool succeeded;
  std::string reason;              // why the document failed
  std::vector<std::string> notes;  // what the commands reported
};
// Runs the commands, in order, on the file as qshost's batch command does, saving the result
// to `output` when every command finished.
BatchSequenceResult RunBatchSequence(const std::vector<AVCommand>& commands,
                                     const std::string& input, const std::string& output);

// ---- View documents ----
// The title a view document was opened with (UTF-8; empty when it was given none).
std::string ViewDocTitle(AVDoc doc);

}  // namespace qs::host
