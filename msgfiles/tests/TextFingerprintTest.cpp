// Text fingerprints: the word pairs a text sets, fingerprints of files with their side files,
// similarity (and the empty text's NaN), and the file-level searches for contained and
// duplicate files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <msgfiles/StopWordSet.h>
#include <msgfiles/TextFingerprint.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

#include "MsgFixtures.h"

namespace text_fingerprint_test {

namespace fs = std::filesystem;

class TextFingerprintTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    messages_ = SetMessageTextSource(nullptr);
    SetMessageTextSource(messages_);
    // The plug-in's init installs the document toolkit's PDF source; each case starts without.
    pdf_ = SetPdfFingerprintSource(nullptr);
  }
  void TearDown() override {
    SetPdfFingerprintSource(pdf_);
    SetMessageTextSource(messages_);
  }
  MessageTextSource messages_ = nullptr;  // the message-file reader's
  PdfFingerprintSource pdf_ = nullptr;    // the document toolkit's
};

// The fingerprint holds exactly the bits of these pair texts.
::testing::AssertionResult HoldsPairs(const CTextFingerprint& print,
                                      const std::vector<std::u16string>& pairs) {
  CXBitArray expected;
  for (const std::u16string& pair : pairs) expected.AddString(pair.c_str());
  if (print.Bits.Bytes() == expected.Bytes()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << print.Bits.CountSetBits() << " bits set, " << expected.CountSetBits() << " expected";
}

std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void SetModified(const std::string& path, const std::string& from, int secondsLater) {
  fs::last_write_time(path, fs::last_write_time(from) + std::chrono::seconds(secondsLater));
}

TEST_F(TextFingerprintTest, TextsSetTheBitsOfTheirKeptWordPairs) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> pairs;
  };
  const std::vector<Case> cases = {
      {"header lines become one marker word",
       u"From: ann@example.com\nTo: bob@example.com\nHello big world",
       {u"xyzw hello ", u"hello big ", u"big world "}},
      {"a header line inside the text, stop words left out",
       u"Hi there\nDate : Monday\nbye now",
       {u"hi xyzw ", u"xyzw bye ", u"bye now "}},
      {"the separator line, headers in any case",
       u"-----Original Message-----\nSUBJECT: x\nQuick fox",
       {u"xyzw xyzw ", u"xyzw quick ", u"quick fox "}},
      {"a stop word leaves one word: no pair", u"The cat", {}},
      {"punctuation breaks words", u"e-mail rocks", {u"e mail ", u"mail rocks "}},
      {"tabs and line ends are blanks",
       u"Tab\tand\r\nline  breaks",
       {u"tab line ", u"line breaks "}},
      {"only A to Z are lower-cased; other letters stay letters",
       u"CAFÉ Zürich",
       {u"cafÉ zürich "}},
      {"nothing", u"", {}},
  };
  for (const Case& c : cases) {
    CTextFingerprint print;
    EXPECT_TRUE(print.AddText(c.text));
    EXPECT_TRUE(HoldsPairs(print, c.pairs)) << c.what;
  }
  // Adding keeps what was set.
  CTextFingerprint both;
  both.AddText(u"alpha beta");
  both.AddText(u"gamma delta");
  EXPECT_TRUE(HoldsPairs(both, {u"alpha beta ", u"gamma delta "}));

  EXPECT_EQ(StopWordSet().size(), 122u);
  EXPECT_TRUE(IsStopWord(u"the"));
  EXPECT_FALSE(IsStopWord(u"The")) << "exact lookups";
  EXPECT_FALSE(IsStopWord(u"thé"));
}

TEST_F(TextFingerprintTest, SimilarityIsTheSmallerOnesShareAndEmptyTextsMeetNoThreshold) {
  CTextFingerprint large;
  large.AddText(u"alpha beta gamma delta epsilon");  // 4 pairs
  CTextFingerprint small;
  small.AddText(u"beta gamma delta zeta");  // 3 pairs, 2 of them in large
  CTextFingerprint empty;
  empty.AddText(u"the cat");

  bool aSmaller = false;
  bool bSmaller = false;
  EXPECT_DOUBLE_EQ(CTextFingerprint::Similarity(large, small, aSmaller, bSmaller), 2.0 / 3.0);
  EXPECT_FALSE(aSmaller);
  EXPECT_TRUE(bSmaller);
  EXPECT_DOUBLE_EQ(CTextFingerprint::Similarity(small, large, aSmaller, bSmaller), 2.0 / 3.0);
  EXPECT_TRUE(aSmaller);
  EXPECT_FALSE(bSmaller);
  EXPECT_DOUBLE_EQ(CTextFingerprint::Similarity(large, large, aSmaller, bSmaller), 1.0);
  EXPECT_TRUE(aSmaller) << "the first on a tie";

  // A fingerprint without a pair contains nothing and is in nothing, at any threshold.
  for (const CTextFingerprint* other : {&large, &empty}) {
    const double similarity = CTextFingerprint::Similarity(empty, *other, aSmaller, bSmaller);
    EXPECT_TRUE(std::isnan(similarity));
    for (double threshold : {0.0, -1.0, 0.5, 1.0})
      EXPECT_FALSE(CTextFingerprint::MeetsThreshold(similarity, threshold)) << threshold;
  }
  EXPECT_TRUE(CTextFingerprint::MeetsThreshold(0.0, 0.0));
}

