// Host cabinets: the container's calls and the cabinet file format.
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <host/HostError.h>
#include "as/Cabinet.h"
#include "as/CabinetFormat.h"
#include "as/Streams.h"
#include "runtime/HostImpl.h"

namespace impl = qs::host::impl;
using qs::host::CabinetsEqual;

namespace cabinet_test {

// Frees a top-level cabinet when its Cab goes out of scope, also when an ASSERT leaves the test
// early. Nested cabinets stay raw ASCab handles in these tests, because the cabinet they were put
// into frees them.
struct CabDestroy {
  void operator()(ASCab cab) const { impl::ASCabDestroy(cab); }
};
using Cab = std::unique_ptr<ASCabRec, CabDestroy>;

Cab NewCab() { return Cab(impl::ASCabNew()); }

// Builds a buffer that a cabinet can take over: ASCabPutString keeps the pointer it is given, so a
// literal or a std::string's memory won't do. The view need not end in a zero, hence the extra
// byte and the terminator set by hand.
char* HostString(std::string_view s) {
  auto* copy = static_cast<char*>(impl::ASmalloc(s.size() + 1));
  std::memcpy(copy, s.data(), s.size());
  copy[s.size()] = '\0';
  return copy;
}

// Passes the length in bytes, two per UTF-16 unit: u"é\U0001F600" is three units, so 6 bytes. The
// explicit size and host byte order let lone surrogates through unchanged. The text is handed over
// to the cabinet by ASCabPutText.
ASText HostText(std::u16string_view units) {
  ASText text = impl::ASTextNew();
  impl::ASTextSetSizedUnicode(text, units.data(), kUTF16HostEndian,
                              static_cast<ASInt32>(units.size() * 2));
  return text;
}

std::u16string TextOf(ASConstText text) { return impl::ASTextGetUnicode(text); }

// The stream appends to the local `sink`, so it is closed before the string is returned.
std::string Write(ASConstCab cab) {
  std::string sink;
  ASStm stream = qs::host::NewStringWriteStream(sink);
  impl::ASCabWriteToStream(cab, stream);
  impl::ASStmClose(stream);
  return sink;
}

Cab Read(std::string text) {
  ASStm stream = qs::host::NewMemoryReadStream(std::move(text));
  // Malformed input makes ASCabReadFromStream throw, so the stream is closed by a destructor,
  // which runs on both the normal and the throwing way out.
  struct Closer {
    ASStm s;
    ~Closer() { impl::ASStmClose(s); }
  } closer{stream};
  return Cab(impl::ASCabReadFromStream(stream));
}

Cab RoundTrip(ASConstCab cab) { return Read(Write(cab)); }

// Copies the bit pattern unchanged, which gives NaNs whose sign and payload a plain literal can't
// express. 0x7FF0000000000001, for instance, has all exponent bits set and a fraction of 1.
double Bits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Runs `call` and gives the code of the host error it raised (kASErrNone when none).
template <typename F>
ASErrorCode ErrorOf(F&& call, std::string* detail = nullptr) {
  // Catches nothing but HostError; another exception type passes through and fails the test.
  // `detail` keeps its old content when no error is raised.
  try {
    call();
  } catch (const HostError& e) {
    if (detail != nullptr) *detail = e.Detail();
    return e.Code();
  }
  return kASErrNone;
}

// Lists the keys in enumeration order, so comparing the result checks the order of entries as well
// as their presence.
std::vector<std::string> Keys(ASConstCab cab) {
  std::vector<std::string> keys;
  impl::ASCabEnum(
      cab,
      [](const char* key, ASCabValueType, void* data) -> ASBool {
        // The callback has no captures, so that it converts to a plain function pointer; the
        // vector travels through the `data` argument instead.
        static_cast<std::vector<std::string>*>(data)->push_back(key);
        return true;
      },
      &keys);
  return keys;
}

// A cabinet nested `levels` deep below the returned one, each level under the key "n".
Cab Nested(int levels) {
  Cab top = NewCab();
  ASCab at = top.get();
  for (int i = 0; i < levels; ++i) {
    ASCab next = impl::ASCabNew();
    // Attaching before stepping down gives every new cabinet an owner at once, so freeing `top`
    // frees the whole chain. Nested(2) gives three cabinets: top, its "n", and the "n" inside
    // that.
    impl::ASCabPutCab(at, "n", next);
    at = next;
  }
  return top;
}

// ---- The file format -------------------------------------------------------------------

TEST(CabinetFormat, EveryValueKindRoundTripsExactly) {
  Cab cab = NewCab();
  impl::ASCabPutBool(cab.get(), "yes", true);
  impl::ASCabPutBool(cab.get(), "no", false);
  // The smallest value is an edge case for a parser: 2147483648 without its sign does not fit an
  // ASInt32.
  impl::ASCabPutInt(cab.get(), "min", std::numeric_limits<ASInt32>::min());
  impl::ASCabPutInt(cab.get(), "max", std::numeric_limits<ASInt32>::max());
  impl::ASCabPutAtom(cab.get(), "atom", impl::ASAtomFromString("Helvetica \"Bold\"\xFF"));
  // A null atom is a stored value, distinct from a missing key. The check with default 7 further
  // down depends on that.
  impl::ASCabPutAtom(cab.get(), "no atom", ASAtomNull);
  impl::ASCabPutNull(cab.get(), "nothing");

  // These are values that a careless text form would change: 0.1 and 1/3 need enough digits, -0.0
  // its sign, 1e-310 is subnormal, and the last three are NaNs with different bit patterns. The
  // array index becomes the key, so the spot checks on "1" (-0.0) and "3" (1e-310) break if the
  // order changes.
  const double doubles[] = {0.1,
                            -0.0,
                            0.0,
                            1e-310,
                            DBL_MAX,
                            -DBL_MIN,
                            1.0 / 3,
                            1e21,
                            123456789.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            Bits(0xFFF8000000000000ULL),
                            Bits(0x7FF0000000000001ULL)};
  ASCab numbers = impl::ASCabNew();
  // The cabinet is attached first and filled afterwards. The put takes over this very object
  // rather than a copy, so `numbers` stays usable for later puts.
  impl::ASCabPutCab(cab.get(), "numbers", numbers);
  for (size_t i = 0; i < std::size(doubles); ++i)
    impl::ASCabPutDouble(numbers, std::to_string(i).c_str(), doubles[i]);

  // Keys and strings with any bytes but zero; invalid UTF-8 included.
  const std::string strings[] = {"",
                                 "plain",
                                 "say \"hi\"\\",
                                 "two\nlines\r\n\ttab",
                                 "\xFF\xFE raw \x80",
                                 "\x01\x1F\x7F",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e"};
  // This cabinet goes inside `numbers`, under a key holding a space and a slash. The slash is part
  // of the key and doesn't separate levels.
  ASCab texts = impl::ASCabNew();
  impl::ASCabPutCab(numbers, "level 2/texts", texts);
  // Each string serves as a value and, behind "k ", as a key, so the escaping of keys meets the
  // same bytes. The prefix also gives the empty string a non-empty key.
  for (const std::string& s : strings)
    impl::ASCabPutString(cab.get(), ("k " + s).c_str(), HostString(s));
  impl::ASCabPutString(cab.get(), "a/b/c", HostString("slash key"));

  // Texts: non-ASCII, a surrogate pair, lone surrogates (they survive too), controls.
  const std::u16string units[] = {u"",
                                  u"Grüße, \"quoted\" \\ back",
                                  u"\U0001F600 smile",
                                  u"lone \xD800 high",
                                  u"lone \xDC00 low",
                                  u"end \xDBFF",
                                  u"ctl \x01\x7F\x85\x2028 \n\r\t",
                                  u"日本語"};
  // Keys are "t" plus the array index; the checks below look up "t3" (a lone high surrogate in the
  // middle) and "t5" (one at the very end).
  for (size_t i = 0; i < std::size(units); ++i)
    impl::ASCabPutText(texts, ("t" + std::to_string(i)).c_str(), HostText(units[i]));
  ASCab deepest = impl::ASCabNew();
  impl::ASCabPutCab(texts, "level 3", deepest);
  impl::ASCabPutInt(deepest, "depth", 3);
  // A cabinet without entries has to come back as an empty cabinet, not vanish.
  impl::ASCabPutCab(deepest, "empty", impl::ASCabNew());

  const std::string text = Write(cab.get());
  Cab back = Read(text);
  ASSERT_TRUE(CabinetsEqual(cab.get(), back.get())) << text;
  EXPECT_EQ(Write(back.get()), text);  // the same cabinet writes the same file

  // Spot checks that the equality helper looks at what matters.
  ASConstCab backNumbers = impl::ASCabGetCab(back.get(), "numbers");
  // Comparing with == would not do, since -0.0 == 0.0 holds. The default of 1 is positive, so a
  // missing key fails the check too.
  EXPECT_TRUE(std::signbit(impl::ASCabGetDouble(backNumbers, "1", 1)));
  EXPECT_EQ(impl::ASCabGetDouble(backNumbers, "3", 0), 1e-310);
  ASConstCab backTexts = impl::ASCabGetCab(backNumbers, "level 2/texts");
  EXPECT_EQ(TextOf(impl::ASCabGetText(backTexts, "t3")), units[3]);
  EXPECT_EQ(TextOf(impl::ASCabGetText(backTexts, "t5")), units[5]);
  EXPECT_STREQ(impl::ASCabGetString(back.get(), "k \xFF\xFE raw \x80"), "\xFF\xFE raw \x80");
  EXPECT_STREQ(impl::ASAtomGetString(impl::ASCabGetAtom(back.get(), "atom", ASAtomNull)),
               "Helvetica \"Bold\"\xFF");
  // Getting ASAtomNull rather than the default 7 proves that the entry was written and read back
  // as a null atom.
  EXPECT_EQ(impl::ASCabGetAtom(back.get(), "no atom", 7), ASAtomNull);
  EXPECT_EQ(impl::ASCabGetType(back.get(), "nothing"), kASValueNull);
}

TEST(CabinetFormat, WritesTheDocumentedTextForm) {
  Cab cab = NewCab();
  impl::ASCabPutText(cab.get(), "Title", HostText(u"Grüße \"A\"\n\xD800"));
  impl::ASCabPutString(cab.get(), "Raw", HostString("a\\b\xFF"));
  ASCab sub = impl::ASCabNew();
  impl::ASCabPutCab(cab.get(), "Sub key/1", sub);
  impl::ASCabPutDouble(sub, "h", 0.1);
  impl::ASCabPutDouble(sub, "v", -std::numeric_limits<double>::infinity());
  impl::ASCabPutBool(sub, "On", true);
  impl::ASCabPutAtom(sub, "Font", impl::ASAtomFromString("Helvetica"));
  // Put after `sub` was attached and filled, so it must follow the closing brace: the file keeps
  // insertion order at each level.
  impl::ASCabPutInt(cab.get(), "Count", -42);
  impl::ASCabPutNull(cab.get(), "Nothing");
  // The comparison covers every byte, including the two-space indent inside a cabinet, the
  // shortened 0.1 and the newline after END. Changing the writer's layout means changing this text
  // as well.
  EXPECT_EQ(Write(cab.get()),
            "QSCAB 1\n"
            "\"Title\" = text \"Grüße \\\"A\\\"\\n\\uD800\"\n"
            "\"Raw\" = string \"a\\\\b\\xFF\"\n"
            "\"Sub key/1\" = cab {\n"
            "  \"h\" = double 0.1\n"
            "  \"v\" = double -inf\n"
            "  \"On\" = bool true\n"
            "  \"Font\" = atom \"Helvetica\"\n"
            "}\n"
            "\"Count\" = int -42\n"
            "\"Nothing\" = null\n"
            "END\n");
}

TEST(CabinetFormat, ReadsHandEditedFiles) {
  // A byte-order mark, CRLF line ends, comments, blank lines, indentation of any kind,
  // lower-case hex escapes and no newline after END.
  Cab cab = Read(
      "\xEF\xBB\xBFQSCAB 1\r\n"
      "# settings edited by hand\r\n"
      "\r\n"
      "\t\"Int\"=int 007\r\n"
      "\"Sub\" = cab {\r\n"
      "      # inside\r\n"
      "\"D\" = double 2.5e3\r\n"
      "  \"S\" = string \"\\xc3\\xa9\"\r\n"
      "  \"T\" = text \"\\u00e9\\ud83d\\ude00\"\r\n"
      "}\r\n"
      "END");
  // Leading zeros are accepted: 007 reads as 7.
  EXPECT_EQ(impl::ASCabGetInt(cab.get(), "Int", 0), 7);
  ASConstCab sub = impl::ASCabGetCab(cab.get(), "Sub");
  // Stops the test here if "Sub" is missing, because the getters below raise a host error on a
  // null cabinet.
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(impl::ASCabGetDouble(sub, "D", 0), 2500.0);
  // In a string, \x escapes stand for single bytes, so \xc3\xa9 gives the two bytes that encode é.
  EXPECT_STREQ(impl::ASCabGetString(sub, "S"), "\xC3\xA9");
  EXPECT_EQ(TextOf(impl::ASCabGetText(sub, "T")), u"é\U0001F600");
}

TEST(CabinetFormat, RoundTripsThroughARealFile) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qs-cabinet-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings.cfs").string();

  Cab cab = NewCab();
  impl::ASCabPutInt(cab.get(), "NumItems", 2);
  impl::ASCabPutText(cab.get(), "0", HostText(u"first"));
  impl::ASCabPutString(cab.get(), "1", HostString("second\xFF"));
  // The copy is made before the put, so "Rect" holds "NumItems", "0" and "1" but no "Rect" of its
  // own. A copy is needed because a cabinet can't be put into itself.
  impl::ASCabPutCab(cab.get(), "Rect", impl::ASCabDup(cab.get()));

  ASFileSys fs = impl::ASGetDefaultFileSys();
  ASPathName path =
      impl::ASFileSysCreatePathName(fs, impl::ASAtomFromString("Cstring"), file.c_str(), nullptr);
  ASFile out = nullptr;
  ASSERT_EQ(impl::ASFileSysOpenFile(fs, path, 6, &out), kASErrNone);
  ASStm writer = impl::ASFileStmWrOpen(out, 0);
  impl::ASCabWriteToStream(cab.get(), writer);
  // The stream works on the open file and is therefore closed before it. The file in turn is
  // closed, with its result checked, before it is opened again for reading.
  impl::ASStmClose(writer);
  ASSERT_EQ(impl::ASFileClose(out), kASErrNone);

  ASFile in = nullptr;
  ASSERT_EQ(impl::ASFileSysOpenFile(fs, path, 1, &in), kASErrNone);
  ASStm reader = impl::ASFileStmRdOpen(in, 0);
  Cab back(impl::ASCabReadFromStream(reader));
  impl::ASStmClose(reader);
  impl::ASFileClose(in);
  // The path served both opens, so it is released only now.
  impl::ASFileSysReleasePath(fs, path);
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(CabinetsEqual(cab.get(), back.get()));
}

TEST(CabinetFormat, MalformedFilesAreRefusedWithTheLine) {
  // Each case pairs an input with the beginning of the expected detail; `what` merely names the
  // case when a check fails.
  struct Case {
    const char* what;
    std::string text;
    const char* detail;  // expected at the start of the error's detail
  };
  std::string tooDeep = "QSCAB 1\n", deepEnd;
  for (int i = 0; i <= qs::host::kMaxCabinetDepth; ++i) {
    tooDeep += "\"n\" = cab {\n";
    // Matching closing braces leave the depth as the one thing wrong with this input.
    deepEnd += "}\n";
  }
  tooDeep += deepEnd + "END\n";

  const Case cases[] = {
      {"empty input", "", "line 1: the file is empty"},
      {"only a byte-order mark", "\xEF\xBB\xBF", "line 1: the file is empty"},
      {"not a cabinet", "%PDF-1.7\n", "line 1: not a cabinet file"},
      {"unknown version", "QSCAB 2\nEND\n", "line 1: unknown format version 2"},
      {"bad version", "QSCAB one\nEND\n", "line 1: bad format version"},
      {"truncated at a line end", "QSCAB 1\n\"a\" = int 1\n",
       "line 2: the file ends without its END line"},
      {"truncated in a string", "QSCAB 1\n\"a\" = string \"abc",
       "line 2: a string lacks its closing quote"},
      {"truncated in a cabinet", "QSCAB 1\n\"a\" = cab {\n  \"b\" = cab {\n  }\n",
       "line 4: the file ends inside the cabinet \"a\" opened on line 2"},
      {"END inside a cabinet", "QSCAB 1\n\"a\" = cab {\nEND\n",
       "line 3: END inside the cabinet \"a\""},
      {"unbalanced close", "QSCAB 1\n\"a\" = cab {\n}\n}\nEND\n",
       "line 4: \"}\" without an open cabinet"},
      {"corrupt line", "QSCAB 1\n\"a\" = int 1\nga=rbage\nEND\n",
       "line 3: expected a key in quotes"},
      {"missing =", "QSCAB 1\n\"a\" int 1\nEND\n", "line 2: expected \"=\""},
      {"text after a value", "QSCAB 1\n\"a\" = int 1 2\nEND\n", "line 2: unexpected \"2\""},
      {"unknown kind", "QSCAB 1\n\"a\" = float 1\nEND\n", "line 2: unknown value kind \"float\""},
      {"bad escape", "QSCAB 1\n\"a\" = string \"\\q\"\nEND\n",
       "line 2: bad escape \\q in a string"},
      {"\\u in a string", "QSCAB 1\n\"a\" = string \"\\u0041\"\nEND\n", "line 2: bad escape \\u"},
      {"\\x in a text", "QSCAB 1\n\"a\" = text \"\\x41\"\nEND\n",
       "line 2: bad escape \\x in a text"},
      {"short hex escape", "QSCAB 1\n\"a\\x4\" = null\nEND\n",
       "line 2: \\x needs 2 hexadecimal digits"},
      {"zero byte", "QSCAB 1\n\"a\" = string \"\\x00\"\nEND\n", "line 2: \\x00 in a string"},
      {"zero character", "QSCAB 1\n\"a\" = text \"\\u0000\"\nEND\n", "line 2: \\u0000 in a text"},
      {"raw control byte", "QSCAB 1\n\"a\" = string \"\tb\"\nEND\n", "line 2: control byte 0x09"},
      {"invalid UTF-8 in a text", "QSCAB 1\n\"a\" = text \"\xC3(\"\nEND\n",
       "line 2: invalid UTF-8"},
      {"encoded surrogate", "QSCAB 1\n\"a\" = text \"\xED\xA0\x80\"\nEND\n",
       "line 2: invalid UTF-8"},
      {"bad integer", "QSCAB 1\n\"a\" = int 1.5\nEND\n", "line 2: bad integer \"1.5\""},
      {"integer out of range", "QSCAB 1\n\"a\" = int 2147483648\nEND\n",
       "line 2: the integer 2147483648 is out of range"},
      {"bad double", "QSCAB 1\n\"a\" = double 1e\nEND\n", "line 2: bad double \"1e\""},
      {"double out of range", "QSCAB 1\n\"a\" = double 1e999\nEND\n",
       "line 2: the double 1e999 is out of range"},
      {"NaN pattern of a number", "QSCAB 1\n\"a\" = double nan(0x3FF0000000000000)\nEND\n",
       "line 2: \"nan(0x3FF0000000000000)\" is not the bit pattern of a NaN"},
      {"bad bool", "QSCAB 1\n\"a\" = bool yes\nEND\n", "line 2: a bool is true or false"},
      {"duplicate key", "QSCAB 1\n\"a\" = int 1\n\"a\" = int 2\nEND\n",
       "line 3: the key \"a\" appears twice"},
      {"text after END", "QSCAB 1\nEND\n\"a\" = int 1\n", "line 3: text after the END line"},
      {"too deep", tooDeep, "line 258: cabinets nest deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    std::string detail;
    // All cases share one error code, so the detail is what shows that the intended check refused
    // the input.
    EXPECT_EQ(ErrorOf([&] { Read(c.text); }, &detail), kASErrBadCabinet) << c.what;
    // rfind with position 0 can match only at the start, which makes it a prefix test; it gives
    // npos otherwise.
    EXPECT_EQ(detail.rfind(c.detail, 0), 0u) << c.what << ": " << detail;
  }
}

TEST(CabinetFormat, NestingLimitIsTheSameForWritingAndReading) {
  // The returned top cabinet doesn't count as a level: kMaxCabinetDepth cabinets below it are
  // still allowed.
  Cab deepest = Nested(qs::host::kMaxCabinetDepth);
  EXPECT_TRUE(CabinetsEqual(deepest.get(), RoundTrip(deepest.get()).get()));

  Cab tooDeep = Nested(qs::host::kMaxCabinetDepth + 1);
  // Opens its own stream instead of calling Write, because the sink has to be examined after the
  // error.
  std::string sink;
  ASStm stream = qs::host::NewStringWriteStream(sink);
  // Writing too deep a cabinet is a bad parameter, while reading too deep a file is
  // kASErrBadCabinet.
  EXPECT_EQ(ErrorOf([&] { impl::ASCabWriteToStream(tooDeep.get(), stream); }), kASErrBadParameter);
  // Closed before the check, so that output the stream might still hold would show up in the sink.
  impl::ASStmClose(stream);
  EXPECT_TRUE(sink.empty());  // nothing half-written
}

// ---- The container ---------------------------------------------------------------------

TEST(Cabinet, GetsGiveDefaultsAndRefuseOtherKinds) {
  Cab cab = NewCab();
  impl::ASCabPutNull(cab.get(), "null");
  // To the getters a stored null is the same as a missing key: both give the default, or nullptr
  // for the kinds without one. ASCabGetType is what tells them apart.
  for (const char* key : {"missing", "null"}) {
    EXPECT_EQ(impl::ASCabGetInt(cab.get(), key, 5), 5);
    EXPECT_EQ(impl::ASCabGetDouble(cab.get(), key, 2.5), 2.5);
    EXPECT_EQ(impl::ASCabGetBool(cab.get(), key, true), true);
    EXPECT_EQ(impl::ASCabGetAtom(cab.get(), key, 12), 12);
    EXPECT_EQ(impl::ASCabGetText(cab.get(), key), nullptr);
    EXPECT_EQ(impl::ASCabGetString(cab.get(), key), nullptr);
    EXPECT_EQ(impl::ASCabGetCab(cab.get(), key), nullptr);
  }
  EXPECT_EQ(impl::ASCabGetType(cab.get(), "missing"), kASValueUnknown);
  EXPECT_EQ(impl::ASCabGetType(cab.get(), "null"), kASValueNull);

  impl::ASCabPutInt(cab.get(), "int", 3);
  impl::ASCabPutDouble(cab.get(), "double", 1.5);
  impl::ASCabPutString(cab.get(), "string", HostString("s"));
  EXPECT_EQ(impl::ASCabGetDouble(cab.get(), "int", 0), 3.0);  // a double reads an integer
  const ASCab c = cab.get();
  // A value of another kind raises an error and doesn't fall back to the default. The conversion
  // goes one way: a double can be read from an integer, but an integer can't be read from a
  // double.
  const std::pair<const char*, std::function<void()>> wrong[] = {
      {"int of a double", [c] { impl::ASCabGetInt(c, "double", 0); }},
      {"bool of an int", [c] { impl::ASCabGetBool(c, "int", 0); }},
      {"double of a string", [c] { impl::ASCabGetDouble(c, "string", 0); }},
      {"atom of an int", [c] { impl::ASCabGetAtom(c, "int", 0); }},
      {"text of a string", [c] { impl::ASCabGetText(c, "string"); }},
      {"string of an int", [c] { impl::ASCabGetString(c, "int"); }},
      {"cab of a double", [c] { impl::ASCabGetCab(c, "double"); }},
  };
  for (const auto& [what, call] : wrong) EXPECT_EQ(ErrorOf(call), kASErrBadParameter) << what;
}

TEST(Cabinet, NullArgumentsAreRefused) {
  Cab cab = NewCab();
  const ASCab c = cab.get();
  // The calls put the null in the cabinet, key, value, procedure or stream position. A null value
  // is refused as well: it doesn't create a null entry the way ASCabPutNull does.
  const std::function<void()> calls[] = {
      [] { impl::ASCabDup(nullptr); },
      [] { impl::ASCabNumEntries(nullptr); },
      [] { impl::ASCabMakeEmpty(nullptr); },
      [] { impl::ASCabKnown(nullptr, "k"); },
      [c] { impl::ASCabKnown(c, nullptr); },
      [c] { impl::ASCabGetInt(c, nullptr, 0); },
      [] { impl::ASCabGetDouble(nullptr, "k", 0); },
      [c] { impl::ASCabPutInt(c, nullptr, 0); },
      [] { impl::ASCabPutBool(nullptr, "k", 0); },
      [c] { impl::ASCabPutString(c, "k", nullptr); },
      [c] { impl::ASCabPutCab(c, "k", nullptr); },
      [c] { impl::ASCabRemove(c, nullptr); },
      [c] { impl::ASCabMunge(c, nullptr, kASMungeCopy); },
      [c] { impl::ASCabEnum(c, nullptr, nullptr); },
      [] { impl::ASCabReadFromStream(nullptr); },
      [c] { impl::ASCabWriteToStream(c, nullptr); },
  };
  // The calls carry no names, so a failure prints the index counted from 0; 4, for example, is
  // ASCabKnown with a null key.
  for (size_t i = 0; i < std::size(calls); ++i)
    EXPECT_EQ(ErrorOf(calls[i]), kASErrBadParameter) << i;
  impl::ASCabDestroy(nullptr);  // does nothing
}

TEST(Cabinet, PutsReplaceInPlaceAndEntriesKeepTheirOrder) {
  Cab cab = NewCab();
  impl::ASCabPutInt(cab.get(), "b", 1);
  impl::ASCabPutInt(cab.get(), "a", 2);
  impl::ASCabPutCab(cab.get(), "c", impl::ASCabNew());
  impl::ASCabPutString(cab.get(), "b", HostString("now a string"));  // the old value goes
  impl::ASCabPutDouble(cab.get(), "c", 4.5);                         // the old cabinet goes
  // Replacing a value keeps the key's position even when the kind changes: "b" went from int to
  // string and is still first.
  EXPECT_EQ(Keys(cab.get()), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_STREQ(impl::ASCabGetString(cab.get(), "b"), "now a string");
  EXPECT_EQ(impl::ASCabGetType(cab.get(), "c"), kASValueDouble);
  EXPECT_EQ(impl::ASCabNumEntries(cab.get()), 3);

  // Putting the value that is already there changes nothing (and frees nothing).
  char* held = const_cast<char*>(impl::ASCabGetString(cab.get(), "b"));
  impl::ASCabPutString(cab.get(), "b", held);
  EXPECT_STREQ(impl::ASCabGetString(cab.get(), "b"), "now a string");

  EXPECT_TRUE(impl::ASCabKnown(cab.get(), "a"));
  // Removing "a" moves "c" from position 2 to 1. The puts and gets that follow check that lookups
  // by key still hit the right entries after the move.
  impl::ASCabRemove(cab.get(), "a");
  impl::ASCabRemove(cab.get(), "missing");  // nothing to do
  EXPECT_FALSE(impl::ASCabKnown(cab.get(), "a"));
  EXPECT_EQ(impl::ASCabGetType(cab.get(), "a"), kASValueUnknown);
  impl::ASCabPutInt(cab.get(), "a", 9);  // comes back at the end
  impl::ASCabPutInt(cab.get(), "b", 7);  // and the other keys are still found in place
  EXPECT_EQ(Keys(cab.get()), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(impl::ASCabGetDouble(cab.get(), "c", 0), 4.5);

  impl::ASCabMakeEmpty(cab.get());
  EXPECT_EQ(impl::ASCabNumEntries(cab.get()), 0);
  EXPECT_FALSE(impl::ASCabKnown(cab.get(), "b"));
}

TEST(Cabinet, EnumStopsWhenTheProcedureSaysSo) {
  Cab cab = NewCab();
  for (const char* key : {"one", "two", "three", "four"}) impl::ASCabPutBool(cab.get(), key, true);
  // Hands the callback both the list to fill and the cabinet to change, since it can't capture
  // either.
  struct Seen {
    std::vector<std::string> keys;
    ASCab cab;
  } seen{{}, cab.get()};
  impl::ASCabEnum(
      cab.get(),
      [](const char* key, ASCabValueType type, void* data) -> ASBool {
        auto* s = static_cast<Seen*>(data);
        EXPECT_EQ(type, kASValueBool);
        s->keys.push_back(key);
        // The first call removes "two" before its turn comes; the second call finds nothing to
        // remove.
        impl::ASCabRemove(s->cab, "two");  // changing the cabinet meanwhile is harmless
        // Returns true for "one" (one key seen) and false for "three" (two seen), so "four" is
        // never visited.
        return s->keys.size() < 2;
      },
      &seen);
  EXPECT_EQ(seen.keys, (std::vector<std::string>{"one", "three"}));
}

TEST(Cabinet, DupIsADeepIndependentCopy) {
  Cab cab = NewCab();
  ASCab sub = impl::ASCabNew();
  impl::ASCabPutCab(cab.get(), "sub", sub);
  impl::ASCabPutString(sub, "s", HostString("original"));
  impl::ASCabPutText(sub, "t", HostText(u"text"));
  Cab copy(impl::ASCabDup(cab.get()));
  ASSERT_TRUE(CabinetsEqual(cab.get(), copy.get()));

  ASCab copySub = impl::ASCabGetCab(copy.get(), "sub");
  // Different pointers show that the copy shares neither the nested cabinet nor the string and
  // text inside it. Equal contents alone wouldn't reveal sharing.
  EXPECT_NE(copySub, sub);
  EXPECT_NE(impl::ASCabGetString(copySub, "s"), impl::ASCabGetString(sub, "s"));
  EXPECT_NE(impl::ASCabGetText(copySub, "t"), impl::ASCabGetText(sub, "t"));
  // Replacing and removing in the copy frees its values; the original must still hold its own
  // afterwards.
  impl::ASCabPutString(copySub, "s", HostString("changed"));
  impl::ASCabRemove(copySub, "t");
  EXPECT_STREQ(impl::ASCabGetString(sub, "s"), "original");
  EXPECT_EQ(TextOf(impl::ASCabGetText(sub, "t")), u"text");

  // The copy's nested cabinet belongs to the copy: it can be moved nowhere else.
  Cab other = NewCab();
  EXPECT_EQ(ErrorOf([&] { impl::ASCabPutCab(other.get(), "x", copySub); }), kASErrBadParameter);
}

TEST(Cabinet, MungeCopiesAllOrOnlyWhatIsMissing) {
  // Builds {a, sub {n, deeper {deep}}}, the same shape with different values, so that the two
  // modes can be compared at three levels.
  auto build = [](const char* a, ASInt32 n, ASInt32 deep) {
    Cab cab = NewCab();
    impl::ASCabPutString(cab.get(), "a", HostString(a));
    ASCab sub = impl::ASCabNew();
    impl::ASCabPutCab(cab.get(), "sub", sub);
    impl::ASCabPutInt(sub, "n", n);
    ASCab subsub = impl::ASCabNew();
    impl::ASCabPutCab(sub, "deeper", subsub);
    impl::ASCabPutInt(subsub, "deep", deep);
    return cab;
  };
  Cab keys = build("theirs", 2, 20);
  // Together with the next two lines, this gives the key cabinet one entry at each level that the
  // target lacks: "only theirs" in "sub", "new" in "deeper" and "extra" at the top.
  impl::ASCabPutInt(impl::ASCabGetCab(keys.get(), "sub"), "only theirs", 5);
  impl::ASCabPutInt(impl::ASCabGetCab(impl::ASCabGetCab(keys.get(), "sub"), "deeper"), "new", 6);
  impl::ASCabPutBool(keys.get(), "extra", true);

  // Copy: every entry of the key cabinet replaces, whole.
  Cab copied = build("mine", 1, 10);
  impl::ASCabPutInt(copied.get(), "kept", 3);
  impl::ASCabMunge(copied.get(), keys.get(), kASMungeCopy);
  // "a" and "sub" are replaced where they stand, "kept" has no counterpart and stays, and "extra"
  // is appended.
  EXPECT_EQ(Keys(copied.get()), (std::vector<std::string>{"a", "sub", "kept", "extra"}));
  EXPECT_STREQ(impl::ASCabGetString(copied.get(), "a"), "theirs");
  // "sub" is replaced as a whole, not merged: its "n" is now 2 instead of 1. The next check makes
  // sure it is a copy and not the key cabinet's own object.
  EXPECT_TRUE(
      CabinetsEqual(impl::ASCabGetCab(copied.get(), "sub"), impl::ASCabGetCab(keys.get(), "sub")));
  EXPECT_NE(impl::ASCabGetCab(copied.get(), "sub"), impl::ASCabGetCab(keys.get(), "sub"));

  // Copy missing: existing entries stay, nested cabinets are filled in level by level.
  Cab filled = build("mine", 1, 10);
  // Here "sub" exists on both sides, so the merge goes into it: "n" stays 1 and "deep" stays 10,
  // while "only theirs" and "new" are added.
  impl::ASCabMunge(filled.get(), keys.get(), kASMungeCopyMissing);
  EXPECT_STREQ(impl::ASCabGetString(filled.get(), "a"), "mine");
  EXPECT_TRUE(impl::ASCabGetBool(filled.get(), "extra", false));
  ASConstCab sub = impl::ASCabGetCab(filled.get(), "sub");
  EXPECT_EQ(impl::ASCabGetInt(sub, "n", 0), 1);
  EXPECT_EQ(impl::ASCabGetInt(sub, "only theirs", 0), 5);
  ASConstCab deeper = impl::ASCabGetCab(sub, "deeper");
  EXPECT_EQ(impl::ASCabGetInt(deeper, "deep", 0), 10);
  EXPECT_EQ(impl::ASCabGetInt(deeper, "new", 0), 6);

  // The key cabinet may be the cabinet itself or lie inside it.
  Cab self = build("mine", 1, 10);
  // Source and target are the same object, so each replaced value is also the one being copied.
  // The contents must come out unchanged.
  impl::ASCabMunge(self.get(), self.get(), kASMungeCopy);
  EXPECT_TRUE(CabinetsEqual(self.get(), build("mine", 1, 10).get()));
  Cab inner = NewCab();  // its first entry replaces the key cabinet itself
  impl::ASCabPutInt(inner.get(), "sub", 1);
  // Copies "n" and "deeper" in behind the existing "sub", so `inner` becomes {sub 1, n 1, deeper
  // {deep 10}}, with "sub" first.
  impl::ASCabMunge(inner.get(), impl::ASCabGetCab(self.get(), "sub"), kASMungeCopy);
  // release() passes ownership to `self`. The put destroys the old "sub", which `inner` no longer
  // needs because it holds copies.
  impl::ASCabPutCab(self.get(), "sub", inner.release());
  // The key cabinet is itself the entry "sub" of the target, and its first entry overwrites that
  // entry with the integer 1. "n" and "deeper" still have to be copied after that, as the checks
  // below confirm.
  impl::ASCabMunge(self.get(), impl::ASCabGetCab(self.get(), "sub"), kASMungeCopy);
  EXPECT_EQ(impl::ASCabGetInt(self.get(), "sub", 0), 1);
  EXPECT_EQ(impl::ASCabGetInt(self.get(), "n", 0), 1);
  EXPECT_EQ(impl::ASCabGetInt(impl::ASCabGetCab(self.get(), "deeper"), "deep", 0), 10);

  EXPECT_EQ(ErrorOf([&] { impl::ASCabMunge(filled.get(), keys.get(), 1); }), kASErrUnsupported);
}

TEST(Cabinet, CyclesAndSecondOwnersAreRefused) {
  Cab top = NewCab();
  ASCab child = impl::ASCabNew();
  impl::ASCabPutCab(top.get(), "child", child);
  ASCab grandchild = impl::ASCabNew();
  impl::ASCabPutCab(child, "grandchild", grandchild);

  // The first four puts would close a loop: a cabinet into itself, into its child, into its
  // grandchild, and a child into its own child. The fifth makes no loop but would give
  // `grandchild` a second holder.
  EXPECT_EQ(ErrorOf([&] { impl::ASCabPutCab(top.get(), "self", top.get()); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::ASCabPutCab(child, "up", top.get()); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::ASCabPutCab(grandchild, "up", top.get()); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::ASCabPutCab(grandchild, "up", child); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::ASCabPutCab(top.get(), "again", grandchild); }),
            kASErrBadParameter);
  // Putting a cabinet again under the key that already holds it is accepted, unlike putting it
  // under another key.
  impl::ASCabPutCab(top.get(), "child", child);  // already there: nothing changes
  EXPECT_EQ(Keys(top.get()), (std::vector<std::string>{"child"}));
  EXPECT_EQ(Keys(child), (std::vector<std::string>{"grandchild"}));
  EXPECT_EQ(Keys(grandchild), (std::vector<std::string>{}));

  // A refused put leaves the cabinet with the caller; destroying a nested cabinet on its
  // own leaves it with its holder.
  Cab loose = NewCab();
  impl::ASCabPutCab(grandchild, "loose", impl::ASCabNew());
  EXPECT_EQ(
      ErrorOf([&] { impl::ASCabPutCab(loose.get(), "x", impl::ASCabGetCab(grandchild, "loose")); }),
      kASErrBadParameter);
  // `child` belongs to `top`, so this call must do nothing; otherwise `top` would keep a dangling
  // entry and free it again at the end of the test.
  impl::ASCabDestroy(child);
  EXPECT_EQ(impl::ASCabGetCab(top.get(), "child"), child);
  EXPECT_EQ(impl::ASCabGetType(child, "grandchild"), kASValueCabinet);
}

// Pointers lent to a cabinet answer only to their type name, copy as the same pointer and
// are never written to a cabinet file; paths come back as new paths of the same text.
TEST(Cabinet, PointersAndPaths) {
  int target = 0;
  Cab cab = NewCab();
  // The key and the type name happen to be the same word here. The getter takes the key first and
  // then the type name, and a different type name gives nullptr, not an error.
  impl::ASCabPutPointer(cab.get(), "PDDoc", "PDDoc", &target);
  EXPECT_EQ(impl::ASCabGetType(cab.get(), "PDDoc"), kASValuePointer);
  EXPECT_EQ(impl::ASCabGetPointer(cab.get(), "PDDoc", "PDDoc"), &target);
  EXPECT_EQ(impl::ASCabGetPointer(cab.get(), "PDDoc", "AVDoc"), nullptr);
  EXPECT_EQ(impl::ASCabGetPointer(cab.get(), "Missing", "PDDoc"), nullptr);
  EXPECT_THROW(impl::ASCabPutPointer(cab.get(), "Bad", "", &target), HostError);
  EXPECT_THROW(impl::ASCabGetInt(cab.get(), "PDDoc", 0), HostError);
  Cab copy(impl::ASCabDup(cab.get()));
  EXPECT_EQ(impl::ASCabGetPointer(copy.get(), "PDDoc", "PDDoc"), &target);
  EXPECT_TRUE(CabinetsEqual(cab.get(), copy.get()));

  ASPathName path = impl::ASFileSysCreatePathName(nullptr, impl::ASAtomFromString("Cstring"),
                                                  "/data/out/summary.pdf", nullptr);
  impl::ASCabPutPathName(cab.get(), "OutputPath", nullptr, path);
  // The path is released right after the put, so the later read succeeds only if the cabinet keeps
  // its own copy.
  impl::ASFileSysReleasePath(nullptr, path);
  // Starts as a non-null dummy, never dereferenced, so that finding nullptr afterwards proves the
  // call set it.
  ASFileSys fileSys = reinterpret_cast<ASFileSys>(&target);
  ASPathName back = impl::ASCabGetPathNameCopy(cab.get(), "OutputPath", &fileSys);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(fileSys, nullptr);
  char* text = impl::ASFileSysDisplayStringFromPath(nullptr, back);
  EXPECT_STREQ(text, "/data/out/summary.pdf");
  // The display string and the path copy both belong to the caller, and each has its own release
  // call.
  impl::ASfree(text);
  impl::ASFileSysReleasePath(nullptr, back);
  EXPECT_EQ(impl::ASCabGetPathNameCopy(cab.get(), "Missing", nullptr), nullptr);

  const std::string written = qs::host::FormatCabinet(cab.get());
  // "PDDoc" is both key and type name, so its absence shows that the whole entry was left out, not
  // just the address.
  EXPECT_EQ(written.find("PDDoc"), std::string::npos);
  EXPECT_NE(written.find("/data/out/summary.pdf"), std::string::npos);
}

}  // namespace cabinet_test
