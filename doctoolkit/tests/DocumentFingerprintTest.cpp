// Text fingerprints of documents (tests/data/make_text_pdfs.py): two pages of prose, a near
// copy with one sentence changed, unrelated prose, and text-search.pdf with its bookmarks and
// a Text annotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentFingerprint.h>
#include <msgfiles/TextFingerprint.h>

#include "DocTestSupport.h"

namespace document_fingerprint_test {

std::string Fixture(const char* name) { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name; }

// Passed with a false flag after it when a test wants no limit by area; the one call below that
// passes true brings a real rectangle.
const ASFixedRect kNoArea{0, 0, 0, 0};

// Each test compares bit sets rather than text. OfFile goes through AddPdfFileToFingerprint, which
// opens the file by path, while the tests that call ComputeTextFingerprint open the document
// themselves.
class DocumentFingerprintTest : public qs::test::PlugInTest {
 protected:
  // The fingerprint of a file through the PDF source, with no extras.
  void OfFile(const char* name, CTextFingerprint& fingerprint) {
    // ASSERT macros need a function returning void, hence the output parameter. A failure here
    // leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(
        AddPdfFileToFingerprint(fingerprint, CString(Fixture(name)), false, nullptr, nullptr))
        << name;
    // Guards the comparisons: a nearly empty fingerprint would make "unrelated" text look
    // different for the wrong reason.
    ASSERT_GT(fingerprint.Bits.CountSetBits(), 20) << name;
  }
  static double Similarity(const CTextFingerprint& a, const CTextFingerprint& b) {
    bool aSmaller = false, bSmaller = false;
    return CTextFingerprint::Similarity(a, b, aSmaller, bSmaller);
  }
};

TEST_F(DocumentFingerprintTest, NearCopyMeetsAThresholdThatUnrelatedTextDoesNot) {
  CTextFingerprint original, near, other;
  OfFile("fingerprint.pdf", original);
  OfFile("fingerprint-near.pdf", near);
  OfFile("fingerprint-other.pdf", other);
  const double nearShare = Similarity(original, near);
  const double otherShare = Similarity(original, other);
  EXPECT_TRUE(CTextFingerprint::MeetsThreshold(nearShare, 0.8)) << nearShare;
  EXPECT_LT(nearShare, 1.0);  // the changed sentence is seen
  EXPECT_FALSE(CTextFingerprint::MeetsThreshold(otherShare, 0.2)) << otherShare;

  // A document without text has no word pair: it meets no threshold, not even 0.
  CTextFingerprint empty;
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(Fixture("text-search.pdf"))));
  // 1 << 16 is 1.0 in 16.16 fixed point, so the rectangle spans one point each way from the
  // origin, where this file has no text. The document does have text elsewhere, so zero bits show
  // that the area was applied.
  const ASFixedRect nowhere{0, 0, 1 << 16, 1 << 16};
  ASSERT_TRUE(ComputeTextFingerprint(doc, empty, nowhere, true, false, " ", nullptr, nullptr));
  EXPECT_EQ(empty.Bits.CountSetBits(), 0);
  EXPECT_FALSE(CTextFingerprint::MeetsThreshold(Similarity(empty, original), 0.0));
}

