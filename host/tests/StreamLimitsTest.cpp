// The limits on decoded streams (cos/StreamLimits.h) on the decode bombs of
// data/hostile/make_stream_bombs.py: a stream is decoded no further than its limit (or than
// its use needs), never inflated whole.
#include <qpdf/QPDF.hh>

#include "ContentTestSupport.h"
#include "cos/BoundedSink.h"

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
// to. A width no image has is refused before anything is decoded, saying so.
TEST(StreamLimits, ImagesAreDecodedOnlyAsFarAsTheirSizeNeeds) {
  const struct {
    const char* file;
    ASInt32 samples;  // the length given; -1 when it raises
    const char* why;  // the start of what it raises with
  } cases[] = {
      {"hostile/bomb-image.pdf", 1000 * 1000, ""},
      {"hostile/image-too-wide.pdf", -1, "the image is too wide (177956970 samples"},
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
      EXPECT_EQ(e.Code(), kASErrUnsupported);
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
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
