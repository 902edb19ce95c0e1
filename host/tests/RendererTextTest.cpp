// The page's text as the renderer's own text extraction reads it: the same text pdftotext
// reads, each unit with the box of its character in user space, whatever the media box's
// origin and the page's rotation; edits not yet saved are read.
#include <algorithm>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "PdfTestSupport.h"

namespace renderer_text_test {

using namespace qs::test::pdf;

struct Read {
  std::u16string text;
  std::vector<ASFixedRect> boxes;
};

Read ReadPage(PDPage page, ASInt32 flags = pdRendererTextContent) {
  Read read;
  impl::PDPageEnumRendererText(
      page, flags,
      [](const ASUTF16Val* text, ASInt32 length, const ASFixedRect* boxes, void* data) -> ASBool {
        auto& r = *static_cast<Read*>(data);
        r.text.assign(text, static_cast<size_t>(length));
        r.boxes.assign(boxes, boxes + length);
        return true;
      },
      &read);
  return read;
}

// One page with `content` on the media box `media`, rotated by `rotate`, Helvetica as /F1.
std::string OnePage(const std::string& path, const std::string& media, const std::string& content,
                    int rotate = 0) {
  QPDF qpdf;
  qpdf.emptyPDF();
  QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox " + media + " /Rotate " + std::to_string(rotate) +
      " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
      " /Encoding /WinAnsiEncoding >> >> >> >>"));
  page.replaceKey("/Contents", qpdf.newStream(content));
  qpdf.addPage(page, false);
  QPDFWriter writer(qpdf, path.c_str());
  writer.write();
  return path;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Where the box of the first unit of `word` lies: its left and bottom, and its top.
struct Place {
  double left, bottom, right, top;
};
Place PlaceOf(const Read& read, const std::u16string& word) {
  const size_t at = read.text.find(word);
  EXPECT_NE(at, std::u16string::npos) << Narrow(read.text);
  if (at == std::u16string::npos) return {};
  const ASFixedRect& b = read.boxes[at];
  return {ToDouble(b.left), ToDouble(b.bottom), ToDouble(b.right), ToDouble(b.top)};
}

TEST(RendererText, ReadsTheTextWithBoxesInUserSpace) {
  TempFolder folder;
  // Text at (150, 300) in 12 pt on a media box that does not start at the origin, on pages
  // shown upright and turned: the boxes are in user space either way.
  for (int rotate : {0, 90}) {
    SCOPED_TRACE(rotate);
    const std::string path =
        OnePage(folder / ("page" + std::to_string(rotate) + ".pdf"), "[100 200 400 500]",
                "BT /F1 12 Tf 150 300 Td (Call 555-0142 now) Tj ET "
                "BT /F1 12 Tf 150 250 Td (Second line) Tj ET",
                rotate);
    Doc doc(path);
    Page page(doc, 0);
    const Read read = ReadPage(page);
    EXPECT_NE(read.text.find(u"Call 555-0142 now"), std::u16string::npos) << Narrow(read.text);
    EXPECT_NE(read.text.find(u"Second line"), std::u16string::npos);
    ASSERT_EQ(read.text.size(), read.boxes.size());
    const Place call = PlaceOf(read, u"Call");
    EXPECT_NEAR(call.left, 150, 0.5);
    // Descent to ascent around the baseline at 300.
    EXPECT_LT(call.bottom, 300.5);
    EXPECT_GT(call.top, 305);
    EXPECT_LT(call.top, 314);
    const Place second = PlaceOf(read, u"Second");
    EXPECT_NEAR(second.left, 150, 0.5);
    EXPECT_NEAR(call.bottom - second.bottom, 50, 0.5);
    // Every line end has a box on the page.
    for (size_t i = 0; i < read.text.size(); ++i) {
      EXPECT_GE(ToDouble(read.boxes[i].left), 100) << i;
      EXPECT_LE(ToDouble(read.boxes[i].top), 500) << i;
    }
  }
}

TEST(RendererText, ReadsEditsNotYetSavedAndRefusesUnknownFlags) {
  TempFolder folder;
  const std::string path =
      OnePage(folder / "edit.pdf", "[0 0 300 300]", "BT /F1 12 Tf 20 200 Td (Before) Tj ET");
  Doc doc(path);
  {
    Page page(doc, 0);
    EXPECT_EQ(Narrow(ReadPage(page).text).find("Before"), 0u);
    // The page's content replaced in the document, not saved.
    CosObj pageObj = impl::PDPageGetCosObj(page);
    const std::string now = "BT /F1 12 Tf 20 200 Td (After) Tj ET";
    ASStm source = qs::host::NewMemoryReadStream(now);
    const CosObj stream =
        impl::CosNewStream(doc.Cos(), true, source, 0, false, CosObj{}, CosObj{}, -1);
    impl::ASStmClose(source);
    impl::CosDictPut(pageObj, Atom("Contents"), stream);
    const std::string read = Narrow(ReadPage(page).text);
    EXPECT_NE(read.find("After"), std::string::npos) << read;
    EXPECT_EQ(read.find("Before"), std::string::npos) << read;
  }
  {
    // No annotations: no appearance text, and no error.
    Page page(doc, 0);
    EXPECT_TRUE(ReadPage(page, pdRendererTextAppearances).text.empty());
    EXPECT_EQ(ErrorOf([&] { ReadPage(page, 7); }), kASErrBadParameter);
  }
}

}  // namespace renderer_text_test
