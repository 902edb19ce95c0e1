// The stored forms of compound values in host cabinets, round-tripped through cabinet
// files and through Cos streams saved in a PDF; hand-edited forms; key paths; failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>

#include "HostPathTestSupport.h"

namespace host_cabinet_test {

using qs::platform::Utf8ToUtf16;

// Checks that values put into a cabinet come back equal from memory, from a cabinet file and from
// a Cos stream in a reopened PDF. EveryForm fills a cabinet with one value of each form and
// ExpectEveryForm reads it back, so the same pair serves all three routes and a new form has to be
// added to both. Texts loaded through FromText bring in gaps, odd counts and other hand-made
// states. The remaining tests cover key paths, merging, excessive counts, named pipes and failed
// loads and saves, which must give null or false without an alert.
constexpr ASFixed Fixed(double value) { return static_cast<ASFixed>(value * 65536.0); }

// 2147483648 is one more than a signed 32-bit integer can hold and 4294967295 is the unsigned
// maximum, so a reader that goes through a signed int would change them.
const CDWordArray kDWords = {0, 1, 4294967295u, 2147483648u, 123456789};
// An empty item, quotes, letters outside ASCII and a tab each have to survive the quoted text form
// of a cabinet file.
const CStringArray kStrings = {"a", "", "Grüße \"quoted\"", "tab\there"};
// U+1F600 takes two UTF-16 units, so it is damaged if the units are converted one at a time. The
// empty item at the end must still be counted.
const CStringArrayW kTexts = {u"x", u"\U0001F600 \u6587", u""};
const CMapStringToString kMap = {{"k1", "v1"}, {"empty", ""}, {"ä", "ö"}};
// U+2028 is a line separator inside a value; it must not end the entry's line in the file.
const CMapStringToStringW kTextMap = {{u"Ω", u"\u2028line"}, {u"key", u"value"}};
// Quarters and halves are exact in 16.16 (1.5 is 98304, -2.25 is -147456), so the values can be
// compared for equality after a trip through doubles.
const ASFixedPoint kPoint = {Fixed(1.5), Fixed(-2.25)};
// The members are in the order left, top, right, bottom, while the stored form writes Left, Right,
// Top, Bottom. Four different values make a swap of sides show.
const ASFixedRect kRect = {Fixed(10.5), Fixed(700), Fixed(300.25), Fixed(-40)};

// Gives each test an empty alert record and the helpers that build, load and compare cabinets.
class HostCabinetTest : public qs::test::HostPathTest {
 protected:
  void SetUp() override {
    HostPathTest::SetUp();
    // The last test expects no alerts at all, so alerts recorded earlier must not be counted
    // against it.
    qs::host::ClearRecordedAlerts();
  }

  // A cabinet read from a cabinet file's text.
  CabinetOwner FromText(const std::string& text) {
    // Each call overwrites the same file, and the text of the last call stays on disk.
    // FailuresGiveNullOrFalseAndNoMessage uses that to load given.cfs once more. The owner is
    // empty when the text cannot be loaded.
    Write("given.cfs", text);
    return CabinetOwner(CabLoadFromFileA(Path("given.cfs").c_str()));
  }

  // The keys are added out of order and "a" twice. The stored form is sorted by key with the
  // values of a key in the order added: a 1, a 2, b 3.
  static CStringListMap ListMap() {
    CStringListMap map;
    StringListMapAdd(map, "b", "3");
    StringListMapAdd(map, "a", "1");
    StringListMapAdd(map, "a", "2");
    return map;
  }

