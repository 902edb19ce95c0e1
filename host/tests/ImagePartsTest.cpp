// What a new image takes over from an old one: the old image's colour space (every family
// of data/images), its soft mask and its clip; a new image given both draws the page as the
// old one did.
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include "ContentTestSupport.h"

namespace image_parts_test {

using namespace qs::test::content;

TEST(ImageParts, ColourSpaceOfEveryFamily) {
  const std::map<std::string, std::pair<std::string, int>> expected = {
      {"flate-gray8", {"DeviceGray", 1}},
      {"flate-rgb16", {"DeviceRGB", 3}},
      {"runlength-cmyk8", {"DeviceCMYK", 4}},
      {"iccbased-rgb8", {"ICCBased", 3}},
      {"indexed4", {"Indexed", 1}},
      {"separation8", {"Separation", 1}},
      {"devicen8", {"DeviceN", 3}},
      {"lab8", {"Lab", 3}},
      {"jpx-gray-no-colorspace", {"DeviceGray", 1}},
      {"imagemask", {"", 0}}};
  std::ifstream manifest(Fixture("images/images.txt"));
  Doc doc(Fixture("images/images.pdf"));
  std::string line;
  size_t seen = 0;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    int page = 0;
    std::string name;
    fields >> page >> name;
    const auto want = expected.find(name);
    if (want == expected.end()) continue;
    SCOPED_TRACE(name);
    ++seen;
    Page p(doc, page);
    PageContent content(p);
    PDEColorSpace space = impl::PDEImageGetColorSpace(impl::PDEContentGetElem(content, 0));
    if (want->second.second == 0) {
      EXPECT_EQ(space, nullptr);
      continue;
    }
    ASSERT_NE(space, nullptr);
    EXPECT_STREQ(impl::ASAtomGetString(impl::PDEColorSpaceGetName(space)),
                 want->second.first.c_str());
    EXPECT_EQ(impl::PDEColorSpaceGetNumComps(space), want->second.second);
  }
  EXPECT_EQ(seen, expected.size());
}

// A page drawing a 4 x 4 RGB image XObject with a soft mask (a gradient), clipped to its
// left half, over a grey background; then an inline RGB image.
std::string MaskedPdf(const std::string& path) {
  QPDF qpdf;
  qpdf.emptyPDF();
  std::string rgb, alpha;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      rgb += {static_cast<char>(x * 80), static_cast<char>(200 - y * 50), static_cast<char>(90)};
      alpha += static_cast<char>(40 + x * 70);
    }
  QPDFObjectHandle mask = qpdf.newStream(alpha);
  mask.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  for (const char* keys : {"<< /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8 >>"})
    for (auto& [k, v] : QPDFObjectHandle::parse(keys).ditems()) mask.getDict().replaceKey(k, v);
  QPDFObjectHandle image = qpdf.newStream(rgb);
  for (auto& [k, v] : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 4 "
                                              "/Height 4 /ColorSpace /DeviceRGB "
                                              "/BitsPerComponent 8 >>")
                          .ditems())
    image.getDict().replaceKey(k, v);
  image.getDict().replaceKey("/SMask", mask);
  QPDFObjectHandle page =
      qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
  resources.getKey("/XObject").replaceKey("/Im1", image);
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents",
                  qpdf.newStream("0.5 g 0 0 200 200 re f\n"
                                 "q 20 20 60 160 re W n q 160 0 0 160 20 20 cm /Im1 Do Q Q\n"
                                 "q 20 0 0 10 150 5 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx "
                                 "ID FF000000FF00> EI Q\n"));
  qpdf.addPage(page, false);
  QPDFWriter writer(qpdf, path.c_str());
  writer.write();
  return path;
}

std::string Samples(PDEImage image) {
  std::string data(static_cast<size_t>(impl::PDEImageGetDataLen(image)), '\0');
  impl::PDEImageGetData(image, 0, reinterpret_cast<ASUns8*>(data.data()));
  return data;
}

