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

  PDAction HostAction{0, 0};
  PDDoc HostDoc = nullptr;
};

// The number assigned to "this.pageNum" in a script (the text after "this.pageNum", then
// after the next "=", read as a decimal integer); false when there is none.
bool ParsePageNumScript(const char* script, ASInt32& page);
