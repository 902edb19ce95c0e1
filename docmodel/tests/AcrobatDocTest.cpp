// The document object: ownership (owned, borrowed, kept open, referenced), the core
// wrappers, opening, creating and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace acrobat_doc_test {

using qs::test::DocRefs;
using qs::test::NavigationPdf;
using qs::test::OpenHostDoc;

// Drives CAcrobatDoc through a host document and judges ownership by the reference count that
// DocRefs reads before, during and after a wrapper's scope. Wrappers sit in inner braces so that
// their destructors run before the next count is checked. Tests that open a PDDoc themselves must
// also close it, since borrowed and kept-open wrappers leave it alone. The other tests let
// CAcrobatDoc open or create the document, then check return values, output strings and the
// Messages list. Failure paths matter as much as successes: they pin down what the object and its
// output arguments hold afterwards.
class AcrobatDocTest : public qs::test::PlugInTest {};

// The count starts at 1 for the opened document, and each block must bring it back to a known
// value, because the next block builds on it.
TEST_F(AcrobatDocTest, BorrowedAndKeptOpenDocumentsAreNeverClosedOwnedOnesAre) {
  PDDoc doc = OpenHostDoc(NavigationPdf());
  ASSERT_EQ(DocRefs(doc), 1u);
  { CAcrobatDoc borrowed(doc, false); }  // neither owned nor referenced
  EXPECT_EQ(DocRefs(doc), 1u);
  { CAcrobatDoc kept(doc, true); }
  EXPECT_EQ(DocRefs(doc), 1u);
  {
    CAcrobatDoc referenced(doc, false);
    ASSERT_TRUE(referenced.AcquireReference());
    // The second call still succeeds but adds nothing, so the count goes from 1 to 2 and not to 3.
    // Callers may therefore repeat the call without having to balance it.
    ASSERT_TRUE(referenced.AcquireReference());  // one reference only
    EXPECT_EQ(DocRefs(doc), 2u);
  }  // gives its reference back
  EXPECT_EQ(DocRefs(doc), 1u);
  {
    CAcrobatDoc kept(doc, true);
    kept.AcquireReference();
  }  // kept open: the destructor does not even give the reference back
  EXPECT_EQ(DocRefs(doc), 2u);
  // Gives back by hand the reference that the kept-open wrapper left behind, taking the count from
  // 2 to 1. Without it the counts below would all be one too high.
  PDDocRelease(doc);
  {
    PDDocAcquire(doc);  // the wrapper below takes this reference over
    CAcrobatDoc owned(false);
    // Attach with false takes ownership, unlike the two-argument constructor with false, which
    // only borrows. The destructor then closes the document once, using up the extra reference: 2
    // becomes 1.
    EXPECT_TRUE(owned.Attach(doc, false));
    EXPECT_TRUE(owned.Owned);
    EXPECT_EQ(DocRefs(doc), 2u);
  }
  EXPECT_EQ(DocRefs(doc), 1u);
  {
    // Attached kept open: not owned, left alone.
    CAcrobatDoc attached(false);
    attached.Attach(doc, true);
    EXPECT_FALSE(attached.Owned);
  }
  EXPECT_EQ(DocRefs(doc), 1u);
  PDDocClose(doc);
}

TEST_F(AcrobatDocTest, ActiveAndViewDocumentsAreNeverClosed) {
  PDDoc doc = OpenHostDoc(NavigationPdf());
  {
    // With true the constructor looks for the active document. Finding none, it leaves KeepOpen
    // false, so the flag is set only when a document was really picked up.
    CAcrobatDoc none(true);  // no view document is active
    EXPECT_EQ(none.HostDoc, nullptr);
    EXPECT_FALSE(none.KeepOpen);
  }
  // The view holds a reference of its own, which raises the count from 1 to 2 and makes this the
  // active document.
  AVDoc view = AVDocOpenFromPDDoc(doc, nullptr);
  ASSERT_EQ(DocRefs(doc), 2u);
  EXPECT_EQ(GetActiveHostDocument(), doc);
  {
    CAcrobatDoc active(true);
    EXPECT_EQ(active.HostDoc, doc);
    EXPECT_TRUE(active.KeepOpen);
    CAcrobatDoc fromView(view);
    EXPECT_EQ(fromView.HostDoc, doc);
    CAcrobatDoc attached(false);
    EXPECT_TRUE(attached.AttachViewDocument(view));
    EXPECT_TRUE(attached.KeepOpen);
    EXPECT_FALSE(attached.Owned);
  }
  // Three wrappers have been destroyed by now, and both references, the opener's and the view's,
  // are still there.
  EXPECT_EQ(DocRefs(doc), 2u);
  AVDocClose(view, true);
  EXPECT_EQ(GetActiveHostDocument(), nullptr);
  EXPECT_EQ(DocRefs(doc), 1u);
  PDDocClose(doc);
}

