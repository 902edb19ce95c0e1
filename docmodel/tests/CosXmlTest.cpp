// Cos objects as XML: the element lines of each kind, references to objects written before
// (also a form that names itself), the reader's handling of odd elements, streams and
// annotations with their appearances through a dump, a load and a second dump, and the
// merging of dictionaries.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosXml.h>

#include "DocTestSupport.h"

namespace cos_xml_test {

// These tests turn Cos objects into XML element lines, read the lines back into new objects and
// compare the two. Objects are made in, or taken from, the CosDoc of one opened PDF; a dump writes
// them and Load builds the copies in the same CosDoc. The copies get object numbers of their own,
// so whole dumps are compared after Renumbered, and stream data is compared through StreamBytes,
// either as stored or decoded. Merging, key hashing and base64 are checked directly, without a
// dump.
std::string PageDrawPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/pagedraw.pdf"; }

// The object numbers renumbered in order of first appearance, so two dumps of equal trees
// made in different places compare equal.
std::string Renumbered(const std::string& xml) {
  static const std::regex id("id=\"([0-9]+)\"");
  std::map<std::string, int> numbers;
  std::string out;
  // Marks the end of the last match, so the text between two ids is copied unchanged.
  auto from = xml.cbegin();
  for (std::sregex_iterator it(xml.begin(), xml.end(), id), end; it != end; ++it) {
    out.append(from, (*it)[0].first);
    const std::string n = (*it)[1].str();
    int number = 0;
    // Direct objects carry id 0 and keep it, so they use up no number and a direct object never
    // compares equal to an indirect one. The ids 11, 0, 7, 11 become #1, #0, #2, #1.
    if (n != "0") {
      // The size is taken before the insertion, so the first id gets 1; an id already in the map
      // keeps its number.
      const auto [entry, added] = numbers.emplace(n, static_cast<int>(numbers.size()) + 1);
      number = entry->second;
    }
    out += "id=\"#" + std::to_string(number) + "\"";
    from = (*it)[0].second;
  }
  out.append(from, xml.cend());
  return out;
}

std::string StreamBytes(CosObj stream, CosStreamOpenMode mode) {
  ASStm stm = CosStreamOpenStm(stream, mode);
  std::string data;
  char buffer[512];
  // The item size is 1, so the count returned is in bytes; a result of zero or less ends the loop.
  for (ASInt32 n; (n = ASStmRead(buffer, 1, sizeof buffer, stm)) > 0;) data.append(buffer, n);
  ASStmClose(stm);
  return data;
}

class CosXmlTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    qs::test::PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(PageDrawPdf())));
    cos = PDDocGetCosDoc(doc.HostDoc);
  }
  CosObj NewStream(const std::string& data, CosObj dict) {
    ASStm source = ASMemStmRdOpen(data.data(), static_cast<ASUns32>(data.size()));
    // The stream is made indirect, as PDF requires of streams. The source is declared not yet
    // encoded, so the host applies any Filter named in dict itself; callers pass plain data.
    const CosObj stream = CosNewStream(cos, true, source, 0, false, dict, CosNewNull(),
                                       static_cast<ASInt32>(data.size()));
    ASStmClose(source);
    return stream;
  }
  CosObj Load(const std::string& xml) {
    CosObj obj{};
    // A successful read does not promise a usable object: odd elements also succeed and give null,
    // so callers check the type. ASSERT_TRUE cannot be used here, because it returns without a
    // value.
    EXPECT_TRUE(CosObjectFromXmlText(cos, CString(xml), obj)) << xml;
    return obj;
  }
  CAcrobatDoc doc{false};
  CosDoc cos = nullptr;
};

