// New image elements made from a JPEG (data/jpeg, made by make_jpeg_fixtures.py): the
// size, components and device colour space are the JPEG's whatever the caller claims, the
// JPEG's data is written unchanged into an image XObject (checked with pdfimages), an Adobe
// CMYK JPEG draws uninverted, and data that is no JPEG raises.
#include <fstream>

#include "as/Streams.h"

#include "ContentTestSupport.h"

namespace jpeg_image_test {

using namespace qs::test::content;

struct Jpeg {
  std::string name;
  int width = 0, height = 0, components = 0, adobe = 0;
  std::string data, samples;
};

std::vector<Jpeg> Jpegs() {
  std::ifstream manifest(Fixture("jpeg/jpegs.txt"));
  std::vector<Jpeg> jpegs;
  Jpeg j;
  while (manifest >> j.name >> j.width >> j.height >> j.components >> j.adobe) {
    j.data = Slurp(Fixture("jpeg/" + j.name + ".jpg"));
    j.samples = Slurp(Fixture("jpeg/" + j.name + ".samples"));
    jpegs.push_back(j);
  }
  return jpegs;
}

constexpr ASFixed kOne = 0x10000;

// As a caller placing a JPEG does: a 100 x 100 RGB claim, one DCTDecode filter, the data
// from a stream of the file's length.
PDEImage JpegElement(const std::string& data, const ASFixedMatrix& matrix) {
  PDEImageAttrs attrs{};
  attrs.width = 100;
  attrs.height = 100;
  attrs.bitsPerComponent = 8;
  PDEFilterArray filters{};
  filters.numFilters = 1;
  filters.spec[0].name = Atom("DCTDecode");
  PDEColorSpace space = impl::PDEColorSpaceCreateFromName(Atom("DeviceRGB"));
  ASStm stream = qs::host::NewMemoryReadStream(data);
  PDEImage image = nullptr;
  try {
    image = impl::PDEImageCreate(&attrs, sizeof attrs, &matrix, 0, space, nullptr, &filters, stream,
                                 nullptr, static_cast<ASUns32>(data.size()));
  } catch (...) {
    impl::ASStmClose(stream);
    impl::PDERelease(space);
    throw;
  }
  impl::ASStmClose(stream);
  impl::PDERelease(space);
  return image;
}

std::string Samples(PDEImage image) {
  std::string data(static_cast<size_t>(impl::PDEImageGetDataLen(image)), '\0');
  impl::PDEImageGetData(image, 0, reinterpret_cast<ASUns8*>(data.data()));
  return data;
}

TEST(JpegImage, TakesItsSizeAndComponentsFromTheJpegAndKeepsItsData) {
  const std::vector<Jpeg> jpegs = Jpegs();
  ASSERT_EQ(jpegs.size(), 3u);
  TempFolder folder;
  const std::string out = BlankPdf(folder / "blank.pdf", static_cast<int>(jpegs.size()));
  {
    Doc doc(out);
    for (size_t i = 0; i < jpegs.size(); ++i) {
      const Jpeg& j = jpegs[i];
      SCOPED_TRACE(j.name);
      PDEImage image = JpegElement(j.data, {100 * kOne, 0, 0, 100 * kOne, 270 * kOne, 72 * kOne});
      // Read before the image is in any document.
      PDEImageAttrs attrs{};
      impl::PDEImageGetAttrs(image, &attrs, sizeof attrs);
      EXPECT_EQ(std::vector<int>({attrs.width, attrs.height, attrs.bitsPerComponent,
                                  attrs.components, (attrs.flags & kPDEImageHaveDecode) != 0}),
                std::vector<int>({j.width, j.height, 8, j.components, j.adobe}));
      EXPECT_TRUE(Samples(image) == j.samples);
      Page page(doc, static_cast<ASInt32>(i));
      {
        PageContent content(page);
        impl::PDEContentAddElem(content, kPDEAfterLast, image);
        impl::PDERelease(image);
      }
      impl::PDPageSetPDEContent(page, nullptr);
      // Read again from the XObject it became.
      PageContent content(page);
      PDEImage written = impl::PDEContentGetElem(content, 0);
      EXPECT_TRUE(impl::PDEImageIsCosObj(written));
      EXPECT_TRUE(Samples(written) == j.samples);
    }
    SaveDoc(doc, folder / "jpegs.pdf");
  }
  ASSERT_TRUE(PassesQpdfCheck(folder / "jpegs.pdf"));
  QPDF written;
  written.processFile((folder / "jpegs.pdf").c_str());
  std::vector<std::string> data;
  for (QPDFObjectHandle page : written.getAllPages()) {
    auto xobjects = page.getKey("/Resources").getKey("/XObject").getDictAsMap();
    ASSERT_EQ(xobjects.size(), 1u);
    QPDFObjectHandle image = xobjects.begin()->second;
    EXPECT_TRUE(image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
    auto raw = image.getRawStreamData();
    data.emplace_back(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  }
  ASSERT_EQ(data.size(), jpegs.size());
  for (size_t i = 0; i < jpegs.size(); ++i) EXPECT_TRUE(data[i] == jpegs[i].data) << i;
  // pdfimages -list: page num type width height color comp bpc enc ...
  std::istringstream list(Shell("pdfimages -list " + Quote(folder / "jpegs.pdf")));
  std::string line;
  std::getline(list, line);
  std::getline(list, line);
  std::vector<std::string> rows;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    rows.push_back(width + " " + height + " " + color + " " + comp + " " + bpc + " " + enc);
  }
  EXPECT_EQ(rows, std::vector<std::string>(
                      {"41 19 gray 1 8 jpeg", "53 29 rgb 3 8 jpeg", "32 16 cmyk 4 8 jpeg"}));
  // The CMYK JPEG, stored inverted, draws its left half cyan and its right half white (not
  // inverted to black) over the 100-point square at (270, 72).
  const std::vector<Raster> pages = RenderPages(folder / "jpegs.pdf", "", 72);
  ASSERT_EQ(pages.size(), 3u);
  const Raster& cmyk = pages[2];
  const auto gray = [&](int x, int y) {
    return static_cast<int>(static_cast<unsigned char>(cmyk.gray[y * cmyk.width + x]));
  };
  const int y = 792 - 72 - 50;
  EXPECT_GT(gray(270 + 25, y), 100);  // cyan
  EXPECT_LT(gray(270 + 25, y), 230);
  EXPECT_GT(gray(270 + 75, y), 240);  // no ink
}

TEST(JpegImage, DataThatIsNoJpegRaises) {
  const ASFixedMatrix matrix{kOne, 0, 0, kOne, 0, 0};
  const std::string jpeg = Jpegs().at(1).data;
  for (const std::string& data :
       {std::string(), std::string(64, 'Z'), jpeg.substr(0, 20), std::string("\xFF\xD8\xFF\xD9")}) {
    SCOPED_TRACE(data.size());
    EXPECT_EQ(ErrorOf([&] { impl::PDERelease(JpegElement(data, matrix)); }), kPDErrDamaged);
  }
}

}  // namespace jpeg_image_test
