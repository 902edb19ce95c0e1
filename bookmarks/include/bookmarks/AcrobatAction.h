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
