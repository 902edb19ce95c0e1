// Page feature counts over features.pdf (make_features_pdf.py): images in and out of a
// container, link and widget actions, annotations by kind, a transition, a rotated page,
// a transparent page; the names and the array edges.
#include <gtest/gtest.h>

#include <map>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/PageFeatures.h>

#include "DocTestSupport.h"

namespace page_features_test {

std::string FeaturesPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/features.pdf"; }

class PageFeaturesTest : public qs::test::PlugInTest {
 protected:
  // The non-zero counters of a page.
  std::map<int, std::uint32_t> Count(int pageIndex) {
    CAcrobatDoc doc(false);
    EXPECT_TRUE(doc.Open(CString(FeaturesPdf())));
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
    CDWordArray counts{99};
    EXPECT_TRUE(page.CountFeatures(counts));
    EXPECT_FALSE(page.ContentAcquired);
    EXPECT_EQ(counts.size(), 53u);
    std::map<int, std::uint32_t> nonZero;
    for (int i = 0; i < 53; ++i)
      if (counts[i] != 0) nonZero[i] = counts[i];
    return nonZero;
  }
};

TEST_F(PageFeaturesTest, CountsElementsAnnotationsActionsAndPageKinds) {
  // Page 1: three images (two inside a container, which is not counted), one path; three
  // widgets as forms; Text and FreeText as annotations; one of each action; a transition.
  // The Square annotation has no kind of its own.
  const std::map<int, std::uint32_t> first = {
      {kPDEPath, 1},
      {kFeatureImage, 3},
      {kFeatureForm, 3},
      {kFeatureTextAnnotation, 2},
      {kFeatureLinkToPage, 1},
      {kFeatureExternalLink, 1},
      {kFeaturePageTransition, 1},
      {kFeatureWebLink, 1},
      {kFeaturePopupComment, 1},
      {kFeatureSubmitForm, 1},
      {kFeatureResetForm, 1},
      {kFeatureJavaScript, 1},
      {kFeatureLaunchAction, 1},
      {kFeatureHighlight, 1},
      {kFeatureRubberStamp, 1},
  };
  EXPECT_EQ(Count(0), first);
  // Page 2: rotated by 270 degrees, a path filled at 50 per cent opacity.
  const std::map<int, std::uint32_t> second = {
      {kPDEPath, 1}, {kFeatureTransparency, 1}, {kFeatureRotatedPage, 1}};
  EXPECT_EQ(Count(1), second);
  // Page 3: one text element.
  const std::map<int, std::uint32_t> third = {{kPDEText, 1}};
  EXPECT_EQ(Count(2), third);
}

TEST_F(PageFeaturesTest, TransitionAndPageWithoutHostPage) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(FeaturesPdf())));
  CAcrobatPage first, third, none;
  ASSERT_TRUE(doc.AcquirePage(first, 0));
  ASSERT_TRUE(doc.AcquirePage(third, 2));
  EXPECT_TRUE(first.HasTransition());
  EXPECT_FALSE(third.HasTransition());
  EXPECT_FALSE(none.HasTransition());
  CDWordArray counts;
  EXPECT_FALSE(none.CountFeatures(counts));
  EXPECT_EQ(counts, CDWordArray(53, 0)) << "reset even when the count fails";
}

TEST_F(PageFeaturesTest, NamesAndArrayEdges) {
  const struct {
    int index;
    const char* name;
  } names[] = {{3, "Image"},     {4, "Form"},        {5, "PostScript Object"},
               {16, "Shading"},  {37, "Annotation"}, {38, "Link to page"},
               {43, "Web Link"}, {49, "Play Sound"}, {52, "Rubber Stamp"},
               {0, "Element"},   {12, "Element"},    {53, "Element"},
               {-1, "Element"}};
  for (const auto& n : names) EXPECT_EQ(GetPageFeatureName(n.index), n.name) << n.index;

  CDWordArray counts;
  ResetPageFeatureCounts(counts);
  ASSERT_EQ(counts.size(), 53u);
  IncrementPageFeatureCount(counts, 52);
  IncrementPageFeatureCount(counts, 52);
  IncrementPageFeatureCount(counts, 53);
  IncrementPageFeatureCount(counts, -1);
  EXPECT_EQ(GetPageFeatureCount(counts, 52), 2u);
  EXPECT_EQ(GetPageFeatureCount(counts, 53), 0u);
  EXPECT_EQ(GetPageFeatureCount(counts, -1), 0u);
  EXPECT_EQ(counts.size(), 53u);
  CDWordArray shortArray(3, 7);
  IncrementPageFeatureCount(shortArray, 10);
  EXPECT_EQ(GetPageFeatureCount(shortArray, 10), 0u) << "never beyond the array";
}

}  // namespace page_features_test
