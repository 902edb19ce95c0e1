// Image marks over every image element of a page.
#include <engine/MarkupImages.h>

#include <cstdio>

#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

bool MarkImageElementProc(CElementLocation& location, PDEElement element, int type,
                          void* clientData) {
  auto* context = static_cast<MarkupCallbackContext*>(clientData);
  if (type != kPDEImage || context == nullptr || context->Settings == nullptr) return true;
  CRedactingSettings& settings = *context->Settings;
  ASFixedRect box{}, mapped{};
  PDEElementGetBBox(element, &box);
  TransformFixedRect(box, mapped, location.matrix);
  const ASFixedRect rect = NormalizedRect(mapped);

  CAcrobatPage page;
  page.AttachPage(PDDocAcquirePage(context->Document, context->Page));
  // Made directly, without the refusal of marks inside existing ones: every image is
  // marked. The texts go into the file as PDF text strings.
  page.AddMarkupAnnot(context->Subtype, qs::platform::Utf8ToUtf16(settings.Author),
                      qs::platform::Utf8ToUtf16(settings.AnnotationSubject),
                      qs::platform::Utf8ToUtf16(settings.AnnotationNote), settings.Color,
                      static_cast<double>(settings.BorderWidth), rect, {});
  page.Close();
  ++settings.Log.ImagesHighlighted;
  char line[64];
  std::snprintf(line, sizeof line, "Page %d, Image highlighted.", context->Page + 1);
  settings.LogLine(line);
  return true;
}

bool MarkPageImages(CRedactingSettings& settings, CAcrobatDoc& document, CAcrobatPage& page) {
  MarkupCallbackContext context;
  context.Document = document.HostDoc;
  context.Settings = &settings;
  context.Subtype = GetSquareAtom();
  context.Page = page.GetPageNumber();
  // A page whose content cannot be read is not passed over as if it had no images.
  if (!page.EnumElements(MarkImageElementProc, &context)) ASRaise(kASErrGeneral);
  if (context.ContentChanged) page.CommitContent();
  return true;
}
