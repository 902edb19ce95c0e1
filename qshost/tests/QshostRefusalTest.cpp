// qshost batch: a pass that refuses its settings or the files they name says why on the
// file's FAILED line, after the system's own "Operation did not complete successfully", and
// the document's HTML log says the same: a missing, foreign or damaged template, a
// dictionary that is not chosen, unknown or cannot be read, an invalid custom pattern, a
// conversion resolution out of range, a page whose words cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QshostJobRun.h"

namespace qshost_refusal_test {

namespace fs = std::filesystem;
using qs::test::Quote;

// The sample's dictionary file with two more dictionaries: one marked enciphered whose
// entries are plain, one whose exclude-word list counts more than it holds.
std::string Dictionaries() {
  std::ifstream in(std::string(QS_SOURCE_DIR) + "/resources/sample/sample-dictionary.cfs");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.erase(text.rfind("END"));
  return text +
         "\"Dict1\" = cab {\n  \"Name\" = text \"Plain\"\n  \"IsEncrypted\" = bool true\n"
         "  \"Entries\" = cab {\n    \"0\" = cab {\n      \"word2\" = text \"Priya Raman\"\n"
         "    }\n  }\n}\n"
         "\"Dict2\" = cab {\n  \"Name\" = text \"Counted\"\n"
         "  \"ExcludeWords\" = cab {\n    \"NumItems\" = int 2147483647\n  }\n}\nEND\n";
}

std::string Escaped(std::string text) {
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 6))
    text.replace(at, 1, "&quot;");
  return text;
}

class QshostRefusal : public qs::test::QshostJobRun {};

TEST_F(QshostRefusal, EachRefusalNamesItsCauseOnTheCommandLineAndInTheLog) {
  const std::string dictionaries =
      temp_.Write("data/Korvane/Quillshade/QuillshadeDictLocal.cfs", Dictionaries());
  const std::string counted = temp_.Write("counted.qmt", R"(QSCAB 1
"RedactingFileVersion" = int 99991
"NumPages" = int 1
"NumRepeat" = int 1
"Page0" = cab {
  "NumAnnots" = int 2147483647
}
END
)");
  const std::string sample = std::string(QS_SOURCE_DIR) + "/resources/sample/sample.pdf";
  const std::string pdf = temp_ / "in/a.pdf";
  const std::string dictionary = "--command 'Mark Up Text From Dictionary'";
  const std::string patterns = "--command 'Mark Up Text Patterns'";
  const std::string convert = "--command 'Convert Page Content To Image'";
  const std::string templ = "--command 'Mark Up Text With Template' --set _PathToTemplate=";
  // The sample whose first page's content is not the Flate data it claims to be.
  const std::string unreadable = temp_ / "unreadable.pdf";
  int made = -1;
  const std::string making = qs::test::RunCommand(
      "/usr/bin/python3 -c " +
          Quote("import sys, pikepdf\npdf = pikepdf.open(sys.argv[1])\n"
                "s = pikepdf.Stream(pdf, b'not zlib data')\n"
                "s.Filter = pikepdf.Name('/FlateDecode')\n"
                "pdf.pages[0].obj.Contents = pdf.make_indirect(s)\npdf.save(sys.argv[2])\n") +
          " " + Quote(sample) + " " + Quote(unreadable),
      made);
  ASSERT_EQ(made, 0) << making;
  const struct {
    std::string args;
    std::string cause;
    bool logged;             // the template is refused before the pass begins: no log then
    std::string input = {};  // the sample when empty
  } cases[] = {
      {dictionary,
       "No dictionary is chosen: the setting DictionaryToUse is empty, as it is by default (" +
           dictionaries + " holds the dictionaries \"Sample names\", \"Plain\", \"Counted\")",
       true},
      {dictionary + " --set DictionaryToUse=Nope",
       "There is no dictionary named \"Nope\" (the setting DictionaryToUse): " + dictionaries,
       true},
      {dictionary + " --set DictionaryToUse=Plain",
       "The dictionary \"Plain\" in " + dictionaries +
           " cannot be read: it is marked enciphered (IsEncrypted), but its entry \"0\" is not "
           "text enciphered under the dictionary pass phrase",
       true},
      {dictionary + " --set DictionaryToUse=Counted",
       "The dictionary \"Counted\" in " + dictionaries +
           " cannot be read: \"ExcludeWords\" is malformed: its NumItems 2147483647 is more than "
           "the 1 entries it holds",
       true},
      {templ + Quote(temp_ / "none.qmt"),
       "The markup template " + temp_ / "none.qmt" + " does not exist", false},
      {templ + Quote(temp_.Path()), "The markup template " + temp_.Path() + " is a folder", false},
      {templ + Quote(sample),
       "The markup template " + sample + " cannot be read: line 1: not a cabinet file", false},
      {templ + Quote(counted),
       "The markup template " + counted +
           " is damaged: Page0/NumAnnots is 2147483647, more than the 1 entries of Page0",
       false},
      {patterns + " --set PatternMatchingSettings/UseCustomPattern=true"
                  " --set 'PatternMatchingSettings/CustomRegExp=(Priya'",
       "The custom pattern (PatternMatchingSettings/CustomRegExp) is not a valid expression: ",
       true},
      {convert + " --set PDF2ImageDPI=0",
       "The conversion resolution PDF2ImageDPI 0 is out of range: it must be 1 to 1200 dpi", true},
      {convert + " --set PDF2ImageDPI=2147483647",
       "The conversion resolution PDF2ImageDPI 2147483647 is out of range", true},
      {patterns + " --set PatternMatchingSettings/MarkupSSN=true",
       "Page 1: its words could not be read: page 4 0: a content stream cannot be read: the "
       "stream's filters cannot be decoded",
       true, unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::create_directories(temp_ / "in");
    fs::copy_file(c.input.empty() ? sample : c.input, pdf, fs::copy_options::overwrite_existing);
    fs::remove(temp_ / "in/a.htm");
    int status = -1;
    const std::string out = Batch(c.args + " --output-folder out " + Quote(pdf), status);
    EXPECT_EQ(status, 1) << out;
    const size_t failed = out.find(pdf + ": FAILED: ");
    ASSERT_NE(failed, std::string::npos) << out;
    const std::string line = out.substr(failed, out.find('\n', failed) - failed);
    EXPECT_NE(line.find(" failed: Operation did not complete successfully. " + c.cause),
              std::string::npos)
        << line;
    EXPECT_FALSE(fs::exists(temp_ / "out/a.pdf"));
    const std::string log =
        fs::exists(temp_ / "in/a.htm") ? qs::test::Slurp(temp_ / "in/a.htm") : std::string();
    EXPECT_EQ(log.find("<li>" + Escaped(c.cause)) != std::string::npos, c.logged) << log;
  }
}

}  // namespace qshost_refusal_test