TEST_F(AcrobatDocTest, AnEmptyObjectAnswersWithoutTheHost) {
  CAcrobatDoc empty(false);
  EXPECT_EQ(empty.SaveFlags, 0x25);
  EXPECT_EQ(empty.GetPageCount(), 0);
  // Every permission request answers -1 when there is no document, which keeps it distinct from
  // the 0 that the fixture's document returns for the same request.
  for (ASInt32 status : {empty.RequestDocPermission(PDPermReqOprModify),
                         empty.RequestPagePermission(PDPermReqOprModify),
                         empty.RequestLinkPermission(PDPermReqOprModify),
                         empty.RequestBookmarkPermission(PDPermReqOprModify),
                         empty.RequestAnnotPermission(PDPermReqOprModify),
                         empty.RequestFormPermission(PDPermReqOprModify)}) {
    EXPECT_EQ(status, -1);
  }
  CAcrobatPage page;
  EXPECT_FALSE(empty.AcquirePage(page, 0));
  // Starts non-empty so that the check below proves a failed lookup clears the output string.
  CString text = "x";
  EXPECT_FALSE(empty.GetInfoString("Title", text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(empty.GetDocumentIdHex(text));
  EXPECT_FALSE(empty.IsFormDocument());
  EXPECT_EQ(empty.GetCatalog(), CosObj{});
}

TEST_F(AcrobatDocTest, CoreWrappersOnTheFixture) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  EXPECT_TRUE(doc.Owned);
  EXPECT_FALSE(doc.KeepOpen);
  EXPECT_EQ(doc.GetPageCount(), 10);

  CString text;
  EXPECT_TRUE(doc.GetInfoString("Title", text));
  EXPECT_EQ(text, "Navigation fixture");
  // The string still holds the title here, so a missing key must both return false and wipe the
  // earlier result.
  EXPECT_FALSE(doc.GetInfoString("Subject", text));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(doc.SetInfoString("Subject", "Tests"));
  EXPECT_TRUE(doc.GetInfoString("Subject", text));
  EXPECT_EQ(text, "Tests");
  ASSERT_TRUE(doc.SetInfoString("Subject", ""));
  EXPECT_FALSE(doc.GetInfoString("Subject", text));  // an empty value reads as none

  // Two digits a byte: 0A FF 01 is not confused with AF F1.
  EXPECT_TRUE(doc.GetDocumentIdHex(text));
  EXPECT_EQ(text, "0aff01");

  CString path, name;
  doc.GetFilePath(path);
  EXPECT_EQ(path, NavigationPdf());
  doc.GetDocumentName(name);
  // While Name is unset, the document name falls back to the full path. Setting Name overrides
  // that, but GetFileName keeps working from the path.
  EXPECT_EQ(name, path);
  doc.Name = "Shown name";
  doc.GetDocumentName(name);
  EXPECT_EQ(name, "Shown name");
  doc.GetFileName(name, true);
  EXPECT_EQ(name, "navigation.pdf");
  doc.GetFileName(name, false);
  EXPECT_EQ(name, "navigation");
  CStringW widePath;
  doc.GetFilePathW(widePath);
  const std::string fixture = NavigationPdf();
  // Widens the path one char at a time, which matches only while the fixture's path is plain
  // ASCII.
  EXPECT_EQ(widePath, std::u16string(fixture.begin(), fixture.end()));
  ASText display = ASTextNew();
  EXPECT_TRUE(GetHostDocFilePathText(doc.HostDoc, display));  // the host's status 0 is success
  ASTextDestroy(display);

  CStringW label;
  // Page indexes are zero-based, so index 2 is the third page, iii. Index 6 reads 3 and not 7,
  // which shows that numbering restarts in a later label range.
  EXPECT_TRUE(doc.GetPageLabel(2, label));
  EXPECT_EQ(label, u"iii");
  EXPECT_TRUE(doc.GetPageLabel(6, label));
  EXPECT_EQ(label, u"3");
  EXPECT_TRUE(doc.HasPageLabel(0));

  EXPECT_TRUE(doc.HasBookmarks());
  EXPECT_EQ(doc.RequestDocPermission(PDPermReqOprModify), 0);
  // A non-zero start value shows that the call resets the output to 0 even when it returns false.
  ASUns32 permissions = 7;
  EXPECT_FALSE(doc.GetSecurityPermissions(permissions));  // not encrypted
  EXPECT_EQ(permissions, 0u);

  CAcrobatPage page;
  // With 10 pages, 9 is the last valid index and 10 the first invalid one.
  ASSERT_TRUE(doc.AcquirePage(page, 9));
  EXPECT_EQ(page.GetPageNumber(), 9);
  EXPECT_FALSE(doc.AcquirePage(page, 10));  // out of range: the page object is unchanged
  EXPECT_EQ(page.GetPageNumber(), 9);
}

TEST_F(AcrobatDocTest, PageLabelRangesAndUsageRights) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  EXPECT_TRUE(doc.Owned);
  EXPECT_FALSE(doc.HasUsageRights());
  CosObj catalog = doc.GetCatalog();
  CosDoc cosDoc = PDDocGetCosDoc(doc.HostDoc);
  CosObj perms = CosNewDict(cosDoc, false, 1);
  CosDictPut(catalog, ASAtomFromString("Perms"), perms);
  EXPECT_FALSE(doc.HasUsageRights());
  // An empty Perms dictionary does not count as usage rights; the UR3 entry does. The dictionary
  // is already in the catalog, and the Cos object refers to it, so this later change is seen
  // there.
  CosDictPut(perms, ASAtomFromString("UR3"), CosNewDict(cosDoc, false, 1));
  EXPECT_TRUE(doc.HasUsageRights());
}

