// The limits on decoded streams (cos/StreamLimits.h) on the decode bombs of
// data/hostile/make_stream_bombs.py: a stream is decoded no further than its limit (or than
// its use needs), never inflated whole; a JPEG 2000 image is held to the size its
// codestream declares before it is decoded or drawn.
#include <qpdf/QPDF.hh>

#include "ContentTestSupport.h"
#include "content/PageContent.h"
#include "cos/BoundedSink.h"
#include "cos/JpxHeader.h"
#include "render/PageRender.h"

namespace stream_limits_test {

using namespace qs::test::content;
namespace cos = qs::host::cos;

TEST(StreamLimits, LimitsReadAsPeopleReadThem) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {cos::kContentStreamLimit, "256 MB"},
      {cos::kFontProgramLimit, "64 MB"},
      {cos::kImageSampleLimit, "2 GB"},
      {INT32_MAX, "2 GB"},
      {1536, "1.5 kB"},
      {100, "100 bytes"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(cos::LimitText(bytes), text) << bytes;
}

// The font program of bomb-font.pdf inflates to 2.25 GB; its page's content is a few bytes.
TEST(StreamLimits, DecodingStopsAtTheLimit) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(Fixture("hostile/bomb-font.pdf").c_str());
  QPDFObjectHandle bomb = qpdf.getObjectByID(7, 0);
  try {
    cos::DecodeBounded(bomb, 1 << 20);
    ADD_FAILURE() << "no StreamTooLarge";
  } catch (const cos::StreamTooLarge& e) {
    EXPECT_EQ(e.Limit(), 1u << 20);
    EXPECT_STREQ(e.what(), "the data decodes to more than 1 MB");
  }
  EXPECT_EQ(cos::DecodePrefix(bomb, 1000), std::string(1000, '\0'));
  EXPECT_TRUE(cos::DecodesPast(bomb, cos::kFontProgramLimit));
  EXPECT_EQ(cos::DecodedCount(bomb, 5000), 5001u);
  // Data within the limit comes whole, as qpdf decodes it.
  QPDFObjectHandle content = qpdf.getObjectByID(4, 0);
  const auto buffer = content.getStreamData(qpdf_dl_generalized);
  const std::string whole(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  EXPECT_EQ(cos::DecodeBounded(content, whole.size()), whole);
  EXPECT_FALSE(cos::DecodesPast(content, whole.size()));
  EXPECT_EQ(cos::DecodedCount(content, 1 << 20), whole.size());
  std::string data = "before";
  EXPECT_THROW(cos::AppendDecodedBounded(content, data, whole.size()), cos::StreamTooLarge);
  EXPECT_EQ(data, "before");
}

// An image's samples are decoded as far as its size needs: 1 MB of the 5 GB its data inflates
// to. A width no image has is refused before anything is decoded, saying so, and so is a JPEG
// 2000 image whose codestream declares another size than its dictionary, or samples past the
// limit (its dictionary says the same).
TEST(StreamLimits, ImagesAreDecodedOnlyAsFarAsTheirSizeNeeds) {
  const struct {
    const char* file;
    ASInt32 samples;   // the length given; -1 when it raises
    ASErrorCode code;  // what it raises with
    const char* why;   // the start of it
  } cases[] = {
      {"hostile/bomb-image.pdf", 1000 * 1000, 0, ""},
      {"hostile/image-too-wide.pdf", -1, kASErrUnsupported,
       "the image is too wide (177956970 samples"},
      {"hostile/jpx-larger-than-dict.pdf", -1, kPDErrDamaged,
       "image /Im: the image data cannot be decoded: JPEG 2000: the codestream declares 40000 x "
       "40000 samples, the image 100 x 100"},
      {"hostile/jpx-too-large.pdf", -1, kASErrUnsupported,
       "image /Im: the image is too large: its samples would take more than 2 GB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Doc doc(Fixture(c.file));
    Page page(doc, 0);
    PageContent content(page);
    PDEImage image = nullptr;
    for (ASInt32 k = 0; k < impl::PDEContentGetNumElems(content); ++k) {
      PDEElement e = impl::PDEContentGetElem(content, k);
      if (impl::PDEObjectGetType(reinterpret_cast<PDEObject>(e)) == kPDEImage) image = e;
    }
    ASSERT_NE(image, nullptr);
    try {
      EXPECT_EQ(impl::PDEImageGetDataLen(image), c.samples);
    } catch (const HostError& e) {
      EXPECT_EQ(c.samples, -1) << e.what();
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

// The size marker of a JPEG 2000 image, read without decoding it: in a JP2 file (the images
// of data/images, which Pillow wrote through openjpeg) and in a bare codestream; data that
// holds none, or holds it cut short, says so.
TEST(StreamLimits, JpxHeadersAreReadBeforeAnythingIsDecoded) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(Fixture("images/images.pdf").c_str());
  int read = 0;
  for (QPDFObjectHandle object : qpdf.getAllObjects()) {
    if (!object.isStream() || !object.getDict().getKey("/Filter").isNameAndEquals("/JPXDecode"))
      continue;
    QPDFObjectHandle dict = object.getDict();
    cos::JpxHeader header;
    std::string why;
    ASSERT_TRUE(cos::ReadJpxHeader(cos::CodecInput(object, 1 << 20), header, why)) << why;
    EXPECT_EQ(static_cast<long long>(header.width), dict.getKey("/Width").getIntValue());
    EXPECT_EQ(static_cast<long long>(header.height), dict.getKey("/Height").getIntValue());
    EXPECT_EQ(header.bitsPerComponent, 8u);
    EXPECT_TRUE(header.components == 1 || header.components == 3 || header.components == 4);
    ++read;
  }
  EXPECT_EQ(read, 3);

  Doc doc(Fixture("hostile/jpx-too-large.pdf"));
  QPDF& file = *doc.get()->cos->qpdf;
  const std::string codestream = cos::CodecInput(file.getObjectByID(5, 0), 1 << 20);
  cos::JpxHeader header;
  std::string why;
  ASSERT_TRUE(cos::ReadJpxHeader(codestream, header, why)) << why;
  EXPECT_EQ(header.width, 50000u);
  EXPECT_EQ(header.height, 50000u);
  EXPECT_EQ(header.components, 1u);
  EXPECT_EQ(header.SampleBytes(), 2500000000u);
  const struct {
    std::string data;
    const char* why;
  } bad[] = {
      {"", "the data starts with no codestream"},
      {codestream.substr(0, 30), "the codestream's size marker is cut short"},
      {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) + std::string("\0\0\0\x14"
                                                                 "ftypjp2 ",
                                                                 12),
       "a box of the JP2 file runs past its end"},
      {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12), "the JP2 file has no codestream box"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(cos::ReadJpxHeader(b.data, header, why));
    EXPECT_EQ(why, b.why);
  }
}

// The one-page copy handed to the renderer leaves out a JPEG 2000 image whose codestream
// declares more samples than its dictionary (poppler would make room for 40,000 x 40,000),
// and says so; the rest of the page is drawn.
TEST(StreamLimits, TheRendererIsHandedNoJpxImageLargerThanItsDictionary) {
  Doc doc(Fixture("hostile/jpx-larger-than-dict.pdf"));
  Page page(doc, 0);
  const std::string one = qs::host::render::PageRender::OnePagePdf(page);
  EXPECT_EQ(one.find("/JPXDecode"), std::string::npos);
  const auto state = qs::host::content::DocContent::Of(*doc.get()->cos);
  const std::vector<std::string>& warnings = state->Warnings();
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "page 1: a JPEG 2000 image is left out: its codestream declares 40000 x "
                      "40000 samples, its dictionary 100 x 100"),
            warnings.end());
  TempFolder folder;
  std::ofstream(folder / "one.pdf", std::ios::binary) << one;
  const std::vector<Raster> pages = RenderPages(folder / "one.pdf", "", 72);
  ASSERT_EQ(pages.size(), 1u);
  const auto gray = [&](int x, int y) {
    return static_cast<unsigned char>(pages[0].gray[static_cast<size_t>(y * pages[0].width + x)]);
  };
  EXPECT_EQ(gray(30, 170), 0);    // the square
  EXPECT_EQ(gray(140, 60), 255);  // no image
}

// A document whose cross-reference stream decodes past what its entries take does not open,
// whichever way the stream is reached (startxref, a newer section's /Prev, a table's
// /XRefStm): refused before qpdf, which decodes it whole, reads the file.
TEST(StreamLimits, CrossReferenceStreamsPastTheirEntriesAreRefused) {
  for (const char* file : {"bomb-xref.pdf", "bomb-xref-prev.pdf", "bomb-xrefstm.pdf"}) {
    SCOPED_TRACE(file);
    try {
      Doc doc(Fixture(std::string("hostile/") + file));
      ADD_FAILURE() << "the document opened";
    } catch (const HostError& e) {
      EXPECT_EQ(e.Code(), kPDErrDamaged);
      EXPECT_NE(e.Detail().find(std::string(file) +
                                ": cross-reference stream 5 decodes to more than 1 MB (its "
                                "entries take 42 bytes)"),
                std::string::npos)
          << e.Detail();
    }
  }
}

// Content past its limit fails the page, naming it; a document whose object stream decodes
// past its limit does not open.
TEST(StreamLimits, ContentAndObjectStreamsPastTheirLimitsAreRefused) {
  {
    Doc doc(Fixture("hostile/bomb-content.pdf"));
    Page page(doc, 0);
    try {
      impl::PDPageAcquirePDEContent(page, nullptr);
      impl::PDPageReleasePDEContent(page, nullptr);
      ADD_FAILURE() << "the content was read";
    } catch (const HostError& e) {
      EXPECT_EQ(e.Code(), kPDErrDamaged);
      EXPECT_EQ(e.Detail(), "page 1: content larger than 256 MB");
    }
  }
  try {
    Doc doc(Fixture("hostile/bomb-objstm.pdf"));
    ADD_FAILURE() << "the document opened";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kPDErrDamaged);
    EXPECT_NE(e.Detail().find("object stream 5 decodes to more than 256 MB"), std::string::npos)
        << e.Detail();
  }
}

}  // namespace stream_limits_test
