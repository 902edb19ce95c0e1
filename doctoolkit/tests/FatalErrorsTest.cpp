// Out-of-memory and cancel reach the caller of every operation that answers "no" when the
// host refuses: the document object's wrappers, opening, creating and saving, the form
// fields, and the page expressions with their bookmark actions and named destinations. Any
// other host error still gives the operation's failure answer. The errors are injected by
// pointing the plug-in's calls at copies of the host's tables in which one call raises.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/FormFields.h>
#include <doctoolkit/InsertPosition.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace fatal_errors_test {

using qs::test::DocRefs;
using qs::test::NavigationPdf;

ASErrorCode gRaised = kASErrNone;

// The plug-in's tables replaced by copies while the object lives, so that a case can make
// one call raise gRaised instead of answering.
class TablesUnderTest {
 public:
  TablesUnderTest()
      : cos(*gCosHFT),
        pd(*gPDModelHFT),
        forms(*gFormsHFT),
        m_cos(gCosHFT),
        m_pd(gPDModelHFT),
        m_forms(gFormsHFT) {
    gCosHFT = &cos;
    gPDModelHFT = &pd;
    gFormsHFT = &forms;
  }
  ~TablesUnderTest() {
    gCosHFT = m_cos;
    gPDModelHFT = m_pd;
    gFormsHFT = m_forms;
  }
  TablesUnderTest(const TablesUnderTest&) = delete;
  TablesUnderTest& operator=(const TablesUnderTest&) = delete;

  CosHFT cos;
  PDModelHFT pd;
  FormsHFT forms;

 private:
  const CosHFT* m_cos;
  const PDModelHFT* m_pd;
  const FormsHFT* m_forms;
};

template <typename Result, typename... Params>
void Raise(Result (*&call)(Params...)) {
  call = [](Params...) -> Result { throw HostError(gRaised); };
}

PDBookmark BookmarkTitled(const CAcrobatDoc& doc, const char* title) {
  PDBookmark found{0, 0};
  FindBookmarkByTitleA(doc.GetRootBookmark(), found, title, true);
  return found;
}

class FatalErrorsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  }
  CAcrobatDoc doc{false};
  qs::test::TempFolder folder;
};

TEST_F(FatalErrorsTest, OnlyOutOfMemoryAndCancelGetPastAFailureAnswer) {
  struct Case {
    const char* name;
    void (*inject)(TablesUnderTest&);
    // The operation's answer: true when the host answers, false when it refuses.
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"AcquirePage", [](TablesUnderTest& t) { Raise(t.pd.PDDocAcquirePage); },
       [&] {
         CAcrobatPage page;
         return doc.AcquirePage(page, 0);
       }},
      {"GetInfoString", [](TablesUnderTest& t) { Raise(t.pd.PDDocGetInfo); },
       [&] {
         CString title;
         return doc.GetInfoString("Title", title);
       }},
      {"SetInfoString", [](TablesUnderTest& t) { Raise(t.pd.PDDocSetInfo); },
       [&] { return doc.SetInfoString("Subject", CString("redacted")); }},
      {"IsFormDocument", [](TablesUnderTest& t) { Raise(t.forms.IsPDDocAcroForm); },
       [&] { return doc.IsFormDocument(); }},
      {"Open", [](TablesUnderTest& t) { Raise(t.pd.PDDocOpen); },
       [] {
         CAcrobatDoc other(false);
         return other.Open(CString(NavigationPdf()));
       }},
      {"OpenHostPath", [](TablesUnderTest& t) { Raise(t.pd.PDDocOpen); },
       [] {
         const PathNameOwner path(ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"),
                                                          NavigationPdf().c_str(), nullptr));
         CAcrobatDoc other(false);
         return other.OpenHostPath(path.get());
       }},
      {"CreateNew", [](TablesUnderTest& t) { Raise(t.pd.PDDocCreate); },
       [] {
         CAcrobatDoc other(false);
         return other.CreateNew();
       }},
      {"SaveAs", [](TablesUnderTest& t) { Raise(t.pd.PDDocSave); },
       [&] { return doc.SaveAs(CString(folder / "saved.pdf")); }},
      {"GetFormFields: the catalog", [](TablesUnderTest& t) { Raise(t.cos.CosDocGetRoot); },
       [&] {
         std::vector<CFormField> fields;
         return GetFormFields(doc, fields);
       }},
      {"GetFormFields: a field", [](TablesUnderTest& t) { Raise(t.forms.AFPDFieldFromCosObj); },
       [&] {
         std::vector<CFormField> fields;
         return GetFormFields(doc, fields);
       }},
      {"FindPageByLabel", [](TablesUnderTest& t) { Raise(t.pd.PDDocFindPageNumForLabel); },
       [&] {
         int page = -1;
         return FindPageByLabel(doc, CString("iii"), page);
       }},
      {"FindPageByBookmarkTitle", [](TablesUnderTest& t) { Raise(t.pd.PDBookmarkGetAction); },
       [&] {
         int page = -1;
         return FindPageByBookmarkTitle(doc, CString("Front Matter"), page);
       }},
      {"GetDestinationPage", [](TablesUnderTest& t) { Raise(t.pd.PDViewDestResolve); },
       [&] {
         int page = -1;
         return FindPageByBookmarkTitle(doc, CString("Front Matter"), page);
       }},
      {"GetDocument", [](TablesUnderTest& t) { Raise(t.pd.PDDocFromCosDoc); },
       [&] {
         CAcrobatAction action(PDBookmarkGetAction(BookmarkTitled(doc, "Front Matter")), nullptr);
         ASInt32 page = -1;
         return action.GetDestinationPage(page);
       }},
      {"LookupNamedDestination", [](TablesUnderTest& t) { Raise(t.pd.PDDocGetNameTree); },
       [&] {
         int page = -1;
         return FindPageByNamedDestination(doc, CString("Chapter1"), page);
       }},
      {"FindPageByNamedDestination", [](TablesUnderTest& t) { Raise(t.pd.PDViewDestGetAttr); },
       [&] {
         int page = -1;
         return FindPageByNamedDestination(doc, CString("Chapter1"), page);
       }},
  };
  const ASErrorCode fatal[] = {kASErrNoMemory, kASErrCancelled, ProcessingCanceledError()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.run()) << "the fixture does not answer";
    TablesUnderTest tables;
    c.inject(tables);
    gRaised = kPDErrDamaged;
    EXPECT_FALSE(c.run());
    for (const ASErrorCode code : fatal) {
      SCOPED_TRACE(code);
      gRaised = code;
      try {
        c.run();
        ADD_FAILURE() << "the error was swallowed";
      } catch (const HostError& e) {
        EXPECT_EQ(e.Code(), code);
      }
    }
  }
}

