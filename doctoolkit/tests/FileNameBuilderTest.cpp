// Output file names from naming parts: the parts that need no document, the parts that read
// one (page label, area text, search, rules with children, placeholders), the builder opening
// the input itself, and output paths, which always stay in the input's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/FileNameBuilder.h>
#include <host/HostTestHooks.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace file_name_builder_test {

using qs::test::Fixed;

std::string TextSearchPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/text-search.pdf"; }

CFileNamePart Part(ASInt32 mode) {
  CFileNamePart part;
  part.FileConstructionMode = mode;
  return part;
}
CFileNamePart Number(int start, int step, int pad, bool space = false) {
  CFileNamePart part = Part(kNameNumber);
  part.StartingNumber = start;
  part.IncrementBy = step;
  part.NumPadWithZeroes = pad;
  part.AddSpaceInFront = space;
  return part;
}
CFileNamePart Text(const char* text) {
  CFileNamePart part = Part(kNameCustomText);
  part.CustomText = text;
  return part;
}
CFileNamePart Search(ASInt32 mode, const char16_t* pattern, int page) {
  CFileNamePart part = Part(mode);
  part.SearchQuery.Pattern = pattern;
  part.PageNumber = page;
  return part;
}
CFileNamePart Lookup(const char16_t* pattern, CMapStringToStringW table, bool replaceMissing) {
  CFileNamePart part = Search(kNameLookupTable, pattern, 0);
  part.LookupTable = std::move(table);
  part.ReplaceMissingValues = replaceMissing;
  part.MissingValuesText = u"Other";
  return part;
}

std::string Build(int index, const std::vector<CFileNamePart>& parts, CAcrobatDoc* doc,
                  const std::string& input = "/data/in/Report 7.pdf") {
  CString name = "stale";
  CString message = "kept";
  const bool built = BuildOutputFileName(index, input, parts, name, message, doc);
  EXPECT_EQ(built, !name.empty());
  EXPECT_EQ(message, "kept");
  return name;
}

class FileNameBuilderTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(TextSearchPdf())));
  }
  CAcrobatDoc doc{false};
};