  // A cabinet holding every form, with Cos scalars made in `cos`.
  static CabinetOwner EveryForm(CosDoc cos) {
    CabinetOwner cab(ASCabNew());
    EXPECT_TRUE(CabPutDWordArray("DWords", cab.get(), kDWords));
    EXPECT_TRUE(CabPutStringArray("Strings", cab.get(), kStrings));
    EXPECT_TRUE(CabPutTextArray("Texts", cab.get(), kTexts));
    EXPECT_TRUE(CabPutStringMap("Map", cab.get(), kMap));
    EXPECT_TRUE(CabPutTextMap("TextMap", cab.get(), kTextMap));
    EXPECT_TRUE(CabPutStringListMap("ListMap", cab.get(), ListMap()));
    EXPECT_TRUE(CabPutPoint("Point", cab.get(), kPoint));
    EXPECT_TRUE(CabPutRect("Rect", cab.get(), kRect));
    EXPECT_TRUE(CabPutCosScalar("CosI", cab.get(), CosNewInteger(cos, false, -42)));
    // This is beyond the 16.16 range, which ends just below 32768, so it comes back right only if
    // it is stored as a double.
    EXPECT_TRUE(CabPutCosScalar("CosF", cab.get(), CosNewReal(cos, false, 123456.75)));
    EXPECT_TRUE(CabPutCosScalar("CosB", cab.get(), CosNewBoolean(cos, false, true)));
    EXPECT_TRUE(
        CabPutCosScalar("CosName", cab.get(), CosNewName(cos, false, ASAtomFromString("Bold"))));
    // A Cos null is refused and leaves no key behind, which ExpectEveryForm checks with
    // ASCabKnown.
    EXPECT_FALSE(CabPutCosScalar("CosNull", cab.get(), CosNewNull()));
    EXPECT_TRUE(CabPutString("Str", cab.get(), "narrow ä"));
    EXPECT_TRUE(CabPutText("Txt", cab.get(), u"wide \U0001F600"));
    EXPECT_TRUE(CabPutRawString(cab.get(), "Raw", "raw \\ bytes"));
    return cab;
  }

  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
  // checks still run.
  static void ExpectEveryForm(ASConstCab cab) {
    ASSERT_NE(cab, nullptr);
    // The old item must be gone afterwards, as the getters replace the content rather than append
    // to it. The "stale" entries below check the same for maps.
    CDWordArray dwords = {9};
    EXPECT_TRUE(CabGetDWordArray("DWords", cab, dwords));
    EXPECT_EQ(dwords, kDWords);
    CStringArray strings;
    EXPECT_TRUE(CabGetStringArray("Strings", cab, strings));
    EXPECT_EQ(strings, kStrings);
    CStringArrayW texts;
    EXPECT_TRUE(CabGetTextArray("Texts", cab, texts));
    EXPECT_EQ(texts, kTexts);
    CMapStringToString map = {{"stale", "x"}};
    EXPECT_TRUE(CabGetStringMap("Map", cab, map));
    EXPECT_EQ(map, kMap);
    CMapStringToStringW textMap;
    EXPECT_TRUE(CabGetTextMap("TextMap", cab, textMap));
    EXPECT_EQ(textMap, kTextMap);
    CStringListMap listMap;
    StringListMapAdd(listMap, "stale", "x");
    EXPECT_TRUE(CabGetStringListMap("ListMap", cab, listMap));
    EXPECT_EQ(listMap, ListMap());
    ASFixedPoint point{};
    EXPECT_TRUE(CabGetPoint("Point", cab, point));
    EXPECT_EQ(point.h, kPoint.h);
    EXPECT_EQ(point.v, kPoint.v);
    ASFixedRect rect{};
    EXPECT_TRUE(CabGetRect("Rect", cab, rect));
    EXPECT_EQ(rect.left, kRect.left);
    EXPECT_EQ(rect.top, kRect.top);
    EXPECT_EQ(rect.right, kRect.right);
    EXPECT_EQ(rect.bottom, kRect.bottom);

    ASConstCab cosI = ASCabGetCab(cab, "CosI");
    ASSERT_NE(cosI, nullptr);
    // A Cos scalar is a sub-cabinet with a single entry whose key tells the kind: "I", "F" or "B".
    EXPECT_EQ(ASCabNumEntries(cosI), 1);
    EXPECT_EQ(ASCabGetInt(cosI, "I", 0), -42);
    ASConstCab cosF = ASCabGetCab(cab, "CosF");
    ASSERT_NE(cosF, nullptr);
    EXPECT_EQ(ASCabGetDouble(cosF, "F", 0), 123456.75);  // the real itself, not via 16.16
    ASConstCab cosB = ASCabGetCab(cab, "CosB");
    ASSERT_NE(cosB, nullptr);
    EXPECT_TRUE(ASCabGetBool(cosB, "B", false));
    ASConstCab cosName = ASCabGetCab(cab, "CosName");
    ASSERT_NE(cosName, nullptr);
    // A name is accepted by CabPutCosScalar, yet its sub-cabinet holds no entry.
    EXPECT_EQ(ASCabNumEntries(cosName), 0);
    EXPECT_FALSE(ASCabKnown(cab, "CosNull"));

    CString narrow;
    EXPECT_EQ(CabGetString(narrow, "Str", cab, "default"), "narrow ä");
    CStringW wide;
    EXPECT_EQ(CabGetText(wide, "Txt", cab, u"default"), u"wide \U0001F600");
    // The raw string must keep the string type through saving and loading, with its backslash
    // unchanged.
    EXPECT_EQ(ASCabGetType(cab, "Raw"), kASValueString);
    EXPECT_STREQ(ASCabGetString(cab, "Raw"), "raw \\ bytes");
  }
};

TEST_F(HostCabinetTest, EveryFormRoundTripsThroughACabinetFile) {
  qs::test::HostDoc doc(PDDocCreate());
  const CabinetOwner cab = EveryForm(doc.Cos());
  ExpectEveryForm(cab.get());

  // The name with "ä" goes through the UTF-16 functions and the plain one through the narrow
  // functions, so both pairs are covered.
  ASSERT_TRUE(CabSaveToFile(Utf8ToUtf16(Path("every ä.cfs")), cab.get()));
  // The temporary owner lives until the end of the full expression, so the pointer from get() is
  // valid during the whole call.
  ExpectEveryForm(CabinetOwner(CabLoadFromFile(Utf8ToUtf16(Path("every ä.cfs")))).get());
  ASSERT_TRUE(CabSaveToFileA(Path("every.cfs").c_str(), cab.get()));
  ExpectEveryForm(CabinetOwner(CabLoadFromFileA(Path("every.cfs").c_str())).get());

  // The order of the entries as written: "NumItems" first, but last in the string-list map.
  const std::string text = Read("every.cfs");
  // "NumItems" counts the five items and not itself. The numbers are written as text.
  EXPECT_NE(text.find("\"DWords\" = cab {\n  \"NumItems\" = int 5\n  \"0\" = text \"0\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"2\" = text \"4294967295\""), std::string::npos);
  // The map is flattened to key and value in turn, with the key repeated for each value: three
  // values give six items.
  EXPECT_NE(text.find("\"ListMap\" = cab {\n  \"0\" = text \"a\"\n  \"1\" = text \"1\"\n"
                      "  \"2\" = text \"a\"\n  \"3\" = text \"2\"\n  \"4\" = text \"b\"\n"
                      "  \"5\" = text \"3\"\n  \"NumItems\" = int 6\n}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Rect\" = cab {\n  \"Left\" = double 10.5\n  \"Right\" = double 300.25\n"
                      "  \"Top\" = double 700\n  \"Bottom\" = double -40\n}"),
            std::string::npos)
      << text;

  // Saving again replaces the file whole.
  const CabinetOwner small(ASCabNew());
  ASSERT_TRUE(CabPutString("Only", small.get(), "this"));
  ASSERT_TRUE(CabSaveToFileA(Path("every.cfs").c_str(), small.get()));
  const CabinetOwner back(CabLoadFromFileA(Path("every.cfs").c_str()));
  ASSERT_TRUE(back);
  // One entry means that nothing of the larger cabinet saved before is left in the file.
  EXPECT_EQ(ASCabNumEntries(back.get()), 1);
}

TEST_F(HostCabinetTest, EveryFormRoundTripsThroughACosStreamInASavedPdf) {
  const std::string saved = Path("cabinet.pdf");
  {
    // The block closes this document before the saved file is checked and opened again.
    qs::test::HostDoc doc(PDDocCreate());
    const CabinetOwner cab = EveryForm(doc.Cos());
    const CosObj stream = CabWriteToCosStream(doc.Cos(), cab.get());
    ASSERT_EQ(CosObjGetType(stream), CosStream);
    // PDF requires streams to be indirect objects.
    EXPECT_TRUE(CosObjIsIndirect(stream));
    ExpectEveryForm(CabinetOwner(CabReadFromCosStream(stream)).get());
    // The entry in the document's root is what leads to the stream again after the file is
    // reopened.
    CosDictPut(CosDocGetRoot(doc.Cos()), ASAtomFromString("QSSettings"), stream);
    qs::test::SavePdf(doc.Get(), saved);
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));

