// Cos objects over qpdf: types, identity, dictionaries and arrays, enumeration, copies,
// and the round trip of every type through a save and a reopen.
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "PdfTestSupport.h"

namespace cos_obj_test {

using namespace qs::test::pdf;

// Handles are passed and captured by value all through these tests. A member with a constructor, a
// destructor or a larger size would end that, and these checks stop the build when one is added.
static_assert(sizeof(CosObj) == 8 && std::is_trivially_copyable_v<CosObj>);
static_assert(sizeof(PDAnnot) == 8 && std::is_trivially_copyable_v<PDAnnot>);

// The explicit length keeps both zero bytes: built from the pointer alone, the string would stop
// at the first one and hold just "a". The five bytes are 61 00 62 FF 00, so the last zero is data
// and not the terminator.
const std::string kZeroBytes("a\0b\xff\0", 5);

// Builds one object of every type under the catalog's /QSTest (an indirect dictionary).
CosObj BuildEveryType(CosDoc cos) {
  // Indirect, so that the holder has an object number for the round trip test to compare before
  // and after the save.
  CosObj holder = impl::CosNewDict(cos, true, 10);
  // Hanging the holder on the catalog makes it reachable, so the save writes it and a reopened
  // document can find it by name. The entries put in afterwards go through the same handle and are
  // seen from the catalog too.
  impl::CosDictPut(impl::CosDocGetRoot(cos), Atom("QSTest"), holder);
  impl::CosDictPut(holder, Atom("Int"), impl::CosNewInteger(cos, false, -123456));
  impl::CosDictPut(holder, Atom("Real"), impl::CosNewReal(cos, false, 3.25));
  impl::CosDictPut(holder, Atom("Fixed"), impl::CosNewFixed(cos, false, 0x18000));  // 1.5
  impl::CosDictPut(holder, Atom("True"), impl::CosNewBoolean(cos, false, true));
  impl::CosDictPut(holder, Atom("False"), impl::CosNewBoolean(cos, false, false));
  impl::CosDictPut(holder, Atom("Name"), impl::CosNewName(cos, false, Atom("Two Words")));
  impl::CosDictPut(holder, Atom("String"), impl::CosNewString(cos, false, kZeroBytes.data(), 5));
  // The count given here does not set the length: the array starts empty, and the insert at index
  // 0 makes it one long. The put at index 2 then fills index 1 with a null, which gives the length
  // of 3 that ExpectEveryType asks for.
  CosObj array = impl::CosNewArray(cos, false, 3);
  impl::CosArrayInsert(array, 0, impl::CosNewInteger(cos, false, 7));
  impl::CosArrayPut(array, 2, impl::CosNewName(cos, false, Atom("Last")));  // grows by a null
  impl::CosDictPut(holder, Atom("Array"), array);
  CosObj inner = impl::CosNewDict(cos, false, 1);
  impl::CosDictPut(inner, Atom("Deep"), impl::CosNewString(cos, false, "x", 1));
  impl::CosDictPut(holder, Atom("Dict"), inner);
  // Eleven bytes: six of "stream", one zero and four of "data". Without the length the data would
  // end at the zero.
  const std::string data("stream\0data", 11);
  ASStm source = qs::host::NewMemoryReadStream(data);
  CosObj attributes = impl::CosNewDict(cos, false, 1);
  impl::CosDictPut(attributes, Atom("Filter"), impl::CosNewName(cos, false, Atom("FlateDecode")));
  // The false says that the source holds decoded bytes, so they are encoded with the Filter of the
  // attributes. The start of 0 and the length of -1 take the source from its beginning to its end.
  // The source is closed right after this call, so the stream cannot depend on it for later reads.
  CosObj stream = impl::CosNewStream(cos, true, source, 0, false, attributes, CosObj{}, -1);
  impl::ASStmClose(source);
  impl::CosDictPut(holder, Atom("Stream"), stream);
  return holder;
}

// Reads a whole stream in the given mode: cosOpenFiltered gives the decoded bytes, cosOpenRaw the
// bytes as they are stored. The result is a copy that stays usable after the stream is closed.
std::string StreamData(CosObj stream, CosStreamOpenMode mode) {
  ASStm stm = impl::CosStreamOpenStm(stream, mode);
  std::string data = qs::host::ReadAll(stm);
  impl::ASStmClose(stm);
  return data;
}

// Runs on the new objects, on the same objects after the save, and on those of the reopened file,
// so it compares values and not handles. An ASSERT that fails here ends only this function; the
// calling test goes on.
void ExpectEveryType(CosObj holder) {
  // Each call looks the entry up afresh in the dictionary, so the checks see what the document
  // holds now and not a handle kept from building it.
  const auto get = [holder](const char* key) { return impl::CosDictGet(holder, Atom(key)); };
  EXPECT_EQ(impl::CosObjGetType(get("Int")), CosInteger);
  EXPECT_EQ(impl::CosIntegerValue(get("Int")), -123456);
  EXPECT_EQ(impl::CosObjGetType(get("Real")), CosReal);
  EXPECT_DOUBLE_EQ(impl::CosRealValue(get("Real")), 3.25);
  // 1.5 has an exact and short decimal form, so the fixed value comes back bit for bit from the
  // text of a saved file. The same holds for 3.25 above.
  EXPECT_EQ(impl::CosFixedValue(get("Fixed")), 0x18000);
  EXPECT_EQ(impl::CosObjGetType(get("True")), CosBoolean);
  EXPECT_TRUE(impl::CosBooleanValue(get("True")));
  EXPECT_FALSE(impl::CosBooleanValue(get("False")));
  EXPECT_EQ(impl::CosObjGetType(get("Name")), CosName);
  // A PDF name cannot contain a plain space; it is written as #20. This entry shows that the
  // escape is made on writing and undone on reading.
  EXPECT_STREQ(impl::ASAtomGetString(impl::CosNameValue(get("Name"))), "Two Words");
  ASTArraySize length = 0;
  // The length has to come from the call, since the value has zero bytes inside it and a search
  // for the terminator would find one byte instead of five.
  const char* bytes = impl::CosStringValue(get("String"), &length);
  EXPECT_EQ(std::string(bytes, length), kZeroBytes);
  CosObj array = get("Array");
  ASSERT_EQ(impl::CosObjGetType(array), CosArray);
  ASSERT_EQ(impl::CosArrayLength(array), 3);
  EXPECT_EQ(impl::CosIntegerValue(impl::CosArrayGet(array, 0)), 7);
  // In an array a null keeps its place, so "Last" stays at index 2. In a dictionary a null value
  // means that the entry is absent.
  EXPECT_EQ(impl::CosObjGetType(impl::CosArrayGet(array, 1)), CosNull);
  EXPECT_STREQ(impl::ASAtomGetString(impl::CosNameValue(impl::CosArrayGet(array, 2))), "Last");
  CosObj inner = get("Dict");
  ASSERT_EQ(impl::CosObjGetType(inner), CosDict);
  EXPECT_EQ(impl::CosObjGetType(impl::CosDictGet(inner, Atom("Deep"))), CosString);
  CosObj stream = get("Stream");
  ASSERT_EQ(impl::CosObjGetType(stream), CosStream);
  EXPECT_TRUE(impl::CosObjIsIndirect(stream));
  EXPECT_EQ(StreamData(stream, cosOpenFiltered), std::string("stream\0data", 11));
  // The dictionary's filter was applied on write: the raw data is Flate data.
  EXPECT_NE(StreamData(stream, cosOpenRaw), std::string("stream\0data", 11));
  // The length of a stream counts its stored bytes, after encoding, and not the eleven decoded
  // ones.
  EXPECT_EQ(impl::CosStreamLength(stream),
            static_cast<ASInt32>(StreamData(stream, cosOpenRaw).size()));
}

TEST(CosObjects, EveryTypeRoundTripsThroughSaveAndReopen) {
  TempFolder temp;
  // Declared outside the block but compared only within it: the number belongs to the open
  // document, and the reopened file is asked only for a number other than 0.
  ASUns32 holderId = 0;
  {
    // The block ends the life of this document before the file is checked and reopened, so what is
    // read later comes from the file and not from memory.
    Doc doc(impl::PDDocCreate());
    CosObj holder = BuildEveryType(doc.Cos());
    ExpectEveryType(holder);
    ASSERT_TRUE(impl::CosObjIsIndirect(holder));
    holderId = impl::CosObjGetID(holder);
    ASSERT_NE(holderId, 0u);
    SaveDoc(doc, temp / "types.pdf");
    // The open document is not renumbered by the save: its objects keep their numbers and
    // the values held stay valid and equal to fresh reads.
    EXPECT_EQ(impl::CosObjGetID(holder), holderId);
    EXPECT_EQ(impl::CosDictGet(impl::CosDocGetRoot(doc.Cos()), Atom("QSTest")), holder);
    ExpectEveryType(holder);
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "types.pdf"));
  Doc reopened(temp / "types.pdf");
  // The holder has to be looked up again, because the earlier handle belonged to a document that
  // is closed by now.
  CosObj holder = impl::CosDictGet(impl::CosDocGetRoot(reopened.Cos()), Atom("QSTest"));
  ASSERT_EQ(impl::CosObjGetType(holder), CosDict);
  EXPECT_TRUE(impl::CosObjIsIndirect(holder));
  EXPECT_NE(impl::CosObjGetID(holder), 0u);
  ExpectEveryType(holder);
}