TEST_F(FileNameBuilderTest, PartsWithoutADocument) {
  struct Case {
    int index;
    std::vector<CFileNamePart> parts;
    std::string name;
  };
  const Case cases[] = {
      {4, {Number(1, 10, 3)}, "041"},
      {4, {Number(1, 10, 0)}, "41"},
      {0, {Number(7, 1, 60)}, std::string(39, '0') + "7"},  // 40 digits at most
      {2, {Text("Doc"), Number(1, 1, 2, true)}, "Doc 03"},
      {0, {Part(kNameLetter)}, "A"},
      {25, {Part(kNameLetter)}, "Z"},
      {26, {Part(kNameLetter)}, "AA"},
      {27, {Part(kNameLetter)}, "BB"},
      {53, {Part(kNameLetter)}, "BBB"},
      {0, {Part(kNameOriginalName), Part(kNamePageRange)}, "Report 7"},
      {0, {Text("<Year>-<month>")}, "<Year>-<month>"},  // no document: unchanged
      {0, {Part(kNameCustomText)}, ""},
      {0, {}, ""},
      // The lookup table replaces the first match only, in the name built so far.
      {0,
       {Text("dept-a dept-a"), Lookup(u"DEPT-\\w", {{u"dept-a", u"Sales"}}, false)},
       "Sales dept-a"},
      {0, {Text("dept-z"), Lookup(u"dept-\\w", {{u"dept-a", u"Sales"}}, false)}, "dept-z"},
      {0, {Text("dept-z"), Lookup(u"dept-\\w", {{u"dept-a", u"Sales"}}, true)}, "Other"},
      {0, {Text("x"), Lookup(u"(", {}, true)}, "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(c.index, c.parts, nullptr, "/no/such/dir/Report 7.pdf"), c.name)
        << c.index << " " << c.parts.size();
  }
}

TEST_F(FileNameBuilderTest, PartsThatReadTheDocument) {
  // Around "abc Abc aXc" on page 1 (view coordinates).
  CFileNamePart area = Part(kNamePageAreaText);
  area.PageRect = {Fixed(290), Fixed(370), Fixed(450), Fixed(410)};
  CFileNamePart areaOutside = area;
  areaOutside.PageNumber = 4;
  CFileNamePart rule = Search(kNameRule, u"Reference ABC-\\d", 2);
  rule.Children = {Text("Ref-"), Number(1, 1, 0)};
  CFileNamePart ruleNoMatch = rule;
  ruleNoMatch.SearchQuery.Pattern = u"Missing \\d+";
  CFileNamePart ruleNoChildren = Search(kNameRule, u"Reference", 2);
  CFileNamePart caseSensitive = Search(kNameSearchText, u"inv-\\d+", 0);
  caseSensitive.SearchQuery.MatchCase = true;
  CFileNamePart annotation = Search(kNameSearchText, u"Reviewer \\w+", 3);

  struct Case {
    std::vector<CFileNamePart> parts;
    const char* name;
  };
  const Case cases[] = {
      {{area}, "abc Abc aXc"},
      {{Text("["), areaOutside, Text("]")}, "[]"},
      {{Search(kNameSearchText, u"INV-\\d+", 0)}, "INV-1042"},
      {{Search(kNameSearchText, u"inv-\\d+", 0)}, "INV-1042"},
      {{caseSensitive}, ""},
      {{annotation}, "Reviewer note"},  // annotations' text counts
      {{Search(kNameSearchText, u"INV-\\d+", 9)}, ""},
      {{Text("A-"), rule}, "A-Ref-2"},  // the children's name, not the match
      {{Text("A-"), ruleNoMatch}, "A-"},
      {{Text("A-"), ruleNoChildren}, "A-"},
      {{Text("<PageCount> pages<nothing>")}, "4 pages"},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(1, c.parts, &doc), c.name) << c.name;

  const std::string dated = Build(0, {Text("<Year>-<month> <DAY>")}, &doc);
  EXPECT_TRUE(std::regex_match(dated, std::regex(R"(\d{4}-\d{2} \d{2})"))) << dated;

  ASSERT_TRUE(doc.SetInfoString("Title", "Quarterly"));
  EXPECT_EQ(Build(0, {Text("<title>_<TITLE>")}, &doc), "Quarterly_Quarterly");

  // A page whose text cannot be read gives the output's number instead.
  CAcrobatDoc fresh{false};
  ASSERT_TRUE(fresh.Open(CString(TextSearchPdf())));
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
  EXPECT_EQ(Build(4, {Text("p"), area}, &fresh), "p5");
  qs::host::ClearHostFault();
}

TEST_F(FileNameBuilderTest, OpensTheInputWhenNoDocumentIsGiven) {
  // navigation.pdf labels its first page "i".
  const std::string navigation = qs::test::NavigationPdf();
  EXPECT_EQ(Build(0, {Part(kNamePageLabel), Text("-<pagecount>")}, nullptr, navigation), "i-10");
  // An input that does not open adds nothing for its parts; the others still count.
  EXPECT_EQ(Build(0, {Part(kNamePageLabel), Text("x<pagecount>"), Part(kNameLetter)}, nullptr,
                  "/no/such/file.pdf"),
            "x<pagecount>A");
}

TEST_F(FileNameBuilderTest, OutputPathsStayInTheInputFolder) {
  struct Case {
    const char* input;
    const char* text;
    const char* path;  // empty: the naming fails
  };
  const Case cases[] = {
      {"/data/in/a.pdf", "Report", "/data/in/Report.pdf"},
      {"/data//in/a.pdf", "Report", "/data/in/Report.pdf"},
      {"C:\\in\\a.PDF", "Report", "C:\\in\\Report.PDF"},
      {"//server/share/a.pdf", "Report", "//server/share/Report.pdf"},  // network path kept
      {"\\\\server\\share\\\\a.pdf", "R", "\\\\server\\share\\R.pdf"},
      {"a.pdf", "Report", "Report.pdf"},  // beside a bare name, not in the root
      {"/data/in/a.pdf", "../../etc/passwd", "/data/in/.._.._etc_passwd.pdf"},
      {"/data/in/a.pdf", "/abs", "/data/in/_abs.pdf"},
      {"/data/in/a.pdf", "x\\..\\y", "/data/in/x_.._y.pdf"},
      {"/data/in/noext", "..", "/data/in/__"},
      {"/data/in/a.pdf", "", ""},
      {"/data/in/a.pdf", "  ", ""},
  };
  for (const Case& c : cases) {
    CString path = "stale";
    CString message = "stale";
    const bool named =
        NameFileFromParts(0, c.input, {Text(c.text)}, false, path, message, nullptr, false);
    EXPECT_EQ(path, c.path) << c.input << " " << c.text;
    EXPECT_EQ(named, *c.path != '\0') << c.input << " " << c.text;
    EXPECT_EQ(message, named ? ""
                             : "Filename is empty. Please verify settings and input document "
                               "content.")
        << c.text;
  }

  // A placeholder's value cannot bring a separator in.
  ASSERT_TRUE(doc.SetInfoString("Title", "../../up/here"));
  CString path;
  CString message;
  EXPECT_TRUE(
      NameFileFromParts(0, "/data/in/a.pdf", {Text("<title>")}, false, path, message, &doc, false));
  EXPECT_EQ(path, "/data/in/.._.._up_here.pdf");
}

TEST_F(FileNameBuilderTest, RenamingAndUniqueNames) {
  qs::test::TempFolder folder;
  const std::string input = folder.Write("in.pdf", "%PDF-1.4 input");
  folder.Write("Taken.pdf", "existing");
  namespace fs = std::filesystem;

  // Unique: the first free "_n" name; the input stays where it is without renaming.
  CString path;
  CString message;
  ASSERT_TRUE(NameFileFromParts(0, input, {Text("Taken")}, false, path, message, nullptr, true));
  EXPECT_EQ(path, folder / "Taken_1.pdf");
  EXPECT_TRUE(fs::exists(input));

  // An empty name fails and leaves the input file alone.
  EXPECT_FALSE(NameFileFromParts(0, input, {Text("")}, true, path, message, nullptr, true));
  EXPECT_EQ(path, "");
  EXPECT_EQ(message, "Filename is empty. Please verify settings and input document content.");
  EXPECT_TRUE(fs::exists(input));

  // Renaming moves the input; a move that fails reports the locked file.
  ASSERT_TRUE(NameFileFromParts(0, input, {Text("Moved")}, true, path, message, nullptr, true));
  EXPECT_EQ(path, folder / "Moved.pdf");
  EXPECT_FALSE(fs::exists(input));
  EXPECT_EQ(folder.Read("Moved.pdf"), "%PDF-1.4 input");
  EXPECT_FALSE(NameFileFromParts(0, input, {Text("Again")}, true, path, message, nullptr, true));
  EXPECT_EQ(path, "");
  EXPECT_EQ(message,
            "File is locked. Please verify that input document is not open by other application.");

  // With a document given, nothing is moved.
  const std::string other = folder.Write("other.pdf", "x");
  ASSERT_TRUE(NameFileFromParts(0, other, {Text("Kept")}, true, path, message, &doc, false));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_FALSE(fs::exists(folder / "Kept.pdf"));
}

}  // namespace file_name_builder_test