  qs::test::HostDoc back(qs::test::OpenPdf(saved));
  const CosObj stream = CosDictGet(CosDocGetRoot(back.Cos()), ASAtomFromString("QSSettings"));
  ASSERT_EQ(CosObjGetType(stream), CosStream);
  // With a start position of 0, rfind can match only at the beginning, so this checks that the
  // stream starts with the header line cabinet files use.
  EXPECT_EQ(qs::test::StreamData(stream).rfind("QSCAB 1\n", 0), 0u);
  ExpectEveryForm(CabinetOwner(CabReadFromCosStream(stream)).get());
}

TEST_F(HostCabinetTest, HandEditedFormsReadWithTheirDefaults) {
  // Each "NumItems" here stays within the entries of its cabinet, its own entry included, because
  // a larger count raises an error. "Strings" has a count of 4 and four entries although item "1"
  // is missing.
  const CabinetOwner cab = FromText(
      "QSCAB 1\n"
      "\"Strings\" = cab {\n  \"NumItems\" = int 4\n  \"0\" = text \"a\"\n  \"2\" = text \"c\"\n"
      "  \"3\" = text \"d\"\n}\n"
      "\"Texts\" = cab {\n  \"NumItems\" = int 3\n  \"0\" = text \"x\"\n  \"2\" = text \"z\"\n}\n"
      "\"DWords\" = cab {\n  \"NumItems\" = int 4\n  \"0\" = text \"7\"\n"
      "  \"2\" = text \"4294967295\"\n  \"3\" = text \"99999999999\"\n}\n"
      "\"OddMap\" = cab {\n  \"NumItems\" = int 5\n  \"0\" = text \"k\"\n  \"1\" = text \"first\"\n"
      "  \"2\" = text \"k\"\n  \"3\" = text \"last\"\n  \"4\" = text \"lone\"\n}\n"
      "\"TextMap\" = cab {\n  \"NumItems\" = int 2\n  \"1\" = text \"no key\"\n}\n"
      "\"ListMap\" = cab {\n  \"0\" = text \"a\"\n  \"1\" = text \"1\"\n  \"2\" = text \"b\"\n"
      "  \"3\" = text \"2\"\n  \"4\" = text \"a\"\n  \"5\" = text \"3\"\n  \"NumItems\" = int "
      "6\n}\n"
      "\"HalfPoint\" = cab {\n  \"h\" = double 2.5\n}\n"
      "\"NoItems\" = cab {\n}\n"
      "\"Number\" = int 5\n"
      "END\n");
  ASSERT_TRUE(cab);

  CStringArray strings;
  EXPECT_TRUE(CabGetStringArray("Strings", cab.get(), strings));
  EXPECT_EQ(strings, (CStringArray{"a", "c", "d"}));  // the missing item is skipped
  CStringArrayW texts;
  EXPECT_TRUE(CabGetTextArray("Texts", cab.get(), texts));
  EXPECT_EQ(texts, (CStringArrayW{u"x", u"", u"z"}));  // the missing item is empty
  CDWordArray dwords;
  EXPECT_TRUE(CabGetDWordArray("DWords", cab.get(), dwords));
  // The missing item "1" reads as 0, and 99999999999 is held at the 32-bit maximum.
  EXPECT_EQ(dwords, (CDWordArray{7, 0, 4294967295u, 4294967295u}));

  // An odd "NumItems": the last key gets an empty value; a repeated key keeps its last value.
  CMapStringToString map;
  EXPECT_TRUE(CabGetStringMap("OddMap", cab.get(), map));
  EXPECT_EQ(map, (CMapStringToString{{"k", "last"}, {"lone", ""}}));
  CMapStringToStringW textMap;
  EXPECT_TRUE(CabGetTextMap("TextMap", cab.get(), textMap));
  // Item "0", the key, is missing and reads as empty, so the value is filed under the empty key.
  EXPECT_EQ(textMap, (CMapStringToStringW{{u"", u"no key"}}));
  CStringListMap listMap;
  EXPECT_TRUE(CabGetStringListMap("ListMap", cab.get(), listMap));
  // The pairs are a 1, b 2, a 3. Unlike the plain map, a repeated key collects its values.
  EXPECT_EQ(listMap, (CStringListMap{{"a", {"1", "3"}}, {"b", {"2"}}}));

  ASFixedPoint point{1, 1};
  // The start value 1 shows that a missing "v" is set to 0 and not left alone once the sub-cabinet
  // is found.
  EXPECT_TRUE(CabGetPoint("HalfPoint", cab.get(), point));
  EXPECT_EQ(point.h, Fixed(2.5));
  EXPECT_EQ(point.v, 0);
  CStringArray none = {"stale"};
  // Without "NumItems" the count is zero; the array is still found, so the result is true.
  EXPECT_TRUE(CabGetStringArray("NoItems", cab.get(), none));
  EXPECT_TRUE(none.empty());

  // Missing sub-cabinets: arrays and maps emptied, points and rectangles untouched.
  strings = {"stale"};
  EXPECT_FALSE(CabGetStringArray("Missing", cab.get(), strings));
  EXPECT_TRUE(strings.empty());
  map = {{"stale", "x"}};
  EXPECT_FALSE(CabGetStringMap("Missing", cab.get(), map));
  EXPECT_TRUE(map.empty());
  point = {3, 4};
  EXPECT_FALSE(CabGetPoint("Missing", cab.get(), point));
  EXPECT_EQ(point.h, 3);
  ASFixedRect rect{1, 2, 3, 4};
  EXPECT_FALSE(CabGetRect("Missing", cab.get(), rect));
  EXPECT_EQ(rect.bottom, 4);

  // Single strings: a value of another kind or a missing key gives the default.
  CString narrow;
  EXPECT_EQ(CabGetString(narrow, "Number", cab.get(), "default"), "default");
  EXPECT_EQ(CabGetString(narrow, "Missing", cab.get(), nullptr), "");
  CStringW wide;
  EXPECT_EQ(CabGetText(wide, "Missing", cab.get(), u"default"), u"default");
  EXPECT_EQ(CabGetText(wide, "Missing", cab.get(), nullptr), u"");
  // CabGetText raises an error for the integer, where CabGetString above gave its default.
  EXPECT_THROW(CabGetText(wide, "Number", cab.get(), nullptr), HostError);  // to the caller's frame

  EXPECT_FALSE(CabPutString(nullptr, cab.get(), "x"));
  EXPECT_FALSE(CabPutString("Key", cab.get(), nullptr));
  EXPECT_FALSE(CabPutText(nullptr, cab.get(), u"x"));
  // Neither the null value nor the null keys above stored anything.
  EXPECT_FALSE(ASCabKnown(cab.get(), "Key"));
}

