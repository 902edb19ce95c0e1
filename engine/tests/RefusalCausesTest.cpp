// Files and settings the passes cannot use: a count larger than what its file holds (in a
// markup template or a dictionary) makes the file damaged and is refused before anything is
// marked; a dictionary marked enciphered whose entries are not cannot be read; and every
// refusal (template, dictionary, pattern, conversion resolution) names its cause, the
// setting or the file, in the log's failures and in the HTML log.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/ContentConversion.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTemplate.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace refusal_causes_test {

namespace fs = std::filesystem;

// A template of one page whose one record is a square with `quadValues` of its QuadsLen
// values; the counts are written as given.
std::string TemplateText(long long numPages, long long repeat, long long numAnnots,
                         long long quadsLength, int quadValues) {
  std::string quads;
  for (int q = 0; q < quadValues; ++q) quads += "    \"Q" + std::to_string(q) + "\" = double 1\n";
  return "QSCAB 1\n\"RedactingFileVersion\" = int 99991\n\"NumPages\" = int " +
         std::to_string(numPages) + "\n\"NumRepeat\" = int " + std::to_string(repeat) +
         "\n\"Page0\" = cab {\n  \"NumAnnots\" = int " + std::to_string(numAnnots) +
         "\n  \"Annot0\" = cab {\n    \"SubType\" = atom \"Square\"\n"
         "    \"Rect\" = cab {\n      \"Left\" = double 100\n      \"Right\" = double 200\n"
         "      \"Top\" = double 300\n      \"Bottom\" = double 250\n    }\n"
         "    \"Color\" = cab {\n      \"Space\" = int 1\n      \"Item0\" = double 1\n    }\n"
         "    \"QuadsLen\" = int " +
         std::to_string(quadsLength) + "\n" + quads + "  }\n}\nEND\n";
}

// A text as the HTML log writes it.
std::string Escaped(std::string text) {
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 6))
    text.replace(at, 1, "&quot;");
  return text;
}

bool Holds(const CStringArray& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const CString& line) { return line.find(part) != CString::npos; });
}

