// Document scripts and the annotation summary: flattening a filled form (values stay
// visible, fields leave the form), reading fields, errors and limits, and the summary
// document read back with pdftotext.
#include <algorithm>
#include <chrono>
#include <regex>

#include "PdfTestSupport.h"
#include "script/AnnotSummary.h"
#include "script/DocumentScript.h"

namespace document_script_test {

using namespace qs::test::pdf;
namespace script = qs::host::script;

std::string FormPdf() { return Fixture("scripts/form.pdf"); }

PDDocRec& Rec(PDDoc doc) { return qs::host::pd::Doc(doc, "test"); }

std::string Text(const std::string& pdf) {
  int status = 0;
  return RunCommand("pdftotext -layout " + Quote(pdf) + " -", status, false);
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(DocumentScripts, FlattenPagesKeepsValuesVisibleAndEmptiesTheForm) {
  TempFolder folder;
  struct Case {
    const char* script;
    bool nameLeft, cityLeft;
    int widgetsLeft;
  } cases[] = {
      {"this.flattenPages(0, this.numPages - 1);", false, false, 0},
      {"this.flattenPages();", false, false, 0},
      // The city field keeps its widget on the second page, so it stays in the form.
      {"this.flattenPages(0);", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Doc doc(FormPdf());
    EXPECT_EQ(RunScript(doc, c.script), "");
    const std::string out = (folder / "flat.pdf");
    SaveDoc(doc, out);
    EXPECT_TRUE(PassesQpdfCheck(out));
    const std::string text = Text(out);
    for (const char* value : {"Alice Example", "123-45-6789", "Springfield"})
      EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    // Only what the saved file can reach is written: a field that left the form is gone
    // with its value.
    const std::string file = Uncompressed(out);
    EXPECT_EQ(Count(file, "/T (name)"), c.nameLeft ? 1u : 0u);
    EXPECT_EQ(Count(file, "/T (city)"), c.cityLeft ? 1u : 0u);
    EXPECT_EQ(Count(file, "/T (ssn)"), 0u);
    EXPECT_EQ(Count(file, "/Subtype /Widget"), static_cast<size_t>(c.widgetsLeft));
    EXPECT_EQ(Count(file, "/AcroForm"), c.cityLeft ? 1u : 0u);
    // Comments without an appearance have nothing to draw: they stay, with their pop-ups.
    EXPECT_EQ(Count(file, "/Subtype /Popup"), 1u);
    EXPECT_EQ(Count(file, "/Subtype /Highlight"), 1u);
  }
}

TEST(DocumentScripts, ReadsTheDocumentAndItsFields) {
  Doc doc(FormPdf());
  EXPECT_EQ(RunScript(doc,
                      "console.println(this.numPages + ' ' + this.documentFileName);"
                      "var f = this.getField('city');"
                      "console.println(f.name + '=' + f.value + ' (' + f.type + ')');"
                      "console.println(this.getField('nothing') === null);"
                      "app.alert('done');"),
            "2 form.pdf\ncity=Springfield (text)\ntrue\ndone\n");
}

TEST(DocumentScripts, FailuresAndLimitsRaiseWithTheScriptsMessage) {
  Doc doc(FormPdf());
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"this.flattenPages(0,", "SyntaxError"},
      {"throw new Error('stop here');", "stop here"},
      {"this.flattenPages(7);", "not in the document"},
      {"this.deletePages(0);", "TypeError"},
      {"require('fs');", "ReferenceError"},
  };
  for (const Case& c : cases) {
    const std::string out = RunScript(doc, c.script);
    EXPECT_EQ(out.rfind("error: document script failed", 0), 0u) << c.script << ": " << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.script << ": " << out;
  }
  // A script caught its own failure: the run succeeds.
  EXPECT_EQ(
      RunScript(doc, "try { this.flattenPages(9); } catch (e) { console.println('caught'); }"),
      "caught\n");

  script::ScriptLimits limits;
  limits.time = std::chrono::milliseconds(200);
  limits.memory = size_t{8} << 20;
  EXPECT_EQ(ErrorOf([&] { script::RunDocumentScript(Rec(doc), "for (;;) {}", limits); }),
            kASErrGeneral);
  try {
    script::RunDocumentScript(Rec(doc), "var a = []; for (;;) a.push('x' + a.length);", limits);
    ADD_FAILURE() << "a script past its memory ran on";
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
  }
  // The time limit holds inside built-ins that run long in one call: walks over the holes of
  // a huge sparse array or array-like object, a backtracking regular expression, a search
  // in a long string. Catching the error does not let the script go on.
  limits.memory = size_t{64} << 20;
  for (const char* slow : {
           "var a = []; a.length = 4294967295; a.join('');",
           "var a = []; a.length = 2147483647; a.indexOf(1);",
           "var a = []; a.length = 4294967295; a.forEach(function () {});",
           "Array.prototype.join.call({length: 4294967295}, '');",
           "var a = []; a.length = 4294967295; try { a.reverse(); } catch (e) {} for (;;) {}",
           "/^(x+x+)+y$/.test('xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx');",
           "'a'.repeat(1 << 22).indexOf('a'.repeat(1 << 16) + 'b');",
       }) {
    SCOPED_TRACE(slow);
    try {
      script::RunDocumentScript(Rec(doc), slow, limits);
      ADD_FAILURE() << "a script past its time ran on";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("ran longer than 200 ms"), std::string::npos)
          << e.what();
    }
  }
}

