// Image samples of every filter and colour space (data/images, made by
// make_image_fixtures.py and checked there against PIL and pdfimages): the decoded samples
// are the image's pixels, an image given its own samples draws the same page, and data
// that cannot be decoded raises instead of giving samples.
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "ContentTestSupport.h"

namespace image_samples_test {

using namespace qs::test::content;

struct ImageCase {
  int page = 0;
  std::string name;
  int width = 0, height = 0, bitsPerComponent = 0, components = 0;
  std::string samples, opacity;
};

std::vector<ImageCase> Cases() {
  std::ifstream manifest(Fixture("images/images.txt"));
  std::vector<ImageCase> cases;
  ImageCase c;
  std::string samplesFile, opacityFile;
  while (manifest >> c.page >> c.name >> c.width >> c.height >> c.bitsPerComponent >>
         c.components >> samplesFile >> opacityFile) {
    c.samples = Slurp(Fixture("images/" + samplesFile));
    c.opacity = opacityFile == "-" ? "" : Slurp(Fixture("images/" + opacityFile));
    cases.push_back(c);
  }
  return cases;
}

std::string Samples(PDEImage image) {
  std::string data(static_cast<size_t>(impl::PDEImageGetDataLen(image)), '\0');
  impl::PDEImageGetData(image, 0, reinterpret_cast<ASUns8*>(data.data()));
  return data;
}

TEST(ImageSamples, EveryFilterAndColourSpaceDecodesToItsPixels) {
  const std::vector<ImageCase> cases = Cases();
  ASSERT_EQ(cases.size(), 30u);
  Doc doc(Fixture("images/images.pdf"));
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(doc, c.page);
    PageContent content(page);
    ASSERT_EQ(impl::PDEContentGetNumElems(content), 1);
    PDEImage image = impl::PDEContentGetElem(content, 0);
    PDEImageAttrs attrs{};
    impl::PDEImageGetAttrs(image, &attrs, sizeof attrs);
    EXPECT_EQ(
        std::vector<int>({attrs.width, attrs.height, attrs.bitsPerComponent, attrs.components}),
        std::vector<int>({c.width, c.height, c.bitsPerComponent, c.components}));
    std::string samples;
    try {
      samples = Samples(image);
    } catch (const HostError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_EQ(samples.size(), c.samples.size());
    EXPECT_TRUE(samples == c.samples) << "the samples differ from " << c.name << ".samples";
  }
}

// Each image replaced by a new image of its own decoded samples (written Flate-compressed,
// a JPX image's opacity channel as a soft mask) draws the same pages under pdftoppm.
TEST(ImageSamples, AnImageGivenItsOwnSamplesDrawsTheSamePage) {
  TempFolder folder;
  const std::string out = folder / "replaced.pdf";
  {
    Doc doc(Fixture("images/images.pdf"));
    for (const ImageCase& c : Cases()) {
      Page page(doc, c.page);
      {
        PageContent content(page);
        PDEImage image = impl::PDEContentGetElem(content, 0);
        const std::string samples = Samples(image);
        PDEImage copy =
            impl::PDEImageCreateFromImage(image, reinterpret_cast<const ASUns8*>(samples.data()),
                                          static_cast<ASInt32>(samples.size()));
        impl::PDEContentAddElem(content, 0, copy);
        impl::PDERelease(copy);
        impl::PDEContentRemoveElem(content, 0);
      }
      impl::PDPageSetPDEContent(page, nullptr);
    }
    SaveDoc(doc, out);
  }
  ASSERT_TRUE(PassesQpdfCheck(out));
  // No filter but Flate is left.
  QPDF written;
  written.processFile(out.c_str());
  for (QPDFObjectHandle object : written.getAllObjects())
    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
      QPDFObjectHandle filter = object.getDict().getKey("/Filter");
      EXPECT_TRUE(filter.isNull() || filter.isNameAndEquals("/FlateDecode")) << filter.unparse();
    }
  const std::vector<Raster> before = RenderPages(Fixture("images/images.pdf"), "", 72);
  const std::vector<Raster> after = RenderPages(out, "", 72);
  ASSERT_EQ(before.size(), after.size());
  const std::vector<ImageCase> cases = Cases();
  for (size_t i = 0; i < before.size(); ++i) {
    // poppler draws a JPX image's opacity channel (/SMaskInData) unlike a soft mask of the
    // same samples; the soft mask written is checked against PIL's alpha instead.
    if (!cases[i].opacity.empty()) {
      QPDFObjectHandle page = QPDFPageDocumentHelper(written).getAllPages()[i].getObjectHandle();
      auto xobjects = page.getKey("/Resources").getKey("/XObject").getDictAsMap();
      ASSERT_EQ(xobjects.size(), 1u);
      QPDFObjectHandle mask = xobjects.begin()->second.getDict().getKey("/SMask");
      ASSERT_TRUE(mask.isStream()) << cases[i].name;
      auto data = mask.getStreamData();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
                cases[i].opacity);
      continue;
    }
    EXPECT_EQ(PixelDifference(before[i], after[i]), 0) << cases[i].name;
  }
}

