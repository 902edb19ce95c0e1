// Cos streams: new streams from decoded data are encoded with their dictionary's filters,
// data already encoded is kept, and every stream reads back decoded.
#include "PdfTestSupport.h"
#include "pd/PDImpl.h"

namespace cos_stream_test {

using namespace qs::test::pdf;

CosObj NewStream(CosDoc cos, const std::string& data, CosObj attributes, bool encoded,
                 ASInt32 start = 0, ASInt32 length = -1) {
  ASStm source = qs::host::NewMemoryReadStream(data);
  try {
    CosObj stream =
        impl::CosNewStream(cos, true, source, start, encoded, attributes, CosObj{}, length);
    impl::ASStmClose(source);
    return stream;
  } catch (...) {
    impl::ASStmClose(source);
    throw;
  }
}

std::string Read(CosObj stream, CosStreamOpenMode mode) {
  ASStm stm = impl::CosStreamOpenStm(stream, mode);
  std::string data = qs::host::ReadAll(stm);
  impl::ASStmClose(stm);
  return data;
}

CosObj FilterDict(CosDoc cos, std::initializer_list<const char*> filters) {
  CosObj dict = impl::CosNewDict(cos, false, 1);
  CosObj array = impl::CosNewArray(cos, false, 2);
  for (const char* filter : filters)
    impl::CosArrayInsert(array, impl::CosArrayLength(array),
                         impl::CosNewName(cos, false, Atom(filter)));
  impl::CosDictPut(dict, Atom("Filter"), array);
  return dict;
}

TEST(CosStreams, DecodedDataIsEncodedWithTheDictionaryFilters) {
  TempFolder temp;
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i % 7 == 0 ? 0 : 'a' + i % 26);
  Doc doc(impl::PDDocCreate());
  CosDoc cos = doc.Cos();
  const struct {
    std::initializer_list<const char*> filters;
    const char* rawStart;  // how the raw data begins, when it is text
  } cases[] = {
      {{"FlateDecode"}, nullptr},
      {{"ASCIIHexDecode"}, "00626364"},
      {{"ASCII85Decode", "FlateDecode"}, nullptr},
      {{"RunLengthDecode"}, nullptr},
      {{"AHx", "RL"}, nullptr},
  };
  CosObj holder = impl::CosNewArray(cos, true, 5);
  impl::CosDictPut(impl::CosDocGetRoot(cos), Atom("QSStreams"), holder);
  for (const auto& c : cases) {
    CosObj attributes = FilterDict(cos, c.filters);
    CosObj stream = NewStream(cos, data, attributes, false);
    // The stream's dictionary is a copy of the attributes (one set may serve many streams).
    EXPECT_NE(impl::CosStreamDict(stream), attributes);
    CosObj filters = impl::CosDictGet(impl::CosStreamDict(stream), Atom("Filter"));
    EXPECT_EQ(impl::CosArrayLength(filters), static_cast<ASTArraySize>(c.filters.size()));
    EXPECT_EQ(Read(stream, cosOpenFiltered), data);
    const std::string raw = Read(stream, cosOpenRaw);
    EXPECT_NE(raw, data);
    if (c.rawStart != nullptr) {
      EXPECT_EQ(raw.rfind(c.rawStart, 0), 0u) << raw.substr(0, 20);
    }
    impl::CosArrayInsert(holder, impl::CosArrayLength(holder), stream);
  }
  SaveDoc(doc, temp / "streams.pdf");
  EXPECT_TRUE(PassesQpdfCheck(temp / "streams.pdf"));
  Doc reopened(temp / "streams.pdf");
  CosObj streams = impl::CosDictGet(impl::CosDocGetRoot(reopened.Cos()), Atom("QSStreams"));
  ASSERT_EQ(impl::CosArrayLength(streams), 5);
  for (ASTArraySize i = 0; i < 5; ++i)
    EXPECT_EQ(Read(impl::CosArrayGet(streams, i), cosOpenFiltered), data);
}

TEST(CosStreams, EncodedSourceIsKeptAndRangesAreCut) {
  Doc doc(impl::PDDocCreate());
  CosDoc cos = doc.Cos();
  CosObj hex = NewStream(cos, "xx414243>yy", FilterDict(cos, {"ASCIIHexDecode"}), true, 2, 7);
  EXPECT_EQ(Read(hex, cosOpenRaw), "414243>");
  EXPECT_EQ(Read(hex, cosOpenFiltered), "ABC");
  CosObj plain = NewStream(cos, "0123456789", CosObj{}, false, 3, -1);
  EXPECT_EQ(Read(plain, cosOpenFiltered), "3456789");
  EXPECT_EQ(impl::CosObjGetType(impl::CosDictGet(impl::CosStreamDict(plain), Atom("Filter"))),
            CosNull);
}

