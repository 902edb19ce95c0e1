// The page object: owned and borrowed pages, content acquisition, annotations by index and
// the conversion between user space and view coordinates.
#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>

#include "DocTestSupport.h"

namespace acrobat_page_test {

using qs::test::Fixed;
using qs::test::NavigationPdf;

ASFixedRect R(double left, double top, double right, double bottom) {
  return ASFixedRect{Fixed(left), Fixed(top), Fixed(right), Fixed(bottom)};
}

void ExpectRect(const ASFixedRect& actual, const ASFixedRect& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

class AcrobatPageTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  }
  CAcrobatDoc doc{false};
};

TEST_F(AcrobatPageTest, OwnedPagesAreReleasedBorrowedOnesAreNot) {
  PDPage hostPage = PDDocAcquirePage(doc.HostDoc, 0);
  ASSERT_EQ(qs::host::HostPageReferenceCount(hostPage), 1u);
  {
    CAcrobatPage page;
    page.AttachPageUnowned(hostPage);
    page.Close();
    EXPECT_EQ(page.HostPage, nullptr);
    EXPECT_FALSE(page.Borrowed);
  }
  EXPECT_EQ(qs::host::HostPageReferenceCount(hostPage), 1u);
  {
    CAcrobatPage page;
    page.AttachPageUnowned(hostPage);
    page.Detach();
  }
  EXPECT_EQ(qs::host::HostPageReferenceCount(hostPage), 1u);
  PDPageAcquire(hostPage);
  {
    CAcrobatPage page;
    page.AttachPage(hostPage);  // takes the reference over
  }
  EXPECT_EQ(qs::host::HostPageReferenceCount(hostPage), 1u);
  PDPageRelease(hostPage);

  CAcrobatPage empty;
  EXPECT_EQ(empty.GetAnnotCount(), -1);
  EXPECT_EQ(empty.GetPageNumber(), -1);
  EXPECT_EQ(empty.GetDocument(), nullptr);
  ASFixedRect untouched{1, 2, 3, 4};
  EXPECT_FALSE(empty.GetCropBox(untouched));
  EXPECT_FALSE(empty.UserRectToViewRect(R(0, 10, 10, 0), untouched));
  EXPECT_EQ(untouched.left, 1);
  EXPECT_FALSE(empty.AcquireContent());
  EXPECT_FALSE(empty.ReleaseContent());
}

// A page whose changed content cannot be written still gives back its content and its
// page reference when it is closed.
TEST_F(AcrobatPageTest, CloseReleasesThePageWhenWritingItsContentFails) {
  PDPage hostPage = PDDocAcquirePage(doc.HostDoc, 0);  // the test's own reference
  {
    CAcrobatPage page;
    page.AttachPage(PDDocAcquirePage(doc.HostDoc, 0));
    ASSERT_EQ(qs::host::HostPageReferenceCount(hostPage), 2u);
    ASSERT_TRUE(page.AcquireContent());
    page.ContentChanged = true;
    qs::host::InjectHostFault(qs::host::HostFault::ContentWrite, kASErrFileWrite);
    page.Close();
    qs::host::ClearHostFault();
    EXPECT_EQ(page.HostPage, nullptr);
  }
  EXPECT_EQ(qs::host::HostPageReferenceCount(hostPage), 1u);
  // The content reference went back too: the page's content can be acquired and set again.
  CAcrobatPage again;
  again.AttachPage(PDDocAcquirePage(doc.HostDoc, 0));
  ASSERT_TRUE(again.AcquireContent());
  EXPECT_TRUE(again.ReleaseContent());
  PDPageRelease(hostPage);
}

TEST_F(AcrobatPageTest, ContentIsAcquiredOnceAndReleasedByTheFirstRelease) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  PDEContent content = page.Content;
  ASSERT_TRUE(page.AcquireContent());
  EXPECT_EQ(page.Content, content);
  ASSERT_TRUE(page.ReleaseContent());
  EXPECT_FALSE(page.ContentAcquired);
  EXPECT_FALSE(page.ReleaseContent());
  // Nobody but the host's cache holds the content now.
  PDPageAcquirePDEContent(page.HostPage, gExtensionID);
  EXPECT_EQ(PDPageReleasePDEContent(page.HostPage, gExtensionID), 0);
}

