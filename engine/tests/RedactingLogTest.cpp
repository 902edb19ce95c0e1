// The operation log and the HTML log file beside a document.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>

#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace redacting_log_test {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The names in a folder, hidden ones too.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class RedactingLogTest : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder folder_;
};

TEST_F(RedactingLogTest, HeaderLinesFollowTheDocumentAndRange) {
  CRedactingSettings settings;
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 4;
  settings.PageSubset = 1;
  CLogDocumentInfo info;
  info.Path = "/x/a.pdf";
  info.PageCount = 7;
  info.PdfMajor = 1;
  info.PdfMinor = 6;
  info.Info = {{"Title", "T"}, {"Author", ""}, {"Producer", "P"}};
  settings.Log.Begin(info, "REDACTING", settings);
  EXPECT_EQ(settings.Log.GetLines(),
            (CStringArray{"Total number pages in the document: 7", "Document PDF version: 1.6",
                          "Document title: T", "Document producer: P",
                          "Processing page range: 2 to 5", "Processing page subset: Odd pages only",
                          "------------------------START------------------------------"}));
  // Settings from a file may hold any 32-bit page index: the page numbers do not overflow.
  settings.StartPage = settings.LastPage = INT_MAX;
  settings.Log.Begin(info, "REDACTING", settings);
  EXPECT_EQ(settings.Log.GetLines()[4], "Processing page range: 2147483648 to 2147483648");
}

// An encrypted document's report withholds its information entries and the texts found in
// it and says so before START, unless the settings ask for them. One settings record serves
// one document after the other, as the application's does: nothing carries over.
TEST_F(RedactingLogTest, AnEncryptedDocumentsTextsAreWithheldUnlessAsked) {
  const CString note =
      "The document is encrypted: the texts found in it and its information entries are "
      "withheld from this log. To have them logged, set LogTextOfEncryptedDocuments to true "
      "(qshost batch --set LogTextOfEncryptedDocuments=true).";
  const CString start = "------------------------START------------------------------";
  const struct {
    bool encrypted, asked, withheld;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  CRedactingSettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "encrypted " << c.encrypted << ", asked " << c.asked);
    settings.LogTextOfEncryptedDocuments = c.asked;
    CLogDocumentInfo info;
    info.PageCount = 2;
    info.PdfMajor = 1;
    info.PdfMinor = 7;
    info.Encrypted = c.encrypted;
    info.Info = {{"Title", "Claim of Jordan Whitcombe"}};
    settings.Log.Begin(info, "MARK UP TEXT PATTERNS", settings);
    settings.LogFoundText("Page 2, Keyword: ", "219-09-9999");
    EXPECT_EQ(settings.Log.WithholdsDocumentText(), c.withheld);
    CStringArray expected = {"Total number pages in the document: 2", "Document PDF version: 1.7"};
    if (c.withheld) {
      expected.insert(expected.end(), {"Document title: (text withheld)",
                                       "Processing page range: All", "Processing page subset: All",
                                       note, start, "Page 2, Keyword: (text withheld)"});
    } else {
      expected.insert(expected.end(),
                      {"Document title: Claim of Jordan Whitcombe", "Processing page range: All",
                       "Processing page subset: All", start, "Page 2, Keyword: \"219-09-9999\""});
    }
    EXPECT_EQ(settings.Log.GetLines(), expected);
  }
}

TEST_F(RedactingLogTest, ProcessingTimeFormats) {
  EXPECT_EQ(CRedactingLog::FormatSpan(59), "59 second(s).");
  EXPECT_EQ(CRedactingLog::FormatSpan(0), "< 1 second.");
  EXPECT_EQ(CRedactingLog::FormatSpan(3605), "01 hour(s) 00 minute(s) 05 second(s).");
  EXPECT_EQ(CRedactingLog::FormatSpan(61), "01 minute(s) 01 second(s).");
}

