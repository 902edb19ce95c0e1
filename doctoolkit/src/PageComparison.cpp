// Pages that repeat earlier pages, by text signatures or by drawn digests (see
// doctoolkit/PageComparison.h).
#include <doctoolkit/PageComparison.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <common/HostErrors.h>
#include <common/Progress.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <common/TextDigest.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <msgfiles/SignatureComparison.h>
#include <platform/Gdi.h>
#include <platform/Unicode.h>

namespace {

// Page indexes divisible by this, so 0, 15, 30 and on, are the ones that update the progress
// display.
constexpr int kProgressStep = 15;

// The pattern must take exactly two int values. Text beyond 127 characters is cut off, not
// overrun.
CString Format(const char* pattern, int a, int b) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// Asks the host's cancel procedure; raises "Processing has been canceled by user." when it
// says cancel.
void CheckCancel(ASCancelProc cancel, void* cancelData) {
  if (cancel != nullptr && cancel(cancelData)) ASRaise(ProcessingCanceledError());
}

// A word finder of the document, destroyed with the object.
class WordFinder {
 public:
  explicit WordFinder(PDDoc doc)
      : m_finder(PDDocCreateWordFinderUCS(doc, pdWordFinderLatestAlgVersion, 4, nullptr)) {}
  ~WordFinder() {
    // A destructor that lets an exception out ends the program, so a host error while destroying
    // the finder is dropped here.
    try {
      if (m_finder != nullptr) PDWordFinderDestroy(m_finder);
    } catch (const HostError&) {
    }
  }
  // A copy would hold the same finder, and it would then be destroyed twice.
  WordFinder(const WordFinder&) = delete;
  WordFinder& operator=(const WordFinder&) = delete;
  PDWordFinder get() const { return m_finder; }

 private:
  PDWordFinder m_finder;
};

// A bitmap deleted with the object.
struct BitmapOwner {
  // Passed by reference to RenderToBitmap, which fills it in. The destructor then frees the bitmap
  // on every way out of DrawDigest, exceptions included.
  HBITMAP bitmap = nullptr;
  ~BitmapOwner() {
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
};

enum class DrawOutcome { kDrawn, kUndrawable };

// The digest of the drawn page. A page that cannot be drawn (the host finds it damaged, or
// no bitmap of its size can be made) is undrawable; any other host error goes to the caller.
DrawOutcome DrawDigest(CAcrobatPage& page, int reduction, CString& digest) {
  digest.clear();
  BitmapOwner drawn;
  try {
    if (!page.RenderToBitmap(drawn.bitmap, reduction, 32)) return DrawOutcome::kUndrawable;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // The mask keeps just the class part of the code, so any error of the damaged class makes the
    // page undrawable, not one particular code.
    if ((e.Code() & kASErrClassMask) == kASErrClassDamaged) return DrawOutcome::kUndrawable;
    throw;
  }
  if (drawn.bitmap == nullptr) return DrawOutcome::kUndrawable;
  BITMAP info{};
  if (GetObject(drawn.bitmap, sizeof info, &info) == 0) return DrawOutcome::kUndrawable;
  // bmWidthBytes is the length of a stored row, padding included. A 32-bit bitmap of 100 by 50
  // pixels has rows of 400 bytes and gives 20000 bytes.
  const size_t count = static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(info.bmHeight);
  std::vector<unsigned char> bytes(count);
  // A short read counts as a failure, because the rest of the buffer would still be zeros and the
  // digest would not describe the page.
  if (count == 0 || GetBitmapBits(drawn.bitmap, static_cast<LONG>(count), bytes.data()) !=
                        static_cast<LONG>(count))
    return DrawOutcome::kUndrawable;
  if (!DataDigestMD5(bytes.data(), bytes.size(), digest)) return DrawOutcome::kUndrawable;
  return DrawOutcome::kDrawn;
}

CString Label(const CAcrobatDoc& doc, int page) {
  CStringW label;
  doc.GetPageLabel(page, label);
  return qs::platform::Utf16ToUtf8(label);
}

// The progress operation with the host's document monitor and cancel procedure.
struct Run {
  CProgressOperation progress;
  ASCancelProc cancel = nullptr;
  void* cancelData = nullptr;
  int pages = 0;