// The old image's samples as a new inline image (PDEImageCreate) that takes the old one's
// soft mask and clip: it becomes an image XObject naming the same mask, and the page draws
// as before. Without either the page draws differently (so both are seen).
TEST(ImageParts, ANewImageTakesTheSoftMaskAndClip) {
  TempFolder folder;
  const std::string in = MaskedPdf(folder / "masked.pdf");
  const std::vector<Raster> before = RenderPages(in, "", 72);
  ASSERT_EQ(before.size(), 1u);
  struct Variant {
    bool mask, clip;
  };
  for (const Variant v : {Variant{true, true}, Variant{false, true}, Variant{true, false}}) {
    SCOPED_TRACE(std::string(v.mask ? "mask " : "") + (v.clip ? "clip" : ""));
    const std::string out = folder / "replaced.pdf";
    {
      Doc doc(in);
      Page page(doc, 0);
      {
        PageContent content(page);
        ASSERT_EQ(impl::PDEContentGetNumElems(content), 3);
        // Held past its removal from the content below (the new image takes its place).
        PDEImage old = impl::PDEContentGetElem(content, 1);
        impl::PDEAcquire(old);
        PDEImage inlineImage = impl::PDEContentGetElem(content, 2);
        EXPECT_EQ(impl::PDEImageGetSMask(inlineImage), nullptr);
        EXPECT_STREQ(impl::ASAtomGetString(
                         impl::PDEColorSpaceGetName(impl::PDEImageGetColorSpace(inlineImage))),
                     "DeviceRGB");
        PDEImage mask = impl::PDEImageGetSMask(old);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(impl::PDEImageGetDataLen(mask), 16);
        PDEImageAttrs attrs{};
        impl::PDEImageGetAttrs(old, &attrs, sizeof attrs);
        ASFixedMatrix matrix{};
        impl::PDEElementGetMatrix(old, &matrix);
        const std::string samples = Samples(old);
        PDEImage made = impl::PDEImageCreate(
            &attrs, sizeof attrs, &matrix, 0, impl::PDEImageGetColorSpace(old), nullptr, nullptr,
            nullptr, reinterpret_cast<const ASUns8*>(samples.data()),
            static_cast<ASUns32>(samples.size()));
        if (v.mask) impl::PDEImageSetSMask(made, mask);
        if (v.clip) impl::PDEElementSetClip(made, impl::PDEElementGetClip(old));
        EXPECT_EQ(impl::PDEImageGetSMask(made) != nullptr, v.mask);
        EXPECT_EQ(impl::PDEElementGetClip(made) != nullptr, v.clip);
        EXPECT_TRUE(Samples(made) == samples);
        impl::PDEContentAddElem(content, 1, made);
        impl::PDERelease(made);
        impl::PDEContentRemoveElem(content, 1);
        // A soft mask must be an image XObject.
        EXPECT_EQ(ErrorOf([&] { impl::PDEImageSetSMask(old, inlineImage); }), kASErrBadParameter);
        impl::PDERelease(old);
      }
      impl::PDPageSetPDEContent(page, nullptr);
      SaveDoc(doc, out);
    }
    ASSERT_TRUE(PassesQpdfCheck(out));
    const std::vector<Raster> after = RenderPages(out, "", 72);
    ASSERT_EQ(after.size(), 1u);
    if (!v.mask || !v.clip) {
      EXPECT_GT(PixelDifference(before[0], after[0]), 0.01);
      continue;
    }
    EXPECT_EQ(PixelDifference(before[0], after[0]), 0);
    QPDF written;
    written.processFile(out.c_str());
    QPDFObjectHandle page = written.getAllPages().at(0);
    auto xobjects = page.getKey("/Resources").getKey("/XObject").getDictAsMap();
    ASSERT_EQ(xobjects.size(), 1u);
    QPDFObjectHandle image = xobjects.begin()->second;
    ASSERT_TRUE(image.getDict().getKey("/SMask").isStream());
    EXPECT_EQ(image.getDict().getKey("/SMask").getDict().getKey("/Width").getIntValue(), 4);
  }
}