// Data each codec refuses raises kPDErrDamaged (never samples); a filter the host has no
// decoder for raises kASErrUnsupported.
TEST(ImageSamples, UndecodableDataRaises) {
  struct Broken {
    int page;  // a page of images.pdf whose image gets the data and keys below
    std::string data;
    std::string keys;  // replace the image's filter entries
    ASErrorCode code;
  };
  const std::string garbage(64, '\x5A');
  const std::string zeros(64, '\0');  // no valid fax code
  const std::vector<Broken> cases = {
      {0, garbage, "/Filter /FlateDecode", kPDErrDamaged},
      {0, std::string(10, '\0'), "", kPDErrDamaged},  // too short for its size
      {14, garbage, "/Filter /DCTDecode", kPDErrDamaged},
      {17, garbage, "/Filter /JPXDecode", kPDErrDamaged},
      {21, garbage, "/Filter /JBIG2Decode", kPDErrDamaged},
      {22, zeros, "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 37 >>", kPDErrDamaged},
      {22, zeros, "/Filter /CCITTFaxDecode /DecodeParms << /K 0 /EndOfLine true /Columns 37 >>",
       kPDErrDamaged},
      {22, garbage.substr(0, 3), "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 37 >>",
       kPDErrDamaged},
      {0, garbage, "/Filter /Crypt", kASErrUnsupported},
      {14, garbage, "/Filter [/DCTDecode /FlateDecode]", kASErrUnsupported},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.keys);
    Doc doc(Fixture("images/images.pdf"));
    Page page(doc, b.page);
    PageContent content(page);
    PDEImage image = impl::PDEContentGetElem(content, 0);
    QPDFObjectHandle stream = static_cast<PDEImageRec*>(image)->xobject.object;
    QPDFObjectHandle dict = QPDFObjectHandle::parse("<< " + b.keys + " >>");
    stream.replaceStreamData(b.data, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
    EXPECT_EQ(ErrorOf([&] { impl::PDEImageGetDataLen(image); }), b.code);
  }
}

// Sizes in an image's dictionary that no samples can meet raise before any codec is asked
// for them: kPDErrDamaged for a size no image has, kASErrUnsupported for samples past the
// 2 GB the host's image calls count in (never an allocation toward them, nor an exception
// that is not the host's).
TEST(ImageSamples, SizesNoSamplesCanMeetRaise) {
  struct Hostile {
    int page;          // a page of images.pdf whose image dictionary takes the keys below
    std::string keys;  // merged into the image's dictionary
    ASErrorCode code;
  };
  const std::string wide = "/Width 1048576 /Height 1048576";
  const std::vector<Hostile> cases = {
      {22, "/Height -1", kPDErrDamaged},  // CCITT group 4 with /Rows 23
      {21, "/Height -1", kPDErrDamaged},  // JBIG2
      {0, "/Width 0", kPDErrDamaged},
      {0, "/Width 1000000000000.5", kASErrUnsupported},
      {0, "/Height -4000000000000000", kPDErrDamaged},
      {0, "/Width 2147483647 /Height 2147483647", kASErrUnsupported},
      {6, "/Width 65536 /Height 65536", kASErrUnsupported},  // 16-bit RGB: 24 GB
      {22, wide + " /DecodeParms << /K -1 /Columns 1048576 /Rows 1048576 >>", kASErrUnsupported},
      {21, wide, kASErrUnsupported},
      // Rows the fax data is said to hold past the image's height are not decoded.
      {22, "/DecodeParms << /K -1 /Columns 37 /Rows 2147483647 >>", kASErrNone},
  };
  for (const Hostile& h : cases) {
    SCOPED_TRACE(std::to_string(h.page) + ": " + h.keys);
    Doc doc(Fixture("images/images.pdf"));
    Page page(doc, h.page);
    PageContent content(page);
    PDEImage image = impl::PDEContentGetElem(content, 0);
    QPDFObjectHandle dict = static_cast<PDEImageRec*>(image)->xobject.object.getDict();
    for (const auto& [key, value] : QPDFObjectHandle::parse("<< " + h.keys + " >>").ditems())
      dict.replaceKey(key, value);
    ASErrorCode code = kASErrNone;
    try {
      code = ErrorOf([&] { impl::PDEImageGetDataLen(image); });
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a host error: " << e.what();
      continue;
    }
    EXPECT_EQ(code, h.code);
  }
}

}  // namespace image_samples_test