  // Starts the progress at once. The caller must end it with progress.End(), which both
  // comparisons do after RunComparison, so it also ends when a host error stopped the loop.
  Run(CAcrobatDoc& doc, int count) : pages(count) {
    void* monitorData = nullptr;
    const ASProgressMonitor monitor = AVAppGetDocProgressMonitor(&monitorData);
    cancel = AVAppGetCancelProc(&cancelData);
    progress.Begin(monitor, monitorData, count, "Comparing pages...");
    static_cast<void>(doc);
  }
  // The step before page k is compared.
  void Step(int k) {
    // Page numbers are shown from 1, so k = 30 reads "31 out of ...". The cancel check below is
    // outside this test and runs for each page that gets here.
    if (k % kProgressStep == 0) {
      progress.SetValue(k + 1);
      progress.SetText(Format("Comparing pages: %d out of %d pages ", k + 1, pages));
    }
    CheckCancel(cancel, cancelData);
  }
  // The step before pages k and i are compared.
  void PairStep(int k, int i) {
    // The test is on k, not on i. With k = 15 each later page i updates the text and asks for
    // cancel; with k = 16 none does, and the check made by Step stands for the whole row.
    if (k % kProgressStep != 0) return;
    progress.SetValue(k + 1);
    progress.SetText(Format("Comparing pages: %d and %d", k + 1, i + 1));
    CheckCancel(cancel, cancelData);
  }
  // Only reports progress; unlike Step it does not ask the cancel procedure.
  void Loading(int i) {
    if (i % kProgressStep != 0) return;
    progress.SetValue(i + 1);
    progress.SetText(Format("Loading pages: %d out of %d pages ", i + 1, pages));
  }
};

// Runs the comparison loop: a host error ends it with false (the matches so far stay);
// running out of memory and the host's own cancel reach the caller.
template <typename Body>
bool RunComparison(Body&& body) {
  try {
    body();
    return true;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
    return false;
  }
}

}  // namespace

// Lowers the case first, then replaces matched characters by blanks in a single pass. With
// IgnorePunct, "a,b!" becomes "a b ", so words stay apart instead of running together.
void NormalizeComparisonText(const CPageCompareSettings& settings, CStringW& text) {
  if (settings.IgnoreCase) MakeLowerInvariant(text);
  CStringW pattern;
  if (settings.IgnorePunct) pattern = u"([,.!?&])";
  // This alternative matches any single non-word character, so hyphens and quotes turn into blanks
  // too. With both options on, the pattern is the two classes joined by "|".
  if (settings.IgnoreWordsWithDigitsInside != 0) {
    if (!pattern.empty()) pattern += u"|";
    pattern += u"([\\W])";
  }
  if (pattern.empty()) return;
  CRegularExpression regex;
  // If the pattern does not compile or the replacement fails, the text stays as it is at this
  // point, possibly already in lower case.
  if (!regex.CompileNoCaseW(pattern)) return;
  CStringW replaced;
  if (regex.ReplaceAllW(u" ", text, replaced)) text = replaced;
}

// False means that the page could not be acquired. A page that simply has no text gives true and
// an empty string, so callers must test the length to find blank pages.
bool GetComparablePageText(CAcrobatDoc& doc, int pageIndex, PDWordFinder finder,
                           const CPageCompareSettings& settings, CStringW& text) {
  text.clear();
  CAcrobatPage page;
  if (!doc.AcquirePage(page, pageIndex)) return false;
  page.GetPageTextW(finder, ASFixedRect{}, false, text, false);
  NormalizeComparisonText(settings, text);
  return true;
}

// Builds the signature of one page outside a full comparison, with a word finder of its own.
// Returns null without a document or when the page cannot be acquired; host errors go to the
// caller.
std::unique_ptr<CDocumentSignature> GetPageSignature(CAcrobatDoc& doc, int pageIndex,
                                                     const CPageCompareSettings& settings) {
  if (doc.HostDoc == nullptr) return nullptr;
  WordFinder finder(doc.HostDoc);
  CStringW text;
  if (!GetComparablePageText(doc, pageIndex, finder.get(), settings, text)) return nullptr;
  auto signature = std::make_unique<CDocumentSignature>(settings.Metric);
  signature->SetText(text);
  signature->TextLength = static_cast<std::int32_t>(text.size());
  return signature;
}

// An empty digest stands for a page that was not drawn, so two empty ones are not a match.
bool PageDigestsMatch(const CString& first, const CString& second) {
  return !first.empty() && first == second;
}

// Adds to DrawDigest a catch for the host errors that it passes on: unless RethrowIfFatal raises
// them again, they become false with an empty digest.
bool GetBitmapDigest(CAcrobatPage& page, CString& digest, int reduction) {
  try {
    return DrawDigest(page, reduction, digest) == DrawOutcome::kDrawn;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    digest.clear();
    return false;
  }
}

// Works in two passes: it reads every page once into memory, then compares each page with those
// after it. A page is reported as the repeat of one earlier page at most. If pages 0, 2 and 5 are
// alike, the matches are 0-2 and 0-5; page 2 is then marked, so 2-5 is not reported.
bool CompareDocuments(CAcrobatDoc& doc, const CPageCompareSettings& settings,
                      std::vector<CPageMatch>& matches) {
  matches.clear();
  if (doc.HostDoc == nullptr) return false;
  if (settings.Mode == CPageCompareSettings::kCompareImages) {
    const CPageCompareSettings copy = settings;
    return ComparePageImages(doc, copy, matches);
  }
  const int count = doc.GetPageCount();
  // A document with no pair to compare is a success with no matches.
  if (count < 2) return true;
  Run run(doc, count);
  WordFinder finder(doc.HostDoc);

  struct PageData {
    CString label;
    std::unique_ptr<CDocumentSignature> signature;
    std::int32_t length = 0;
    bool matched = false;
  };
  // Sized in advance so that the index is the page number. A page that cannot be acquired keeps
  // its slot, with a null signature and length 0.
  std::vector<PageData> pages(static_cast<size_t>(count));
  const bool ok = RunComparison([&] {
    for (int i = 0; i < count; ++i) {
      run.Loading(i);
      PageData& page = pages[static_cast<size_t>(i)];
      page.label = Label(doc, i);
      CStringW text;
      if (GetComparablePageText(doc, i, finder.get(), settings, text)) {
        page.signature = std::make_unique<CDocumentSignature>(settings.Metric);
        page.length = static_cast<std::int32_t>(text.size());
        page.signature->TextLength = page.length;
        page.signature->SetText(text);
      }
    }
    for (int k = 0; k < count; ++k) {
      PageData& first = pages[static_cast<size_t>(k)];
      if (first.matched) continue;
      run.Step(k);
      if (settings.IgnorePagesWithoutText && (first.length == 0 || !first.signature)) continue;
      for (int i = k + 1; i < count; ++i) {
        run.PairStep(k, i);
        PageData& second = pages[static_cast<size_t>(i)];
        if (second.matched) continue;
        // The cheap length test comes before the signatures. With MaxChars 10, lengths 100 and 111
        // differ by 11 and the pair is dropped without calling Compare.
        if (std::abs(first.length - second.length) > settings.MaxChars) continue;
        if (settings.IgnorePagesWithoutText && second.length == 0) continue;
        CPageMatch match;
        match.FirstPage = k;
        match.SecondPage = i;
        match.FirstLabel = first.label;
        match.SecondLabel = second.label;
        // Blank pages are matched by length alone. The length test above lets a page of up to
        // MaxChars characters through, so the second page must be checked for zero here.
        if (first.length == 0) {
          if (second.length != 0) continue;
          match.Similarity = 1.0;
          match.Note = " Blank Page";
        } else {
          if (!first.signature || !second.signature) continue;
          CSignatureComparison result;
          if (!first.signature->Compare(*second.signature, settings.MinSimilarity,
                                        settings.MaxChars, settings.MaxWords, result))
            continue;
          // NaN (nothing to compare) meets no threshold.
          if (!(result.Similarity >= settings.MinSimilarity)) continue;
          match.Different = result.Different;
          match.Union = static_cast<std::uint32_t>(result.Union);
          match.Common = result.Common;
          match.Similarity = result.Similarity;
          JoinWordListsKey(result, match.WordDifferences);
        }
        matches.push_back(match);
        // Only the later page is marked. The first one goes on through the inner loop and can
        // collect more repeats.
        second.matched = true;
      }
    }
  });
  run.progress.End();
  return ok;
}

// Same two passes as the text comparison, but pages match only when their digests are equal, so
// there is no tolerance and Similarity is 1.0. The settings are not used.
bool ComparePageImages(CAcrobatDoc& doc, const CPageCompareSettings& /*settings*/,
                       std::vector<CPageMatch>& matches) {
  matches.clear();
  if (doc.HostDoc == nullptr) return false;
  const int count = doc.GetPageCount();
  if (count < 2) return true;
  Run run(doc, count);
  struct PageData {
    CString label;
    CString digest;  // empty: the page was not drawn, and equals no other page
    bool matched = false;
  };
  std::vector<PageData> pages(static_cast<size_t>(count));
  const bool ok = RunComparison([&] {
    for (int i = 0; i < count; ++i) {
      run.Loading(i);
      PageData& page = pages[static_cast<size_t>(i)];
      page.label = Label(doc, i);
      CAcrobatPage acquired;
      // All pages are drawn with the same reduction, since digests of different scales could not
      // be compared. The outcome is not needed here, as an undrawn page shows by its empty digest.
      if (doc.AcquirePage(acquired, i)) DrawDigest(acquired, 8, page.digest);
    }
    for (int k = 0; k < count; ++k) {
      PageData& first = pages[static_cast<size_t>(k)];
      if (first.matched) continue;
      run.Step(k);
      for (int i = k + 1; i < count; ++i) {
        run.PairStep(k, i);
        PageData& second = pages[static_cast<size_t>(i)];
        if (second.matched || !PageDigestsMatch(first.digest, second.digest)) continue;
        CPageMatch match;
        match.FirstPage = k;
        match.SecondPage = i;
        match.FirstLabel = first.label;
        match.SecondLabel = second.label;
        match.Similarity = 1.0;
        matches.push_back(match);
        second.matched = true;
      }
    }
  });
  run.progress.End();
  return ok;
}
