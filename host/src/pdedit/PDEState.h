#pragma once
// The graphics-state records the PDFEdit calls exchange (PDEGraphicState, PDETextState)
// and the host objects they name: colour spaces and ExtGState parameter dictionaries.

#include <string>

#include <host/PDETypes.h>

#include "content/GraphicsState.h"
#include "content/PDEImpl.h"

// A colour space: its family name ("DeviceRGB", "ICCBased", ...) and component count.
struct PDEColorSpaceRec : PDEObjectRec {
  PDEColorSpaceRec(std::string n, int comps)
      : PDEObjectRec(kPDEColorSpace), name(std::move(n)), components(comps) {}
  std::string name;  // without the slash
  int components;
};

// An ExtGState made by PDEExtGStateNew: an indirect dictionary of its Cos document.
struct PDEExtGStateRec : PDEObjectRec {
  PDEExtGStateRec() : PDEObjectRec(kPDEExtGState) {}
  QPDFObjectHandle dict = QPDFObjectHandle::newNull();
};

namespace qs::host::content {

class DocContent;

// The colour space a colour state is in, as a borrowed host object: a device or pattern
// space one object per family for the host's life; any other space one object per colour
// space object of `doc`, living as long as the document's content state (without a
// document: one per family and component count).
PDEColorSpace BorrowedColorSpace(const ColorState& color, DocContent* doc);
// The record of a colour state, and a colour state from a record (device spaces only;
// another space raises kASErrUnsupported).
void FillColorSpec(const ColorState& color, PDEColorSpec& spec, DocContent* doc);
ColorState ColorFromSpec(const PDEColorSpec& spec, const char* call);

// Fills a record from a graphics state of an element of `doc` (every field; wasSetFlags
// all set but the ExtGState bit; extGState null).
void FillGStateRecord(const GraphicsState& gs, PDEGraphicState& out, DocContent* doc);
// Sets what a record holds into a graphics state: colours, line style, dash, flatness,
// rendering intent; the record's ExtGState, when given, replaces the state's ExtGState
// parameters. Raises kASErrBadParameter for a record shorter than PDEGraphicState.
void ApplyGStateRecord(const PDEGraphicState* record, ASUns32 size, GraphicsState& gs,
                       const char* call);

// The same for text states. A null record gives the defaults (size 1, no spacing,
// 100 per cent, rendering mode 0).
void FillTextStateRecord(const TextState& ts, PDETextState& out);
void ApplyTextStateRecord(const PDETextState* record, ASUns32 size, TextState& ts,
                          const char* call);

}  // namespace qs::host::content