TEST_F(CosXmlTest, ElementLinesOfEachKind) {
  const CosObj dict = CosNewDict(cos, false, 4);
  CosDictPut(dict, ASAtomFromString("Count"), CosNewInteger(cos, false, 5));
  CString out;
  ASSERT_TRUE(CosDictEntryToXml(dict, "Count", out, true));
  EXPECT_EQ(out,
            "<element type=\"int\" indirect=\"false\" id=\"0\" value=\"5\" "
            "key=\"Count\"></element>\r\n");

  struct Case {
    CosObj obj;
    const char* line;
  };
  // The zero byte makes these bytes unfit for plain text, so they are written as base64: FE FF 00
  // splits into the six-bit values 63, 47, 60, 0, which is "/v8A", and 41 gives "QQ==".
  const char bytes[] = {'\xFE', '\xFF', '\x00', 'A'};
  // The fixed value 0x18000 is 98304, and 98304 / 65536 = 1.5, written with six decimals.
  const Case cases[] = {
      {CosNewString(cos, false, bytes, 4),
       "<element type=\"text-base64\" indirect=\"false\" id=\"0\" "
       "value=\"/v8AQQ==\"></element>\r\n"},
      {CosNewName(cos, false, ASAtomFromString("A\"B&C")),
       "<element type=\"name\" indirect=\"false\" id=\"0\" "
       "value=\"A&quot;B&amp;C\"></element>\r\n"},
      {CosNewFixed(cos, false, 0x18000),
       "<element type=\"fixed\" indirect=\"false\" id=\"0\" value=\"1.500000\"></element>\r\n"},
      {CosNewBoolean(cos, false, true),
       "<element type=\"bool\" indirect=\"false\" id=\"0\" value=\"true\"></element>\r\n"},
      {CosNewNull(),
       "<element type=\"null\" indirect=\"false\" id=\"0\" value=\"\"></element>\r\n"},
  };
  for (const Case& c : cases) {
    // For the null object the return value is left open, but its line is still compared. The same
    // string serves each case, so a dump must replace what it held.
    ASSERT_TRUE(DumpCosObjectToXml(c.obj, out, true, nullptr) || CosObjGetType(c.obj) == CosNull);
    EXPECT_EQ(out, c.line);
  }
  // The escaped name reads back as the same name.
  const CosObj name = Load(std::string(cases[1].line));
  ASSERT_EQ(CosObjGetType(name), CosName);
  EXPECT_STREQ(ASAtomGetString(CosNameValue(name)), "A\"B&C");
  const CosObj text = Load(std::string(cases[0].line));
  ASTArraySize length = 0;
  const char* value = CosStringValue(text, &length);
  // Compared by length, since a comparison as a C string would end at the zero byte.
  EXPECT_EQ(std::string(value, length), std::string(bytes, 4));
}

TEST_F(CosXmlTest, ObjectsWrittenBeforeBecomeReferences) {
  // The dictionary is indirect, so it has an object number by which the second occurrence can be
  // recognised.
  const CosObj shared = CosNewDict(cos, true, 2);
  CosDictPut(shared, ASAtomFromString("N"), CosNewInteger(cos, false, 7));
  const CosObj array = CosNewArray(cos, false, 2);
  CosArrayPut(array, 0, shared);
  CosArrayPut(array, 1, shared);
  CString out;
  ASSERT_TRUE(DumpCosObjectToXml(array, out, true, nullptr));
  const std::string id = std::to_string(CosObjGetID(shared));
  const std::string first = "<element type=\"dict\" indirect=\"true\" id=\"" + id +
                            "\" value=\"\"><element type=\"int\" indirect=\"false\" id=\"0\" "
                            "value=\"7\" key=\"N\"></element>\r\n</element>\r\n";
  // The reference has the same type and id but no child elements.
  const std::string again =
      "<element type=\"dict\" indirect=\"true\" id=\"" + id + "\" value=\"\"></element>\r\n";
  EXPECT_EQ(out, "<element type=\"array\" indirect=\"false\" id=\"0\" value=\"\">" + first + again +
                     "</element>\r\n");
  // A new dump starts afresh.
  ASSERT_TRUE(DumpCosObjectToXml(shared, out, true, nullptr));
  EXPECT_EQ(out, first);

  // Read back with the ids: both items are one dictionary.
  const CosObj loaded = Load("<element type=\"array\" indirect=\"false\" id=\"0\" value=\"\">" +
                             first + again + "</element>");
  ASSERT_EQ(CosArrayLength(loaded), 2);
  // The second element has no entries of its own. Had the reader not matched its id with the
  // first, item 1 would be an empty dictionary without N.
  EXPECT_TRUE(CosObjEqual(CosArrayGet(loaded, 0), CosArrayGet(loaded, 1)));
  EXPECT_EQ(CosIntegerValue(CosDictGet(CosArrayGet(loaded, 1), ASAtomFromString("N"))), 7);
}

