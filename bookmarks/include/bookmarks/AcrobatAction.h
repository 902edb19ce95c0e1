#pragma once
// The toolkit's handle on one PDF action of one host document. It owns neither: destroying
// it leaves the host action alone.

#include <host/HostCalls.h>
#include <host/NavTypes.h>
#include <host/PDTypes.h>

class CAcrobatAction {
 public:
  CAcrobatAction() = default;
  CAcrobatAction(PDAction action, PDDoc doc) : HostAction(action), HostDoc(doc) {}
  virtual ~CAcrobatAction() = default;

  bool IsValid() const;
  ASAtom GetSubtype() const;
  // The document set, else the PD document of the action's Cos document (stored; null
  // when the host raises).
  PDDoc GetDocument();
  // The zero-based destination page: "GoTo" resolved in the document, "GoToR" as stored,
  // "JavaScript" from "this.pageNum = n" in its script; -1 and true for other kinds.
  bool GetDestinationPage(ASInt32& page);

  // ---- Fit changes (ActionFitChanges.cpp) ----
  // A new fit type for a "GoTo", "GoToR" or "GoToE" action (ChangeDestinationFitType). An
  // unknown fit name changes nothing. An explicit "GoTo" destination gets a new "GoTo"
  // action that this object then holds (`replaced` set; the caller stores it where the old
  // one was); "GoToR"/"GoToE" change in place. A "GoTo" to a named destination changes the
  // named destination in the "Dests" tree, only with `processNamedDest`, so every action
  // using the name follows; a "GoToR" to a named destination is left alone (false).
  bool ChangeFitType(const char* fitName, const ASFixedRect& rect, ASFixed zoom, bool adapt,
                     bool processNamedDest, bool& replaced);
  // ChangeFitType with the fit, zoom and rectangle of the options' view choice; false for a
  // choice outside 0 to 6, without touching the action.
  bool ApplyActionOptions(const class CActionOptions& options, bool& replaced);
  // Rewrites the destination array of a "GoToR" action for "Fit", "FitB", "XYZ", "FitH",
  // "FitBH", "FitV" or "FitBV" with the given rectangle (the old one with `keepRect`) and
  // zoom; any other fit ("FitR" included) gives false and changes nothing.
  bool ChangeRemoteFitType(const char* fitName, const ASFixedRect& rect, ASFixed zoom,
                           bool keepRect);

  PDAction HostAction{0, 0};
  PDDoc HostDoc = nullptr;
};

// The number assigned to "this.pageNum" in a script (the text after "this.pageNum", then
// after the next "=", read as a decimal integer); false when there is none.
bool ParsePageNumScript(const char* script, ASInt32& page);

// ---- Checking an action: what is broken about it, as readable messages ----
// Nothing here performs the action: no launch, no script, no submission, no viewer run.
#include <platform/Containers.h>

// What ValidateAction checks beyond a missing action and an unresolved "GoTo" destination.
enum : unsigned {
  kValidateRunInViewer = 0x01,      // accepted and ignored: checking never performs an action
  kValidateDestinationPage = 0x02,  // a "GoTo" page is inside the document
  kValidateTargetFile = 0x04,       // the file of a "GoToR" or "Launch" action exists
  kValidateLinksToPage = 0x08,      // the action leads to a page of the document
  kValidateProbeWebLink = 0x10,     // the web address of a "URI" action answers (CheckWebLink)
};

// Appends the action's problems to `messages`; true when `messages` is empty afterwards.
bool ValidateAction(CAcrobatAction& action, unsigned flags, CStringArrayW& messages);
// The same with the messages appended as narrow text.
bool ValidateActionA(CAcrobatAction& action, unsigned flags, CStringArray& messages);

// Probes an http or https address once (no redirect followed, the environment's proxy):
// true when the server answers 200; false with a message for any other answer or none.
// Any other address (ftp included) is not probed: true, `message` untouched.
bool CheckWebLink(const CStringW& address, CStringW& message);
// The same with the probe's time-outs in milliseconds (to connect, for the whole request).
bool CheckWebLink(const CStringW& address, CStringW& message, int connectTimeoutMs,
                  int totalTimeoutMs);
