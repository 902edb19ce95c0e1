// The word operations under host failures: a page whose words cannot be read, or a
// highlight the host refuses, makes the operation answer false instead of reporting a
// search that did not happen; the user's cancel ends the page loop with what was made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/Highlight.h>
#include <doctoolkit/PageDeletionByText.h>
#include <doctoolkit/WordLinks.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>

#include "PageTestSupport.h"

namespace word_operations_faults_test {

std::string WordsPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/words.pdf"; }

// The page model's table replaced by a copy while the object lives.
class PageModelUnderTest {
 public:
  PageModelUnderTest() : pd(*gPDModelHFT), m_saved(gPDModelHFT) { gPDModelHFT = &pd; }
  ~PageModelUnderTest() { gPDModelHFT = m_saved; }
  PageModelUnderTest(const PageModelUnderTest&) = delete;
  PageModelUnderTest& operator=(const PageModelUnderTest&) = delete;
  PDModelHFT pd;

 private:
  const PDModelHFT* m_saved;
};

template <typename Result, typename... Params>
void Raise(Result (*&call)(Params...)) {
  call = [](Params...) -> Result { throw HostError(kASErrGeneral); };
}

CHighlightText Item(const CStringW& text) {
  CHighlightText item;
  item.Text = text;
  return item;
}

class WordOperationsFaultsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
  }
  CAcrobatDoc doc{false};
};

TEST_F(WordOperationsFaultsTest, UnreadPagesAndRefusedAnnotationsAnswerFalse) {
  const struct {
    const char* name;
    bool wordsFail;  // else creating an annotation fails
    std::function<bool(CAcrobatDoc&, int&)> run;
  } cases[] = {
      {"highlight texts", true,
       [](CAcrobatDoc& d, int& n) {
         return HighlightTexts(d, {Item(u"Acme")}, CPageRangeSelection(), false, true, false, n,
                               false);
       }},
      {"highlight a pattern", true,
       [](CAcrobatDoc& d, int& n) {
         CHighlightSettings settings;
         settings.Regex = u"Acme";
         return HighlightPattern(d, settings, n, false);
       }},
      {"links", true,
       [](CAcrobatDoc& d, int& n) {
         CLinkProperties look;
         look.SetDefaults();
         return CreateLinksForWords(d, {{u"Acme", u"https://example.org"}}, look, 0, 2, false, true,
                                    n);
       }},
      {"buttons", true,
       [](CAcrobatDoc& d, int& n) {
         return CreateTooltipButtonsForWords(d, {Item(u"Acme")}, 0, 2, false, true, n);
       }},
      {"delete by text", true,
       [](CAcrobatDoc& d, int& n) {
         CExtractByTextSettings settings;
         settings.SearchList = u"Nothing";
         return DeletePagesByText(d, settings, n);
       }},
      {"a refused highlight", false,
       [](CAcrobatDoc& d, int& n) {
         return HighlightTexts(d, {Item(u"Acme")}, CPageRangeSelection(), false, true, false, n,
                               false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int count = -1;
    {
      PageModelUnderTest tables;
      if (c.wordsFail) {
        Raise(tables.pd.PDWordFinderAcquireWordList);
      } else {
        Raise(tables.pd.PDPageCreateAnnot);
      }
      EXPECT_FALSE(c.run(doc, count));
    }
    EXPECT_EQ(count, 0);
  }
  // Nothing was deleted by the failed search.
  EXPECT_EQ(doc.GetPageCount(), 3);
}

int gCancelChecks = 0;
int gCancelAt = 0;
ASBool CancelAtCheck(void* /*clientData*/) { return ++gCancelChecks >= gCancelAt; }

TEST_F(WordOperationsFaultsTest, ACancelKeepsWhatWasMade) {
  gCancelChecks = 0;
  gCancelAt = 2;  // asked before the second page
  qs::host::SetHostCancelProc(CancelAtCheck, nullptr);
  int count = -1;
  const bool done =
      HighlightTexts(doc, {Item(u"Acme")}, CPageRangeSelection(), false, true, false, count, false);
  qs::host::SetHostCancelProc(nullptr, nullptr);
  EXPECT_TRUE(done);
  EXPECT_EQ(count, 2);  // the first page's two
}

}  // namespace word_operations_faults_test
