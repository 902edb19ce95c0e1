// Marked content inside text objects, written back after an edit: a span of glyphs with its
// /ActualText (cairo draws every ligature so, Google Docs its emoji), or a structure
// element's sequence, stays between the show operators of the text object that shows its
// glyphs, with its properties, however the text around it was cut; pdftotext then reads every
// word that kept its glyphs as it read it before. A span that lost some of its glyphs loses
// its replacement text. Checked on the written content's operators (qpdf's parser), with
// pdftotext and qpdf --check.
#include <qpdf/QPDFPageObjectHelper.hh>

#include "ContentTestSupport.h"

namespace content_marked_text_test {

using namespace qs::test::content;
using qs::test::PdftotextPage;

// A one-page PDF with Helvetica as /F1 and Courier as /F2 (the ligature glyphs of the
// fixtures are Courier's "#", so that only the span's /ActualText reads them as letters);
// the cross-reference table is left to the host's repair.
std::string SpanPdf(const std::string& content) {
  return "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] /Contents 4 0 R"
         " /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >> endobj\n"
         "4 0 obj << /Length " +
         std::to_string(content.size()) + " >> stream\n" + content +
         "\nendstream endobj\n"
         "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
         ">> endobj\n"
         "6 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding "
         ">> endobj\n"
         "trailer << /Root 1 0 R /Size 7 >>\n%%EOF\n";
}

// The characters of the content in order, containers and groups entered: each with its text
// element and index there, and their text joined.
struct CharPlace {
  PDEText text;
  ASInt32 index;
};
void CollectCharPlaces(PDEContent content, std::vector<CharPlace>& places, std::string& text) {
  for (ASInt32 i = 0; i < impl::PDEContentGetNumElems(content); ++i) {
    PDEElement element = impl::PDEContentGetElem(content, i);
    const PDEType type = impl::PDEObjectGetType(element);
    if (type == kPDEContainer)
      CollectCharPlaces(impl::PDEContainerGetContent(element), places, text);
    if (type == kPDEGroup) CollectCharPlaces(impl::PDEGroupGetContent(element), places, text);
    if (type != kPDEText) continue;
    for (ASInt32 c = 0; c < impl::PDETextGetNumChars(element); ++c) {
      ASUTF16Val units[8] = {};
      const ASInt32 n = impl::PDETextGetUnicode(element, kPDETextChar, c, units, 8);
      ASSERT_EQ(n, 1) << "one ASCII character each";
      places.push_back(CharPlace{element, c});
      text += static_cast<char>(units[0]);
    }
  }
}

// Removes the characters that read `what` (the first place they stand), the last first, as
// the redaction removes the characters a mark covers.
void RemoveChars(PDEContent content, const std::string& what) {
  std::vector<CharPlace> places;
  std::string text;
  CollectCharPlaces(content, places, text);
  const size_t at = text.find(what);
  ASSERT_NE(at, std::string::npos) << what << " in " << text;
  for (size_t k = at + what.size(); k-- > at;)
    impl::PDETextRemoveChars(places[k].text, kPDETextChar, places[k].index, 1);
}

// The operators of page 1's content that the check looks at: every BMC, BDC, MP and DP with
// its tag, its properties and whether a text object was open around it; whether BT/ET and the
// marked-content pairs nest; the text objects and the text matrices.
class MarkedOps : public QPDFObjectHandle::ParserCallbacks {
 public:
  struct Mark {
    std::string tag, properties;
    bool inText;
  };
  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    const std::string op = obj.getOperatorValue();
    const auto close = [&](char kind) {
      if (open_.empty() || open_.back() != kind) nested = false;
      if (!open_.empty()) open_.pop_back();
    };
    if (op == "BT") {
      open_.push_back('T');
      ++textObjects;
    } else if (op == "ET") {
      close('T');
    } else if (op == "BMC" || op == "BDC" || op == "MP" || op == "DP") {
      const bool inText = std::find(open_.begin(), open_.end(), 'T') != open_.end();
      marks.push_back(Mark{operands_.empty() ? "" : operands_[0].unparse(),
                           operands_.size() > 1 ? operands_[1].unparse() : "", inText});
      if (op == "BMC" || op == "BDC") open_.push_back('M');
    } else if (op == "EMC") {
      close('M');
    } else if (op == "Tm") {
      ++matrices;
    }
    operands_.clear();
  }
  void handleEOF() override { nested = nested && open_.empty(); }

  std::vector<Mark> marks;
  bool nested = true;
  int textObjects = 0, matrices = 0;

 private:
  std::vector<char> open_;
  std::vector<QPDFObjectHandle> operands_;
};

MarkedOps WrittenMarks(const std::string& path) {
  QPDF qpdf;
  qpdf.processFile(path.c_str());
  MarkedOps ops;
  QPDFPageObjectHelper(qpdf.getAllPages().at(0)).parseContents(&ops);
  return ops;
}