TEST_F(AcrobatDocTest, OpeningFailuresLeaveTheObjectEmpty) {
  qs::test::TempFolder folder;
  CAcrobatDoc doc(false);
  EXPECT_FALSE(doc.Open(CString(folder / "missing.pdf")));
  EXPECT_EQ(doc.HostDoc, nullptr);
  const std::string notPdf = folder.Write("text.pdf", "not a PDF at all");
  EXPECT_FALSE(doc.Open(CString(notPdf)));
  EXPECT_FALSE(doc.Owned);
  EXPECT_EQ(doc.HostDoc, nullptr);
  // Opening over an attached document closes it first (owned) or leaves it (kept open).
  PDDoc other = OpenHostDoc(NavigationPdf());
  // Attached as kept open, so the Open below must swap HostDoc without closing this document. Its
  // count of 1 afterwards confirms that.
  doc.Attach(other, true);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  EXPECT_NE(doc.HostDoc, other);
  EXPECT_EQ(DocRefs(other), 1u);
  PDDocClose(other);
}

// The client data must point to a vector of CStringW, as the cast cannot check it.
void RecordMessage(const CStringW& message, void* clientData) {
  static_cast<std::vector<CStringW>*>(clientData)->push_back(message);
}

TEST_F(AcrobatDocTest, MessagesReachTheListAndTheCallbackInOrder) {
  CAcrobatDoc doc(false);
  std::vector<CStringW> received;
  doc.MessageCallback = &RecordMessage;
  doc.MessageClientData = &received;
  // Nothing is attached, so SaveAs fails and reports one message, which becomes entry 0 ahead of
  // the one added by hand.
  EXPECT_FALSE(doc.SaveAs(CString("/tmp/never-written.pdf")));
  doc.AddMessage(CStringW(u"second"));
  ASSERT_EQ(doc.Messages.size(), 2u);
  EXPECT_EQ(doc.Messages[0], u"SaveAs() failed, input document is invalid.");
  EXPECT_EQ(received, doc.Messages);
}

TEST_F(AcrobatDocTest, SaveAsCreatesMissingFoldersAndTakesLongPaths) {
  qs::test::TempFolder folder;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  const std::string nested = folder / "a/b/c/saved.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(nested))) << (doc.Messages.empty() ? "" : "message");
  EXPECT_TRUE(qs::test::PassesQpdfCheck(nested));

  // A path of 260 characters or more goes through a temporary file and a copy (into a
  // folder that exists: the folder made is the temporary file's).
  std::string longPath = folder.Path() + "/";
  while (longPath.size() < 270) longPath += "long-folder-name/";
  // Each pass adds 17 characters, so the folder path ends between 270 and 286 long, while each
  // single folder name stays short enough for the file system.
  std::filesystem::create_directories(longPath);
  longPath += "saved.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(longPath)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(longPath));
  EXPECT_TRUE(doc.Messages.empty());

  // A folder that cannot be made: one message, false.
  const std::string blocker = folder.Write("file", "x");
  // A regular file stands where a folder is needed, so the path cannot be created. The list was
  // empty after both good saves, hence exactly one message.
  EXPECT_FALSE(doc.SaveAs(CString(blocker + "/under/saved.pdf")));
  ASSERT_EQ(doc.Messages.size(), 1u);
  EXPECT_EQ(doc.Messages[0], u"SaveAs() failed during PDDocSave call.");
}

TEST_F(AcrobatDocTest, TheDefaultProgressMonitorLeavesItsClientData) {
  CAcrobatDoc doc(false);
  EXPECT_EQ(doc.ProgressClientData, nullptr);
  void* hostData = nullptr;
  ASProgressMonitor hostMonitor = AVAppGetDocProgressMonitor(&hostData);
  // With no monitor set, the getter falls back to the host's and also stores the host's client
  // data in ProgressClientData. That field is therefore valid only after this call.
  EXPECT_EQ(doc.GetProgressMonitor(), hostMonitor);
  EXPECT_EQ(doc.ProgressClientData, hostData);
  ASProgressMonitorRec own{
      sizeof(ASProgressMonitorRec), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  int data = 0;
  // A monitor set by the caller replaces the fallback, and the getter must then leave the caller's
  // client data untouched.
  doc.SetProgressMonitor(&own, &data);
  EXPECT_EQ(doc.GetProgressMonitor(), &own);
  EXPECT_EQ(doc.ProgressClientData, &data);
}

}  // namespace acrobat_doc_test