TEST(AnnotSummary, ListsEachPagesCommentsInARealDocument) {
  TempFolder folder;
  const std::string copy = (folder / "form.pdf");
  fs::copy_file(FormPdf(), copy);
  Doc doc(copy);
  // Beside the document when no path is given.
  const std::string written = script::WriteAnnotSummary(Rec(doc), "", -1, -1);
  EXPECT_EQ(written, (folder / "form_summary.pdf"));
  EXPECT_TRUE(PassesQpdfCheck(written));
  const std::string text = Text(written);
  for (const char* piece :
       {"Summary of comments on form.pdf", "Page 1", "Type: Text", "Author: Reviewer One",
        "Check the number", "Page 2", "Type: Highlight", "Heading is wrong",
        // every character, those WinAnsiEncoding lacks in an embedded system font
        "\u2013 caf\u00e9 \u0152uvre \u0416"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  EXPECT_EQ(text.find("Widget"), std::string::npos);
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  int status = 0;
  const std::string fonts = RunCommand("pdffonts " + Quote(written), status, false);
  EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes yes "), std::string::npos) << fonts;  // embedded, a subset
  // A range, to a chosen path, through the table call.
  const std::string chosen = (folder / "only-second.pdf");
  impl::AVDocSummarizeAnnots(doc, chosen.c_str(), 1, 1, nullptr);
  const std::string second = Text(chosen);
  EXPECT_EQ(second.find("Check the number"), std::string::npos);
  EXPECT_NE(second.find("Heading is wrong"), std::string::npos);
  // A folder that can't be written: a host error, and nothing left behind.
  EXPECT_NE(ErrorOf([&] { script::WriteAnnotSummary(Rec(doc), "/proc/no/summary.pdf", -1, -1); }),
            kASErrNone);
}

// Comments longer than a line are wrapped by their width as drawn, between characters (at a
// blank where there is one): every word stays inside the page's margins, no character is
// cut in two, and nothing is lost. Read back with pdftotext -bbox.
TEST(AnnotSummary, WrapsLongCommentsInsideThePage) {
  TempFolder folder;
  Doc doc(Fixture("scripts/long-comments.pdf"));
  const std::string written = script::WriteAnnotSummary(Rec(doc), folder / "summary.pdf", -1, -1);
  EXPECT_TRUE(PassesQpdfCheck(written));
  int status = 0;
  const std::string boxes = RunCommand("pdftotext -bbox " + Quote(written) + " -", status, false);
  ASSERT_EQ(status, 0);
  const std::regex word("xMin=\"([-0-9.]+)\" yMin=\"[-0-9.]+\" xMax=\"([-0-9.]+)\"");
  int words = 0;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it, ++words) {
    EXPECT_GE(std::stod((*it)[1]), 54 - 0.5) << it->str();
    EXPECT_LE(std::stod((*it)[2]), 612 - 54 + 0.5) << it->str();
  }
  EXPECT_GT(words, 20);
  // Every character of each comment, in order (the breaks and blanks left out).
  const auto bare = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return text;
  };
  const std::string text = bare(RunCommand("pdftotext " + Quote(written) + " -", status, false));
  EXPECT_EQ(text.find("\uFFFD"), std::string::npos) << text;
  for (const char* comment :
       {"Этот договор содержит конфиденциальные сведения о клиентах, их адресах и номерах "
        "телефонов; перед передачей третьим лицам все такие сведения необходимо удалить "
        "безвозвратно, а сам документ проверить ещё раз.",
        "本合同包含客户的机密信息，包括他们的地址和电话号码，在交给第三方之前必须永久删除所有"
        "这些信息，并再次检查整个文件，确保没有遗漏任何个人资料或财务数据。"})
    EXPECT_NE(text.find(bare(comment)), std::string::npos) << comment << "\n" << text;
  EXPECT_NE(text.find(std::string(90, 'W')), std::string::npos) << text;
}

