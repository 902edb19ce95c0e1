// The parameters of graphics-state dictionaries, read once for the interpreter and the
// writer.
#include "content/GraphicsState.h"

namespace qs::host::content {

// Changes `gs` in place: a missing key reads as null, which passes none of the kind checks, so the
// earlier value stays.
void ApplyExtGStateParameters(QPDFObjectHandle dict, GraphicsState& gs) {
  const auto number = [&](const char* key, double& out) {
    QPDFObjectHandle v = dict.getKey(key);
    if (v.isNumber()) out = v.getNumericValue();
  };
  const auto integer = [&](const char* key, int& out) {
    QPDFObjectHandle v = dict.getKey(key);
    // A fraction is cut off, not rounded: 1.9 gives 1.
    if (v.isNumber()) out = static_cast<int>(v.getNumericValue());
  };
  number("/LW", gs.lineWidth);
  if (dict.getKey("/LW").isNumber()) gs.set |= kSetLineWidth;
  integer("/LC", gs.lineCap);
  integer("/LJ", gs.lineJoin);
  number("/ML", gs.miterLimit);
  number("/FL", gs.flatness);
  if (dict.getKey("/RI").isName()) gs.intent = dict.getKey("/RI").getName();
  QPDFObjectHandle dash = dict.getKey("/D");
  // The entry pairs a dash array with a phase: [[3 2] 1] gives dashes [3 2] from phase 1, while a
  // flat [3 2] is ignored.
  if (dash.isArray() && dash.getArrayNItems() == 2 && dash.getArrayItem(0).isArray()) {
    gs.dashArray = dash.getArrayItem(0);
    gs.dashPhase = dash.getArrayItem(1).isNumber() ? dash.getArrayItem(1).getNumericValue() : 0;
  }
}

}  // namespace qs::host::content
