// The split job's settings through a cabinet file (every option, the profiles, no password
// in clear, the defaults of missing keys), its profile search, and the two ways of taking an
// open password from an input document, on text-search.pdf (tests/data/make_text_pdfs.py).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/JobPasswords.h>
#include <doctoolkit/SplitJobSettings.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace split_job_settings_test {

using qs::test::Fixed;

// Checks how CSplitJobSettings is written to and read from a cabinet, then runs three kinds of
// search over text-search.pdf. SaveToCab and LoadFromCab handle a whole job in three parts,
// security, file names and output options, while LoadOutputOptions reads the last part alone.
// FindMatchingProfile tries the job's profiles on a document the caller has open;
// ExtractPasswordFromPage and SearchPasswordInDocument take a path instead. On failure they differ
// too: the profile search leaves its text as it was, and the password functions empty theirs.
std::string TextSearchPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/text-search.pdf"; }

CTextSearchRule Profile(const char16_t* pattern, const char16_t* description) {
  CTextSearchRule rule;
  rule.RegExp = pattern;
  rule.Description = description;
  return rule;
}

// The user's protection key is made in a config folder of the test's own.
class SplitJobSettingsTest : public qs::test::PlugInTestWithOwnConfig {};

// Many values differ on purpose from what a missing key reads as in the next test: 7 against 1 for
// EqualPagesNumber, 12 against 40 for BlankImageThreshold, 25 against 1 for MaxPagesPerDocument. A
// key that is not written or not read then fails a comparison below. A new option needs a line in
// both halves.
TEST_F(SplitJobSettingsTest, RoundTripsThroughACabinetFileWithoutPasswordsInClear) {
  CSplitJobSettings job;
  job.Linearize = job.RemovePageLabels = job.TransferBookmarks = job.UpdateLinks = true;
  job.CreateHTMLIndex = job.CreateCoverPage = job.PreserveFileVersion = true;
  job.HTMLIndexNaming = 2;
  job.OpenOutputDocumentsInViewer = true;
  job.EqualPagesNumber = 7;
  job.StartBookmarkLevel = 2;
  job.EndBookmarkLevel = 3;
  job.SeparatorType = 4;
  job.SeparatorQuery.Pattern = u"Chapter \\d+";
  job.SeparatorQuery.UseRegExp = true;
  job.TextChangeQuery.Pattern = u"Account:";
  job.TextChangeQuery.IncludePagesBeforeFirstMatch = false;
  job.BlankImageThreshold = 12;
  job.MaxAllowedFileSize = 500000;
  job.ExtractNPagesPerDocument = true;
  job.MaxPagesPerDocument = 25;
  job.PadToEvenNumberOfPages = job.DeletFirstPage = job.DeleteLastPage = true;
  job.DeleteNonLocalBookmarks = false;
  job.JavaScriptCode = "app.alert('x');";
  job.ExecuteCode = true;
  job.PreprocessingScript = u"this.pageNum = 0; // Übung";
  job.ApplyPreprocessingScript = job.UseDocumentSpecificSettings = true;
  job.Profiles = {Profile(u"INV-\\d+", u"Invoices"), Profile(u"Closing", u"Closings")};
  job.AllowDuplicateSplitPages = true;
  job.WSHCode = "WScript.Echo 1";
  job.WSHLanguage = "JScript";
  job.ExecuteWHS = true;
  job.CoverDocumentPath = "/data/cover.pdf";
  job.InsertCoverDocument = true;
  job.AppendDocumentPath = "/data/append.pdf";
  job.AppendDocument = true;
  job.ExcludePages = true;
  job.ExcludePageRanges.AddRange(2, 3, 0);
  job.SecuritySettings.PasswordProtect = true;
  job.SecuritySettings.Password = "Split-Open-8812";
  job.SecuritySettings.PermPassword = "Split-Perm-9923";
  job.SecuritySettings.CanCopy = false;
  job.FilenameSettings.BaseFilename = "Part";
  job.FilenameSettings.MaxLength = 60;

  CabinetOwner cab(ASCabNew());
  // A key the job does not know, put in first to show that SaveToCab removes it; a caller cannot
  // keep data of its own beside the job in this cabinet.
  ASCabPutInt(cab.get(), "Foreign", 1);
  ASSERT_TRUE(job.SaveToCab(cab.get()));
  EXPECT_FALSE(ASCabKnown(cab.get(), "Foreign"));
  qs::test::TempFolder folder;
  const std::string file = folder / "split.cab";
  ASSERT_TRUE(CabSaveToFileA(file.c_str(), cab.get()));
  // The raw bytes are searched rather than the loaded settings, since loading gives the passwords
  // back in clear.
  const std::string bytes = folder.Read("split.cab");
  EXPECT_EQ(bytes.find("Split-Open"), std::string::npos);
  EXPECT_EQ(bytes.find("Split-Perm"), std::string::npos);
  // The keys are stored as spelled for older files.
  for (const char* key : {"DeletFirstPage", "ExecuteWHS", "ExcludePages", "OutputSettings"})
    EXPECT_NE(bytes.find(key), std::string::npos) << key;

  CabinetOwner loaded(CabLoadFromFileA(file.c_str()));
  ASSERT_TRUE(loaded);
  CSplitJobSettings back;
  // Loading must replace this entry, not append to it: the count checked below is 2, and 3 would
  // mean it stayed.
  back.Profiles = {Profile(u"stale", u"stale")};
  ASSERT_TRUE(back.LoadFromCab(loaded.get()));
  EXPECT_TRUE(back.Linearize && back.RemovePageLabels && back.TransferBookmarks);
  EXPECT_TRUE(back.UpdateLinks && back.CreateHTMLIndex && back.CreateCoverPage);
  EXPECT_TRUE(back.PreserveFileVersion && back.OpenOutputDocumentsInViewer);
  EXPECT_EQ(back.HTMLIndexNaming, 2);
  EXPECT_EQ(back.EqualPagesNumber, 7);
  EXPECT_EQ(back.StartBookmarkLevel, 2);
  EXPECT_EQ(back.EndBookmarkLevel, 3);
  EXPECT_EQ(back.SeparatorType, 4);
  EXPECT_EQ(back.SeparatorQuery.Pattern, u"Chapter \\d+");
  EXPECT_TRUE(back.SeparatorQuery.UseRegExp);
  EXPECT_EQ(back.TextChangeQuery.Pattern, u"Account:");
  EXPECT_FALSE(back.TextChangeQuery.IncludePagesBeforeFirstMatch);
  EXPECT_EQ(back.BlankImageThreshold, 12);
  EXPECT_EQ(back.MaxAllowedFileSize, 500000);
  EXPECT_TRUE(back.ExtractNPagesPerDocument);
  EXPECT_EQ(back.MaxPagesPerDocument, 25);
  EXPECT_TRUE(back.PadToEvenNumberOfPages && back.DeletFirstPage && back.DeleteLastPage);
  EXPECT_FALSE(back.DeleteNonLocalBookmarks);
  EXPECT_EQ(back.JavaScriptCode, "app.alert('x');");
  EXPECT_TRUE(back.ExecuteCode);
  EXPECT_EQ(back.PreprocessingScript, u"this.pageNum = 0; // Übung");
  EXPECT_TRUE(back.ApplyPreprocessingScript && back.UseDocumentSpecificSettings);
  ASSERT_EQ(back.Profiles.size(), 2U);
  EXPECT_EQ(back.Profiles[0].RegExp, u"INV-\\d+");
  EXPECT_EQ(back.Profiles[1].Description, u"Closings");
  EXPECT_TRUE(back.AllowDuplicateSplitPages);
  EXPECT_EQ(back.WSHCode, "WScript.Echo 1");
  EXPECT_EQ(back.WSHLanguage, "JScript");
  EXPECT_TRUE(back.ExecuteWHS);
  EXPECT_EQ(back.CoverDocumentPath, "/data/cover.pdf");
  EXPECT_TRUE(back.InsertCoverDocument);
  EXPECT_EQ(back.AppendDocumentPath, "/data/append.pdf");
  EXPECT_TRUE(back.AppendDocument);
  EXPECT_TRUE(back.ExcludePages);
  ASSERT_EQ(back.ExcludePageRanges.Ranges.size(), 1U);
  EXPECT_EQ(back.ExcludePageRanges.Ranges[0].StartPage, 2);
  EXPECT_EQ(back.ExcludePageRanges.Ranges[0].NumPages, 3);
  EXPECT_EQ(back.SecuritySettings.Password, "Split-Open-8812");
  EXPECT_EQ(back.SecuritySettings.PermPassword, "Split-Perm-9923");
  EXPECT_FALSE(back.SecuritySettings.CanCopy);
  EXPECT_EQ(back.FilenameSettings.BaseFilename, "Part");
  EXPECT_EQ(back.FilenameSettings.MaxLength, 60);
}

