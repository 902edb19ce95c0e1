// Page labels, information placeholders and per-character text runs.
#include <doctoolkit/PageLabels.h>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/Progress.h>
#include <common/RegularExpression.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

#include "DocumentTextSupport.h"

namespace {

// Labels pages from the text found on them, fills information placeholders in a string and splits
// page text into character runs. LabelPagesFromText drives the labelling: it compiles the pattern,
// reads each page through one shared word finder and hands the decorated match to
// SetPageLabelText, which writes the label of a single page. ExpandInfoPlaceholders relies on
// InfoStringW to look up each key in the document information. Where a function catches a
// HostError, RethrowIfFatal sees it first, and only an error it lets through becomes false.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

CStringW Trimmed(const CStringW& text) {
  // The range is half open: in a text of blanks alone, first runs up to last and the result is
  // empty.
  size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Only the space character goes; tabs and line breaks, which Trimmed strips from the ends, stay
// here.
CStringW WithoutBlanks(CStringW text) {
  std::erase(text, u' ');
  return text;
}

// The information entry as UTF-16; false when the document has none (or it is empty).
bool InfoStringW(const CAcrobatDoc& doc, const CString& key, CStringW& value) {
  // Cleared first, so that a false answer leaves value empty.
  value.clear();
  if (doc.HostDoc == nullptr) return false;
  try {
    HostTextOwner text(ASTextNew());
    if (!PDDocGetInfoASText(doc.HostDoc, key.c_str(), text.get())) return false;
    value = HostTextToWide(text.get());
    return !value.empty();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

bool SetPageLabelText(CAcrobatDoc& doc, int pageIndex, const CStringW& text) {
  if (doc.HostDoc == nullptr) return false;
  // Declared outside the try so that the handler can free the buffer when a host call raises.
  char* bytes = nullptr;
  try {
    ASInt32 length = 0;
    bytes = ToUtf16BEWithBOMSized(text.data(), static_cast<int>(text.size()), length);
    // The style None adds no number, so the text is the whole label. An empty text is passed with
    // length 0, whatever length the conversion reports.
    PDPageLabel label =
        PDPageLabelNew(doc.HostDoc, ASAtomFromString("None"), bytes, text.empty() ? 0 : length, 1);
    PDDocSetPageLabel(doc.HostDoc, pageIndex, label);
    ASfree(bytes);
    return true;
  } catch (const HostError& e) {
    ASfree(bytes);
    RethrowIfFatal(e);
    return false;
  }
}

// Both counts are reset first and grow with the loop, so after a failure they tell how far it got;
// labels removed by then stay removed.
bool RemovePageLabels(CAcrobatDoc& doc, int& pagesSeen, int& labelsRemoved) {
  pagesSeen = 0;
  labelsRemoved = 0;
  if (doc.HostDoc == nullptr) return false;
  try {
    const int count = doc.GetPageCount();
    for (int i = 0; i < count; ++i) {
      // A label is the range that starts at its page; the pages after it are its own.
      ASInt32 first = -1, last = -1;
      PDDocGetPageLabel(doc.HostDoc, i, &first, &last);
      // With labels starting on pages 0 and 4 of six, only those two indexes match: labelsRemoved
      // ends at 2 and pagesSeen at 6.
      if (first == i) {
        PDDocRemovePageLabel(doc.HostDoc, i);
        ++labelsRemoved;
      }
      ++pagesSeen;
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// True means that the loop reached the last page, not that each page got a label.
bool LabelPagesFromText(CAcrobatDoc& doc, const CPageLabelTextSettings& settings,
                        CStringArray& unmatched) {
  unmatched.clear();
  if (doc.HostDoc == nullptr) return false;
  CRegularExpression pattern;
  if (!pattern.CompileSearchTextW(settings.Pattern, true, settings.MatchCase, settings.WholeWords))
    return false;
  try {
    qs::doctext::WordFinderOwner finder(doc.HostDoc, qs::doctext::WordFinderOwner::Kind::kUnicode);
    const int count = doc.GetPageCount();
    CProgressOperation progress;
    progress.Begin(doc.GetProgressMonitor(), doc.ProgressClientData, count,
                   "Searching document text...");
    std::vector<CStringW> oldLabels;
    // The old labels are gathered before the first write: a label also covers the pages after it
    // up to the next label, so writing one would change what later pages report.
    if (settings.KeepOldLabel) {
      oldLabels.resize(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i)
        if (doc.HasPageLabel(i)) doc.GetPageLabel(i, oldLabels[static_cast<size_t>(i)]);
    }
    void* cancelData = nullptr;
    const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
    for (int i = 0; i < count; ++i) {
      progress.SetValue(i + 1);
      // Cancelling leaves through the handler below; pages labelled by then keep their new labels.
      if (cancel != nullptr && cancel(cancelData)) ASRaise(ProcessingCanceledError());
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) continue;
      CStringW text;
      // A page whose text cannot be read is passed over: it is neither labelled nor listed
      // as if it were blank.
      if (!page.GetPageTextInAreasW(finder.get(), settings.Areas, !settings.Areas.empty(), text,
                                    true))
        continue;
      CStringArrayW matches;
      if (pattern.FindAllTextW(text, matches)) {
        // Only the first match counts. With prefix "A-", match " 12 3 " and no suffix the label is
        // "A-12 3", or "A-123" with RemoveBlanks. The old label is put in front last, so its own
        // blanks survive.
        CStringW label = settings.Prefix + Trimmed(matches.front()) + settings.Suffix;
        if (settings.RemoveBlanks) label = WithoutBlanks(label);
        if (settings.KeepOldLabel) label = oldLabels[static_cast<size_t>(i)] + label;
        SetPageLabelText(doc, i, label);
      } else {
        // Without a match the page gets its one-based number, "5" for index 4, with no prefix,
        // suffix or old label.
        const CString number = std::to_string(i + 1);
        SetPageLabelText(doc, i, qs::platform::Utf8ToUtf16(number));
        unmatched.push_back(Trimmed(text).empty() ? number + " (search area is blank)" : number);
      }
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// True means that placeholders were found, not that they were replaced: a key without a value
// leaves its placeholder in the text.
bool ExpandInfoPlaceholders(const CAcrobatDoc& doc, CStringW& text) {
  if (text.find(u'{') == CStringW::npos && text.find(u'}') == CStringW::npos) return false;
  CRegularExpression keys;
  // The lookarounds keep the braces out of the match: "{Title}" yields "Title".
  if (!keys.CompileNoCaseW(u"(?<=[{])\\w+(?=[}])")) return false;
  CStringArrayW found;
  if (!keys.FindAllTextW(text, found)) return false;
  for (const CStringW& key : found) {
    CStringW value;
    if (!InfoStringW(doc, qs::platform::Utf16ToUtf8(key), value)) continue;
    const CStringW placeholder = u"{" + key + u"}";
    // The search goes on behind the inserted value, so a value that contains its own placeholder
    // cannot keep this loop running for ever.
    for (size_t at = text.find(placeholder); at != CStringW::npos;
         at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  }
  return true;
}

// The range includes last. Pages that cannot be acquired are skipped, while a host error ends the
// run with the earlier pages already split.
bool SplitTextRunsOnPages(CAcrobatDoc& doc, int first, int last) {
  if (doc.HostDoc == nullptr) return false;
  for (int i = first; i <= last; ++i) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i)) continue;
    try {
      page.SplitTextIntoCharacterRuns();
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      return false;
    }
  }
  return true;
}
