// Opening, sniffing and converting files; saving with a version, copying and exporting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentFiles.h>
#include <doctoolkit/DocumentSave.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace document_files_test {

namespace fs = std::filesystem;

using qs::platform::Utf8ToUtf16;
using qs::test::NumberedPdf;
using qs::test::PageText;
using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::ShownWords;
using qs::test::Slurp;
using qs::test::TempFolder;
using qs::test::WithoutBidiMarks;

class DocumentFilesTest : public qs::test::PlugInTest {};

std::string Md5(const std::string& path) {
  int status = 0;
  return RunCommand("md5sum " + Quote(path), status, false).substr(0, 32);
}

std::string QpdfVersion(const std::string& path) {
  int status = 0;
  const std::string out = RunCommand("qpdf --check " + Quote(path), status);
  const size_t at = out.find("PDF Version: ");
  return at == std::string::npos ? "" : out.substr(at + 13, out.find('\n', at) - at - 13);
}

std::string Lines(int count, const std::string& prefix = "line") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

TEST_F(DocumentFilesTest, SniffsTheFilesTheHostOpensByTheirFirstBytes) {
  TempFolder folder;
  const std::string pdf = Slurp(NumberedPdf());
  const struct {
    const char* name;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"real.pdf", pdf, true},
      {"short.pdf", "%PDF-1.", true},
      {"pdf20.pdf", "%PDF-2.0\n%\xE2\xE3\xCF\xD3\n", true},
      {"garbage-first.pdf", "junk\n" + pdf, false},
      {"truncated.pdf", "%PDF-", false},
      {"zero-first.pdf", std::string("\0%PDF-1.4", 9), false},
      {"ps.ps", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n", true},
      {"xrx.dat", "%XRXbegin 001.0300\n", true},
      {"png.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
      {"jpeg.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), false},
      {"tiff.tif", std::string("II*\0\x08\0\0\0", 8), false},
      {"zip.zip", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10), false},
      {"rtf.rtf", "{\\rtf1\\ansi\\deff0 {\\fonttbl", false},
      {"ole.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), false},
      {"text.txt", "Plain words about %PDF-1.4 files\n", false},
      {"empty.pdf", "", false},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.name, c.bytes);
    EXPECT_EQ(SniffFileTypeA(CString(path)), c.opens) << c.name;
    EXPECT_EQ(SniffFileType(Utf8ToUtf16(path)), c.opens) << c.name;
  }
  EXPECT_FALSE(SniffFileTypeA(CString(folder / "missing.pdf")));
}

TEST_F(DocumentFilesTest, CompleteFilesEndWithTheMarkerInTheirLastKilobyte) {
  TempFolder folder;
  const std::string pdf = Slurp(NumberedPdf());
  const size_t marker = pdf.rfind("%%EOF");
  ASSERT_NE(marker, std::string::npos);
  const std::string upToMarker = pdf.substr(0, marker + 5);
  const struct {
    const char* name;
    std::string bytes;
    bool complete;
  } cases[] = {
      {"saved.pdf", pdf, true},
      {"exact-end.pdf", upToMarker, true},
      {"crlf.pdf", upToMarker + "\r\n", true},
      {"trailing-junk.pdf", upToMarker + "\n" + std::string(900, ' '), true},
      {"marker-too-early.pdf", upToMarker + "\n" + std::string(1100, ' '), false},
      {"truncated.pdf", pdf.substr(0, pdf.size() / 2), false},
      {"no-header.pdf", "junk" + pdf, false},
      {"tiny.pdf", "%PDF-1", false},
      {"pdf20.pdf", "%PDF-2.0" + pdf.substr(8), true},
      {"empty.pdf", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsCompletePdfFile(CString(folder.Write(c.name, c.bytes))), c.complete) << c.name;
  EXPECT_FALSE(IsCompletePdfFile(CString(folder / "missing.pdf")));
  EXPECT_FALSE(IsCompletePdfFile(CString(folder.Path())));
}

TEST_F(DocumentFilesTest, OpensInBothPathWidthsAndFailsCleanly) {
  TempFolder folder;
  const std::string copy = folder.Write("numbered copy é.pdf", Slurp(NumberedPdf()));
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(copy)));
  EXPECT_EQ(doc.GetPageCount(), 6);
  EXPECT_FALSE(IsModified(doc));
  ASSERT_TRUE(doc.Open(Utf8ToUtf16(copy)));
  EXPECT_EQ(doc.GetPageCount(), 6);

  const std::string damaged = folder.Write("damaged.pdf", "%PDF-1.4\n1 0 obj << /Broken");
  const std::string text = folder.Write("text.pdf", "just words\n");
  for (const std::string& path : {damaged, text, folder / "missing.pdf"}) {
    EXPECT_FALSE(doc.Open(CString(path))) << path;
    EXPECT_EQ(doc.HostDoc, nullptr) << path;
    EXPECT_FALSE(OpenOrConvertFile(doc, CString(path), CString(), {})) << path;
    EXPECT_EQ(doc.HostDoc, nullptr) << path;
  }
  EXPECT_TRUE(doc.Messages.empty());
}