TEST_F(HostCabinetTest, KeyPaths) {
  const CabinetOwner cab(ASCabNew());
  // An empty or null path means the cabinet itself.
  EXPECT_EQ(CabFindPath(cab.get(), "", false), cab.get());
  EXPECT_EQ(CabFindPath(cab.get(), nullptr, true), cab.get());
  EXPECT_EQ(CabFindPath(cab.get(), "HeadFoot/HEADER/Head/LEFT", false), nullptr);
  EXPECT_EQ(ASCabNumEntries(cab.get()), 0);  // nothing made without create

  // The walk makes all four levels. The result points into cab and is not a cabinet of its own, so
  // what is put into left below is seen through cab.
  ASCab left = CabFindPath(cab.get(), "HeadFoot/HEADER/Head/LEFT", true);
  ASSERT_NE(left, nullptr);
  // Empty parts from leading, doubled and trailing slashes are skipped, and the same cabinet is
  // found.
  EXPECT_EQ(CabFindPath(cab.get(), "/HeadFoot//HEADER/Head/LEFT/", false), left);
  EXPECT_EQ(ASCabGetCab(ASCabGetCab(cab.get(), "HeadFoot"), "HEADER"),
            CabFindPath(cab.get(), "HeadFoot/HEADER", false));

  // An integer in the way stops the walk, with or without create, and stays.
  ASCabPutInt(cab.get(), "Count", 3);
  EXPECT_EQ(CabFindPath(cab.get(), "Count/Sub", true), nullptr);
  EXPECT_EQ(CabFindPath(cab.get(), "Count", false), nullptr);
  EXPECT_EQ(ASCabGetInt(cab.get(), "Count", 0), 3);

  // A null entry makes way for a new cabinet.
  ASCabPutNull(cab.get(), "Empty");
  // Without create the null entry counts as missing and stays as it is.
  EXPECT_EQ(CabFindPath(cab.get(), "Empty/Sub", false), nullptr);
  ASCab sub = CabFindPath(cab.get(), "Empty/Sub", true);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ASCabGetType(cab.get(), "Empty"), kASValueCabinet);

  // Merging copies the source's entries into the cabinet at the path, replacing keys.
  const CabinetOwner source(ASCabNew());
  ASCabPutInt(source.get(), "Size", 12);
  CabPutString("Font", source.get(), "Helvetica");
  CabPutString("Font", left, "Courier");
  ASCabPutBool(left, "Keep", true);
  // The path exists, so create is not needed. "Font" changes from Courier to Helvetica, "Size" is
  // added, and "Keep", which the source lacks, stays.
  EXPECT_TRUE(CabMergeAtPath(cab.get(), "HeadFoot/HEADER/Head/LEFT", source.get(), false));
  CString font;
  EXPECT_EQ(CabGetString(font, "Font", left, nullptr), "Helvetica");
  EXPECT_EQ(ASCabGetInt(left, "Size", 0), 12);
  EXPECT_TRUE(ASCabGetBool(left, "Keep", false));
  EXPECT_EQ(ASCabNumEntries(source.get()), 2);  // the source stays whole
  // FOOTER does not exist yet: the merge fails without create and makes the cabinet with it.
  EXPECT_FALSE(CabMergeAtPath(cab.get(), "HeadFoot/FOOTER", source.get(), false));
  EXPECT_TRUE(CabMergeAtPath(cab.get(), "HeadFoot/FOOTER", source.get(), true));
  EXPECT_EQ(ASCabGetInt(CabFindPath(cab.get(), "HeadFoot/FOOTER", false), "Size", 0), 12);
  // The integer at "Count" blocks the path even with create.
  EXPECT_FALSE(CabMergeAtPath(cab.get(), "Count/x", source.get(), true));
}