TEST(CosObjects, TwoReadsOfTheSameObjectAreEqual) {
  Doc doc(Fixture("structure.pdf"));
  CosObj root = impl::CosDocGetRoot(doc.Cos());
  EXPECT_EQ(root, impl::CosDocGetRoot(doc.Cos()));
  // Direct: the /AcroForm dictionary and its /Fields array live inside the catalog.
  CosObj form = impl::CosDictGet(root, Atom("AcroForm"));
  // A direct object has no number to be recognised by, yet two reads of it must still give equal
  // handles.
  EXPECT_FALSE(impl::CosObjIsIndirect(form));
  EXPECT_EQ(form, impl::CosDictGet(root, Atom("AcroForm")));
  EXPECT_TRUE(impl::CosObjEqual(impl::CosDictGet(form, Atom("Fields")),
                                impl::CosDictGet(form, Atom("Fields"))));
  // Indirect, reached along two paths: the widget through /AcroForm and through /Annots.
  CosObj viaForm = impl::CosArrayGet(impl::CosDictGet(form, Atom("Fields")), 0);
  Page page(doc, 0);
  CosObj annots = impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Annots"));
  // The widget is the fifth annotation of the fixture's first page and the first of its form
  // fields. This index and the number 14 below depend on the layout of structure.pdf and must
  // change along with it.
  EXPECT_EQ(viaForm, impl::CosArrayGet(annots, 4));
  EXPECT_EQ(impl::CosObjGetID(viaForm), 14u);
  // Different containers of equal value are different; the documents are known.
  CosObj a = impl::CosNewArray(doc.Cos(), false, 0), b = impl::CosNewArray(doc.Cos(), false, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(impl::CosObjGetDoc(a), doc.Cos());
  // The null object belongs to no document, so asking for its document gives a null pointer and
  // raises nothing. A handle with all members zero, as in the next check, is a null object as
  // well.
  EXPECT_EQ(impl::CosObjGetDoc(impl::CosNewNull()), nullptr);
  EXPECT_EQ(impl::CosObjGetType(CosObj{}), CosNull);
}

TEST(CosObjects, DictionariesAndArraysGetNullWhenMissingAndPutReplaces) {
  Doc doc(impl::PDDocCreate());
  CosDoc cos = doc.Cos();
  CosObj dict = impl::CosNewDict(cos, false, 2);
  // A missing key reads as null and raises nothing. CosDictKnown is the direct question whether an
  // entry is there.
  EXPECT_EQ(impl::CosDictGet(dict, Atom("Missing")), impl::CosNewNull());
  impl::CosDictPut(dict, Atom("K"), impl::CosNewInteger(cos, false, 1));
  impl::CosDictPut(dict, Atom("K"), impl::CosNewInteger(cos, false, 2));
  EXPECT_EQ(impl::CosIntegerValue(impl::CosDictGet(dict, Atom("K"))), 2);
  EXPECT_TRUE(impl::CosDictKnown(dict, Atom("K")));
  impl::CosDictPut(dict, Atom("K"), impl::CosNewNull());  // a null value removes the entry
  EXPECT_FALSE(impl::CosDictKnown(dict, Atom("K")));

  // Traced: the first put gives [1], the second replaces it to give [5], and the insert at 0 moves
  // that along to give [4, 5]. After the removal of index 0, [5] is left.
  CosObj array = impl::CosNewArray(cos, false, 2);
  impl::CosArrayPut(array, 0, impl::CosNewInteger(cos, false, 1));
  impl::CosArrayPut(array, 0, impl::CosNewInteger(cos, false, 5));
  impl::CosArrayInsert(array, 0, impl::CosNewInteger(cos, false, 4));
  EXPECT_EQ(impl::CosArrayLength(array), 2);
  EXPECT_EQ(impl::CosIntegerValue(impl::CosArrayGet(array, 1)), 5);
  // Reading at the length or below zero gives null, while inserting or removing beyond the end
  // raises, as the next test shows.
  EXPECT_EQ(impl::CosArrayGet(array, 2), CosObj{});
  EXPECT_EQ(impl::CosArrayGet(array, -1), CosObj{});
  impl::CosArrayRemoveNth(array, 0);
  EXPECT_EQ(impl::CosIntegerValue(impl::CosArrayGet(array, 0)), 5);
}

TEST(CosObjects, MisuseRaisesBadParameter) {
  Doc doc(impl::PDDocCreate());
  Doc other(impl::PDDocCreate());
  CosObj name = impl::CosNewName(doc.Cos(), false, Atom("N"));
  CosObj array = impl::CosNewArray(doc.Cos(), false, 0);
  // Index 0 is a valid place to insert into the empty array, so the only thing wrong in the case
  // that uses this value is the document it comes from.
  CosObj foreign = impl::CosNewInteger(other.Cos(), false, 1);
  // The cases share one array and run in order. The refused inserts must leave it empty: had one
  // gone through, index 0 would exist and the removal would no longer be beyond the end.
  const struct {
    const char* what;
    std::function<void()> action;
  } cases[] = {
      {"integer of a name", [&] { impl::CosIntegerValue(name); }},
      {"dictionary get on an array", [&] { impl::CosDictGet(array, Atom("K")); }},
      {"array get on a name", [&] { impl::CosArrayGet(name, 0); }},
      {"value of another document", [&] { impl::CosArrayInsert(array, 0, foreign); }},
      {"insert beyond the end", [&] { impl::CosArrayInsert(array, 5, name); }},
      {"remove beyond the end", [&] { impl::CosArrayRemoveNth(array, 0); }},
      {"string of the null object", [&] { impl::CosStringValue(CosObj{}, nullptr); }},
  };
  // ErrorOf runs the action and gives the code it raised, or kASErrNone when it raised nothing, so
  // an action that quietly succeeds fails the check.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.action), kASErrBadParameter) << c.what;

  // An object of a document that is gone raises too.
  PDDoc closed = impl::PDDocCreate();
  // The handle is a plain value that outlives its document, so closing the document cannot clear
  // it. The call that uses it has to notice that the document is gone.
  CosObj stale = impl::CosNewInteger(impl::PDDocGetCosDoc(closed), false, 3);
  impl::PDDocClose(closed);
  EXPECT_EQ(ErrorOf([&] { impl::CosIntegerValue(stale); }), kASErrBadParameter);
}

// State handed through the untyped pointer of CosObjEnum. The default limit is far above the three
// entries enumerated below, so it stops nothing unless a test lowers it.
struct Visit {
  std::vector<std::string> keys;
  size_t stopAfter = 100;
};

// Receives the key of each dictionary entry, which is a name, or each element of an array, which
// is read here as an integer. Returning false ends the enumeration: with stopAfter at 1, the first
// entry makes the size 1, 1 < 1 is false, and CosObjEnum itself returns false.
ASBool CollectKeys(CosObj key, CosObj /*value*/, void* data) {
  auto* visit = static_cast<Visit*>(data);
  visit->keys.push_back(impl::CosObjGetType(key) == CosName
                            ? impl::ASAtomGetString(impl::CosNameValue(key))
                            : std::to_string(impl::CosIntegerValue(key)));
  return visit->keys.size() < visit->stopAfter;
}

TEST(CosObjects, EnumerationVisitsEntriesInOrderAndStopsEarly) {
  Doc doc(impl::PDDocCreate());
  CosDoc cos = doc.Cos();
  CosObj dict = impl::CosNewDict(cos, false, 3);
  // The keys go in as B, A, C and are visited as A, B, C: the order is that of the names and not
  // that of insertion.
  for (const char* key : {"B", "A", "C"})
    impl::CosDictPut(dict, Atom(key), impl::CosNewInteger(cos, false, 1));
  Visit all;
  EXPECT_TRUE(impl::CosObjEnum(dict, CollectKeys, &all));
  EXPECT_EQ(all.keys, (std::vector<std::string>{"A", "B", "C"}));
  Visit first;
  first.stopAfter = 1;
  EXPECT_FALSE(impl::CosObjEnum(dict, CollectKeys, &first));
  EXPECT_EQ(first.keys.size(), 1u);

  CosObj array = impl::CosNewArray(cos, false, 2);
  // The elements differ from their indices, so the result 3, 1, 2 proves both that arrays keep
  // their order and that the callback is given the element and not its position.
  for (int i : {3, 1, 2})
    impl::CosArrayInsert(array, impl::CosArrayLength(array), impl::CosNewInteger(cos, false, i));
  Visit items;
  EXPECT_TRUE(impl::CosObjEnum(array, CollectKeys, &items));
  EXPECT_EQ(items.keys, (std::vector<std::string>{"3", "1", "2"}));
}

TEST(CosObjects, CopiesIntoAnotherDocumentTakeWhatTheyReferTo) {
  Doc source(Fixture("structure.pdf"));
  Doc target(impl::PDDocCreate());
  Page page(source, 0);
  CosObj note = impl::CosArrayGet(impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Annots")), 0);
  CosObj copy = impl::CosObjCopy(note, target.Cos(), true);
  EXPECT_EQ(impl::CosObjGetDoc(copy), target.Cos());
  EXPECT_TRUE(impl::CosObjIsIndirect(copy));
  // Nobody asked for the popup by name; it came along because the note refers to it and indirect
  // objects were to be copied.
  CosObj popup = impl::CosDictGet(copy, Atom("Popup"));
  EXPECT_EQ(impl::CosObjGetDoc(popup), target.Cos());
  EXPECT_EQ(impl::CosDictGet(popup, Atom("Parent")), copy);  // the cycle closes on the copy
  ASTArraySize length = 0;
  const char* author = impl::CosStringValue(impl::CosDictGet(copy, Atom("T")), &length);
  EXPECT_EQ(std::string(author, length), "Reviewer");

  // Within the document: a new object; without copyIndirect the references are shared.
  CosObj shallow = impl::CosObjCopy(note, source.Cos(), false);
  EXPECT_NE(shallow, note);
  EXPECT_EQ(impl::CosDictGet(shallow, Atom("Popup")), impl::CosDictGet(note, Atom("Popup")));
  // The popup points back at the note, so a copy that simply followed references would never end,
  // or would leave the new popup naming the old note. The checks below ask for a pair that refers
  // to itself.
  CosObj deep = impl::CosObjCopy(note, source.Cos(), true);
  EXPECT_NE(impl::CosDictGet(deep, Atom("Popup")), impl::CosDictGet(note, Atom("Popup")));
  EXPECT_EQ(impl::CosDictGet(impl::CosDictGet(deep, Atom("Popup")), Atom("Parent")), deep);
  // The page is shared, not copied.
  EXPECT_EQ(impl::CosDictGet(deep, Atom("P")), impl::PDPageGetCosObj(page));
}

// The page tree is no object of another document: a reference to one of its nodes is
// copied as null, and the node itself is refused. What qpdf gives for a node at the top of
// its copy is an empty handle, which a document must never hold.
TEST(CosObjects, CopiesIntoAnotherDocumentLeaveThePageTreeOut) {
  // Declared before the documents, so it is destroyed after them and the folder outlives whatever
  // was opened from it.
  TempFolder temp;
  Doc source(Fixture("hostile/page-key-is-tree.pdf"));  // the page's /Tree is the /Pages node
  Doc target(impl::PDDocCreate());
  Page page(source, 0);
  CosObj tree = impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Tree"));
  ASSERT_EQ(impl::CosObjGetType(tree), CosDict);
  EXPECT_EQ(ErrorOf([&] { impl::CosObjCopy(tree, target.Cos(), true); }), kASErrBadParameter);

  // Names the tree node in each way a copy can meet it: as a dictionary entry, as an array
  // element, and from inside a page, through its /Parent and /Tree.
  CosObj holder = impl::CosNewDict(source.Cos(), false, 2);
  impl::CosDictPut(holder, Atom("Tree"), tree);
  CosObj kids = impl::CosNewArray(source.Cos(), false, 1);
  impl::CosArrayInsert(kids, 0, tree);
  impl::CosDictPut(holder, Atom("Kids"), kids);
  impl::CosDictPut(holder, Atom("Page"), impl::PDPageGetCosObj(page));
  CosObj copy = impl::CosObjCopy(holder, target.Cos(), true);
  EXPECT_EQ(impl::CosObjGetType(impl::CosDictGet(copy, Atom("Tree"))), CosNull);
  // The element is null but still there in the copied array, so the positions of an array do not
  // shift when a node is left out.
  EXPECT_EQ(impl::CosObjGetType(impl::CosArrayGet(impl::CosDictGet(copy, Atom("Kids")), 0)),
            CosNull);
  // The page itself is copied like any other dictionary; only its references up into the tree come
  // out as null.
  CosObj copiedPage = impl::CosDictGet(copy, Atom("Page"));
  EXPECT_EQ(impl::CosObjGetType(impl::CosDictGet(copiedPage, Atom("Parent"))), CosNull);
  EXPECT_EQ(impl::CosObjGetType(impl::CosDictGet(copiedPage, Atom("Tree"))), CosNull);
  // Objects are attached to the catalog so that the saved file contains them; otherwise the qpdf
  // check would have nothing of the copy to look at.
  impl::CosDictPut(impl::CosDocGetRoot(target.Cos()), Atom("Copied"), copy);
  SaveDoc(target, temp / "copied.pdf");
  EXPECT_TRUE(PassesQpdfCheck(temp / "copied.pdf"));
}

TEST(CosObjects, CopiedStreamsOutliveTheirDocument) {
  TempFolder temp;
  Doc target(impl::PDDocCreate());
  {
    // The source is closed at the end of this block, before the target first reads the copied
    // stream, so the copy must be able to give its data without the source.
    Doc source(Fixture("pages.pdf"));
    Page page(source, 0);
    CosObj contents = impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Contents"));
    impl::CosDictPut(impl::CosDocGetRoot(target.Cos()), Atom("Copied"),
                     impl::CosObjCopy(contents, target.Cos(), false));
  }
  {
    // A stream made in memory, with nothing of it in a file.
    Doc source(impl::PDDocCreate());
    ASStm made = qs::host::NewMemoryReadStream("made in memory");
    // Null attributes mean that no filter applies, so the bytes are stored as they are given.
    CosObj stream = impl::CosNewStream(source.Cos(), true, made, 0, false, CosObj{}, CosObj{}, -1);
    impl::ASStmClose(made);
    impl::CosDictPut(impl::CosDocGetRoot(target.Cos()), Atom("Made"),
                     impl::CosObjCopy(stream, target.Cos(), false));
  }
  const auto read = [&target](const char* key) {
    CosObj copy = impl::CosDictGet(impl::CosDocGetRoot(target.Cos()), Atom(key));
    ASStm data = impl::CosStreamOpenStm(copy, cosOpenFiltered);
    std::string text = qs::host::ReadAll(data);
    impl::ASStmClose(data);
    return text;
  };
  EXPECT_NE(read("Copied").find("SECRET-TEXT-42"), std::string::npos);
  EXPECT_EQ(read("Made"), "made in memory");
  SaveDoc(target, temp / "copied.pdf");
  EXPECT_TRUE(PassesQpdfCheck(temp / "copied.pdf"));
}

// A document of many marks holds each coordinate, colour component, flag and name of them
// once: new direct scalars of the same value are one object, written by value wherever it
// stands. A container that holds one is changed by putting another value in its place, which
// leaves every other holder as it was; indirect objects stay objects of their own.
TEST(CosObjects, DirectScalarsOfEqualValueAreOneObjectWrittenWhereverTheyStand) {
  TempFolder temp;
  const std::string longText(65, 'x');  // longer than a shared string may be
  // Each make builds its value as a direct or an indirect object, by its second argument. It runs
  // again in the reopened document to give the value to expect there. The shared member tells
  // whether two direct objects of the same value must be the same one.
  const struct {
    const char* what;
    std::function<CosObj(CosDoc, bool)> make;
    bool shared;
  } cases[] = {
      {"integer", [](CosDoc d, bool i) { return impl::CosNewInteger(d, i, 7); }, true},
      {"fixed", [](CosDoc d, bool i) { return impl::CosNewFixed(d, i, 0x18000); }, true},
      {"whole fixed", [](CosDoc d, bool i) { return impl::CosNewFixed(d, i, 0x30000); }, true},
      {"real", [](CosDoc d, bool i) { return impl::CosNewReal(d, i, 0.1); }, true},
      {"boolean", [](CosDoc d, bool i) { return impl::CosNewBoolean(d, i, true); }, true},
      {"name", [](CosDoc d, bool i) { return impl::CosNewName(d, i, Atom("Shared")); }, true},
      {"string", [](CosDoc d, bool i) { return impl::CosNewString(d, i, kZeroBytes.data(), 5); },
       true},
      {"long string",
       [&longText](CosDoc d, bool i) {
         return impl::CosNewString(d, i, longText.data(), static_cast<ASTArraySize>(65));
       },
       false},
  };
  {
    Doc doc(impl::PDDocCreate());
    const CosDoc cos = doc.Cos();
    const CosObj holder = impl::CosNewDict(cos, true, 10);
    impl::CosDictPut(impl::CosDocGetRoot(cos), Atom("QSTest"), holder);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Comparing the handles tests identity and not value: the two long strings have the same 65
      // bytes and are still expected to differ.
      const CosObj a = c.make(cos, false), b = c.make(cos, false);
      EXPECT_EQ(a == b, c.shared);
      // The value in two arrays and a dictionary; then the first array's entry replaced.
      const CosObj first = impl::CosNewArray(cos, false, 2),
                   second = impl::CosNewArray(cos, false, 2);
      impl::CosArrayPut(first, 0, a);
      impl::CosArrayPut(first, 1, b);
      impl::CosArrayPut(second, 0, a);
      const CosObj entry = impl::CosNewDict(cos, false, 3);
      impl::CosDictPut(entry, Atom("First"), first);
      impl::CosDictPut(entry, Atom("Second"), second);
      impl::CosDictPut(entry, Atom("Value"), b);
      // After this, first holds the value and 99, while second and /Value still hold the value. If
      // the put changed the shared object and not the slot, the 99 would show up in those places
      // too.
      impl::CosArrayPut(first, 1, impl::CosNewInteger(cos, false, 99));
      // Indirect objects of equal value must not be merged, because each has its own number and
      // can be referred to on its own.
      const CosObj x = c.make(cos, true), y = c.make(cos, true);
      EXPECT_NE(impl::CosObjGetID(x), impl::CosObjGetID(y));
      impl::CosDictPut(entry, Atom("X"), x);
      impl::CosDictPut(entry, Atom("Y"), y);
      impl::CosDictPut(holder, Atom(c.what), entry);
    }
    // More values than the document keeps for sharing: the first ones are made again.
    const CosObj many = impl::CosNewArray(cos, false, 3000);
    // The loop makes the fixed values from 0 to 2999, each different, so that sharing has to cope
    // with far more values than the cases above.
    for (ASInt32 i = 0; i < 3000; ++i) impl::CosArrayPut(many, i, impl::CosNewFixed(cos, false, i));
    impl::CosDictPut(holder, Atom("Many"), many);
    EXPECT_EQ(impl::CosFixedValue(impl::CosNewFixed(cos, false, 5)), 5);
    SaveDoc(doc, temp / "shared.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "shared.pdf"));
  Doc reopened(temp / "shared.pdf");
  const CosDoc made = reopened.Cos();
  const CosObj holder = impl::CosDictGet(impl::CosDocGetRoot(reopened.Cos()), Atom("QSTest"));
  // Compares by type and value, since a handle from the file and one just made need not be the
  // same object. Types are compared first, so a number that comes back as another type fails: a
  // whole fixed such as 0x30000, which is 3.0, must read back with the type that CosNewFixed gives
  // a new one.
  const auto same = [](CosObj expected, CosObj actual) {
    const CosType type = impl::CosObjGetType(expected);
    if (type != impl::CosObjGetType(actual)) return false;
    if (type == CosBoolean) return impl::CosBooleanValue(expected) == impl::CosBooleanValue(actual);
    if (type == CosName) return impl::CosNameValue(expected) == impl::CosNameValue(actual);
    if (type == CosString) {
      ASTArraySize m = 0, n = 0;
      const std::string e(impl::CosStringValue(expected, &m), static_cast<size_t>(m));
      return e == std::string(impl::CosStringValue(actual, &n), static_cast<size_t>(n));
    }
    // Integers, fixed values and reals all end here and are compared exactly. For 0.1, which has
    // no exact binary form, the written text must lead back to the very same double.
    return impl::CosRealValue(expected) == impl::CosRealValue(actual);
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const CosObj wanted = c.make(made, false);
    const CosObj entry = impl::CosDictGet(holder, Atom(c.what));
    const CosObj first = impl::CosDictGet(entry, Atom("First"));
    const CosObj second = impl::CosDictGet(entry, Atom("Second"));
    ASSERT_EQ(impl::CosArrayLength(first), 2);
    EXPECT_TRUE(same(wanted, impl::CosArrayGet(first, 0)));
    EXPECT_EQ(impl::CosIntegerValue(impl::CosArrayGet(first, 1)), 99);
    EXPECT_TRUE(same(wanted, impl::CosArrayGet(second, 0)));
    EXPECT_TRUE(same(wanted, impl::CosDictGet(entry, Atom("Value"))));
    for (const char* key : {"X", "Y"}) {
      const CosObj value = impl::CosDictGet(entry, Atom(key));
      EXPECT_TRUE(impl::CosObjIsIndirect(value));
      EXPECT_TRUE(same(wanted, value));
    }
    EXPECT_NE(impl::CosObjGetID(impl::CosDictGet(entry, Atom("X"))),
              impl::CosObjGetID(impl::CosDictGet(entry, Atom("Y"))));
  }
  const CosObj many = impl::CosDictGet(holder, Atom("Many"));
  ASSERT_EQ(impl::CosArrayLength(many), 3000);
  // Neighbouring fixed values lie 1/65536 apart, about 0.000015, so the saved text needs enough
  // decimals to tell them apart. Every seventh value is sampled.
  for (ASInt32 i = 0; i < 3000; i += 7)
    EXPECT_EQ(impl::CosFixedValue(impl::CosArrayGet(many, i)), i);
}

TEST(CosObjects, StringsAreRawBytes) {
  Doc doc(impl::PDDocCreate());
  CosObj text = impl::CosNewString(doc.Cos(), false, kZeroBytes.data(), 5);
  ASTArraySize length = 0;
  // The copy belongs to the caller and is released with ASfree. A terminator follows it that is
  // not counted: the data ends in a zero of its own at index 4, and the one checked below stands
  // at index 5.
  char* copy = impl::CosCopyStringValue(text, &length);
  EXPECT_EQ(std::string(copy, length), kZeroBytes);
  EXPECT_EQ(copy[length], '\0');
  impl::ASfree(copy);
  // A null pointer is accepted when the length is 0 and makes an empty string, which is not the
  // null object: reading the value of that one raises kASErrBadParameter.
  CosObj empty = impl::CosNewString(doc.Cos(), false, nullptr, 0);
  EXPECT_STREQ(impl::CosStringValue(empty, &length), "");
  EXPECT_EQ(length, 0);
}

}  // namespace cos_obj_test