TEST_F(DocumentFingerprintTest, ComputingClearsFirstAndStopsWhenProgressSaysSo) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(Fixture("fingerprint.pdf"))));
  CTextFingerprint whole, again;
  ASSERT_TRUE(ComputeTextFingerprint(doc, whole, kNoArea, false, false, " ", nullptr, nullptr));
  // Computing the same document again would give the same bits even if the old ones had stayed.
  // The counter is what shows that the whole fingerprint is reset.
  whole.Counter32 = 5;
  ASSERT_TRUE(ComputeTextFingerprint(doc, again, kNoArea, false, false, " ", nullptr, nullptr));
  ASSERT_TRUE(ComputeTextFingerprint(doc, whole, kNoArea, false, false, " ", nullptr, nullptr));
  EXPECT_EQ(whole.Bits.Bytes(), again.Bits.Bytes());
  EXPECT_EQ(whole.Counter32, 0);

  // Stopped before page 2: the first page's pairs only, all of them in the whole.
  struct Calls {
    std::vector<int> pages;
    CString path;
  } calls;
  // Captures nothing, so it can be passed as a plain callback; its state travels through the user
  // pointer. Index 0 gives true and goes on, index 1 gives false and stops.
  auto stopAtSecond = [](const CString& path, int index, int count, void* user) {
    auto& c = *static_cast<Calls*>(user);
    c.pages.push_back(index);
    c.path = path;
    EXPECT_EQ(count, 2);
    return index < 1;
  };
  CTextFingerprint firstPage;
  // Being stopped by the callback is not a failure: the call still answers true and leaves what
  // was gathered so far.
  ASSERT_TRUE(
      ComputeTextFingerprint(doc, firstPage, kNoArea, false, false, " ", stopAtSecond, &calls));
  EXPECT_EQ(calls.pages, (std::vector<int>{0, 1}));
  EXPECT_NE(calls.path.find("fingerprint.pdf"), CString::npos) << calls.path;
  EXPECT_GT(firstPage.Bits.CountSetBits(), 10);
  EXPECT_LT(firstPage.Bits.CountSetBits(), whole.Bits.CountSetBits());
  // Bits in common equal to its own count means a subset: with 40 bits set, all 40 must also be
  // set in the whole.
  EXPECT_EQ(firstPage.Bits.CountCommonBits(whole.Bits), firstPage.Bits.CountSetBits());

  CAcrobatDoc none{false};
  // The fingerprint still holds the bits of the run above, so the zero count below can only come
  // from clearing before the failure.
  EXPECT_FALSE(ComputeTextFingerprint(none, again, kNoArea, false, false, " ", nullptr, nullptr));
  EXPECT_EQ(again.Bits.CountSetBits(), 0);  // cleared all the same
}

TEST_F(DocumentFingerprintTest, ExtrasAddAnnotationTextAndBookmarkTitles) {
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(Fixture("text-search.pdf"))));
  CTextFingerprint plain, extras;
  ASSERT_TRUE(ComputeTextFingerprint(doc, plain, kNoArea, false, false, " ", nullptr, nullptr));
  ASSERT_TRUE(ComputeTextFingerprint(doc, extras, kNoArea, false, true, " ", nullptr, nullptr));
  EXPECT_EQ(plain.Bits.CountCommonBits(extras.Bits), plain.Bits.CountSetBits());
  // The titles and the note bring word pairs of their own.
  CTextFingerprint titles;
  // Two words make one pair, so the two calls set two bits. Words do not pair across calls, or
  // "Chapter Reviewer" would add a third.
  titles.AddText(u"Opening Chapter");
  titles.AddText(u"Reviewer note");
  ASSERT_EQ(titles.Bits.CountSetBits(), 2);
  EXPECT_EQ(titles.Bits.CountCommonBits(extras.Bits), 2);
  EXPECT_EQ(titles.Bits.CountCommonBits(plain.Bits), 0);
}

TEST_F(DocumentFingerprintTest, PdfSourceIsInstalledAndRefusesWhatItCannotOpen) {
  // Installing replaces a process-wide source and returns the one before it, which is put back
  // below so that later tests do not inherit this one.
  const PdfFingerprintSource before = InstallPdfFingerprintSource();
  CTextFingerprint viaSource, direct;
  ASSERT_TRUE(viaSource.AddPdfFile(CString(Fixture("fingerprint.pdf")), false, nullptr, nullptr));
  OfFile("fingerprint.pdf", direct);
  EXPECT_EQ(viaSource.Bits.Bytes(), direct.Bits.Bytes());
  SetPdfFingerprintSource(before);

  CTextFingerprint missing;
  EXPECT_FALSE(AddPdfFileToFingerprint(missing, CString(Fixture("no-such-file.pdf")), false,
                                       nullptr, nullptr));
}

}  // namespace document_fingerprint_test
