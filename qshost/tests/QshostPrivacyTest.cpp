// What a run leaves of the document beside and inside its output, through qshost batch: the
// HTML log of an encrypted document names what was found by page and kind but not the texts
// (unless the settings ask for them), and clearing the metadata leaves no text entry of the
// document information (the document's own keys included) and no XMP property but the six
// blank ones, whatever other object the information dictionary is as well. Fixtures:
// tests/data/claim (make_claim_fixtures.py, make_shared_info_fixtures.py); the files are read
// back with pikepdf (show_metadata.py there).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"

namespace qshost_privacy_test {

namespace fs = std::filesystem;
using qs::test::CountOf;
using qs::test::Quote;
using qs::test::RunCommand;

const std::string kSource = QS_SOURCE_DIR;
const std::string kData = kSource + "/qshost/tests/data/claim/";

class QshostPrivacy : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    // The per-user dictionary is the sample's ("Sample names": the claimant and reviewer).
    InstallSampleDictionary();
    password_ = temp_.Write("password.txt", "user-secret\n");
  }
  // A fresh copy of the fixture in its own folder (the log is written beside it).
  std::string Input(const std::string& name, const std::string& folder) {
    fs::create_directories(temp_ / folder);
    const std::string to = temp_ / (folder + "/" + name);
    fs::copy_file(kData + name, to);
    return to;
  }
  static std::string Metadata(const std::string& pdf, const std::string& password) {
    int status = -1;
    const std::string out = RunCommand("/usr/bin/python3 " + Quote(kData + "show_metadata.py") +
                                           " " + Quote(pdf) + " " + Quote(password),
                                       status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }

  std::string password_;
};

// Every pass that reports found texts (the pattern and dictionary markups; the all-text
// markup and the redaction report counts and places) runs on the same document; the
// document's information entries and the custom expression sought are texts of it too.
TEST_F(QshostPrivacy, TheLogOfAnEncryptedDocumentWithholdsTheTextsFoundUnlessAsked) {
  const std::vector<std::string> secrets = {"219-09-9999", "47-1234567", "Whitcombe", "Hartsfield"};
  const struct {
    const char* name;
    std::string file;
    std::string options;
    bool withheld;
  } cases[] = {
      {"plain file", "claim.pdf", "", false},
      {"encrypted file", "claim-encrypted.pdf", "--password-file " + Quote(password_), true},
      {"encrypted file, texts asked for", "claim-encrypted.pdf",
       "--password-file " + Quote(password_) + " --set LogTextOfEncryptedDocuments=true", false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "run" + std::to_string(++run);
    const std::string input = Input(c.file, folder);
    int status = -1;
    const std::string out = Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--command 'Mark Up All Text' --command 'Redact Document' "
        "--set PatternMatchingSettings/UseCustomPattern=true "
        "--set 'PatternMatchingSettings/CustomRegExp=219-09-9999|47-1234567' "
        "--set 'DictionaryToUse=Sample names' " +
            c.options + " --output-folder out" + std::to_string(run) + " " + Quote(input),
        status);
    ASSERT_EQ(status, 0) << out;
    for (const std::string& secret : secrets)
      EXPECT_EQ(out.find(secret), std::string::npos) << secret << "\n" << out;
    const std::string log = qs::test::Slurp(fs::path(input).replace_extension(".htm").string());
    ASSERT_EQ(CountOf(log, "Operation performed: "), 4u) << log;
    const size_t notes = CountOf(log,
                                 "The document is encrypted: the texts found in it and its "
                                 "information entries are withheld from this log. To have them "
                                 "logged, set LogTextOfEncryptedDocuments to true (qshost batch "
                                 "--set LogTextOfEncryptedDocuments=true).");
    if (c.withheld) {
      for (const std::string& secret : secrets)
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
      EXPECT_EQ(notes, 4u) << log;  // one in each report
      for (const char* line : {"<li>Page 1, Keyword: (text withheld)</li>",
                               "<li>Page 2, Keyword: (text withheld)</li>"})
        EXPECT_EQ(CountOf(log, line), 2u) << line << "\n" << log;  // a number and a name
      EXPECT_EQ(CountOf(log, "<li>Pattern: (text withheld)</li>"), 1u) << log;
      EXPECT_EQ(CountOf(log, "<li>Document title: (text withheld)</li>"), 4u) << log;
    } else {
      EXPECT_EQ(notes, 0u) << log;
      for (const char* line : {"<li>Page 1, Keyword: &quot;219-09-9999&quot;</li>",
                               "<li>Page 2, Keyword: &quot;47-1234567&quot;</li>",
                               "<li>Page 1, Keyword: &quot;Jordan Whitcombe&quot;</li>",
                               "<li>Page 2, Keyword: &quot;Amelia Hartsfield&quot;</li>",
                               "<li>Pattern: 219-09-9999|47-1234567</li>"})
        EXPECT_EQ(CountOf(log, line), 1u) << line << "\n" << log;
      EXPECT_EQ(CountOf(log, "<li>Document title: Claim of Jordan Whitcombe</li>"), 4u) << log;
    }
    // The places and counts are logged either way, and the redaction is the same.
    EXPECT_EQ(CountOf(log, "<li>Page 1 : "), 1u) << log;
    EXPECT_NE(log.find("Redacting Box 1, Location"), std::string::npos) << log;
    const std::string output = temp_ / ("out" + std::to_string(run) + "/" + c.file);
    EXPECT_TRUE(qs::test::PassesQpdfCheck(output, "user-secret"));
  }
}