TEST_F(SplitJobSettingsTest, MissingKeysReadAsDefaultsAndMissingPartsFail) {
  CSplitJobSettings fresh;
  // A new object starts at 100, yet a cabinet without the key reads as 1 below. The two defaults
  // are separate values.
  EXPECT_EQ(fresh.MaxPagesPerDocument, 100);
  EXPECT_EQ(fresh.PreprocessingScript,
            u"/* This script is going to be executed on the input document prior to splitting "
            u"*/\n/* Please enter Acrobat JavaScript code below */\n");

  // An empty output cabinet: every key its reader's default, the queries as they were.
  CSplitJobSettings read;
  // These fields are moved off the values they should read as, so a reader that skipped a missing
  // key would leave the old ones behind.
  read.ExcludePages = read.ExecuteWHS = read.AppendDocument = true;
  read.DeleteNonLocalBookmarks = false;
  read.WSHLanguage = "JScript";
  read.PreprocessingScript = u"old";
  read.EqualPagesNumber = read.BlankImageThreshold = 9;
  read.SeparatorQuery.Pattern = u"kept";
  read.ExcludePageRanges.AddRange(0, 1, 0);
  read.Profiles = {Profile(u"old", u"old")};
  CabinetOwner empty(ASCabNew());
  ASSERT_TRUE(read.LoadOutputOptions(empty.get()));
  EXPECT_EQ(read.MaxPagesPerDocument, 1);  // not the constructor's 100
  EXPECT_FALSE(read.ExcludePages || read.ExecuteWHS || read.AppendDocument);
  EXPECT_TRUE(read.DeleteNonLocalBookmarks);
  EXPECT_EQ(read.WSHLanguage, "VBScript");
  EXPECT_EQ(read.PreprocessingScript, fresh.PreprocessingScript);
  EXPECT_EQ(read.EqualPagesNumber, 1);
  EXPECT_EQ(read.BlankImageThreshold, 40);
  EXPECT_EQ(read.MaxAllowedFileSize, 2000000);
  // The query is the exception: without a key it keeps what it had, while the ranges and profiles
  // below are emptied.
  EXPECT_EQ(read.SeparatorQuery.Pattern, u"kept");
  EXPECT_TRUE(read.ExcludePageRanges.Ranges.empty());
  EXPECT_TRUE(read.Profiles.empty());

  // A profile list whose middle entry is missing keeps the others, in order.
  CabinetOwner output(ASCabNew());
  // A plain handle with no owner around it, because ASCabPutCab makes it part of output below.
  ASCab list = ASCabNew();
  ASCabPutInt(list, "Count", 3);
  ASSERT_TRUE(SaveTextSearchRule(Profile(u"a", u"first"), "Item0", list));
  // Count says 3 but Item1 is never written. The reader passes over the gap and closes it, so
  // Item2 arrives as Profiles[1].
  ASSERT_TRUE(SaveTextSearchRule(Profile(u"c", u"third"), "Item2", list));
  ASCabPutCab(output.get(), "Profiles", list);
  ASSERT_TRUE(read.LoadOutputOptions(output.get()));
  ASSERT_EQ(read.Profiles.size(), 2U);
  EXPECT_EQ(read.Profiles[0].Description, u"first");
  EXPECT_EQ(read.Profiles[1].Description, u"third");

  // A whole job without its output part fails after reading the other two.
  CSplitJobSettings job;
  job.SecuritySettings.CanPrint = false;
  job.FilenameSettings.BaseFilename = "Named";
  CabinetOwner whole(ASCabNew());
  ASSERT_TRUE(job.SaveToCab(whole.get()));
  ASCabRemove(whole.get(), "OutputSettings");
  CSplitJobSettings partial;
  // False does not mean untouched: the parts read before the missing one stay in the object, so a
  // caller that must keep its old settings should load into a separate object.
  EXPECT_FALSE(partial.LoadFromCab(whole.get()));
  EXPECT_FALSE(partial.SecuritySettings.CanPrint);
  EXPECT_EQ(partial.FilenameSettings.BaseFilename, "Named");
  // The file name part is still in the cabinet with "Named", yet none keeps its default: the
  // security part is read first, and its absence ends the loading.
  ASCabRemove(whole.get(), "SecuritySettings");
  CSplitJobSettings none;
  EXPECT_FALSE(none.LoadFromCab(whole.get()));
  EXPECT_EQ(none.FilenameSettings.BaseFilename, CFileNameSettings().BaseFilename);
  EXPECT_FALSE(none.SaveToCab(nullptr) || none.LoadFromCab(nullptr));
  EXPECT_FALSE(none.SaveOutputOptions(nullptr) || none.LoadOutputOptions(nullptr));
}