// A form whose resources name the form itself is written once, then as a reference; read
// back, the copy names itself again.
TEST_F(CosXmlTest, FormNamingItselfIsWrittenOnce) {
  const CosObj form = NewStream("0 0 10 10 re f", CosNewNull());
  const CosObj resources = CosNewDict(cos, false, 1);
  const CosObj xobjects = CosNewDict(cos, false, 1);
  // The cycle can only be closed once the form exists, so its resources are added through its
  // stream dictionary afterwards.
  CosDictPut(xobjects, ASAtomFromString("Me"), form);
  CosDictPut(resources, ASAtomFromString("XObject"), xobjects);
  CosDictPut(CosStreamDict(form), ASAtomFromString("Resources"), resources);
  CosDictPut(CosStreamDict(form), ASAtomFromString("Subtype"),
             CosNewName(cos, false, ASAtomFromString("Form")));

  CString out;
  ASSERT_TRUE(DumpCosObjectToXml(form, out, true, nullptr));
  const std::string reference = "<element type=\"stream\" indirect=\"true\" id=\"" +
                                std::to_string(CosObjGetID(form)) +
                                "\" value=\"\" key=\"Me\"></element>";
  EXPECT_NE(out.find(reference), std::string::npos) << out;
  // The first and the last occurrence coincide, so there is no second one; the copy's bytes,
  // checked at the end, show that the data is there.
  EXPECT_EQ(out.find("<data>"), out.rfind("<data>")) << "the data once";

  const CosObj copy = Load(out);
  ASSERT_EQ(CosObjGetType(copy), CosStream);
  // The ids in the text link elements to each other; they do not lead back to the object of that
  // number already in the document.
  EXPECT_FALSE(CosObjEqual(copy, form));
  const CosObj me =
      CosDictGet(CosDictGet(CosDictGet(CosStreamDict(copy), ASAtomFromString("Resources")),
                            ASAtomFromString("XObject")),
                 ASAtomFromString("Me"));
  // The element for Me stands inside the form's own element, so the reader has to link it to a
  // stream it has not finished reading.
  EXPECT_TRUE(CosObjEqual(me, copy));
  EXPECT_EQ(StreamBytes(copy, cosOpenFiltered), "0 0 10 10 re f");
}

TEST_F(CosXmlTest, StreamsComeBackWithTheirDataAndFilters) {
  const CosObj dict = CosNewDict(cos, false, 2);
  CosDictPut(dict, ASAtomFromString("Filter"),
             CosNewName(cos, false, ASAtomFromString("FlateDecode")));
  const std::string text = "BT /F1 12 Tf 72 700 Td (Hello, streams) Tj ET";
  const CosObj stream = NewStream(text, dict);
  // If the stored bytes were the plain text, the raw comparison below would not show that
  // compressed data survives.
  ASSERT_NE(StreamBytes(stream, cosOpenRaw), text) << "stored compressed";

  CString first;
  ASSERT_TRUE(DumpCosObjectToXml(stream, first, true, nullptr));
  const CosObj copy = Load(first);
  ASSERT_EQ(CosObjGetType(copy), CosStream);
  // Equal stored bytes show that the data was neither compressed twice nor left plain; equal
  // decoded bytes show that the filter entry still fits the data.
  EXPECT_EQ(StreamBytes(copy, cosOpenRaw), StreamBytes(stream, cosOpenRaw));
  EXPECT_EQ(StreamBytes(copy, cosOpenFiltered), text);
  const CosObj filter = CosDictGet(CosStreamDict(copy), ASAtomFromString("Filter"));
  ASSERT_EQ(CosObjGetType(filter), CosName);
  EXPECT_STREQ(ASAtomGetString(CosNameValue(filter)), "FlateDecode");
  CString second;
  ASSERT_TRUE(DumpCosObjectToXml(copy, second, true, nullptr));
  EXPECT_EQ(Renumbered(second), Renumbered(first));
}

