/*
 * Turns the pages of the chosen range into pictures: the content of each page is replaced by one
 * image of its crop box, rendered at PDF2ImageDPI. ConvertContentToImage checks the resolution,
 * walks the range and renders; ReplaceContent then swaps the page's elements for the image. A page
 * that can't be read or rendered is logged and makes the result false, but the later pages are
 * still tried.
 */
#include <engine/ContentConversion.h>

#include <common/HostErrors.h>
#include <common/Progress.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/PageRendering.h>
#include <engine/MarkupPageRange.h>
#include <engine/RedactingLog.h>
#include <host/HostCalls.h>

namespace {

// Replaces the page's content by `image` (which the content then holds). False when the
// content can't be acquired.
bool ReplaceContent(CAcrobatPage& page, PDEImage image) {
  if (!page.AcquireContent()) return false;
  // Last to first, since each removal moves the elements behind it down by one; counting up would
  // skip every second element.
  for (ASInt32 i = PDEContentGetNumElems(page.Content) - 1; i >= 0; --i)
    PDEContentRemoveElem(page.Content, i);
  PDEContentAddElem(page.Content, kPDEAfterLast, image);
  page.ContentChanged = true;
  return page.ReleaseContent();
}

}  // namespace

bool ConvertContentToImage(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  settings.Log.Begin(document, LoadStringResource(3170), settings);
  settings.LogLine(LoadStringFilled(3171, {settings.PDF2ImageDPI}));
  if (settings.PDF2ImageDPI < kMinConversionDpi || settings.PDF2ImageDPI > kMaxConversionDpi) {
    // No page is touched; the log says which setting is out of range.
    settings.LogFailure("The conversion resolution PDF2ImageDPI " +
                        std::to_string(settings.PDF2ImageDPI) + " is out of range: it must be " +
                        std::to_string(kMinConversionDpi) + " to " +
                        std::to_string(kMaxConversionDpi) + " dpi.");
    WriteOperationLog(settings, document);
    return false;
  }

  ASProgressMonitor monitor = document.GetProgressMonitor();
  void* progressData = document.ProgressClientData;
  bool result = true;
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;

  CProgressOperation progress;
  try {
    const int count = range.ProgressCount();
    progress.Begin(monitor, progressData, count, LoadStringResource(3173));
    bool changed = false;
    for (int i = range.First; i <= range.Last; ++i) {
      if (i % 5 == 0) {
        // Position within the range, not the page number: with First = 3, page index 5 reports 3.
        // Only indexes divisible by five report.
        const int value = i - range.First + 1;
        progress.SetValue(value);
        progress.SetText(LoadStringFilled(3172, {value, count}));
      }
      if (!range.Includes(i)) continue;
      CAcrobatPage page;
      if (!document.AcquirePage(page, i)) {
        settings.LogFailure("Page " + std::to_string(i + 1) + " : the page could not be read.");
        result = false;
        // Skips the PagesProcessed count below, so an unreadable page isn't counted, while one
        // that fails to render is.
        continue;
      }
      ASFixedRect crop{};
      page.GetCropBox(crop);
      PDEImage image =
          RenderPageAreaToImage(page, nullptr, crop, static_cast<double>(settings.PDF2ImageDPI));
      bool converted = false;
      if (image != nullptr) {
        try {
          converted = ReplaceContent(page, image);
        } catch (...) {
          // The caller's own hold on the image ends on both ways out; the rethrown error then
          // leaves the page loop, so no later page is tried.
          PDERelease(image);
          throw;
        }
        PDERelease(image);
      }
      if (converted) {
        changed = true;
        settings.LogLine(LoadStringFilled(3174, {i + 1}));
      } else {
        // The page keeps its content: it was not converted, and the pass says so.
        settings.LogFailure("Page " + std::to_string(i + 1) +
                            " : the page could not be rendered; its content was not converted.");
        result = false;
      }
      ++settings.Log.PagesProcessed;
    }
    if (changed) PDDocSetFlags(document.HostDoc, PDDocNeedsSave | PDDocRequiresFullSave);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    result = false;
  }
  // Also reached after a host error that wasn't fatal, so the log is written for a pass that
  // stopped early too.
  progress.End();
  WriteOperationLog(settings, document);
  return result;
}
