// Saving an open document more than once: what is added to it after one save (new text,
// new annotations and their appearances) is in the file the next save writes, whether
// that goes to another file or over the one just written.
#include <string>

#include "ContentTestSupport.h"

namespace save_again_test {

using namespace qs::test::content;

constexpr PDSaveFlags kDocumentSave = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage;

ASFixed Fx(double v) { return static_cast<ASFixed>(v * 65536.0); }

// Adds a line of Helvetica text at (72, y) to the page's content and writes it back.
void AddText(PDDoc doc, const std::string& words, double y) {
  Page page(doc, 0);
  {
    PageContent content(page);
    PDEFontAttrs attrs{};
    attrs.name = Atom("Helvetica");
    attrs.type = Atom("Type1");
    PDEFont font = impl::PDEFontCreate(&attrs, sizeof attrs, 0, 255, nullptr, nullptr,
                                       Atom("WinAnsiEncoding"), nullptr, 0, 0, 0);
    PDEText text = impl::PDETextCreate();
    const ASFixedMatrix at{Fx(14), 0, 0, Fx(14), Fx(72), Fx(y)};
    impl::PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(words.data()),
                     static_cast<ASInt32>(words.size()), font, nullptr, 0, nullptr, 0, &at,
                     nullptr);
    impl::PDEContentAddElem(content, kPDEAfterLast, text);
    impl::PDERelease(text);
    impl::PDERelease(font);
    impl::PDPageSetPDEContent(page, nullptr);
  }
}

// Adds a square annotation with a coloured border, drawn by the host, to page 1.
void AddSquare(PDDoc doc, double left) {
  Page page(doc, 0);
  const ASFixedRect rect{Fx(left), Fx(300), Fx(left + 60), Fx(240)};
  const PDAnnot square = impl::PDPageCreateAnnot(page, Atom("Square"), &rect);
  const PDColorValueRec red{PDDeviceRGB, {fixedOne, 0, 0, 0}};
  impl::PDAnnotSetColor(square, &red);
  impl::PDPageAddAnnot(page, PDAnnotAddLast, square);
}

std::string TextOf(const std::string& path) { return Shell("pdftotext " + Quote(path) + " -"); }

// How many times `what` stands in the file, its streams decompressed.
int CountInFile(const std::string& path, const std::string& what) {
  const std::string data = Uncompressed(path);
  int count = 0;
  for (size_t at = data.find(what); at != std::string::npos; at = data.find(what, at + 1)) ++count;
  return count;
}

// The squares on the page and the red borders their appearances draw.
int Squares(const std::string& path) { return CountInFile(path, "/Subtype /Square"); }
int RedBorders(const std::string& path) { return CountInFile(path, "1 0 0 RG"); }

// Where the two saves go: both over the file the document was opened from, or the first to
// a new file and the second to another one or over the first.
enum class Target { kOpenedFile, kAnotherFile, kFirstFile };

// A page's text and annotations added before and after a first save are both in the file the
// second save writes, linearized or not, wherever the saves go.
TEST(SaveAgain, WhatIsAddedAfterASaveIsInTheNextOne) {
  for (const Target target : {Target::kOpenedFile, Target::kAnotherFile, Target::kFirstFile}) {
    for (const PDSaveFlags flags : {kDocumentSave, PDSaveFlags{PDSaveFull}}) {
      static const char* const kTargets[] = {"over the opened file", "to another file",
                                             "over the first file"};
      SCOPED_TRACE(std::string(kTargets[static_cast<int>(target)]) +
                   ((flags & PDSaveLinearized) ? ", linearized" : ", plain"));
      TempFolder temp;
      const std::string opened = temp / "opened.pdf";
      fs::copy_file(ContentFixture("reportlab.pdf"), opened);
      const std::string first = target == Target::kOpenedFile ? opened : temp / "first.pdf";
      const std::string second = target == Target::kAnotherFile ? temp / "second.pdf" : first;
      {
        Doc doc(opened);
        AddText(doc, "FirstAddition", 120);
        AddSquare(doc, 100);
        SaveDoc(doc, first, flags);
        EXPECT_TRUE(PassesQpdfCheck(first));
        AddText(doc, "SecondAddition", 90);
        AddSquare(doc, 300);
        SaveDoc(doc, second, flags);
      }
      EXPECT_TRUE(PassesQpdfCheck(second));
      const std::string check = Shell("qpdf --check " + Quote(second));
      EXPECT_EQ(check.find("File is linearized") != std::string::npos,
                (flags & PDSaveLinearized) != 0);
      const std::string text = TextOf(second);
      EXPECT_NE(text.find("FirstAddition"), std::string::npos) << text;
      EXPECT_NE(text.find("SecondAddition"), std::string::npos) << text;
      EXPECT_EQ(Squares(second), 2);
      EXPECT_EQ(RedBorders(second), 2);
      if (target == Target::kAnotherFile) {
        // The first file is as the first save wrote it.
        EXPECT_EQ(TextOf(first).find("SecondAddition"), std::string::npos);
        EXPECT_EQ(Squares(first), 1);
        EXPECT_EQ(RedBorders(first), 1);
      }
    }
  }
}

// Linearized saves of an encrypted document keep its encryption, with what was added after
// the first save.
TEST(SaveAgain, LinearizedSavesKeepTheFilesEncryption) {
  TempFolder temp;
  const std::string first = temp / "first.pdf";
  const std::string second = temp / "second.pdf";
  {
    Doc doc(Fixture("encrypted-password.pdf"), "user-secret");
    AddText(doc, "FirstAddition", 120);
    SaveDoc(doc, first, kDocumentSave);
    AddText(doc, "SecondAddition", 90);
    SaveDoc(doc, second, kDocumentSave);
  }
  for (const std::string& file : {first, second}) {
    EXPECT_TRUE(PassesQpdfCheck(file, "user-secret"));
    EXPECT_EQ(ErrorOf([&] { Doc again(file); }), kPDErrNeedPassword);
    const std::string encryption =
        Shell("qpdf --show-encryption --password=user-secret " + Quote(file));
    EXPECT_NE(encryption.find("R = 6"), std::string::npos) << encryption;
  }
  const std::string text = Shell("pdftotext -upw user-secret " + Quote(second) + " -");
  EXPECT_NE(text.find("FirstAddition"), std::string::npos) << text;
  EXPECT_NE(text.find("SecondAddition"), std::string::npos) << text;
}

}  // namespace save_again_test