// Gives a borrowed document object one reference of `host` to give back: owned (closed by
// the object) or acquired (released by it).
void Hold(CAcrobatDoc& object, PDDoc host, bool owned) {
  if (owned) {
    PDDocAcquire(host);
    ASSERT_TRUE(object.Attach(host, false));
  } else {
    ASSERT_TRUE(object.AcquireReference());
  }
}

// Closing on request reports the host's refusal (the object holds nothing afterwards either
// way); the destructor, which cannot raise, drops it.
TEST_F(FatalErrorsTest, AnExplicitCloseReportsTheHostsErrorTheDestructorDropsIt) {
  struct Case {
    const char* name;
    void (*inject)(TablesUnderTest&);
    bool owned;
  };
  const Case cases[] = {
      {"owned", [](TablesUnderTest& t) { Raise(t.pd.PDDocClose); }, true},
      {"acquired", [](TablesUnderTest& t) { Raise(t.pd.PDDocRelease); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ASErrorCode code : {kPDErrDamaged, kASErrNoMemory}) {
      SCOPED_TRACE(code);
      gRaised = code;
      const PDDoc host = qs::test::OpenHostDoc(NavigationPdf());
      {
        CAcrobatDoc closing(host, false);
        Hold(closing, host, c.owned);
        TablesUnderTest tables;
        c.inject(tables);
        try {
          closing.Close();
          ADD_FAILURE() << "the error was swallowed";
        } catch (const HostError& e) {
          EXPECT_EQ(e.Code(), code);
        }
        EXPECT_EQ(closing.HostDoc, nullptr);
        EXPECT_FALSE(closing.Owned);
        EXPECT_FALSE(closing.Acquired);
      }
      EXPECT_EQ(DocRefs(host), 2u);  // the refused reference stays with the host

      const auto destroy = [&] {
        TablesUnderTest tables;
        c.inject(tables);
        CAcrobatDoc dropped(host, false);
        Hold(dropped, host, c.owned);
      };  // the object goes before the tables: its destructor is refused
      EXPECT_NO_THROW(destroy());
      EXPECT_EQ(DocRefs(host), 3u);
      while (DocRefs(host) > 1) PDDocRelease(host);
      PDDocClose(host);
    }
  }
}

}  // namespace fatal_errors_test