TEST_F(CosXmlTest, ReaderTurnsOddElementsIntoNull) {
  struct Case {
    const char* xml;
    CosType type;
  };
  // Type names are matched by case, so "Dict" is unknown. A stream element without data gives
  // null, not an empty stream.
  const Case cases[] = {
      {"<element type=\"int\" indirect=\"false\" id=\"0\" value=\"x\"></element>", CosNull},
      {"<element type=\"fixed\" indirect=\"false\" id=\"0\" value=\"\"></element>", CosNull},
      {"<element type=\"stream\" indirect=\"true\" id=\"9\" value=\"\"></element>", CosNull},
      {"<element type=\"Dict\" indirect=\"false\" id=\"0\" value=\"\"></element>", CosNull},
      {"<element type=\"text\" indirect=\"true\" id=\"3\" value=\"Caf\xC3\xA9\"></element>",
       CosString},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const CosObj obj = Load(c.xml);
    EXPECT_EQ(CosObjGetType(obj), c.type);
    // The text element says indirect="true" and has an id, yet the string it gives is direct.
    EXPECT_FALSE(CosObjIsIndirect(obj));
  }
  const CosObj flag =
      Load("<element type=\"bool\" indirect=\"false\" id=\"0\" value=\"TRUE\"></element>");
  ASSERT_EQ(CosObjGetType(flag), CosBoolean);
  // The value is matched by case too, but here a mismatch gives false, not null.
  EXPECT_FALSE(CosBooleanValue(flag));

  const CosObj dict = Load(
      "<element type=\"dict\" indirect=\"false\" id=\"0\" value=\"\">"
      "<element type=\"int\" indirect=\"false\" id=\"0\" value=\"x\" key=\"Bad\"></element>"
      "<element type=\"int\" indirect=\"false\" id=\"0\" value=\"4\" key=\"Good\"></element>"
      "<rotation key=\"Rotate\" angle=\"90\" /></element>");
  // An entry that reads as null is left out, and a child that is no element line is passed over;
  // neither stops the reader, so Good is still stored.
  EXPECT_FALSE(CosDictKnown(dict, ASAtomFromString("Bad")));
  EXPECT_FALSE(CosDictKnown(dict, ASAtomFromString("Rotate")));
  EXPECT_EQ(CosIntegerValue(CosDictGet(dict, ASAtomFromString("Good"))), 4);

  const CosObj stream = Load(
      "<element type=\"stream\" indirect=\"true\" id=\"5\" value=\"\">\r\n<data>YWJj</data>\r\n"
      "<element type=\"dict\" indirect=\"false\" id=\"0\" value=\"\" key=\"streamdict\">"
      "<element type=\"int\" indirect=\"false\" id=\"0\" value=\"999\" key=\"Length\"></element>"
      "</element></element>");
  ASSERT_EQ(CosObjGetType(stream), CosStream);
  // The data "YWJj" is "abc", three bytes, so the 999 in the written dictionary must not be taken
  // over. Both a missing Length and the true one are accepted.
  const CosObj length = CosDictGet(CosStreamDict(stream), ASAtomFromString("Length"));
  EXPECT_TRUE(CosObjGetType(length) == CosNull || CosIntegerValue(length) == 3);
  EXPECT_EQ(StreamBytes(stream, cosOpenFiltered), "abc");
}

// The page dictionary is written as its number, rotation and crop box.
TEST_F(CosXmlTest, PageDictionariesAreWrittenByNumber) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  CString out;
  // Page numbers count from 0, so the value is the same 1 that was passed to AcquirePage. Written
  // entry by entry, a page dictionary would lead through its Parent into the whole page tree.
  ASSERT_TRUE(DumpCosObjectToXml(PDPageGetCosObj(page.HostPage), out, true, nullptr));
  EXPECT_EQ(out,
            "<element type=\"dict\" indirect=\"true\" id=\"11\" value=\"1\">"
            "<rotation key=\"Rotation\" angle=\"90\" />"
            "<cropbox key=\"CropBox\" left=\"0.000000\" right=\"500.000000\" "
            "top=\"300.000000\" bottom=\"0.000000\"/></element>\r\n");
}

// An annotation with its appearance, and a page's resources, through a dump, a load and a
// second dump.
TEST_F(CosXmlTest, AnnotationsAndResourcesSurviveARoundTrip) {
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 3));
  CString annotXml;
  // This gives the annotation's entries without an element around them, so they must be wrapped in
  // a dict element before they can be loaded.
  ASSERT_TRUE(AnnotToXml(page.GetAnnot(0), annotXml));
  EXPECT_NE(annotXml.find("key=\"Subtype\""), std::string::npos);
  EXPECT_NE(annotXml.find("type=\"stream\""), std::string::npos) << "the appearance";
  CString resourcesXml;
  ASSERT_TRUE(
      DumpCosObjectToXml(CosDictGet(PDPageGetCosObj(page.HostPage), ASAtomFromString("Resources")),
                         resourcesXml, true, "Resources"));
  EXPECT_NE(resourcesXml.find("key=\"PieceInfo\""), std::string::npos) << resourcesXml;

  // The annotation's entries go into a new dictionary; the resources come back whole.
  const CosObj annotCopy = Load("<element type=\"dict\" indirect=\"false\" id=\"0\" value=\"\">" +
                                annotXml + "</element>");
  ASSERT_EQ(CosObjGetType(annotCopy), CosDict);
  CString annotAgain;
  // The copy is a bare dictionary, not an annotation on a page, so it is dumped through the
  // function that takes a dictionary.
  ASSERT_TRUE(CosAnnotDictToXml(annotCopy, annotAgain));
  EXPECT_EQ(Renumbered(annotAgain), Renumbered(annotXml));

  const CosObj resourcesCopy = Load(resourcesXml);
  CString resourcesAgain;
  // The same key is passed as in the first dump, because it is written on the outermost element
  // and the texts would differ without it.
  ASSERT_TRUE(DumpCosObjectToXml(resourcesCopy, resourcesAgain, true, "Resources"));
  EXPECT_EQ(Renumbered(resourcesAgain), Renumbered(resourcesXml));

  // The copied appearance draws the same text.
  const CosObj ap =
      CosDictGet(CosDictGet(annotCopy, ASAtomFromString("AP")), ASAtomFromString("N"));
  EXPECT_EQ(StreamBytes(ap, cosOpenFiltered), "BT /F1 10 Tf 0 0 Td (AN000999) Tj ET");
}