TEST_F(DocumentFilesTest, OpensOrConvertsByExtensionAndFirstBytes) {
  TempFolder folder;
  const std::string pdf = Slurp(NumberedPdf());
  const struct {
    const char* name;
    std::string bytes;
    const char* fallback;
    CStringArray excluded;
    int pages;  // 0: refused
  } cases[] = {
      {"pdf-named.dat", pdf, "", {}, 6},
      {"upper.PDF", pdf, "", {}, 6},
      {"ps-named.txt", "%!PS-Adobe-3.0\nnot really\n", "", {}, 0},
      {"archive.ZIP", "PK\x03\x04", "txt", {}, 0},
      {"no-extension", "words\n", "txt", {}, 0},
      {"notes.txt", Lines(124), "", {}, 2},
      {"notes.txt", Lines(125), "", {}, 3},
      // No lines make no pages of their own: the host's text handler makes its empty page.
      {"empty.txt", "", "", {}, 1},
      {"notes.log", Lines(10), "txt", {}, 1},
      {"notes.log", Lines(10), "", {}, 0},
      {"excluded.txt", Lines(3), "", {"TXT"}, 0},
      {"unknown.qqq", "words\n", "zzz", {}, 0},
      // A byte-order mark keeps the text pages away; the host's text handler takes it.
      {"marked.txt", "\xEF\xBB\xBF" + Lines(3), "", {}, 1},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.name, c.bytes);
    CAcrobatDoc doc(false);
    const bool opened = OpenOrConvertFile(doc, CString(path), CString(c.fallback), c.excluded);
    EXPECT_EQ(opened, c.pages != 0) << c.name;
    EXPECT_EQ(doc.GetPageCount(), c.pages) << c.name;
    CAcrobatDoc wide(false);
    EXPECT_EQ(OpenOrConvertFile(wide, Utf8ToUtf16(path), Utf8ToUtf16(c.fallback), c.excluded),
              c.pages != 0)
        << c.name;
  }
}

