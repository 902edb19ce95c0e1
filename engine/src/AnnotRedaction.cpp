#include <engine/AnnotRedaction.h>

#include <host/HostError.h>

// Until the annotation steps are built, a page with areas fails instead of keeping
// annotations under its areas unnoticed.
bool RedactAnnotationsUnderAreas(CRedactingSettings& /*settings*/, CAcrobatPage& /*page*/,
                                 std::vector<CRedactingArea>& /*areas*/) {
  ASRaise(kASErrUnsupported);
  return false;
}

void DrawRedactionBoxes(CRedactingSettings& /*settings*/, CAcrobatPage& /*page*/,
                        PDEContent /*content*/, const std::vector<CRedactingArea>& /*areas*/) {
  ASRaise(kASErrUnsupported);
}

void DrawExemptionCodes(CRedactingSettings& /*settings*/, CAcrobatPage& /*page*/,
                        PDEContent /*content*/, const std::vector<CRedactingArea>& /*areas*/) {
  ASRaise(kASErrUnsupported);
}

void DeleteUsedMarks(CRedactingSettings& /*settings*/, CAcrobatPage& /*page*/,
                     const std::vector<CRedactingArea>& /*areas*/) {
  ASRaise(kASErrUnsupported);
}