// A count larger than the entries of its cabinet is more than the file holds: reading the
// value raises the damaged-input error that names it (before, a count of 2147483647 looped
// 2^31 times or grew an array towards 8 GB). A count that leaves items out still reads.
TEST_F(HostCabinetTest, CountsBeyondTheEntriesHeldAreMalformed) {
  // Wraps the six getters in one signature, so the same counts can be tried on each. The value
  // read is dropped, since only the error matters.
  struct Reader {
    const char* name;
    std::function<void(ASConstCab)> read;
  };
  const Reader readers[] = {
      {"DWordArray",
       [](ASConstCab c) {
         CDWordArray a;
         CabGetDWordArray("List", c, a);
       }},
      {"StringArray",
       [](ASConstCab c) {
         CStringArray a;
         CabGetStringArray("List", c, a);
       }},
      {"TextArray",
       [](ASConstCab c) {
         CStringArrayW a;
         CabGetTextArray("List", c, a);
       }},
      {"StringMap",
       [](ASConstCab c) {
         CMapStringToString m;
         CabGetStringMap("List", c, m);
       }},
      {"TextMap",
       [](ASConstCab c) {
         CMapStringToStringW m;
         CabGetTextMap("List", c, m);
       }},
      {"StringListMap",
       [](ASConstCab c) {
         CStringListMap m;
         CabGetStringListMap("List", c, m);
       }},
  };
  // The cabinet holds three entries: "NumItems", "0" and "1".
  const auto list = [&](const std::string& count) {
    return FromText("QSCAB 1\n\"List\" = cab {\n  \"NumItems\" = int " + count +
                    "\n  \"0\" = text \"a\"\n  \"1\" = text \"1\"\n}\nEND\n");
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    // The limit includes the count's own entry, so 3 passes although only two items are there.
    EXPECT_NO_THROW(reader.read(list("3").get()));  // three entries: the count's own and two
    // The smallest count above the limit, a negative one and the largest signed 32-bit integer.
    for (const char* count : {"4", "-1", "2147483647"}) {
      const CabinetOwner cab = list(count);
      try {
        reader.read(cab.get());
        ADD_FAILURE() << count << " was read";
        return;  // a reader that takes the count loops on; the larger counts would hang
      } catch (const HostError& e) {
        EXPECT_EQ(e.Code(), kASErrBadCabinet);
        // For "4" the detail reads: "List" is malformed: its NumItems 4 is more than the 3 entries
        // it holds.
        EXPECT_EQ(e.Detail(),
                  std::string("\"List\" is malformed: its NumItems ") + count +
                      (*count == '-' ? " is negative" : " is more than the 3 entries it holds"));
      }
    }
  }
}

