// Answers that decide what is covered fail closed: when the host cannot answer (a damaged
// element handle, a form whose content cannot be decoded), the host error raises through
// the element wrappers, the run reader and the split walk instead of reading as "not
// covered", "no text" or "done".
#include <gtest/gtest.h>

#include <string>

#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/PageTextHelpers.h>
#include <docmodel/TextRunInfo.h>

#include "DocTestSupport.h"

namespace fail_closed_test {

using qs::test::Fixed;

// damaged-form.pdf (made by make_damaged_form_pdf.py): a line of text, then a form whose
// stream cannot be decoded.
std::string DamagedFormPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/damaged-form.pdf"; }

class FailClosedTest : public qs::test::PlugInTest {};

// A content object handed over where an element belongs: the host refuses every question
// about it, and each coverage answer raises rather than saying "not covered".
TEST_F(FailClosedTest, CoverageAnswersRaiseWhenTheHostCannotAnswer) {
  const PDEOwner notAnElement(PDEContentCreate());
  const CAcrobatElement element(notAnElement.get());
  const ASFixedRect everything{Fixed(-1000), Fixed(1000), Fixed(1000), Fixed(-1000)};
  ASFixedRect box{};
  EXPECT_THROW(element.GetBBox(&box), HostError);
  EXPECT_THROW(element.IntersectsRect(everything), HostError);
  EXPECT_THROW(element.IsAtRect(everything), HostError);
  EXPECT_THROW(element.IsAtPoint(ASFixedPoint{0, 0}), HostError);

  // The run reader: a run the host cannot describe is not a run without text.
  CTextRunInfo info;
  EXPECT_THROW(info.ReadRun(notAnElement.get(), 0, false), HostError);
  EXPECT_FALSE(info.Valid);

  // The split visitor told it holds text: a refused split stops the walk.
  CElementLocation location;
  EXPECT_THROW(SplitRunsIntoCharsProc(location, notAnElement.get(), kPDEText, nullptr), HostError);

  // Without an element there is nothing to cover, and that is no error.
  const CAcrobatElement none;
  EXPECT_FALSE(none.GetBBox(&box));
  EXPECT_FALSE(none.IsAtRect(everything));
}

// The walk into a form whose content cannot be read stops and fails: the page is not
// reported as split (nor as a page without text).
TEST_F(FailClosedTest, TheSplitWalkFailsOnAFormItCannotRead) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DamagedFormPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  try {
    page.SplitTextIntoCharacterRuns();
    ADD_FAILURE() << "the split walk went past a form it could not read";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kPDErrDamaged);
  }
  page.Close();

  // The same page with the visitor that enumerates: the walk raises too.
  CAcrobatPage again;
  ASSERT_TRUE(doc.AcquirePage(again, 0));
  EXPECT_THROW(EnumPageElements(
                   again, [](CElementLocation&, PDEElement, int, void*) { return true; }, nullptr),
               HostError);
}

// A text element whose run matrices the host refuses to change is reported as not moved:
// the geometric edits answer false instead of true.
TEST_F(FailClosedTest, TextEditsTheHostRefusesAnswerFalse) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(DamagedFormPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  PDEElement text = nullptr;
  for (ASInt32 i = 0; i < PDEContentGetNumElems(page.Content) && text == nullptr; ++i)
    if (PDEObjectGetType(PDEContentGetElem(page.Content, i)) == kPDEText)
      text = PDEContentGetElem(page.Content, i);
  ASSERT_NE(text, nullptr);
  CAcrobatElement element(text);
  ASFixedMatrix identity{};
  identity.a = identity.d = Fixed(1);

  const PDFEditWriteHFT* real = gPDFEditWriteHFT;
  PDFEditWriteHFT refusing = *real;
  refusing.PDETextSetMatrix = [](PDEText, PDETextFlags, ASInt32, const ASFixedMatrix*) {
    throw HostError(kPDErrDamaged);
  };
  gPDFEditWriteHFT = &refusing;
  const bool translated = element.Translate(Fixed(1), Fixed(1));
  const bool scaled = element.Scale(2, 2);
  const bool moved = element.MoveTo(Fixed(10), Fixed(10));
  const bool transformed = element.Transform(identity);
  gPDFEditWriteHFT = real;
  EXPECT_FALSE(translated);
  EXPECT_FALSE(scaled);
  EXPECT_FALSE(moved);
  EXPECT_FALSE(transformed);
  // With the host answering again, the same edit succeeds.
  EXPECT_TRUE(element.Translate(Fixed(1), Fixed(1)));
}

}  // namespace fail_closed_test