TEST_F(SplitJobSettingsTest, FindMatchingProfileNamesTheFirstProfileThatMatches) {
  const PDDoc doc = qs::test::OpenHostDoc(TextSearchPdf());
  ASSERT_NE(doc, nullptr);
  // Taken before the searches and compared after them: a reference that a search kept or gave up
  // would change the count.
  const ASUns32 refs = qs::test::DocRefs(doc);
  CSplitJobSettings job;
  CStringW text = u"unchanged";
  EXPECT_FALSE(job.FindMatchingProfile(doc, text));  // no profiles

  // The first profile finds nothing, and the texts of the other two both occur in the document, so
  // the result shows that list order decides. The Description comes back, not the pattern or the
  // found text.
  job.Profiles = {Profile(u"Nowhere-\\d", u"Missing"), Profile(u"INV-\\d+", u"Invoices"),
                  Profile(u"Closing", u"Closings")};
  ASSERT_TRUE(job.FindMatchingProfile(doc, text));
  EXPECT_EQ(text, u"Invoices");
  // Asked about another document, what the first one gave does not count.
  const PDDoc other = qs::test::OpenHostDoc(std::string(QS_DOCTOOLKIT_TEST_DATA) + "/letters.pdf");
  ASSERT_NE(other, nullptr);
  text = u"unchanged";
  EXPECT_FALSE(job.FindMatchingProfile(other, text));
  EXPECT_EQ(text, u"unchanged");
  PDDocClose(other);
  EXPECT_FALSE(job.FindMatchingProfile(nullptr, text));
  // The document is the caller's and stays open.
  EXPECT_EQ(qs::test::DocRefs(doc), refs);
  EXPECT_EQ(PDDocGetNumPages(doc), 4);
  PDDocClose(doc);
}