class RefusalCauses : public qs::test::PlugInTest {
 protected:
  // A copy of the seven-page fixture, opened; its HTML log goes beside it.
  void OpenDocument() {
    input_ = folder_ / "doc.pdf";
    fs::copy_file(QS_ENGINE_TEST_DATA "/pages-7.pdf", input_, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(doc_.Open(CString(input_)));
  }
  int AnnotCount() {
    int count = 0;
    for (int i = 0; i < doc_.GetPageCount(); ++i) {
      CAcrobatPage page;
      if (doc_.AcquirePage(page, i)) count += page.GetAnnotCount();
    }
    return count;
  }
  std::string HtmlLog() const { return qs::test::Slurp(folder_ / "doc.htm"); }

  qs::test::TempFolder folder_;
  std::string input_;
  CAcrobatDoc doc_{false};
};

// Counts beyond the entries that hold what they count are refused whole, naming the key and
// the file; before, 2147483647 looped 2^31 times per page or allocated towards 8 GB. Counts
// that only leave records or values out, and page counts of any size, still apply.
TEST_F(RefusalCauses, TemplateCountsBeyondWhatTheFileHoldsAreRefusedNamingTheKey) {
  OpenDocument();
  const struct {
    const char* name;
    std::string text;
    const char* cause;  // empty: the template applies and makes `marks` marks
    int marks;
  } cases[] = {
      {"annots", TemplateText(1, 1, 5, 0, 0), "Page0/NumAnnots is 5, more than the 2 entries", 0},
      {"quads", TemplateText(1, 1, 1, 40, 8), "Page0/Annot0/QuadsLen is 40, more than the 12", 0},
      {"annots-max", TemplateText(1, 1, INT_MAX, 0, 0), "Page0/NumAnnots is 2147483647", 0},
      {"quads-max", TemplateText(1, 1, 1, INT_MAX, 0), "Page0/Annot0/QuadsLen is 2147483647", 0},
      {"gaps", TemplateText(1, 1, 2, 9, 8), "", 7},
      {"pages-max", TemplateText(INT_MAX, INT_MAX, 1, 0, 0), "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.Write(std::string(c.name) + ".qmt", c.text);
    CMarkupTemplateInfo info;
    CString problem;
    const bool readable = ReadMarkupTemplateInfo(info, path, problem);
    CRedactingSettings settings;
    info.Path = path;
    int marks = 0, pages = 0, templatePages = 0;
    const int before = AnnotCount();
    const bool applied = ApplyMarkupTemplate(settings, doc_, info, marks, pages, templatePages);
    if (*c.cause == '\0') {
      EXPECT_TRUE(readable) << problem;
      EXPECT_TRUE(applied);
      // Every page, or only the first when the template covers 2147483647 pages.
      EXPECT_EQ(marks, c.marks);
      EXPECT_EQ(AnnotCount(), before + c.marks);
      continue;
    }
    ASSERT_FALSE(readable);
    const std::string expected = "The markup template " + path + " is damaged: " + c.cause;
    EXPECT_EQ(problem.rfind(expected, 0), 0u) << problem;
    EXPECT_FALSE(applied);
    EXPECT_EQ(AnnotCount(), before);
    EXPECT_TRUE(Holds(settings.Log.GetFailures(), expected)) << expected;
    EXPECT_NE(HtmlLog().find(Escaped(expected)), std::string::npos) << expected;
  }
}

// A file that is not a template says what it is instead, when its header is read and when it
// is applied (nothing marked, the cause logged).
TEST_F(RefusalCauses, ATemplateThatCannotBeReadSaysWhy) {
  OpenDocument();
  const std::string older = folder_.Write(
      "older.qmt", "QSCAB 1\n\"RedactingFileVersion\" = int 99990\n\"NumPages\" = int 1\nEND\n");
  const std::string empty =
      folder_.Write("empty.qmt", "QSCAB 1\n\"RedactingFileVersion\" = int 99991\nEND\n");
  const std::string foreign = folder_.Write("foreign.qmt", "QSCAB 1\n\"Name\" = text \"x\"\nEND\n");
  const struct {
    std::string path;
    std::string cause;
  } cases[] = {
      {folder_ / "none.qmt", " does not exist."},
      {folder_.Path(), " is a folder."},
      {input_, " cannot be read: line 1: "},
      {foreign, " is not a markup template (it has no RedactingFileVersion)."},
      {older, " is not a markup template of this version (its RedactingFileVersion is 99990"},
      {empty, " covers no pages (its NumPages is 0)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string expected = "The markup template " + c.path + c.cause;
    CMarkupTemplateInfo info;
    CString problem;
    EXPECT_FALSE(ReadMarkupTemplateInfo(info, c.path, problem));
    EXPECT_EQ(problem.rfind(expected, 0), 0u) << problem;
    CRedactingSettings settings;
    info.Path = c.path;
    int marks = 0, pages = 0, templatePages = 0;
    EXPECT_FALSE(ApplyMarkupTemplate(settings, doc_, info, marks, pages, templatePages));
    EXPECT_TRUE(Holds(settings.Log.GetFailures(), expected));
  }
  EXPECT_EQ(AnnotCount(), 0);
}

// The dictionary pass names the dictionary, the setting or the file it could not use, logs it
// and writes the log; before, each of these failed (or marked nothing) without a word.
TEST_F(RefusalCauses, ADictionaryThatCannotBeUsedIsNamedWithItsCause) {
  OpenDocument();
  const std::string file = folder_.Write(
      "dictionaries.cfs",
      "QSCAB 1\n"
      "\"Dict0\" = cab {\n  \"Name\" = text \"Plain\"\n  \"IsEncrypted\" = bool true\n"
      "  \"Entries\" = cab {\n    \"0\" = cab {\n      \"word2\" = text \"Jordan Whitcombe\"\n"
      "      \"code2\" = text \"\"\n    }\n  }\n}\n"
      "\"Dict2\" = cab {\n  \"Name\" = text \"Counted\"\n"
      "  \"ExcludeWords\" = cab {\n    \"NumItems\" = int 2147483647\n"
      "    \"0\" = text \"a\"\n  }\n}\n"
      "END\n");
  const std::string damaged = folder_.Write("damaged.cfs", "QSCAB 1\n\"Dict0\" = cab {\n");
  const struct {
    std::string file;
    const char* name;
    std::string cause;
  } cases[] = {
      {file, "", "No dictionary is chosen: the setting DictionaryToUse is empty"},
      {file, "Nope",
       "There is no dictionary named \"Nope\" (the setting DictionaryToUse): " + file +
           " holds the dictionaries \"Plain\", \"Counted\"."},
      {file, "plain",
       "The dictionary \"Plain\" in " + file +
           " cannot be read: it is marked enciphered (IsEncrypted), but its entry \"0\" is not "
           "text enciphered under the dictionary pass phrase."},
      {file, "Counted",
       "The dictionary \"Counted\" in " + file +
           " cannot be read: \"ExcludeWords\" is malformed: its NumItems 2147483647 is more "
           "than the 2 entries it holds."},
      {damaged, "Plain", "The dictionary file " + damaged + " cannot be read: line "},
      {folder_ / "none.cfs", "Plain",
       "The dictionary file " + folder_ / "none.cfs" + " does not exist."},
  };
  const CString saved = GetUserDictionaryFile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_ / "doc.htm");
    SetUserDictionaryFile(c.file);
    CRedactingSettings settings;
    settings.DictionaryToUse = c.name;
    EXPECT_FALSE(MarkupDictionaryWords(settings, doc_, true, false));
    EXPECT_TRUE(settings.Dictionary.GetWordList().empty());
    ASSERT_EQ(settings.Log.GetFailures().size(), 1u);
    EXPECT_EQ(settings.Log.GetFailures()[0].rfind(c.cause, 0), 0u) << settings.Log.GetFailures()[0];
    EXPECT_NE(HtmlLog().find(Escaped(c.cause)), std::string::npos) << HtmlLog();
  }
  SetUserDictionaryFile(saved);
  EXPECT_EQ(AnnotCount(), 0);
}

// An invalid custom pattern names its setting (not the expression: the user's own search);
// a pattern file's expression that does not compile is named with the file.
TEST_F(RefusalCauses, PatternsThatCannotBeCompiledAreNamed) {
  OpenDocument();
  const CMapStringToString saved = BuiltInPatterns();
  const CString savedFile = BuiltInPatternsFile();
  SetBuiltInPatterns({{"PHONE", "\\d{3}-(\\d{4}"}, {"EMAIL", "[a-z]+@[a-z]+"}});
  SetBuiltInPatternsFile("/p/Quillshade_REGEXP.TXT");
  const struct {
    const char* name;
    bool custom;
    std::string cause;
  } cases[] = {
      {"custom", true,
       "The custom pattern (PatternMatchingSettings/CustomRegExp) is not a valid expression: "},
      {"file", false,
       "The pattern file /p/Quillshade_REGEXP.TXT is damaged: its expression \"PHONE\" is not a "
       "valid expression: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRedactingSettings settings;
    CPatternMatchingSettings& patterns = settings.PatternMatchingSettings;
    patterns.UseCustomPattern = c.custom;
    patterns.CustomRegExp = u"Secret (name";
    patterns.MarkupEmails = patterns.MarkupPhones = true;
    EXPECT_FALSE(MarkupTextPatterns(settings, doc_));
    ASSERT_EQ(settings.Log.GetFailures().size(), 1u);
    const CString& failure = settings.Log.GetFailures()[0];
    EXPECT_EQ(failure.rfind(c.cause, 0), 0u) << failure;
    EXPECT_GT(failure.size(), c.cause.size());  // the expression engine's own account
    EXPECT_EQ(failure.find("Secret"), CString::npos);
    EXPECT_NE(HtmlLog().find(Escaped(c.cause)), std::string::npos) << HtmlLog();
  }
  SetBuiltInPatterns(saved);
  SetBuiltInPatternsFile(savedFile);
}

// A resolution no page can be drawn at is refused before any page, naming the setting;
// before, every page failed with "could not be rendered" (and 2147483647 was no better).
TEST_F(RefusalCauses, AConversionResolutionOutOfRangeIsNamed) {
  OpenDocument();
  for (const int dpi : {0, -1, INT_MAX}) {
    SCOPED_TRACE(dpi);
    CRedactingSettings settings;
    settings.PDF2ImageDPI = dpi;
    EXPECT_FALSE(ConvertContentToImage(settings, doc_));
    ASSERT_EQ(settings.Log.GetFailures(),
              (CStringArray{"The conversion resolution PDF2ImageDPI " + std::to_string(dpi) +
                            " is out of range: it must be 1 to 1200 dpi."}));
    EXPECT_EQ(settings.Log.PagesProcessed, 0);
    EXPECT_EQ(PDDocGetFlags(doc_.HostDoc) & PDDocNeedsSave, 0u);
  }
}

}  // namespace refusal_causes_test