// Redact Document with DeleteMetadata (on by default): the six named entries read " ", the
// document's own text entry is blanked the same way, its own entries of other kinds (a name,
// an array) are gone; the dates and /Trapped stay. The XMP packet holds the six properties
// blank and nothing of the old packet. With DeleteMetadata off nothing is touched.
TEST_F(QshostPrivacy, DeleteMetadataLeavesNoTextEntryOrCustomXmpProperty) {
  const std::string cleared =
      "info Author= \ninfo Claimant= \ninfo CreationDate=D:20200102030405Z\ninfo Creator= \n"
      "info Keywords= \ninfo ModDate=D:20200102030405Z\ninfo Producer= \ninfo Subject= \n"
      "info Title= \ninfo Trapped=pikepdf.Name(\"/False\")\nxmp\n";
  const struct {
    const char* name;
    std::string file;
    std::string options;
    bool cleared;
  } cases[] = {
      {"plain file", "claim.pdf", "", true},
      {"encrypted file", "claim-encrypted.pdf", "--password-file " + Quote(password_), true},
      {"DeleteMetadata off", "claim.pdf", "--set DeleteMetadata=false", false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "run" + std::to_string(++run);
    const std::string input = Input(c.file, folder);
    int status = -1;
    const std::string out = Batch("--command 'Redact Document' " + c.options + " --output " +
                                      Quote(temp_ / (folder + "/out.pdf")) + " " + Quote(input),
                                  status);
    ASSERT_EQ(status, 0) << out;
    const std::string written = Metadata(temp_ / (folder + "/out.pdf"), "user-secret");
    if (!c.cleared) {
      EXPECT_EQ(written, Metadata(input, "user-secret"));
      continue;
    }
    const size_t xmp = written.find("\nxmp\n");
    ASSERT_NE(xmp, std::string::npos) << written;
    EXPECT_EQ(written.substr(0, xmp + 5), cleared);
    const std::string packet = written.substr(xmp + 5);
    for (const char* gone : {"Whitcombe", "Hartsfield", "219-09-9999", "Claims office", "Claimant",
                             "CaseOwner", "pdfx", "CreateDate"})
      EXPECT_EQ(packet.find(gone), std::string::npos) << gone << "\n" << packet;
    for (const char* blank : {"<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"> </rdf:li>",
                              "<pdf:Producer> </pdf:Producer>", "<pdf:Keywords> </pdf:Keywords>"})
      EXPECT_NE(packet.find(blank), std::string::npos) << blank << "\n" << packet;
  }
}

// The trailer's /Info may name an object the document uses otherwise. Clearing the entries
// then leaves that object as it was (the page tree, the page and its font stay whole) and
// gives /Info a dictionary of its own with the six blank entries. Fixtures:
// make_shared_info_fixtures.py.
TEST_F(QshostPrivacy, DeleteMetadataLeavesAnObjectSharedAsInfoAlone) {
  const std::string cleared =
      "info Author= \ninfo Creator= \ninfo Keywords= \ninfo Producer= \ninfo Subject= \n"
      "info Title= \nxmp none\n";
  int run = 0;
  for (const char* file : {"info-catalog.pdf", "info-page.pdf", "info-font.pdf"}) {
    SCOPED_TRACE(file);
    const std::string folder = "shared" + std::to_string(++run);
    const std::string input = Input(file, folder);
    const std::string output = temp_ / (folder + "/out.pdf");
    int status = -1;
    const std::string out =
        Batch("--command 'Redact Document' --output " + Quote(output) + " " + Quote(input), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(qs::test::PassesQpdfCheck(output));
    EXPECT_EQ(Metadata(output, ""), cleared);
    EXPECT_EQ(RunCommand("pdftotext " + Quote(output) + " -", status),
              "Claimant Jordan Whitcombe\n\n\f");
    const std::string fonts = RunCommand("pdffonts " + Quote(output), status);
    EXPECT_NE(fonts.find("Helvetica                            Type 1"), std::string::npos)
        << fonts;
  }
}

}  // namespace qshost_privacy_test