TEST_F(SplitJobSettingsTest, PasswordsTakenFromThePageOrByASearch) {
  const CString path(TextSearchPdf());
  CSecuritySettings settings;
  // A value left from before, to show that a failed call clears it instead of leaving it to pass
  // for a password.
  CString password = "stale";
  // No area, an undefined edge, a missing file or page: nothing.
  EXPECT_FALSE(ExtractPasswordFromPage(settings, path, 0, password));
  EXPECT_TRUE(password.empty());
  settings.ExtractionArea = {Fixed(60), Fixed(100), Fixed(400), Fixed(118)};
  ASSERT_TRUE(ExtractPasswordFromPage(settings, path, 0, password));
  EXPECT_EQ(password, "Total due 125000 EUR");  // letters, digits and blanks only
  EXPECT_FALSE(ExtractPasswordFromPage(settings, path, 1, password));  // an empty page
  EXPECT_TRUE(password.empty());
  // Page numbers count from 0 and this document has 4 pages, so the last is 3 and 9 lies past it.
  EXPECT_FALSE(ExtractPasswordFromPage(settings, path, 9, password));
  EXPECT_FALSE(ExtractPasswordFromPage(settings, "/nonexistent/in.pdf", 0, password));
  // One undefined edge is enough to void the area, even with the other three still set.
  settings.ExtractionArea.right = static_cast<ASFixed>(0x80000000U);
  EXPECT_FALSE(ExtractPasswordFromPage(settings, path, 0, password));

  struct Case {
    const char* regex;
    // Pages count from 0 and -1 stands for the last page, so 0 and -1 cover the whole document,
    // here pages 0 to 3.
    int first;
    int last;
    bool found;
    const char* password;
  };
  // The first two rows share a pattern: from page 0 it stops at INV-1042, from page 1 it gets
  // INV-2077, so the first match in the range wins. The found text comes back as it stands in the
  // document, "Closing" for closing, and keeps the hyphen that ExtractPasswordFromPage would leave
  // out.
  const Case cases[] = {
      {"INV-\\d+", 0, -1, true, "INV-1042"},
      {"INV-\\d+", 1, 99, true, "INV-2077"},  // the last page limited to the document
      {"INV-\\d+", -1, -1, false, ""},        // only the last page
      {"closing", -1, -1, true, "Closing"},   // without regard to case
      {"Reviewer", 0, -1, false, ""},         // annotations' text is not searched
      {"Reference ABC-\\d", 2, 2, true, "Reference ABC-9"},
      {"", 0, -1, false, ""},
  };
  for (const Case& c : cases) {
    settings.SearchRegex = c.regex;
    settings.FirstPageToSearch = c.first;
    settings.LastPageToSearch = c.last;
    password = "stale";
    EXPECT_EQ(SearchPasswordInDocument(settings, path, password), c.found) << c.regex;
    EXPECT_EQ(password, c.password) << c.regex;
  }
  // The range is still 0 to -1 from the last row and the pattern does occur in text-search.pdf, so
  // the missing file alone makes this fail.
  settings.SearchRegex = "INV";
  EXPECT_FALSE(SearchPasswordInDocument(settings, "/nonexistent/in.pdf", password));
}

}  // namespace split_job_settings_test
