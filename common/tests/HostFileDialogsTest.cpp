// The host's open and choose-folder dialogs, the multi-file open dialog and printing,
// through the real host tables; the dialogs are answered from the platform's scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <common/HostFileDialogs.h>
#include <common/HostText.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Window.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "HostPathTestSupport.h"

namespace host_file_dialogs_test {

using qs::platform::CommonDialogAnswer;
using qs::platform::CommonDialogKind;

// Drives the dialog and printing wrappers without a user: a test scripts an answer for a dialog
// kind, calls the wrapper, compares what it put in the output arguments and then takes the
// recorded requests to see which dialogs were shown. Printing works alike, with a real output file
// that command-line PDF tools read back. Scripted answers, recorded requests and the printer
// output live outside the fixtures, so they have to be cleared between tests.
class HostFileDialogsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    qs::platform::ResetCommonDialogs();
  }
  // An answer may be left over, as after the BrowseForFiles call that shows no dialog; dropping it
  // keeps it from answering a later one.
  void TearDown() override { qs::platform::ResetCommonDialogs(); }

  static void Answer(CommonDialogKind kind, std::vector<CStringW> paths) {
    CommonDialogAnswer answer;
    answer.paths = std::move(paths);
    qs::platform::ScriptCommonDialog(kind, answer);
  }
};

// The extension field may be filled to its last byte with no closing zero, so the read is bounded
// by the field size.
std::string Extension(const AVFileDescRec& desc) {
  return std::string(desc.extension, strnlen(desc.extension, sizeof desc.extension));
}

TEST_F(HostFileDialogsTest, FilterTextsBecomeOneRecordPerPairWithTheirExtensions) {
  ASUns16 count = 99;
  AVFileFilter* filters =
      ParseFileFilters(u"PDF Document (*.pdf)|*.pdf; *.pdf|All Files (*.*)|*.*||", count);
  ASSERT_EQ(count, 2);
  ASSERT_NE(filters, nullptr);
  EXPECT_EQ(HostTextToWide(filters[0]->filterDescription), u"PDF Document (*.pdf)");
  // The pattern list is cut at the semicolon into "*.pdf" and " *.pdf", and "*." is taken out of
  // each, which leaves "pdf" and " pdf".
  ASSERT_EQ(filters[0]->numFileDescs, 2);
  EXPECT_EQ(Extension(filters[0]->fileDescs[0]), "pdf");
  EXPECT_EQ(Extension(filters[0]->fileDescs[1]), " pdf");  // the blank stays
  EXPECT_EQ(HostTextToWide(filters[1]->filterDescription), u"All Files (*.*)");
  ASSERT_EQ(filters[1]->numFileDescs, 1);
  EXPECT_EQ(Extension(filters[1]->fileDescs[0]), "*");
  FreeFileFilters(filters, count);
  EXPECT_EQ(filters, nullptr);

  // A lone last piece is no filter; an extension fills at most its 32 bytes.
  const std::u16string longExtension(40, u'x');
  // Forty letters are cut to 32, and "Lone" has no pattern piece after it, so one record remains.
  filters = ParseFileFilters((u"Long|*." + longExtension + u"|Lone|").c_str(), count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(Extension(filters[0]->fileDescs[0]), std::string(32, 'x'));
  FreeFileFilters(filters, count);
  EXPECT_EQ(ParseFileFilters(u"Lone|", count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(HostFileDialogsTest, OpenDialogsGiveEveryChosenPathOrTheFirst) {
  const std::vector<CStringW> chosen = {u"/data/в папке/a.pdf", u"/data/в папке/b.pdf",
                                        u"/data/в папке/c d.pdf"};
  CStringArrayW paths = {u"stale"};
  Answer(CommonDialogKind::kOpenFile, chosen);
  EXPECT_TRUE(OpenFilesDialog(u"Choose", paths, u"PDF (*.pdf)|*.pdf||", u"/data", true));
  EXPECT_EQ(paths, chosen);

  // One file asked for: the first of them; the single-path forms take the first too.
  Answer(CommonDialogKind::kOpenFile, chosen);
  EXPECT_TRUE(OpenFilesDialog(u"One", paths, nullptr, u"", false));
  EXPECT_EQ(paths, std::vector<CStringW>{chosen[0]});
  CStringW path;
  // Answered in reverse order, so it shows that the first path of the answer is taken and not the
  // first in the alphabet.
  Answer(CommonDialogKind::kOpenFile, {chosen[2], chosen[1]});
  EXPECT_TRUE(OpenPdfFileDialog(u"Pdf", path, u"/data"));
  EXPECT_EQ(path, chosen[2]);

  const auto requests = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].title, "Choose");
  EXPECT_EQ(requests[2].title, "Pdf");
}

// Nothing is scripted for the first four calls, so each dialog is cancelled. Arrays come back
// empty, while a single path or folder keeps the value it had.
TEST_F(HostFileDialogsTest, CancelledDialogsGiveFalseAndNothing) {
  CStringArrayW paths = {u"stale"};
  EXPECT_FALSE(OpenFilesDialog(u"T", paths, nullptr, u"/tmp", true));
  EXPECT_TRUE(paths.empty());
  CStringW path = u"kept";
  EXPECT_FALSE(OpenFileDialog(u"T", path, u"All|*.*||", u"/tmp"));
  EXPECT_EQ(path, u"kept");
  CStringArray files = {"stale"};
  EXPECT_FALSE(BrowseForPdfFiles(files, "/tmp"));
  EXPECT_TRUE(files.empty());
  CString folder = "/start";
  EXPECT_FALSE(ChooseFolderDialogA("T", folder));
  EXPECT_EQ(folder, "/start");
  // No filter: no dialog at all.
  Answer(CommonDialogKind::kOpenFile, {u"/tmp/a.pdf"});
  files = {"stale"};
  // A path is ready here, so false can't come from a cancelled dialog; the null filter ends the
  // call early.
  EXPECT_FALSE(BrowseForFiles(files, "*.pdf", nullptr, "/tmp"));
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(qs::platform::TakeCommonDialogs().size(), 4u);
}

TEST_F(HostFileDialogsTest, FolderDialogsGiveTheChosenFolderInTheirForm) {
  CommonDialogAnswer answer;
  answer.path = u"/data/ünïcode folder";
  // Scripted twice because the narrow and the wide dialog each use up one answer.
  qs::platform::ScriptCommonDialog(CommonDialogKind::kFolder, answer);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kFolder, answer);
  CString narrow = "/start";
  EXPECT_TRUE(ChooseFolderDialogA("Narrow", narrow));
  EXPECT_EQ(narrow, "/data/ünïcode folder");
  CStringW wide = u"/start";
  EXPECT_TRUE(ChooseFolderDialogW(u"Wide ä", wide));
  EXPECT_EQ(wide, u"/data/ünïcode folder");
  const auto requests = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].title, "Narrow");
  EXPECT_EQ(requests[1].title, "Wide ä");
}