TEST_F(RedactingLogTest, TwoOperationsAppendTwoReportsUnderOneEscapedHeader) {
  const CString document = folder_ / "report <&\">.pdf";
  EXPECT_EQ(CRedactingLog::LogPathFor(document), folder_ / "report <&\">.htm");
  EXPECT_EQ(CRedactingLog::LogPathFor("a.p"), ".htm");
  CRedactingSettings settings;
  CLogDocumentInfo info;
  info.Path = document;
  info.Info = {{"Title", "<script>alert(1)</script> & co"}};
  for (int run = 0; run < 2; ++run) {
    settings.Log.Begin(info, "REDACTING", settings);
    settings.LogLine("found <b>bold</b>");
    settings.Log.CharactersRedacted = 3;
    CString written;
    ASSERT_TRUE(WriteOperationLog(settings, document, &written));
    EXPECT_EQ(written, CRedactingLog::LogPathFor(document));
  }
  const std::string html = folder_.Read("report <&\">.htm");
  EXPECT_EQ(html.rfind("<title>Log File for ", 0), 0u);
  EXPECT_EQ(Count(html, "<title>"), 1u);
  EXPECT_EQ(Count(html, "Operation performed: <b>REDACTING</b>"), 2u);
  EXPECT_EQ(Count(html, "Number of deleted characters: 3<br>"), 2u);
  EXPECT_EQ(Count(html, "<li>found &lt;b&gt;bold&lt;/b&gt;</li>"), 2u);
  EXPECT_EQ(Count(html, "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co"), 2u);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("report <&"), std::string::npos);
  EXPECT_NE(html.find("report &lt;&amp;&quot;&gt;.pdf"), std::string::npos);
  // Readable by the owner only.
  struct stat info2 {};
  ASSERT_EQ(stat(CRedactingLog::LogPathFor(document).c_str(), &info2), 0);
  EXPECT_EQ(info2.st_mode & 0777, 0600u);

  settings.SaveLogFile = false;
  EXPECT_FALSE(WriteOperationLog(settings, document));
}

// An unrelated file of the log's name is never touched: the report goes beside it.
TEST_F(RedactingLogTest, UnrelatedHtmlFileIsLeftAlone) {
  folder_.Write("paper.htm", "<html><body>my own page</body></html>");
  CRedactingSettings settings;
  CLogDocumentInfo info;
  info.Path = folder_ / "paper.pdf";
  // Before any report the document has no log: the unrelated file is not taken for one.
  CString found;
  EXPECT_FALSE(CRedactingLog::FindLogFor(info.Path, found));
  EXPECT_FALSE(CRedactingLog::FindLogFor("", found));
  for (int run = 0; run < 2; ++run) {
    settings.Log.Begin(info, "MARK UP", settings);
    CString written;
    ASSERT_TRUE(WriteOperationLog(settings, info.Path, &written));
    EXPECT_EQ(written, folder_ / "paper (2).htm");
  }
  EXPECT_EQ(folder_.Read("paper.htm"), "<html><body>my own page</body></html>");
  EXPECT_EQ(Count(folder_.Read("paper (2).htm"), "Operation performed"), 2u);
  ASSERT_TRUE(CRedactingLog::FindLogFor(info.Path, found));
  EXPECT_EQ(found, folder_ / "paper (2).htm");
}

// A process that ends while it writes the log leaves no file behind: neither a new log in
// part nor a part of one beside the log it was adding to, which stays as it was. The process
// is ended by the limit on the size of files it writes (SIGXFSZ, which ends it at once, as
// SIGKILL would), reached inside the write of a report of some 300 kB.
TEST_F(RedactingLogTest, AProcessEndedWhileWritingLeavesNothingBehind) {
  CRedactingSettings settings;
  CLogDocumentInfo info;
  info.Path = folder_ / "ended.pdf";
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "adding to a log" : "a new log");
    if (earlier) {
      settings.Log.Begin(info, "MARK UP", settings);
      ASSERT_TRUE(WriteOperationLog(settings, info.Path));
    }
    const std::set<std::string> before = Names(folder_.Path());
    const std::string log = earlier ? folder_.Read("ended.htm") : std::string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{64 << 10, 64 << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_DFL);
      settings.Log.Begin(info, "REDACTING", settings);
      for (int line = 0; line < 10000; ++line)
        settings.LogLine("line " + std::to_string(line) + " of a long report");
      WriteOperationLog(settings, info.Path);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(Names(folder_.Path()), before);
    if (earlier) {
      EXPECT_EQ(folder_.Read("ended.htm"), log);
    }
  }
}

TEST_F(RedactingLogTest, UnwritableFolderFails) {
  CRedactingSettings settings;
  settings.Log.Begin(CLogDocumentInfo{}, "X", settings);
  folder_.Write("file", "x");
  EXPECT_FALSE(settings.Log.WriteReport(folder_ / "file/sub.htm"));
}

}  // namespace redacting_log_test