// An image made to draw another image XObject of the same size (as the redaction gives every
// drawing of an image its one redacted copy) draws it where the old one was, with the old
// one's clip: the clipped part of the page shows the other image, the rest stays as it was,
// and the old image is left as it is. An inline model, an image of another size, an object
// that is no image and one of another document are refused.
TEST(ImageParts, AnImageMadeToDrawAnotherXObjectTakesTheOldOnesPlace) {
  TempFolder folder;
  const std::string in = folder / "others.pdf";
  {
    // The masked page, and two images that nothing draws: a black one of the same size and
    // a smaller one.
    QPDF qpdf;
    qpdf.processFile(MaskedPdf(folder / "masked.pdf").c_str());
    QPDFObjectHandle images = QPDFObjectHandle::newArray();
    for (int size : {4, 2}) {
      QPDFObjectHandle image =
          qpdf.newStream(std::string(static_cast<size_t>(size * size * 3), '\0'));
      for (auto& [k, v] : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /ColorSpace "
                                                  "/DeviceRGB /BitsPerComponent 8 >>")
                              .ditems())
        image.getDict().replaceKey(k, v);
      image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(size));
      image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(size));
      images.appendItem(image);
    }
    qpdf.getRoot().replaceKey("/QSImages", images);
    QPDFWriter writer(qpdf, in.c_str());
    writer.write();
  }
  const std::vector<Raster> before = RenderPages(in, "", 72);
  ASSERT_EQ(before.size(), 1u);
  const std::string out = folder / "drawn.pdf";
  {
    Doc doc(in);
    Doc other(in);
    const CosObj images = impl::CosDictGet(impl::CosDocGetRoot(doc.Cos()), Atom("QSImages"));
    const CosObj black = impl::CosArrayGet(images, 0);
    const CosObj smaller = impl::CosArrayGet(images, 1);
    const CosObj elsewhere =
        impl::CosArrayGet(impl::CosDictGet(impl::CosDocGetRoot(other.Cos()), Atom("QSImages")), 0);
    Page page(doc, 0);
    {
      PageContent content(page);
      PDEImage old = impl::PDEContentGetElem(content, 1);
      PDEImage inlineImage = impl::PDEContentGetElem(content, 2);
      const CosObj original = impl::PDEImageGetCosObj(old);
      for (const auto& [model, image] :
           {std::pair{inlineImage, black}, std::pair{old, smaller},
            std::pair{old, impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Contents"))},
            std::pair{old, elsewhere}})
        EXPECT_EQ(ErrorOf([&] { impl::PDEImageCreateWithCosObj(model, image); }),
                  kASErrBadParameter);
      PDEImage made = impl::PDEImageCreateWithCosObj(old, black);
      EXPECT_TRUE(impl::CosObjEqual(impl::PDEImageGetCosObj(made), black));
      EXPECT_TRUE(impl::CosObjEqual(impl::PDEImageGetCosObj(old), original));
      ASFixedMatrix was{}, is{};
      impl::PDEElementGetMatrix(old, &was);
      impl::PDEElementGetMatrix(made, &is);
      EXPECT_EQ(std::memcmp(&was, &is, sizeof was), 0);
      EXPECT_NE(impl::PDEElementGetClip(made), nullptr);
      EXPECT_EQ(impl::PDEImageGetSMask(made), nullptr);
      impl::PDEContentAddElem(content, 1, made);
      impl::PDERelease(made);
      impl::PDEContentRemoveElem(content, 1);
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  ASSERT_TRUE(PassesQpdfCheck(out));
  const std::vector<Raster> after = RenderPages(out, "", 72);
  ASSERT_EQ(after.size(), 1u);
  const Raster& a = after[0];
  const Raster& b = before[0];
  ASSERT_EQ(a.width, 200);
  ASSERT_EQ(a.height, 200);
  int black = 0, changedOutside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const auto at = static_cast<size_t>(y * 200 + x);
      if (x >= 22 && x < 78 && y >= 22 && y < 178) {
        black += a.gray[at] == 0 ? 1 : 0;
      } else if ((x < 18 || x >= 82 || y < 18 || y >= 182) && a.gray[at] != b.gray[at]) {
        ++changedOutside;
      }
    }
  EXPECT_EQ(black, 56 * 156);
  EXPECT_EQ(changedOutside, 0);
}

// A clip made of two rectangle paths clips an element to their intersection; only a clip
// made so takes steps, and only paths become steps.
TEST(ImageParts, AClipMadeOfPathsClipsToTheirIntersection) {
  TempFolder folder;
  const std::string in = MaskedPdf(folder / "masked.pdf");
  const std::string out = folder / "clipped.pdf";
  {
    Doc doc(in);
    Page page(doc, 0);
    {
      PageContent content(page);
      PDEElement background = impl::PDEContentGetElem(content, 0);  // grey over the page
      PDEClip clip = impl::PDEClipCreate();
      EXPECT_EQ(impl::PDEClipGetNumElems(clip), 0);
      const std::vector<std::array<ASFixed, 5>> rects = {{kPDERect, 0, 0, 100 << 16, 200 << 16},
                                                         {kPDERect, 0, 0, 200 << 16, 100 << 16}};
      for (const auto& rect : rects) {
        PDEPath path = impl::PDEPathCreate();
        impl::PDEPathSetData(path, rect.data(), sizeof rect);
        impl::PDEClipAddElem(clip, kPDEAfterLast, path);
        impl::PDERelease(path);
      }
      EXPECT_EQ(impl::PDEClipGetNumElems(clip), 2);
      impl::PDEElementSetClip(background, clip);
      PDEElement image = impl::PDEContentGetElem(content, 1);
      EXPECT_EQ(ErrorOf([&] { impl::PDEClipAddElem(clip, kPDEAfterLast, image); }),
                kASErrUnsupported);
      PDEPath path = impl::PDEPathCreate();
      EXPECT_EQ(ErrorOf([&] { impl::PDEClipAddElem(impl::PDEElementGetClip(image), 0, path); }),
                kASErrUnsupported);
      impl::PDERelease(path);
      impl::PDERelease(clip);
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  ASSERT_TRUE(PassesQpdfCheck(out));
  const std::vector<Raster> after = RenderPages(out, "", 72);
  ASSERT_EQ(after.size(), 1u);
  const Raster& r = after[0];
  const auto gray = [&](int x, int y) {
    return static_cast<unsigned char>(r.gray[static_cast<size_t>(r.height - 1 - y) * r.width + x]);
  };
  EXPECT_NEAR(gray(10, 10), 128, 8) << "inside both rectangles";
  EXPECT_EQ(gray(190, 10), 255) << "outside the first";
  EXPECT_EQ(gray(10, 190), 255) << "outside the second";
}

}  // namespace image_parts_test