// Runs `load` on a thread of its own and says whether it came back by itself. A load that
// waits on the pipe for a writer is let go by opening and closing the pipe's other end.
bool ReturnsWithoutAWriter(const std::string& pipe, const std::function<void()>& load) {
  // The future of std::async waits for its thread when destroyed, so a stuck load has to be
  // released before this function can return.
  std::future<void> done = std::async(std::launch::async, load);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    // get() passes on an exception thrown by the load.
    done.get();
    return true;
  }
  do {
    // With O_NONBLOCK, opening a pipe for writing fails at once if nobody has it open for reading,
    // so this thread cannot get stuck too. The loop repeats it every 50 ms because the load may
    // not be at the pipe yet or may open it again.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
  done.get();
  return false;
}

// A settings or dictionary file replaced by a named pipe: every loader refuses it at once,
// the one that says why with the reason, and none waits for a writer that never comes.
TEST_F(HostCabinetTest, EveryLoaderRefusesAPipeWithoutWaitingOnIt) {
  const std::string pipe = Path("pipe.cfs");
  // The owner may read and write the pipe, so the refusal comes from its kind and not from its
  // permissions.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* loader;
    std::function<ASCab(CString&)> load;
  } loaders[] = {
      {"CabLoadFromFileA", [&](CString&) { return CabLoadFromFileA(pipe.c_str()); }},
      {"CabLoadFromFileA, saying why",
       [&](CString& problem) { return CabLoadFromFileA(pipe.c_str(), problem); }},
      {"CabLoadFromFile", [&](CString&) { return CabLoadFromFile(Utf8ToUtf16(pipe)); }},
  };
  for (const auto& loader : loaders) {
    SCOPED_TRACE(loader.loader);
    // Written on the other thread, but read only after get() has returned there, so the two do not
    // race.
    ASCab loaded = nullptr;
    CString problem;
    EXPECT_TRUE(ReturnsWithoutAWriter(pipe, [&] { loaded = loader.load(problem); }));
    EXPECT_EQ(loaded, nullptr);
    if (loaded != nullptr) ASCabDestroy(loaded);
  }
  CString problem;
  EXPECT_EQ(CabLoadFromFileA(pipe.c_str(), problem), nullptr);
  EXPECT_EQ(problem, "is not a regular file");
}