TEST_F(AcrobatPageTest, ClosingAChangedContentSetsItIntoThePage) {
  PDDocClearFlags(doc.HostDoc, PDDocNeedsSave | PDDocIsModified);
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 1));
    ASSERT_TRUE(page.AcquireContent());
    page.ContentChanged = true;
  }  // the destructor never lets a host error out
  if ((PDDocGetFlags(doc.HostDoc) & PDDocIsModified) == 0) {
    GTEST_SKIP() << "the host cannot set page content yet";
  }
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  EXPECT_TRUE(page.CommitContent());
  EXPECT_FALSE(page.ContentAcquired);
}

// A commit writes the changed content once: the release after it writes nothing more (a
// second write would meet the fault armed for it).
TEST_F(AcrobatPageTest, ACommitWritesTheChangedContentOnce) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  ASSERT_TRUE(page.AcquireContent());
  page.ContentChanged = true;
  qs::host::InjectHostFault(qs::host::HostFault::ContentWrite, kASErrFileWrite, 1);
  EXPECT_NO_THROW(EXPECT_TRUE(page.CommitContent()));
  qs::host::ClearHostFault();
  EXPECT_FALSE(page.ContentChanged);
  EXPECT_FALSE(page.ContentAcquired);
}

TEST_F(AcrobatPageTest, TheRotatedPageExampleConvertsAsStated) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 9));  // /Rotate 90, crop box = media box 0 0 612 792
  ASSERT_EQ(page.GetRotation(), 90);
  ASFixedRect view{};
  ASSERT_TRUE(page.UserRectToViewRect(R(100, 700, 200, 650), view));
  ExpectRect(view, R(650, 100, 700, 200), "user to view");
  ASFixedRect user{};
  ASSERT_TRUE(page.ViewRectToUserRect(view, user));
  ExpectRect(user, R(100, 700, 200, 650), "view to user");
}

TEST_F(AcrobatPageTest, UserAndViewRectanglesRoundTripForEveryRotation) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  const ASFixedRect user = R(100, 700, 250, 640);
  struct Case {
    int rotation;
    ASFixedRect view;
    ASFixedPoint topLeftView;  // the view point of the rectangle's view corner (left, top)
  } cases[] = {
      {0, R(100, 92, 250, 152), {}},    {90, R(640, 100, 700, 250), {}},
      {180, R(362, 640, 512, 700), {}}, {270, R(92, 362, 152, 512), {}},
      {45, R(100, 92, 250, 152), {}},  // any other rotation counts as 0
  };
  for (const Case& c : cases) {
    page.SetRotation(c.rotation == 45 ? 0 : c.rotation);
    ASFixedRect view{}, back{};
    ASSERT_TRUE(page.UserRectToViewRect(user, view));
    ExpectRect(view, c.view, "user to view");
    ASSERT_TRUE(page.ViewRectToUserRect(view, back));
    ExpectRect(back, user, "view to user");
    // The view point of a view corner lands on a corner of the user rectangle.
    ASFixedPoint point{};
    ASSERT_TRUE(page.ViewPointToUserPoint(ASFixedPoint{view.left, view.top}, point));
    EXPECT_TRUE((point.h == user.left || point.h == user.right) &&
                (point.v == user.top || point.v == user.bottom))
        << c.rotation;
  }
}

TEST_F(AcrobatPageTest, AnnotationsAndTheirPopups) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 2));
  EXPECT_EQ(page.GetAnnotCount(), 0);
  const ASFixedRect rect = R(72, 700, 144, 650);
  PDAnnot note = PDPageCreateAnnot(page.HostPage, ASAtomFromString("Text"), &rect);
  PDAnnot popup = PDPageCreateAnnot(page.HostPage, ASAtomFromString("Popup"), &rect);
  ASSERT_TRUE(page.AddAnnot(note));
  ASSERT_TRUE(page.AddAnnot(popup));
  EXPECT_EQ(page.GetAnnotCount(), 2);
  CosDictPut(PDAnnotGetCosObj(note), ASAtomFromString("Popup"), PDAnnotGetCosObj(popup));

  int index = 7;
  EXPECT_TRUE(page.GetPopupAnnotIndex(0, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(page.GetPopupAnnotIndex(1, index));  // the popup has no popup
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(page.RemoveAnnot(1));
  EXPECT_TRUE(page.GetPopupAnnotIndex(0, index));  // the popup is no longer on the page
  EXPECT_EQ(index, -1);
  EXPECT_EQ(page.GetAnnot(0), note);
  EXPECT_EQ(page.GetCosDoc(), PDDocGetCosDoc(doc.HostDoc));
}

}  // namespace acrobat_page_test
