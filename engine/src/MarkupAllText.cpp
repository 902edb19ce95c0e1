// Marking up all text: blocks of neighbouring runs of each text element become marks.
#include <engine/MarkupAllText.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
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

// The side of the mark of text without any size (see RunBoxOnPage).
constexpr std::int64_t kSizelessTextSide = 2 * fixedOne;

constexpr std::int64_t kMin = std::numeric_limits<ASFixed>::min();
constexpr std::int64_t kMax = std::numeric_limits<ASFixed>::max();

ASFixed Clamped(std::int64_t value) { return static_cast<ASFixed>(std::clamp(value, kMin, kMax)); }

// Gives the edges `low` == `high` the distance `size` (at most the whole fixed range),
// centred where they stand unless that would go past an end of the range.
void Spread(ASFixed& low, ASFixed& high, std::int64_t size) {
  size = std::min(size, kMax - kMin);
  const std::int64_t start = std::clamp(std::int64_t{low} - size / 2, kMin, kMax - size);
  low = static_cast<ASFixed>(start);
  high = static_cast<ASFixed>(start + size);
}

// The run's box in page space (its box in the element's coordinates through the walk's
// matrix), normalised.
ASFixedRect RunBoxOnPage(const CTextRunInfo& run, const ASFixedMatrix& matrix) {
  ASFixedRect mapped{};
  TransformFixedRect(run.Box, mapped, matrix);
  ASFixedRect box = NormalizedRect(mapped);
  // Text set with no advance (figure labels in some fonts) still shows its glyphs: its box
  // gets as much width as it has height (or the other way round), centred where it stands,
  // so the text is marked instead of being passed over as an empty box. Sizes are taken
  // wider than a fixed value (a box may span the whole range), and a box at the end of the
  // range is moved back inside it.
  const std::int64_t width = std::int64_t{box.right} - box.left;
  const std::int64_t height = std::int64_t{box.top} - box.bottom;
  if (width == 0 && height > 0) {
    Spread(box.left, box.right, height);
  } else if (height == 0 && width > 0) {
    Spread(box.bottom, box.top, width);
  } else if (width == 0 && height == 0) {
    // Text of no size at all (shown before any font was set, in a font of size 0, or through
    // a matrix that flattens it) draws nothing, yet its string is in the file: its box is
    // the point where it stands. A small square around that point is marked, and the
    // redaction of the mark removes the text with the rest.
    Spread(box.left, box.right, kSizelessTextSide);
    Spread(box.bottom, box.top, kSizelessTextSide);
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
  // Widened within the fixed range: a box at its end does not wrap round to the other.
  const auto widened = [&](ASFixedRect rect) {
    rect.left = Clamped(std::int64_t{rect.left} - tolerance.left);
    rect.right = Clamped(std::int64_t{rect.right} + tolerance.right);
    rect.top = Clamped(std::int64_t{rect.top} + tolerance.top);
    rect.bottom = Clamped(std::int64_t{rect.bottom} - tolerance.bottom);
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
        settings.LogPageFailure(current, "the text could not be marked up", e);
      });
}