TEST(CosStreams, FiltersTheHostCannotWriteOrReadRaise) {
  Doc doc(impl::PDDocCreate());
  CosDoc cos = doc.Cos();
  EXPECT_EQ(ErrorOf([&] { NewStream(cos, "pixels", FilterDict(cos, {"DCTDecode"}), false); }),
            kASErrUnsupported);
  CosObj unknown = NewStream(cos, "data", FilterDict(cos, {"NoSuchDecode"}), true);
  EXPECT_EQ(Read(unknown, cosOpenRaw), "data");
  EXPECT_EQ(ErrorOf([&] { Read(unknown, cosOpenFiltered); }), kASErrUnsupported);
  CosObj broken = NewStream(cos, "not flate data", FilterDict(cos, {"FlateDecode"}), true);
  EXPECT_NE(ErrorOf([&] { Read(broken, cosOpenFiltered); }), kASErrNone);
  EXPECT_EQ(ErrorOf([&] { impl::CosStreamOpenStm(unknown, 7); }), kASErrBadParameter);
}

// Streams that hold nothing: qpdf's Flate encoder writes no bytes at all for them, and its
// writer compresses an empty stream into no bytes under /FlateDecode, which readers refuse
// ("premature end of data in flate filter"). Each is saved as data every reader takes, in a
// plain, a linearized and a compacted save (the last decodes and compresses every stream
// anew), and still reads back as nothing; a stream that holds something keeps it.
TEST(CosStreams, StreamsThatHoldNothingAreSavedAsDataReadersTake) {
  const struct {
    const char* what;
    std::string data;
    std::initializer_list<const char*> filters;
    bool encoded;
  } cases[] = {
      {"empty", "", {}, false},
      {"empty, to be Flate-encoded", "", {"FlateDecode"}, false},
      {"empty, to be hex-encoded", "", {"ASCIIHexDecode"}, false},
      {"Flate data of nothing",
       std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8),
       {"FlateDecode"},
       true},
      {"no bytes under /FlateDecode", "", {"FlateDecode"}, true},
  };
  const std::string drawn = "0 0 10 10 re f\n";
  const struct {
    const char* what;
    PDSaveFlags flags;
    bool compact;
  } saves[] = {{"plain", PDSaveFull, false},
               {"linearized", PDSaveFull | PDSaveLinearized, false},
               {"compacted", PDSaveFull, true}};
  for (const auto& save : saves) {
    SCOPED_TRACE(save.what);
    TempFolder temp;
    {
      Doc doc(impl::PDDocCreate());
      impl::PDPageRelease(impl::PDDocCreatePage(
          doc, PDBeforeFirstPage, ASFixedRect{0, Int16ToFixed(100), Int16ToFixed(100), 0}));
      CosDoc cos = doc.Cos();
      CosObj holder = impl::CosNewArray(cos, true, 6);
      impl::CosDictPut(impl::CosDocGetRoot(cos), Atom("QSStreams"), holder);
      for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CosObj stream = NewStream(
            cos, c.data, c.filters.size() == 0 ? CosObj{} : FilterDict(cos, c.filters), c.encoded);
        if (!c.encoded) {
          // What the host encodes reads back as it was given, in memory already.
          EXPECT_EQ(Read(stream, cosOpenFiltered), "");
          if (c.filters.size() > 0) {
            EXPECT_NE(Read(stream, cosOpenRaw), "");
          }
        }
        impl::CosArrayInsert(holder, impl::CosArrayLength(holder), stream);
      }
      impl::CosArrayInsert(holder, impl::CosArrayLength(holder),
                           NewStream(cos, drawn, CosObj{}, false));
      doc.get()->compact = save.compact;
      SaveDoc(doc, temp / "empty.pdf", save.flags);
    }
    EXPECT_TRUE(PassesQpdfCheck(temp / "empty.pdf"));
    Doc reopened(temp / "empty.pdf");
    CosObj streams = impl::CosDictGet(impl::CosDocGetRoot(reopened.Cos()), Atom("QSStreams"));
    ASSERT_EQ(impl::CosArrayLength(streams), 6);
    for (ASTArraySize i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const CosObj stream = impl::CosArrayGet(streams, i);
      EXPECT_EQ(Read(stream, cosOpenFiltered), i < 5 ? std::string() : drawn);
      // MuPDF decodes the stream and says what it could not.
      int status = -1;
      const std::string said =
          RunCommand("(mutool show " + Quote(temp / "empty.pdf") + " " +
                         std::to_string(impl::CosObjGetID(stream)) + " >/dev/null)",
                     status);
      EXPECT_EQ(status, 0) << said;
      EXPECT_EQ(said, "");
      // Under a filter there are bytes for it to decode.
      const bool filtered = impl::CosObjGetType(impl::CosDictGet(impl::CosStreamDict(stream),
                                                                 Atom("Filter"))) != CosNull;
      if (filtered) {
        EXPECT_NE(Read(stream, cosOpenRaw), "");
      }
    }
  }
}

}  // namespace cos_stream_test