TEST_F(DocumentFilesTest, TextPagesTake62LinesOf80Characters) {
  TempFolder folder;
  // 61 short lines, then one of 81 characters: its last character opens page 2.
  const std::string text = Lines(61) + std::string(80, 'x') + "Y\n" + "after\n";
  const std::string path = folder.Write("long.txt", text);
  CAcrobatDoc doc(false);
  ASSERT_TRUE(OpenOrConvertFile(doc, CString(path), CString(), {}));
  ASSERT_EQ(doc.GetPageCount(), 2);
  const std::string out = folder / "long.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  ASSERT_TRUE(PassesQpdfCheck(out));
  const std::string first = PageText(out, 1);
  EXPECT_EQ(first.rfind("line1\n", 0), 0u);
  EXPECT_NE(first.find(std::string(80, 'x')), std::string::npos);
  EXPECT_EQ(first.find('Y'), std::string::npos);
  EXPECT_EQ(PageText(out, 2), "Y\nafter");

  // A long line that arrives with the page nearly full still keeps to 62 lines a page.
  const std::string wrapped = folder.Write("wrapped.txt", Lines(60) + std::string(240, 'x') + "\n");
  CAcrobatDoc second(false);
  ASSERT_TRUE(AppendTextFilePages(second, CString(wrapped), LetterPageRect()));
  ASSERT_EQ(second.GetPageCount(), 2);
  const std::string out2 = folder / "wrapped.pdf";
  ASSERT_TRUE(second.SaveAs(CString(out2)));
  EXPECT_EQ(PageText(out2, 2), std::string(80, 'x'));
  EXPECT_NE(PageText(out2, 1).find(std::string(80, 'x') + "\n" + std::string(80, 'x')),
            std::string::npos);
}

// Lines are wrapped by their width as drawn, not by a count of characters: full-width
// characters, wide letters and long prose all stay inside the page, broken at a blank where
// the line has one, and every character is kept in order. Read back with pdftotext -bbox.
TEST_F(DocumentFilesTest, TextLinesAreWrappedInsideThePage) {
  const std::string cjk = [] {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "机密文件不得外传，";  // 9 full-width characters
    return text;
  }();
  const std::string prose =
      "Этот договор содержит конфиденциальные сведения о клиентах и номерах их телефонов, "
      "которые необходимо удалить";
  const std::string wide(78, 'W');
  TempFolder folder;
  const std::string path = folder.Write("wide.txt", cjk + "\n" + prose + "\n" + wide + "\n");
  CAcrobatDoc doc(false);
  ASSERT_TRUE(AppendTextFilePages(doc, CString(path), LetterPageRect()));
  const std::string out = folder / "wide.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  ASSERT_TRUE(PassesQpdfCheck(out));
  int status = 0;
  const std::string boxes = RunCommand("pdftotext -bbox " + Quote(out) + " -", status, false);
  ASSERT_EQ(status, 0);
  const std::regex word(
      "xMin=\"([-0-9.]+)\" yMin=\"[-0-9.]+\" xMax=\"([-0-9.]+)\" yMax=\"[-0-9.]+\">([^<]*)<");
  std::string words;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it) {
    EXPECT_GE(std::stod((*it)[1]), 0) << it->str();
    EXPECT_LE(std::stod((*it)[2]), 612) << it->str();
    words += (*it)[3].str() + " ";
  }
  // The prose breaks between its words: each of them is read whole.
  std::istringstream proseWords(prose);
  for (std::string w; proseWords >> w;)
    EXPECT_NE(words.find(" " + w + " "), std::string::npos) << w << "\n" << words;
  const std::string text = RunCommand("pdftotext " + Quote(out) + " -", status, false);
  std::string joined;
  for (char c : text)
    if (c != '\n' && c != '\f') joined += c;
  EXPECT_NE(joined.find(cjk), std::string::npos) << text;
  EXPECT_NE(joined.find(wide), std::string::npos) << text;
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 6) << text;  // each line wrapped
}

