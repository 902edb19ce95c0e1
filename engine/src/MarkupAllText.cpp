// Marking up all text: blocks of neighbouring runs of each text element become marks.
#include <engine/MarkupAllText.h>

#include <cstdio>
#include <string>
#include <vector>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/TextRunInfo.h>
#include <engine/MarkupPageRange.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// The run's box in page space (its box in the element's coordinates through the walk's
// matrix), normalised.
ASFixedRect RunBoxOnPage(const CTextRunInfo& run, const ASFixedMatrix& matrix) {
  ASFixedRect mapped{};
  TransformFixedRect(run.Box, mapped, matrix);
  ASFixedRect box = NormalizedRect(mapped);
  // Text set with no advance (figure labels in some fonts) still shows its glyphs: its box
  // gets as much width as it has height (or the other way round), centred where it stands,
  // so the text is marked instead of being passed over as an empty box.
  const ASFixed width = box.right - box.left, height = box.top - box.bottom;
  if (width == 0 && height > 0) {
    box.left -= height / 2;
    box.right += height - height / 2;
  } else if (height == 0 && width > 0) {
    box.bottom -= width / 2;
    box.top += width - width / 2;
  }
  return box;
}

void MarkBlock(MarkupCallbackContext& context, PDPage page, const ASFixedRect& block) {
  CRedactingSettings& settings = *context.Settings;
  ++settings.Log.WordsHighlighted;
  settings.AddMarkupAnnot(page, context.Subtype, qs::platform::Utf8ToUtf16(settings.AnnotationNote),
                          block);
}

}  // namespace

bool MarkTextElementProc(CElementLocation& location, PDEElement element, int type,
                         void* clientData) {
  auto* context = static_cast<MarkupCallbackContext*>(clientData);
  if (type != kPDEText || context == nullptr || context->Settings == nullptr) return true;
  const CRedactingSettings& settings = *context->Settings;
  const PageOwner page(PDDocAcquirePage(context->Document, context->Page));
  const PDEText text = reinterpret_cast<PDEText>(element);
  const ASInt32 runs = PDETextGetNumRuns(text);
  if (runs < 1) return true;

  const ASFixedRect& tolerance = settings.Tolerances;
  const auto widened = [&](ASFixedRect rect) {
    FixedRectInflate(rect, tolerance.left, tolerance.right, tolerance.top, tolerance.bottom);
    return rect;
  };
  CTextRunInfo run;
  ASFixedRect block{};
  if (run.ReadRun(text, 0, false) && !run.Text.empty()) block = RunBoxOnPage(run, location.matrix);
  for (ASInt32 k = 1; k < runs; ++k) {
    if (!run.ReadRun(text, k, false) || run.Text.empty()) continue;
    const ASFixedRect box = RunBoxOnPage(run, location.matrix);
    if (FixedRectIsEmpty(box)) continue;
    if (FixedRectsIntersect(widened(block), widened(box))) {
      if (FixedRectIsEmpty(block)) {
        block = box;
      } else {
        ASFixedRect joined{};
        FixedRectUnion(block, box, joined);
        block = joined;
      }
    } else {
      if (!FixedRectIsEmpty(block)) MarkBlock(*context, page.get(), block);
      block = box;
    }
  }
  if (!FixedRectIsEmpty(block)) MarkBlock(*context, page.get(), block);
  return true;
}

bool MarkPageTextRuns(CRedactingSettings& settings, CAcrobatDoc& document, CAcrobatPage& page) {
  MarkupCallbackContext context;
  context.Document = document.HostDoc;
  context.Settings = &settings;
  context.Subtype = GetSquareAtom();
  context.Page = page.GetPageNumber();
  // A page whose content cannot be read is not passed over as if it had no text.
  if (!page.EnumElements(MarkTextElementProc, &context)) ASRaise(kASErrGeneral);
  if (context.ContentChanged) page.CommitContent();
  return true;
}

bool MarkupAllText(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  settings.Log.Begin(document, "MARK UP ALL TEXT", settings);
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;
  const auto finish = [&] {
    range.EndProgress();
    WriteOperationLog(settings, document);
  };
  int current = range.First;
  // Only this pass's marks change the pages' annotations while it runs.
  CMarkRefusalScope refusal(settings);
  return RunGuardedPass(
      [&] {
        range.BeginProgress(settings, "Marking up all text...");
        for (int i = range.First; i <= range.Last; ++i) {
          current = i;
          if (i % 10 == 0) range.ShowProgress(i, "Marking up all text");
          if (!range.Includes(i)) continue;
          CAcrobatPage page;
          if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
          const std::int32_t before = settings.Log.WordsHighlighted;
          MarkPageTextRuns(settings, document, page);
          ++settings.Log.PagesProcessed;
          if (settings.SaveLogFile) {
            char line[128];
            std::snprintf(line, sizeof line, "Page %d : %d text objects highlighted.", i + 1,
                          static_cast<int>(settings.Log.WordsHighlighted - before));
            settings.LogLine(line);
          }
        }
      },
      finish,
      [&](const HostError& e) {
        // The page that stopped the pass, and why (a page whose content cannot be read says
        // what is wrong with it).
        if (e.Code() == ProcessingCanceledError()) {
          settings.LogFailure(HostErrorText(e));
          return;
        }
        settings.LogFailure("Page " + std::to_string(static_cast<long long>(current) + 1) +
                            ": the text could not be marked up: " + HostErrorText(e));
      });
}