TEST_F(TextFingerprintTest, FilesByKindWithTheirSideFiles) {
  qs::test::TempFolder folder;
  // A text file is read by its byte-order mark, whatever the case of its extension.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Hello big\r\nworld")) utf16 += std::string{c, '\0'};
  const std::string text = folder.Write("note.TXT", utf16);
  CTextFingerprint fromText;
  ASSERT_TRUE(fromText.ComputeForFile(text, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(fromText, {u"hello big ", u"big world "}));
  const std::string side = FingerprintSidePath(text);
  EXPECT_EQ(side, text + ".fgprint");
  // The bits, then the stamp of the file they are of: its size and modification time.
  const std::string bits(fromText.Bits.Bytes().begin(), fromText.Bits.Bytes().end());
  ASSERT_EQ(qs::test::Slurp(side).size(), 8192u + 32u);
  EXPECT_TRUE(qs::test::Slurp(side).substr(0, 8192) == bits);
  EXPECT_EQ(qs::test::Slurp(side).substr(8192, 8), "QSFPSTMP");

  // A side file written for the document as it is now is used as it stands ...
  CTextFingerprint other;
  other.AddText(u"cached words kept");
  ASSERT_TRUE(other.SaveSideFile(side, text));
  CTextFingerprint cached;
  ASSERT_TRUE(cached.ComputeForFile(text, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(cached, {u"cached words ", u"words kept "}));
  // ... however old the side file itself is; a document touched after it is fingerprinted
  // again, the side file rewritten.
  SetModified(side, text, -5);
  ASSERT_TRUE(cached.ComputeForFile(text, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(cached, {u"cached words ", u"words kept "}));
  SetModified(text, side, 10);
  CTextFingerprint rebuilt;
  ASSERT_TRUE(rebuilt.ComputeForFile(text, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(rebuilt, {u"hello big ", u"big world "}));
  EXPECT_TRUE(qs::test::Slurp(side).substr(0, 8192) == bits);

  // A document rewritten within the same second, to the same size, is fingerprinted anew:
  // the modification times differ only in their nanoseconds.
  const std::string plain = folder.Write("same.txt", "alpha beta gamma");
  const auto written = fs::last_write_time(plain);
  const auto second = std::chrono::floor<std::chrono::seconds>(written);
  fs::last_write_time(plain, second + std::chrono::nanoseconds(100));
  CTextFingerprint first;
  ASSERT_TRUE(first.ComputeForFile(plain, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(first, {u"alpha beta ", u"beta gamma "}));
  folder.Write("same.txt", "delta epsilon zeta");
  fs::last_write_time(plain, second + std::chrono::nanoseconds(200));
  fs::last_write_time(plain + ".fgprint", second + std::chrono::nanoseconds(900));
  CTextFingerprint rewritten;
  ASSERT_TRUE(rewritten.ComputeForFile(plain, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(rewritten, {u"delta epsilon ", u"epsilon zeta "}));
  EXPECT_FALSE(HoldsPairs(rewritten, {u"alpha beta "}));

  // A side file without a stamp (an older one) or a damaged one, however new, is not taken
  // for a fingerprint.
  CTextFingerprint stale;
  stale.AddText(u"stale words only");
  const std::string staleBits(stale.Bits.Bytes().begin(), stale.Bits.Bytes().end());
  for (const std::string& stored : {staleBits, std::string("short")}) {
    folder.Write("note.TXT.fgprint", stored);
    SetModified(side, text, 5);
    CTextFingerprint repaired;
    ASSERT_TRUE(repaired.ComputeForFile(text, false, nullptr, nullptr));
    EXPECT_TRUE(HoldsPairs(repaired, {u"hello big ", u"big world "}));
    EXPECT_EQ(qs::test::Slurp(side).size(), 8192u + 32u);
  }

  // Any other kind: its size and digest, the digest checked with md5sum.
  const std::string doc = folder.Write("report.doc", "binary\x01\x02 content");
  int status = 0;
  const std::string md5 =
      qs::test::RunCommand("md5sum " + qs::test::Quote(doc), status, false).substr(0, 32);
  ASSERT_EQ(status, 0);
  CTextFingerprint fromDigest;
  ASSERT_TRUE(fromDigest.ComputeForFile(doc, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(fromDigest, {u"size 16 ", u"16 md5 ", u"md5 " + U16(md5) + u" "}));

  // A file that cannot be read gives no fingerprint and no side file.
  CTextFingerprint missing;
  EXPECT_FALSE(missing.ComputeForFile(folder / "gone.txt", false, nullptr, nullptr));
  EXPECT_FALSE(missing.ComputeForFile(folder / "gone.bin", false, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(folder / "gone.txt.fgprint"));
}

// PDF and message files come through the hooks the higher folders install.
struct PdfCall {
  std::string path;
  bool includeExtras = false;
  void* user = nullptr;
  int calls = 0;
};
PdfCall g_pdfCall;

bool FakePdfSource(CTextFingerprint& print, const CString& path, bool includeExtras,
                   FingerprintProgressProc /*progress*/, void* user) {
  g_pdfCall = {path, includeExtras, user, g_pdfCall.calls + 1};
  if (path.find("locked") != std::string::npos) return false;
  print.AddText(u"page text here");
  return true;
}

bool FakeMessageSource(const CString& /*path*/, CStringW& text) {
  text = u"From: ann\nSubject: plans\nLunch at noon";
  return true;
}

TEST_F(TextFingerprintTest, PdfAndMessageFilesNeedTheirSources) {
  qs::test::TempFolder folder;
  const std::string pdf = folder.Write("a.Pdf", "%PDF-1.4\n");
  const std::string msg = folder.Write("m.msg", "not read here");
  CTextFingerprint none;
  EXPECT_FALSE(none.ComputeForFile(pdf, true, nullptr, nullptr)) << "no source installed";
  EXPECT_FALSE(none.ComputeForFile(msg, true, nullptr, nullptr)) << "not a message file";
  EXPECT_FALSE(fs::exists(pdf + ".fgprint"));

  EXPECT_EQ(SetPdfFingerprintSource(FakePdfSource), nullptr);
  EXPECT_NE(SetMessageTextSource(FakeMessageSource), nullptr) << "the reader's is there";
  int user = 0;
  g_pdfCall = {};
  CTextFingerprint fromPdf;
  ASSERT_TRUE(fromPdf.ComputeForFile(pdf, true, nullptr, &user));
  EXPECT_EQ(g_pdfCall.path, pdf);
  EXPECT_TRUE(g_pdfCall.includeExtras);
  EXPECT_EQ(g_pdfCall.user, &user);
  EXPECT_TRUE(HoldsPairs(fromPdf, {u"page text ", u"text here "}));
  EXPECT_TRUE(fs::exists(pdf + ".fgprint"));
  CTextFingerprint locked;
  EXPECT_FALSE(locked.ComputeForFile(folder.Write("locked.pdf", "x"), false, nullptr, nullptr));

  CTextFingerprint fromMessage;
  ASSERT_TRUE(fromMessage.ComputeForFile(msg, false, nullptr, nullptr));
  EXPECT_TRUE(HoldsPairs(fromMessage, {u"xyzw lunch ", u"lunch noon "}));
}

// A real message file: its header block, body and attachments' digests make the fingerprint.
TEST_F(TextFingerprintTest, AMessageFileIsReadByTheMessageReader) {
  QS_MSG_FIXTURE("plain.msg", path);
  qs::test::TempFolder folder;
  const std::string copy = (fs::path(folder.Path()) / "plain.msg").string();
  fs::copy_file(path, copy);
  CTextFingerprint print;
  ASSERT_TRUE(print.ComputeForFile(copy, false, nullptr, nullptr));
  // The body's words are pairs of the text (the header block is left out as in every text).
  CXBitArray body;
  body.AddString(u"report attached ");
  EXPECT_EQ(print.Bits.CountCommonBits(body), body.CountSetBits());
  EXPECT_GT(print.Bits.CountSetBits(), body.CountSetBits());
}

// Two different Cyrillic messages in 8-bit texts share no word pair of their bodies, so they
// are not duplicates of each other; the body's words are the fingerprint's pairs.
TEST_F(TextFingerprintTest, EightBitMessagesInTheSameCodePageAreNotAlike) {
  QS_MSG_FIXTURE("cp1251.msg", report);
  QS_MSG_FIXTURE("cp1251-internet.msg", invitation);
  qs::test::TempFolder folder;
  CStringArray paths;
  for (const std::string& path : {report, invitation}) {
    paths.push_back((fs::path(folder.Path()) / fs::path(path).filename()).string());
    fs::copy_file(path, paths.back());
  }
  CTextFingerprint first;
  CTextFingerprint second;
  ASSERT_TRUE(first.ComputeForFile(paths[0], false, nullptr, nullptr));
  ASSERT_TRUE(second.ComputeForFile(paths[1], false, nullptr, nullptr));
  CXBitArray pair;
  pair.AddString(u"отдела утверждён ");
  EXPECT_EQ(first.Bits.CountCommonBits(pair), pair.CountSetBits());
  EXPECT_LT(second.Bits.CountCommonBits(pair), pair.CountSetBits());
  bool firstSmaller = false;
  bool secondSmaller = false;
  EXPECT_LT(CTextFingerprint::Similarity(first, second, firstSmaller, secondSmaller), 0.5);
  CMapStringToString duplicates;
  CStringArray messages;
  EXPECT_TRUE(FindDuplicateFiles(paths, duplicates, 0.9, false, messages, nullptr, nullptr));
  EXPECT_TRUE(duplicates.empty());
  EXPECT_TRUE(messages.empty());
}

struct ProgressLog {
  std::vector<std::string> paths;
  std::vector<int> indexes;
  bool answer = true;
};

bool LogProgress(const CString& path, int index, int /*count*/, void* user) {
  auto* log = static_cast<ProgressLog*>(user);
  log->paths.push_back(path);
  log->indexes.push_back(index);
  return log->answer;
}

TEST_F(TextFingerprintTest, DuplicateAndContainedFiles) {
  qs::test::TempFolder folder;
  const std::string a = folder.Write("a.txt", "alpha beta gamma delta epsilon");
  const std::string b = folder.Write("b.txt", "alpha beta gamma delta epsilon zeta eta");
  const std::string c = folder.Write("c.txt", "completely different words here now");
  const std::string d = folder.Write("d.pdf", "%PDF-1.4\n");  // no PDF source installed
  const std::string e = folder.Write("e.txt", "The");
  const std::string f = folder.Write("f.txt", "the cat");

  CMapStringToString duplicates{{"stale", "entry"}};
  CStringArray messages{"stale"};
  ProgressLog log;
  EXPECT_FALSE(FindDuplicateFiles({a}, duplicates, 0.5, false, messages, LogProgress, &log));
  EXPECT_TRUE(duplicates.empty());
  EXPECT_TRUE(messages.empty());

  EXPECT_TRUE(
      FindDuplicateFiles({a, b, c, d, e}, duplicates, 0.5, false, messages, LogProgress, &log));
  EXPECT_EQ(duplicates, (CMapStringToString{{a, b}, {d, ""}}));
  EXPECT_EQ(messages, (CStringArray{"Cannot compute text fingerprint for d.pdf"}));
  EXPECT_EQ(log.paths, (std::vector<std::string>{""}));
  EXPECT_EQ(log.indexes, (std::vector<int>{1}));

  // The larger file first: the later, smaller one is mapped to it.
  EXPECT_TRUE(FindDuplicateFiles({b, a}, duplicates, 0.9, false, messages, nullptr, nullptr));
  EXPECT_EQ(duplicates, (CMapStringToString{{a, b}}));

  // Texts without a word pair are alike at no threshold, even 0.
  EXPECT_TRUE(FindDuplicateFiles({e, f}, duplicates, 0.0, false, messages, nullptr, nullptr));
  EXPECT_TRUE(duplicates.empty());

  // A progress procedure that answers false after a failure stops everything.
  log = {};
  log.answer = false;
  EXPECT_FALSE(FindDuplicateFiles({a, d, b}, duplicates, 0.5, false, messages, LogProgress, &log));
  EXPECT_EQ(log.indexes, (std::vector<int>{0}));

  // Contained in the reference, or containing it; empty texts and unreadable files passed over.
  const std::string bigger = folder.Write("g.txt", "alpha beta gamma delta epsilon zeta eta theta");
  CStringArray containing{"stale"};
  CStringArray contained{"stale"};
  EXPECT_TRUE(FindSimilarFiles(b, {a, c, d, e, bigger}, containing, contained, 0.8, false, nullptr,
                               nullptr));
  EXPECT_EQ(contained, (CStringArray{a}));
  EXPECT_EQ(containing, (CStringArray{bigger}));
  EXPECT_TRUE(FindSimilarFiles(b, {}, containing, contained, 0.8, false, nullptr, nullptr));
  EXPECT_TRUE(contained.empty());
  EXPECT_FALSE(FindSimilarFiles(e, {a}, containing, contained, 0.0, false, nullptr, nullptr));
  EXPECT_FALSE(FindSimilarFiles(d, {a}, containing, contained, 0.0, false, nullptr, nullptr));
}

}  // namespace text_fingerprint_test