// Each line is drawn with a font that has its characters (Helvetica, or the Unicode font
// with the fallback faces, embedded); a line no installed font can show is left out and
// reported. Read back with pdftotext and pdffonts.
TEST_F(DocumentFilesTest, TextLinesAreDrawnWithAFontThatHasTheirCharacters) {
  TempFolder folder;
  const std::string path = folder.Write(
      "mixed.txt",
      "plain line\n\xE4\xB8\xAD\xE6\x96\x87 line\n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD"
      "\xCE\xB9\xCE\xBA\xCE\xAC words\ntab\tstop\nunassigned \xCD\xB8 here\nlast line\n");
  CAcrobatDoc doc(false);
  ASSERT_TRUE(AppendTextFilePages(doc, CString(path), LetterPageRect()));
  const std::string out = folder / "mixed.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  ASSERT_TRUE(PassesQpdfCheck(out));
  int status = 0;
  const std::string text = RunCommand("pdftotext -enc UTF-8 " + Quote(out) + " -", status, false);
  ASSERT_EQ(status, 0);
  EXPECT_NE(text.find("plain line\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE4\xB8\xAD\xE6\x96\x87 line\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC words"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("tab"), std::string::npos) << text;
  EXPECT_NE(text.find("stop"), std::string::npos) << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  // The line no font shows is not there, and the lines keep their order without it.
  EXPECT_EQ(text.find("unassigned"), std::string::npos) << text;
  EXPECT_LT(text.find("stop"), text.find("last line"));
  ASSERT_EQ(doc.Messages.size(), 1u);
  EXPECT_EQ(qs::platform::Utf16ToUtf8(doc.Messages[0]),
            "Line 5 of " + path + " was left out: no installed font has all of its characters.");
  // Every font but Helvetica is embedded, as a subset.
  const std::string fonts = RunCommand("pdffonts " + Quote(out), status, false);
  ASSERT_EQ(status, 0);
  std::istringstream lines(fonts);
  int embedded = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Helvetica", 0) == 0 || line.find("---") != std::string::npos ||
        line.rfind("name", 0) == 0)
      continue;
    EXPECT_NE(line.find(" yes yes "), std::string::npos) << fonts;
    EXPECT_EQ(line[6], '+') << fonts;  // a subset's tag
    ++embedded;
  }
  EXPECT_GE(embedded, 2) << fonts;  // the Unicode font and a fallback face for the Chinese
}

