#include <engine/ImageRedaction.h>

#include <docmodel/AcrobatElement.h>
#include <host/HostError.h>

// Until pixel redaction is built, an image under an area is a failure, never "not covered".
bool RedactImageElement(CRedactingSettings& settings, CAcrobatPage& /*page*/,
                        CElementLocation& location, PDEImage image,
                        std::vector<CRedactingArea>& areas) {
  for (const CRedactingArea& area : areas) {
    if (settings.DoNotAllowRedactingWithoutExemptionCode && area.Code.empty()) continue;
    if (CAcrobatElement(image).IntersectsRect(area.Rect, &location.matrix))
      ASRaise(kASErrUnsupported);
  }
  return false;
}