TEST_F(HostCabinetTest, FailuresGiveNullOrFalseAndNoMessage) {
  EXPECT_EQ(CabLoadFromFileA(Path("missing.cfs").c_str()), nullptr);
  EXPECT_EQ(CabLoadFromFile(Utf8ToUtf16(Path("missing.cfs"))), nullptr);
  EXPECT_EQ(CabLoadFromFileA(nullptr), nullptr);
  EXPECT_EQ(CabLoadFromFileA(Path().c_str()), nullptr);  // a folder
  EXPECT_FALSE(FromText("QSCAB 1\n\"a\" = int 1\n"));    // no END line: truncated
  EXPECT_FALSE(FromText("not a cabinet\n"));
  // The loader that says why: in words that follow the file's name.
  CString problem;
  const struct {
    std::string path;
    std::string problem;
  } loads[] = {{Path("missing.cfs"), "does not exist"},
               {Path(), "is a folder"},
               {"/dev/null", "is not a regular file"},
               {Path("given.cfs"), "cannot be read: line 1: "}};
  for (const auto& load : loads) {
    EXPECT_EQ(CabLoadFromFileA(load.path.c_str(), problem), nullptr);
    EXPECT_EQ(problem.rfind(load.problem, 0), 0u) << problem;
  }

  const CabinetOwner cab(ASCabNew());
  CabPutString("Key", cab.get(), "value");
  Write("plain.txt", "x");
  // plain.txt is a file and cannot serve as a folder; its content is checked below to be
  // unchanged.
  EXPECT_FALSE(CabSaveToFileA(Path("plain.txt/sub.cfs").c_str(), cab.get()));
  EXPECT_FALSE(CabSaveToFileA(Path("no/such/folder/x.cfs").c_str(), cab.get()));
  EXPECT_FALSE(CabSaveToFileA(nullptr, cab.get()));
  EXPECT_FALSE(CabSaveToFileA("", cab.get()));
  // On Linux, writes to this device fail for lack of space.
  EXPECT_FALSE(CabSaveToFileA("/dev/full", cab.get()));
  EXPECT_EQ(Read("plain.txt"), "x");

  // A failed save leaves the old file as it was: a cabinet nested deeper than a cabinet
  // file may hold is refused by the host's writer.
  ASSERT_TRUE(CabSaveToFileA(Path("keep.cfs").c_str(), cab.get()));
  const std::string before = Read("keep.cfs");
  const CabinetOwner deep(ASCabNew());
  std::string keyPath;
  for (int i = 0; i < 300; ++i) keyPath += "level/";
  // The 300 levels can be built in memory, so the failed save below comes from writing them.
  ASSERT_NE(CabFindPath(deep.get(), keyPath.c_str(), true), nullptr);
  EXPECT_FALSE(CabSaveToFileA(Path("keep.cfs").c_str(), deep.get()));
  EXPECT_EQ(Read("keep.cfs"), before);

  qs::test::HostDoc doc(PDDocCreate());
  ASStm hello = ASMemStmRdOpen("hello", 5);
  // A real stream whose data is not a cabinet must give null, just as an object that is no stream
  // does.
  const CosObj notACabinet =
      CosNewStream(doc.Cos(), true, hello, 0, false, CosNewNull(), CosNewNull(), -1);
  ASStmClose(hello);
  EXPECT_EQ(CabReadFromCosStream(notACabinet), nullptr);
  EXPECT_EQ(CabReadFromCosStream(CosNewNull()), nullptr);
  EXPECT_EQ(CosObjGetType(CabWriteToCosStream(doc.Cos(), nullptr)), CosNull);
  // The stream writer refuses the deep cabinet as the file writer does, here with a null Cos
  // object.
  EXPECT_EQ(CosObjGetType(CabWriteToCosStream(doc.Cos(), deep.get())), CosNull);

  // Covers every failure above, since the record was cleared in SetUp.
  EXPECT_TRUE(qs::host::RecordedAlerts().empty());
}

}  // namespace host_cabinet_test
