// Page labels written by the host: new labels, ranges set and removed, the number tree
// written back flat whatever shape it was read in.
#include <gtest/gtest.h>

#include <string>

#include <platform/Unicode.h>
#include "PdfTestSupport.h"

namespace p_d_page_labels_test {

using namespace qs::test::pdf;

// The label the host reads for every page, joined with "|".
std::string AllLabels(PDDoc doc) {
  std::string out;
  ASText text = impl::ASTextNew();
  for (ASInt32 i = 0; i < impl::PDDocGetNumPages(doc); ++i) {
    impl::PDDocGetLabelForPageNum(doc, i, text);
    out += (i ? "|" : "") + qs::platform::Utf16ToUtf8(impl::ASTextGetUnicode(text));
  }
  impl::ASTextDestroy(text);
  return out;
}

TEST(PDPageLabels, SetReplaceRemoveAndBadArguments) {
  Doc doc(Fixture("pages.pdf"));  // i, ii, A-5, A-6
  ASSERT_EQ(AllLabels(doc), "i|ii|A-5|A-6");
  impl::PDDocSetPageLabel(doc, 1, impl::PDPageLabelNew(doc, Atom("D"), "p", -1, 7));
  EXPECT_EQ(AllLabels(doc), "i|p7|A-5|A-6");
  impl::PDDocSetPageLabel(doc, 2, impl::PDPageLabelNew(doc, ASAtomNull, "x", 1, 1));
  EXPECT_EQ(AllLabels(doc), "i|p7|x|x");
  impl::PDDocRemovePageLabel(doc, 3);  // no range starts there: nothing changes
  EXPECT_EQ(AllLabels(doc), "i|p7|x|x");
  impl::PDDocRemovePageLabel(doc, 1);
  EXPECT_EQ(AllLabels(doc), "i|ii|x|x");
  impl::PDDocRemovePageLabel(doc, 0);
  // The tree still labels the first page, with the numbers it shows without a label.
  EXPECT_EQ(AllLabels(doc), "1|2|x|x");
  ASInt32 first = -1, last = -1;
  EXPECT_TRUE(impl::PDPageLabelIsValid(impl::PDDocGetPageLabel(doc, 0, &first, &last)));
  EXPECT_EQ(first, 0);
  impl::PDDocRemovePageLabel(doc, 2);
  EXPECT_EQ(AllLabels(doc), "1|2|3|4");
  EXPECT_FALSE(impl::PDPageLabelIsValid(impl::PDDocGetPageLabel(doc, 0, &first, &last)));

  EXPECT_EQ(ErrorOf([&] { impl::PDPageLabelNew(doc, Atom("Q"), nullptr, 0, 1); }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDPageLabelNew(doc, Atom("D"), nullptr, 0, 0); }),
            kASErrBadParameter);
  const PDPageLabel label = impl::PDPageLabelNew(doc, Atom("r"), nullptr, 0, 1);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSetPageLabel(doc, 4, label); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocRemovePageLabel(doc, -1); }), kASErrBadParameter);

  TempFolder folder;
  impl::PDDocSetPageLabel(doc, 0, label);
  SaveDoc(doc, folder / "out.pdf");
  EXPECT_TRUE(PassesQpdfCheck(folder / "out.pdf"));
  Doc saved(folder / "out.pdf");
  EXPECT_EQ(AllLabels(saved), "i|ii|iii|iv");
}

}  // namespace p_d_page_labels_test