TEST_F(HostFileDialogsTest, BrowsingGivesEveryChosenPath) {
  struct Case {
    std::vector<CStringW> chosen;
    CStringArray expected;
  };
  const Case cases[] = {
      {{u"/in/one.pdf"}, {"/in/one.pdf"}},
      {{u"/in/a.pdf", u"/in/b.pdf"}, {"/in/a.pdf", "/in/b.pdf"}},
      {{u"/a.pdf", u"/b.pdf", u"/c.pdf"}, {"/a.pdf", "/b.pdf", "/c.pdf"}},
  };
  for (const Case& c : cases) {
    Answer(CommonDialogKind::kOpenFile, c.chosen);
    CStringArray files;
    // The start folder stays "/in" even for files at the root, so the result must be the chosen
    // paths themselves and not names joined to that folder.
    EXPECT_TRUE(BrowseForPdfFiles(files, "/in"));
    EXPECT_EQ(files, c.expected);
  }
}

class HostPrintTest : public qs::test::HostPathTest {
 protected:
  // Closes views until none is active, because the printing test opens two and closes neither; the
  // printer output and the recorded prints would otherwise carry over to the next test.
  void TearDown() override {
    while (AVDoc open = AVAppGetActiveDoc()) AVDocClose(open, true);
    qs::host::SetHostPrinterOutput("");
    qs::host::TakeRecordedPrints();
  }
};

TEST_F(HostPrintTest, PrintingWritesThePagesUpToTheLastOne) {
  qs::test::HostDoc doc(qs::test::OpenPdf(qs::test::CommonFixture("pages3.pdf")));
  AVDoc view = AVDocOpenFromPDDoc(doc.Get(), nullptr);
  struct Case {
    ASInt32 lastPage;
    int pages;
  };
  // The last page counts from 0: 1 prints two pages, 0 prints one, -1 prints all three, and 7 is
  // cut to the end of the three-page file.
  for (const Case c : {Case{1, 2}, Case{0, 1}, Case{-1, 3}, Case{7, 3}}) {
    const std::string out = Path("printed" + std::to_string(c.lastPage) + ".pdf");
    qs::host::SetHostPrinterOutput(out);
    PrintDocumentPages(view, c.lastPage);
    int status = 0;
    const std::string info = qs::test::RunCommand("pdfinfo " + qs::test::Quote(out), status);
    EXPECT_EQ(status, 0) << info;
    // The column spacing has to match pdfinfo's output, and the line break keeps 3 from matching
    // 30.
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
        << c.lastPage << ": " << info;
  }
  // A page is printed with what it shows.
  qs::test::HostDoc withText(qs::test::OpenPdf(qs::test::CommonFixture("filespecs.pdf")));
  const std::string out = Path("text.pdf");
  qs::host::SetHostPrinterOutput(out);
  PrintDocumentPages(AVDocOpenFromPDDoc(withText.Get(), nullptr), 0);
  int status = 0;
  const std::string text = qs::test::RunCommand("pdftotext " + qs::test::Quote(out) + " -", status);
  EXPECT_NE(text.find("Links to other files"), std::string::npos) << text;

  // Without a printer the request is only recorded; without a view nothing happens.
  qs::host::SetHostPrinterOutput("");
  PrintDocumentPages(view, 1);
  PrintDocumentPages(nullptr, 1);
  const auto prints = qs::host::TakeRecordedPrints();
  // Four prints from the loop, one of the text file and one without a printer; the null view adds
  // none, which makes index 5 the unprinted request.
  ASSERT_EQ(prints.size(), 6u);
  EXPECT_TRUE(prints[0].printed);
  EXPECT_EQ(prints[0].lastPage, 1);
  EXPECT_FALSE(prints[5].printed);
  EXPECT_EQ(prints[5].firstPage, 0);
  EXPECT_EQ(prints[5].lastPage, 1);
}

LRESULT PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(HostWindowTest, MinimisingFindsTheHostWindowByItsClass) {
  MinimizeHostWindow();  // none: nothing
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainWindow;
  windowClass.lpszClassName = u"AcrobatSDIWIndow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  HWND window = CreateWindowExW(0, u"AcrobatSDIWIndow", u"Host", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Shown in its normal state first, so that the iconic state seen later comes from the call
  // between the two checks.
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_FALSE(IsIconic(window));
  MinimizeHostWindow();
  EXPECT_TRUE(IsIconic(window));
  // The window goes first, since a class can't be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassW(u"AcrobatSDIWIndow", nullptr);
}

}  // namespace host_file_dialogs_test