TEST_F(CosXmlTest, MergingKeepsRawKeyNamesAndAppendsArrays) {
  // The name holds the five characters that XML escapes, so a key that had passed through escaping
  // on its way would show up under another name.
  const char* odd = "A&B<C>\"D'";
  const CosObj target = CosNewDict(cos, false, 4);
  const CosObj kept = CosNewArray(cos, false, 2);
  CosArrayPut(kept, 0, CosNewInteger(cos, false, 1));
  CosDictPut(target, ASAtomFromString("List"), kept);
  CosDictPut(target, ASAtomFromString("Same"), CosNewInteger(cos, false, 1));
  CosDictPut(target, ASAtomFromString("Clash"), CosNewInteger(cos, false, 1));

  const CosObj source = CosNewDict(cos, false, 4);
  const CosObj more = CosNewArray(cos, false, 2);
  CosArrayPut(more, 0, CosNewInteger(cos, false, 2));
  CosArrayPut(more, 1, CosNewInteger(cos, false, 3));
  CosDictPut(source, ASAtomFromString("List"), more);
  CosDictPut(source, ASAtomFromString("Same"), CosNewInteger(cos, false, 2));
  CosDictPut(source, ASAtomFromString(odd), CosNewInteger(cos, false, 9));
  // List becomes 1 followed by 2, 3; Same keeps the target's 1 although the source has 2, and that
  // does not count as a failure; the odd key is new and is added.
  EXPECT_TRUE(MergeCosDict(target, source));

  EXPECT_EQ(CosIntegerValue(CosDictGet(target, ASAtomFromString(odd))), 9);
  EXPECT_FALSE(CosDictKnown(target, ASAtomFromString("A&amp;B&lt;C&gt;&quot;D&apos;")));
  EXPECT_EQ(CosIntegerValue(CosDictGet(target, ASAtomFromString("Same"))), 1) << "kept";
  const CosObj list = CosDictGet(target, ASAtomFromString("List"));
  ASSERT_EQ(CosArrayLength(list), 3);
  EXPECT_EQ(CosIntegerValue(CosArrayGet(list, 2)), 3);

  // An array cannot be merged into an integer: the call gives false and the old value stays.
  EXPECT_FALSE(MergeCosDictEntry(target, ASAtomFromString("Clash"), CosNewArray(cos, false, 1)));
  EXPECT_EQ(CosObjGetType(CosDictGet(target, ASAtomFromString("Clash"))), CosInteger);
}

TEST_F(CosXmlTest, KeyHashAndBase64) {
  // Each half of the object is shifted right by four bits and the results are added: 0x100 gives
  // 0x10 and 0x20 gives 0x2.
  EXPECT_EQ(HashCosObjKey(CosObj{0x100, 0x20}), 0x10u + 0x2u);
  // Taken as signed, 0xFFFFFFF0 is -16, and -16 >> 4 = -1, which is 0xFFFFFFFF; an unsigned shift
  // would give 0x0FFFFFFF.
  EXPECT_EQ(HashCosObjKey(CosObj{0xFFFFFFF0u, 0}), 0xFFFFFFFFu) << "arithmetic shift";
  const CosObj a{1, 2}, b{1, 2}, c{1, 3};
  // Keys are compared by what they point to, not by address, and both halves count.
  EXPECT_TRUE(EqualCosObjKeys(&a, &b));
  EXPECT_FALSE(EqualCosObjKeys(&a, &c));
  EXPECT_FALSE(EqualCosObjKeys(&a, nullptr));
  CString text;
  ASSERT_TRUE(EncodeBytesAsBase64({0xFE, 0xFF, 0x00, 0x41}, text));
  EXPECT_EQ(text, "/v8AQQ==");
  // The array starts with three other bytes, so the four expected below show that decoding
  // replaces the contents and does not append.
  CByteArray bytes{1, 2, 3};
  ASSERT_TRUE(DecodeBase64ToBytes("/v8AQQ==", bytes));
  EXPECT_EQ(bytes, (CByteArray{0xFE, 0xFF, 0x00, 0x41}));
}

}  // namespace cos_xml_test