// Comments in right-to-left scripts stand in the order they are read from right to left,
// only their right-to-left runs turned (digits and English keep their order), a wrapped one
// line by line, each line in the comment's direction; pdftotext reads their words as written.
// Arabic letters are joined (the page picture shows them so).
TEST(AnnotSummary, ShowsRightToLeftCommentsInTheOrderTheyAreRead) {
  TempFolder folder;
  Doc doc(Fixture("scripts/rtl-comments.pdf"));
  const std::string written = script::WriteAnnotSummary(Rec(doc), folder / "summary.pdf", -1, -1);
  EXPECT_TRUE(PassesQpdfCheck(written));
  int status = 0;
  const std::vector<std::vector<std::string>> lines = qs::test::ShownWords(written, 1, status);
  ASSERT_EQ(status, 0);
  using Words = std::vector<std::string>;
  EXPECT_NE(std::find(lines.begin(), lines.end(), Words{"שקל", "250", "מחיר"}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Words{"Subject:", "Invoice", "of", "כהן", "דוד"}),
            lines.end());
  // A wrapped line of a Hebrew comment keeps its direction, though it starts in English.
  EXPECT_NE(std::find(lines.begin(), lines.end(), Words{"שנתי", "Report", "2024"}), lines.end());
  // Comments are indented by four blanks, whatever their direction.
  const std::string boxes = qs::test::PdftotextPage(written, 1, status, "-bbox");
  // The word שקל, its letters from left to right as pdftotext gives them.
  const size_t hebrew = boxes.find(">\u05DC\u05E7\u05E9<");
  ASSERT_NE(hebrew, std::string::npos) << boxes;
  const size_t left = boxes.rfind("xMin=\"", hebrew) + 6;
  EXPECT_GT(std::stod(boxes.substr(left)), 54 + 10) << boxes;
  // The Arabic comment, wrapped: each line read from its right end, the lines from the top.
  const std::string arabic =
      "يحتوي هذا العقد على معلومات سرية عن الزبائن وعناوينهم وأرقام هواتفهم ويجب حذف كل هذه "
      "المعلومات نهائيا قبل إرسال الوثيقة إلى أي طرف ثالث ثم مراجعة الوثيقة مرة أخرى";
  std::string read;
  int arabicLines = 0;
  for (const Words& line : lines) {
    if (line.empty() || static_cast<unsigned char>(line.front()[0]) < 0xD8) continue;
    ++arabicLines;
    for (auto word = line.rbegin(); word != line.rend(); ++word)
      read += (read.empty() ? "" : " ") + *word;
  }
  EXPECT_EQ(read, arabic);
  EXPECT_GE(arabicLines, 2);
}

// A name planted beside the document (a link to another file of the user's) is never written
// through, an existing summary is never replaced, and no temporary file is left.
TEST(AnnotSummary, NeverWritesThroughALinkNorReplacesASummary) {
  TempFolder folder;
  const std::string copy = (folder / "form.pdf");
  fs::copy_file(FormPdf(), copy);
  const std::string victim = (folder / "victim.txt");
  std::ofstream(victim) << "the user's own file";
  fs::create_symlink(victim, folder / "form_summary.pdf");
  std::ofstream(folder / "form_summary_1.pdf") << "an earlier summary";
  Doc doc(copy);
  EXPECT_EQ(script::WriteAnnotSummary(Rec(doc), "", -1, -1), folder / "form_summary_2.pdf");
  EXPECT_TRUE(PassesQpdfCheck(folder / "form_summary_2.pdf"));
  EXPECT_EQ(Slurp(victim), "the user's own file");
  EXPECT_EQ(Slurp(folder / "form_summary_1.pdf"), "an earlier summary");
  // A link given as the output is refused, its target kept.
  EXPECT_EQ(
      ErrorOf([&] { script::WriteAnnotSummary(Rec(doc), folder / "form_summary.pdf", -1, -1); }),
      kASErrFileWrite);
  EXPECT_EQ(Slurp(victim), "the user's own file");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"form.pdf", "form_summary.pdf", "form_summary_1.pdf",
                                             "form_summary_2.pdf", "victim.txt"}));
}

}  // namespace document_script_test
