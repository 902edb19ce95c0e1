#pragma once
// Pages of one document that repeat earlier pages: near-duplicate text, compared as word
// signatures, or identical drawing, compared as digests of the drawn page. Each repeated
// page gives one match naming the earlier page it repeats; a page is matched at most once
// as the later page, and matched pages are not compared again.

#include <cstdint>
#include <memory>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/PageComparisonSettings.h>
#include <host/PDTypes.h>
#include <msgfiles/DocumentSignature.h>
#include <platform/Strings.h>

class CPageMatch {
 public:
  std::int32_t FirstPage = 0;   // zero-based, the earlier page
  std::int32_t SecondPage = 0;  // zero-based, the page that repeats it
  CString FirstLabel;
  CString SecondLabel;
  std::int32_t Different = 0;
  std::uint32_t Union = 0;
  std::uint32_t Common = 0;
  double Similarity = 0.0;
  CString Note;  // " Blank Page" for two pages without text
  CStringW WordDifferences;
};

// Compares the pages by the settings' mode (images for mode 1, else text). True when every
// page was compared: a document of fewer than two pages gives true and no match. A cancel or
// a host error ends the comparison with false; the matches found so far stay in the list.
bool CompareDocuments(CAcrobatDoc& doc, const CPageCompareSettings& settings,
                      std::vector<CPageMatch>& matches);
// Pages whose drawings are identical. A page that cannot be drawn (or acquired) equals no
// other page, not even another such page.
bool ComparePageImages(CAcrobatDoc& doc, const CPageCompareSettings& settings,
                       std::vector<CPageMatch>& matches);

// The page's whole text (no annotations) normalised by the settings; false only when the
// page cannot be acquired.
bool GetComparablePageText(CAcrobatDoc& doc, int pageIndex, PDWordFinder finder,
                           const CPageCompareSettings& settings, CStringW& text);
// The signature of the page's normalised text (comparison kind: the settings' metric) with
// its text length; null when the page's text cannot be read.
std::unique_ptr<CDocumentSignature> GetPageSignature(CAcrobatDoc& doc, int pageIndex,
                                                     const CPageCompareSettings& settings);
// Lower-cases (IgnoreCase), then turns , . ! ? & (IgnorePunct) and every non-word character
// (IgnoreWordsWithDigitsInside) into blanks.
void NormalizeComparisonText(const CPageCompareSettings& settings, CStringW& text);
// Whether two pages' drawing digests show the same drawing: a page without a digest (one
// that could not be drawn) is equal to no page.
bool PageDigestsMatch(const CString& first, const CString& second);
// The MD5 digest of the page drawn into a 32-bit bitmap at 1/reduction of its size; false
// when it cannot be drawn.
bool GetBitmapDigest(CAcrobatPage& page, CString& digest, int reduction);