std::string Squashed(std::string text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

// Three spans in one text object, as cairo writes a line with ligatures (the span switches
// to the ligature font and back, and each piece goes on from where the one before it ended):
// the value between the first two is removed, the kept words read as before.
const char* const kCairoLine =
    "BT /F1 12 Tf 1 0 0 1 20 60 Tm [(We con)] TJ\n"
    "/Span << /ActualText (fi) >> BDC /F2 12 Tf [(#)] TJ EMC\n"
    "/F1 12 Tf [(rmed SSN 219-09-9999 at the o)] TJ\n"
    "/Span << /ActualText (ffi) >> BDC /F2 12 Tf [(#)] TJ EMC\n"
    "/F1 12 Tf [(ce, )] TJ\n"
    "/Span << /ActualText (fl) >> BDC /F2 12 Tf [(#)] TJ EMC\n"
    "/F1 12 Tf [(oor 5.)] TJ 1 0 0 1 20 40 Tm (Second line) Tj ET\n";

TEST(ContentMarkedText, SpansStayInsideTheTextObjectThatShowsTheirGlyphs) {
  struct Case {
    const char* name;
    std::string content;
    std::string removed;                  // the characters removed ("" for none)
    std::string reads;                    // what pdftotext reads after, blanks left out
    std::vector<std::string> properties;  // of the BMC/BDC written, in order
    bool inText;                          // every one of them inside a text object
    int matrices;                         // the Tm written (-1: not checked)
  };
  const std::vector<Case> cases = {
      {"nothing edited",
       kCairoLine,
       "",
       "WeconfirmedSSN219-09-9999attheoffice,floor5.Secondline",
       {"<< /ActualText (fi) >>", "<< /ActualText (ffi) >>", "<< /ActualText (fl) >>"},
       true,
       2},
      {"a value cut out of the line",
       kCairoLine,
       "219-09-9999",
       "WeconfirmedSSNattheoffice,floor5.Secondline",
       {"<< /ActualText (fi) >>", "<< /ActualText (ffi) >>", "<< /ActualText (fl) >>"},
       true,
       2},
      // The span's first glyphs go: its replacement text goes with them, the rest of its
      // glyphs stay in it, inside the text object.
      {"a span partly cut",
       "BT /F1 12 Tf 20 60 Td (Code ) Tj /Span << /ActualText (Secret) /Lang (en) >> BDC "
       "(S#cr#t) Tj EMC ( kept) Tj ET",
       "S#c",
       "Coder#tkept",
       {"<< /Lang (en) >>"},
       true,
       1},
      // Everything before the span goes: the span opens the text object.
      {"the text before the span cut",
       "BT /F1 12 Tf 20 60 Td (SSN 219-09-9999 ) Tj /Span << /ActualText (fi) >> BDC /F2 12 Tf "
       "(#) Tj EMC /F1 12 Tf (ve copies) Tj ET",
       "SSN 219-09-9999 ",
       "fivecopies",
       {"<< /ActualText (fi) >>"},
       true,
       1},
      // A structure element's sequence around a span, both inside the text object: the
      // edited one keeps its MCID (its /Alt goes), the span in it its /ActualText.
      {"nested sequences",
       "BT /F1 12 Tf 20 60 Td /P << /MCID 0 /Alt (SSN 219-09-9999 on file) >> BDC "
       "(SSN 219-09-9999 on ) Tj /Span << /ActualText (fi) >> BDC /F2 12 Tf (#) Tj EMC "
       "/F1 12 Tf (le) Tj EMC ET",
       "219-09-9999",
       "SSNonfile",
       {"<< /MCID 0 >>", "<< /ActualText (fi) >>"},
       true,
       1},
      // A point between glyphs stays between them.
      {"a mark point between the glyphs",
       "BT /F1 12 Tf 20 60 Td (SSN 219-09-9999 is ) Tj /Note << /Id 7 >> DP (on file) Tj ET",
       "219-09-9999",
       "SSNisonfile",
       {"<< /Id 7 >>"},
       true,
       1},
      // Content where a sequence begun inside a text object goes on past its ET (the nesting
      // is wrong): it is written outside, around its text object and the path.
      {"a sequence that leaves its text object",
       "BT /F1 12 Tf 20 60 Td (SSN 219-09-9999 ) Tj /Span << /ActualText (fi) >> BDC /F2 12 Tf "
       "(#) Tj ET 0 0 10 10 re f EMC",
       "219-09-9999",
       "SSNfi",
       {"<< /ActualText (fi) >>"},
       false,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string in = folder.Write("in.pdf", SpanPdf(c.content));
    const std::string out = folder / "out.pdf";
    {
      Doc doc(in);
      Page page(doc, 0);
      PageContent content(page);
      if (!c.removed.empty()) RemoveChars(content, c.removed);
      impl::PDPageSetPDEContent(page, nullptr);
      SaveDoc(doc, out);
    }
    EXPECT_TRUE(PassesQpdfCheck(out));
    int status = -1;
    const std::string before = Squashed(PdftotextPage(in, 1, status, "-raw"));
    const std::string after = Squashed(PdftotextPage(out, 1, status, "-raw"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(after, c.reads) << "before: " << before;
    const MarkedOps ops = WrittenMarks(out);
    EXPECT_TRUE(ops.nested);
    std::vector<std::string> properties;
    for (const MarkedOps::Mark& mark : ops.marks) properties.push_back(mark.properties);
    EXPECT_EQ(properties, c.properties);
    for (const MarkedOps::Mark& mark : ops.marks) {
      EXPECT_EQ(mark.inText, c.inText) << mark.tag << " " << mark.properties;
    }
    if (c.inText) {
      EXPECT_EQ(ops.textObjects, 1);
    }
    if (c.matrices >= 0) {
      EXPECT_EQ(ops.matrices, c.matrices);
    }
  }
}

}  // namespace content_marked_text_test