// Right-to-left lines stand in the order they are read from right to left: only the
// right-to-left runs turn (a Hebrew word inside English, digits and English inside Hebrew or
// Arabic keep their order), and pdftotext reads the words as written, as it does for the
// same lines drawn by reportlab in that order; letters with marks too. Arabic
// letters are joined: a letter takes another glyph at the start of a word than at its end (read
// back with PyMuPDF).
TEST_F(DocumentFilesTest, RightToLeftLinesAreShownInTheOrderTheyAreRead) {
  const struct {
    const char* line;
    std::vector<std::string> shown;  // the words from left to right
  } cases[] = {
      {"שלום עולם", {"עולם", "שלום"}},
      {"مرحبا بالعالم", {"بالعالم", "مرحبا"}},
      {"Total 42 שקלים for דוד", {"Total", "42", "שקלים", "for", "דוד"}},
      {"מחיר 250 שקל", {"שקל", "250", "מחיר"}},
      {"מחיר Total 42 כולל", {"כולל", "Total", "42", "מחיר"}},
      {"السعر 250 دينار", {"دينار", "250", "السعر"}},
      {"مَرْحَبًا", {"مَرْحَبًا"}},  // marks: glyphs of their own
  };
  TempFolder folder;
  std::string text;
  for (const auto& c : cases) text += std::string(c.line) + "\n";
  const std::string ligature = "لا إله";  // lam-alef: one glyph for two letters
  // A Hebrew paragraph wrapped after 80 characters onto a line that starts with an English
  // word: that line keeps the paragraph's direction.
  std::string paragraph;
  for (int i = 0; i < 16; ++i) paragraph += "שלום ";
  const std::string path =
      folder.Write("rtl.txt", text + ligature + "\n" + paragraph + "Report 2024 שנתי\n");
  CAcrobatDoc doc(false);
  ASSERT_TRUE(AppendTextFilePages(doc, CString(path), LetterPageRect()));
  const std::string out = folder / "rtl.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  ASSERT_TRUE(PassesQpdfCheck(out));
  int status = 0;
  const std::vector<std::vector<std::string>> lines = ShownWords(out, 1, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), std::size(cases) + 3);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lines[i], cases[i].shown) << cases[i].line;
  EXPECT_EQ(lines[std::size(cases) + 1], std::vector<std::string>(16, "שלום"));
  EXPECT_EQ(lines[std::size(cases) + 2], (std::vector<std::string>{"שנתי", "Report", "2024"}));
  // A line of one direction reads as written.
  const std::string plain = WithoutBidiMarks(RunCommand("pdftotext " + Quote(out) + " -", status));
  EXPECT_NE(plain.find("\nمرحبا بالعالم\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.rfind("שלום עולם\n", 0), 0u) << plain;
  // The glyphs of the Arabic line from left to right: ميم ends the last word read and
  // starts the first; باء starts the last and sits inside the first.
  const std::string glyphs = RunCommand(
      "/usr/bin/python3 -c 'import fitz, sys\n"
      "doc = fitz.open(sys.argv[1])\n"
      "page = doc[0]\n"
      "for span in page.get_texttrace():\n"
      "    for c in span[\"chars\"]:\n"
      "        if 0x600 <= c[0] < 0x700: print(hex(c[0]), c[1], round(c[2][1]))\n' " +
          Quote(out),
      status);
  ASSERT_EQ(status, 0) << glyphs;
  std::map<std::string, std::set<std::string>> forms;  // letter → glyphs, on the second line
  std::istringstream rows(glyphs);
  std::string lineTop;
  for (std::string letter, glyph, top; rows >> letter >> glyph >> top;) {
    if (lineTop.empty()) lineTop = top;
    if (top == lineTop) forms[letter].insert(glyph);
  }
  EXPECT_EQ(forms["0x645"].size(), 2u) << glyphs;  // م
  EXPECT_EQ(forms["0x628"].size(), 2u) << glyphs;  // ب
  EXPECT_EQ(forms["0x627"].size(), 1u) << glyphs;  // ا: always final here
  // The lam-alef glyph gives its letters in the order they are read (PyMuPDF gives a
  // glyph's further characters as glyph -1).
  EXPECT_NE(glyphs.find("0x644 "), std::string::npos) << glyphs;
  EXPECT_NE(glyphs.find("\n0x627 -1 "), std::string::npos) << glyphs;
  EXPECT_EQ(glyphs.find("\n0x644 -1 "), std::string::npos) << glyphs;
}

TEST_F(DocumentFilesTest, SavesWithTheVersionAskedFor) {
  const struct {
    ASInt16 major;
    ASInt16 minor;
    const char* expected;
  } cases[] = {{1, 4, "1.4"}, {1, 6, "1.6"}, {2, 0, "2.0"}};
  for (const auto& c : cases) {
    TempFolder folder;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
    // Into a folder that does not exist yet.
    const std::string path = folder / "made/below/out.pdf";
    ASSERT_TRUE(SaveAsVersion(doc, CString(path), c.major, c.minor)) << c.expected;
    EXPECT_TRUE(PassesQpdfCheck(path));
    EXPECT_EQ(QpdfVersion(path), c.expected);
    // The document keeps the version for the next save.
    const std::string again = folder / "again.pdf";
    ASSERT_TRUE(SaveAsKeepVersion(doc, Utf8ToUtf16(again)));
    EXPECT_EQ(QpdfVersion(again), c.expected);
    EXPECT_EQ(PageText(again, 6), "Page 6");
  }

  // No document: false; SaveAs alone says so, once.
  CAcrobatDoc empty(false);
  EXPECT_FALSE(SaveAsVersion(empty, CString("/tmp/never.pdf"), 1, 4));
  EXPECT_FALSE(SaveAsKeepVersion(empty, CString("/tmp/never.pdf")));
  EXPECT_TRUE(empty.Messages.empty());
  EXPECT_FALSE(empty.SaveAs(CString("/tmp/never.pdf")));
  EXPECT_EQ(empty.Messages.size(), 1u);
  // A version the host refuses (and a folder that cannot be made) give false, no file.
  TempFolder folder;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  EXPECT_FALSE(SaveAsVersion(doc, CString(folder / "bad.pdf"), 7, 0));
  EXPECT_FALSE(fs::exists(folder / "bad.pdf"));
  const std::string file = folder.Write("file", "x");
  EXPECT_FALSE(SaveAsVersion(doc, CString(file + "/below/out.pdf"), 1, 4));
  EXPECT_TRUE(doc.Messages.empty());
}

TEST_F(DocumentFilesTest, LongPathsGoThroughATemporaryFileAndReplaceTheTargetWhole) {
  TempFolder folder;
  std::string dir = folder.Path();
  while (dir.size() < 240) dir += "/" + std::string(40, 'd');
  fs::create_directories(dir);
  const std::string target = dir + "/" + std::string(300 - dir.size() - 5, 'n') + ".pdf";
  ASSERT_GE(target.size(), 260u);
  const std::string old = Slurp(qs::test::LettersPdf());
  std::ofstream(target, std::ios::binary) << old;

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  for (const bool withVersion : {false, true}) {
    ASSERT_TRUE(withVersion ? SaveAsVersion(doc, CString(target), 1, 5)
                            : doc.SaveAs(CString(target)));
    EXPECT_TRUE(PassesQpdfCheck(target));
    EXPECT_EQ(PageText(target, 6), "Page 6");
    // Only the target is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
  EXPECT_EQ(QpdfVersion(target), "1.5");
  EXPECT_TRUE(doc.Messages.empty());
}

TEST_F(DocumentFilesTest, CopiesLeaveTheOriginalAndTheDocumentAlone) {
  TempFolder folder;
  const std::string original = folder.Write("original.pdf", Slurp(NumberedPdf()));
  const std::string before = Md5(original);
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(original)));
  PDDocDeletePages(doc.HostDoc, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(IsModified(doc));

  std::vector<std::string> copies;
  ASPathName narrow = CopyToFile(doc, CString(folder / "narrow.pdf"));
  ASPathName wide = CopyToFile(doc, Utf8ToUtf16(folder / "wide é.pdf"));
  ASPathName temporary = CopyToTempFile(doc);
  for (ASPathName path : {narrow, wide, temporary}) {
    ASSERT_NE(path, nullptr);
    char* display = ASFileSysDisplayStringFromPath(nullptr, path);
    copies.push_back(display);
    ASfree(display);
    ASFileSysReleasePath(nullptr, path);
  }
  for (const std::string& copy : copies) {
    EXPECT_TRUE(PassesQpdfCheck(copy)) << copy;
    EXPECT_EQ(PageText(copy, 1), "Page 2") << copy;
  }
  std::remove(copies[2].c_str());
  EXPECT_EQ(Md5(original), before);
  EXPECT_TRUE(IsModified(doc));
  EXPECT_EQ(doc.GetPageCount(), 5);

  // A copy into a folder that is not there, or without a document, gives no path.
  EXPECT_EQ(CopyToFile(doc, CString(folder / "missing/copy.pdf")), nullptr);
  CAcrobatDoc empty(false);
  EXPECT_EQ(CopyToFile(empty, CString(folder / "empty.pdf")), nullptr);
  EXPECT_EQ(CopyToTempFile(empty), nullptr);
  EXPECT_FALSE(fs::exists(folder / "empty.pdf"));

  // Saving to a temporary file leaves the document's changes saved there.
  ASPathName saved = SaveToTempFile(doc);
  ASSERT_NE(saved, nullptr);
  char* display = ASFileSysDisplayStringFromPath(nullptr, saved);
  const std::string savedPath = display;
  ASfree(display);
  ASFileSysReleasePath(nullptr, saved);
  EXPECT_TRUE(PassesQpdfCheck(savedPath));
  EXPECT_EQ(PageText(savedPath, 5), "Page 6");
  std::remove(savedPath.c_str());
}

TEST_F(DocumentFilesTest, ExportsThroughTheHandlerOfTheExtensionOrTheOneNamed) {
  int status = 0;
  if (RunCommand("command -v pdftotext", status, false).empty())
    GTEST_SKIP() << "pdftotext not installed";
  TempFolder folder;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  const struct {
    const char* name;
    const char* handler;
    bool exported;
  } cases[] = {
      {"by-extension.txt", nullptr, true},
      {"upper-case.TXT", nullptr, true},
      {"named.out", "COM.QuillShade.PDF-to-TEXT", true},
      {"unknown-name.txt", "com.quillshade.nothing", false},
      {"no-handler.xyz", nullptr, false},
  };
  for (const auto& c : cases) {
    const std::string path = folder / c.name;
    EXPECT_EQ(ExportWithConverter(doc, CString(path), c.handler), c.exported) << c.name;
    EXPECT_EQ(fs::exists(path), c.exported) << c.name;
    if (c.exported) {
      EXPECT_NE(Slurp(path).find("Page 6"), std::string::npos) << c.name;
    }
  }
  EXPECT_FALSE(ExportWithConverter(doc, CString(), nullptr));
  CAcrobatDoc empty(false);
  EXPECT_FALSE(ExportWithConverter(empty, CString(folder / "empty.txt"), nullptr));
}

TEST_F(DocumentFilesTest, OpensFilesInViewerWindows) {
  AVDoc view = OpenFileInViewer(CString(NumberedPdf()));
  ASSERT_NE(view, nullptr);
  {
    CAcrobatDoc attached(false);
    ASSERT_TRUE(attached.AttachViewDocument(view));
    EXPECT_EQ(attached.GetPageCount(), 6);
  }
  AVDocClose(view, true);
  EXPECT_EQ(OpenFileInViewer(CString("/no/such/file.pdf")), nullptr);
  EXPECT_FALSE(OpenFileInViewerA(CString("/no/such/file.pdf")));

  // An area: the page, the zoom and a graphics selection; a page past the end still
  // answers the window.
  const ASFixedRect area{qs::test::Fixed(100), qs::test::Fixed(300), qs::test::Fixed(200),
                         qs::test::Fixed(200)};
  AVDoc selected = OpenAndSelectArea(CString(NumberedPdf()), 3, 0x20000, area, 0);
  ASSERT_NE(selected, nullptr);
  AVPageView pageView = AVDocGetPageView(selected);
  EXPECT_EQ(AVPageViewGetPageNum(pageView), 3);
  EXPECT_EQ(AVPageViewGetZoom(pageView), 0x20000);
  EXPECT_EQ(AVDocGetSelectionType(selected), ASAtomFromString("Bitmap"));
  AVDocClose(selected, true);
  // Text: the words of the page inside the area; an area without words selects nothing.
  const ASFixedRect wholePage{0, qs::test::Fixed(792), qs::test::Fixed(612), 0};
  AVDoc text =
      OpenAndSelectText(CString(NumberedPdf()), 2, 0, wholePage, 0, ASAtomFromString("XYZ"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(AVPageViewGetPageNum(AVDocGetPageView(text)), 2);
  EXPECT_EQ(AVDocGetSelectionType(text), ASAtomFromString("Text"));
  AVDocClose(text, true);
  const ASFixedRect blank{qs::test::Fixed(1), qs::test::Fixed(3), qs::test::Fixed(2),
                          qs::test::Fixed(2)};
  AVDoc none = OpenAndSelectText(CString(NumberedPdf()), 2, 0, blank, 0, ASAtomFromString("XYZ"));
  ASSERT_NE(none, nullptr);
  EXPECT_NE(AVDocGetSelectionType(none), ASAtomFromString("Text"));
  AVDocClose(none, true);
  AVDoc past = OpenAndSelectArea(CString(NumberedPdf()), 60, 0, area, 0);
  ASSERT_NE(past, nullptr);
  AVDocClose(past, true);
  EXPECT_EQ(OpenAndSelectArea(CString("/no/such/file.pdf"), 0, 0, area, 0), nullptr);

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  AVDoc titled = OpenViewWithTitle(doc, CString("Report"));
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(AVDocGetPDDoc(titled), doc.HostDoc);
  AVDocClose(titled, true);
}

}  // namespace document_files_test
