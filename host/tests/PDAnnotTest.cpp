// Annotations: the /Annots entries in order (entries that are no dictionaries count and
// are not valid), their entries, and adding and removing them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "PdfTestSupport.h"
#include "cos/CosImpl.h"

namespace p_d_annot_test {

using namespace qs::test::pdf;

std::string SubtypeOf(PDAnnot annot) {
  return impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot));
}

TEST(PDAnnots, EntriesCountInArrayOrderWithInvalidOnes) {
  Doc doc(Fixture("structure.pdf"));
  Page page(doc, 0);
  ASSERT_EQ(impl::PDPageGetNumAnnots(page), 6);
  const struct {
    bool valid;
    const char* subtype;
  } expected[] = {{true, "Text"}, {true, "Popup"},  {false, nullptr},
                  {true, "Link"}, {true, "Widget"}, {false, nullptr}};
  for (ASInt32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const PDAnnot annot = impl::PDPageGetAnnot(page, i);
    EXPECT_EQ(impl::PDAnnotIsValid(annot), expected[i].valid);
    if (expected[i].valid) {
      EXPECT_EQ(SubtypeOf(annot), expected[i].subtype);
      EXPECT_EQ(impl::PDPageGetAnnotIndex(page, annot), i);
    } else {
      EXPECT_EQ(ErrorOf([&] { impl::PDAnnotGetSubtype(annot); }), kASErrBadParameter);
    }
  }
  EXPECT_EQ(ErrorOf([&] { impl::PDPageGetAnnot(page, 6); }), kASErrBadParameter);
  Page bare(Doc(Fixture("pages.pdf")), 0);
  EXPECT_EQ(impl::PDPageGetNumAnnots(bare), 0);
}

TEST(PDAnnots, ReadsTheEntriesOfAnAnnotation) {
  Doc doc(Fixture("structure.pdf"));
  Page page(doc, 0);
  const PDAnnot note = impl::PDPageGetAnnot(page, 0);
  ASFixedRect rect{};
  impl::PDAnnotGetRect(note, &rect);
  EXPECT_EQ(rect.left, Int16ToFixed(100));
  EXPECT_EQ(rect.bottom, Int16ToFixed(700));
  EXPECT_EQ(rect.right, Int16ToFixed(120));
  EXPECT_EQ(rect.top, Int16ToFixed(720));
  PDColorValueRec color{};
  ASSERT_TRUE(impl::PDAnnotGetColor(note, &color));
  EXPECT_EQ(color.space, PDDeviceRGB);
  EXPECT_EQ(color.value[0], fixedOne);
  EXPECT_EQ(color.value[1], fixedOne / 2);
  EXPECT_EQ(color.value[2], 0);
  EXPECT_EQ(impl::PDAnnotGetFlags(note), pdAnnotPrint);
  ASTimeRec date{};
  ASSERT_TRUE(impl::PDAnnotGetDate(note, &date));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.date, 5);
  EXPECT_EQ(date.hour, 21);
  EXPECT_EQ(date.minute, 15);
  EXPECT_EQ(date.second, 0);
  EXPECT_EQ(date.gmtOffset, 1);
  // Contents are the PDF text string's bytes (here UTF-16 with its mark).
  const ASInt32 length = impl::PDTextAnnotGetContents(note, nullptr, 0);
  const std::string utf16("\xFE\xFF\0N\0o\0t\0e\0 \0\xE9\x4E\x2D", 16);
  ASSERT_EQ(length, 16);
  std::string buffer(length + 4, '\x7F');
  EXPECT_EQ(impl::PDTextAnnotGetContents(note, buffer.data(), length + 3), 16);
  EXPECT_EQ(buffer.substr(0, 17), utf16 + std::string(1, '\0'));
  EXPECT_EQ(impl::PDTextAnnotGetContents(note, buffer.data(), 5), 4);  // cut to fit

  const PDAnnot popup = impl::PDAnnotGetPopup(note);
  EXPECT_EQ(impl::PDPageGetAnnotIndex(page, popup), 1);
  EXPECT_FALSE(impl::PDAnnotIsValid(impl::PDAnnotGetPopup(popup)));

  // The link: its action, and its rectangle as stored (corners not in order).
  const PDAnnot link = impl::PDPageGetAnnot(page, 3);
  const PDAction action = impl::PDLinkAnnotGetAction(link);
  ASSERT_TRUE(impl::PDActionIsValid(action));
  CosObj kind = impl::CosDictGet(impl::PDActionGetCosObj(action), Atom("S"));
  EXPECT_STREQ(impl::ASAtomGetString(impl::CosNameValue(kind)), "URI");
  impl::PDAnnotGetRect(link, &rect);
  EXPECT_EQ(rect.left, Int16ToFixed(300));
  EXPECT_EQ(rect.right, Int16ToFixed(200));
  EXPECT_FALSE(impl::PDAnnotGetColor(link, &color));
  EXPECT_FALSE(impl::PDActionIsValid(impl::PDLinkAnnotGetAction(note)));
  EXPECT_EQ(impl::PDAnnotFromCosObj(impl::PDAnnotGetCosObj(link)), link);
}

TEST(PDAnnots, AddedAndRemovedAnnotationsAreSavedAndDroppedFromTheFile) {
  TempFolder temp;
  const ASFixedRect given{Int16ToFixed(300), Int16ToFixed(200), Int16ToFixed(100),
                          Int16ToFixed(250)};
  {
    Doc doc(Fixture("structure.pdf"));
    Page page(doc, 0);
    const PDAnnot square = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
    EXPECT_TRUE(impl::PDAnnotIsValid(square));
    EXPECT_EQ(impl::PDPageGetAnnotIndex(page, square), -1);  // not on the page yet
    impl::PDPageAddAnnot(page, PDAnnotAddLast, square);
    EXPECT_EQ(impl::PDPageGetAnnotIndex(page, square), 6);
    EXPECT_EQ(ErrorOf([&] { impl::PDPageAddAnnot(page, PDAnnotAddLast, square); }),
              kASErrBadParameter);
    const PDAnnot highlight = impl::PDPageCreateAnnot(page, Atom("Highlight"), &given);
    impl::PDPageAddAnnot(page, PDAnnotAddFirst, highlight);
    const PDAnnot circle = impl::PDPageCreateAnnot(page, Atom("Circle"), &given);
    impl::PDPageAddAnnot(page, 2, circle);  // after the third entry
    ASSERT_EQ(impl::PDPageGetNumAnnots(page), 9);

    const PDColorValueRec cmyk{PDDeviceCMYK, {0, fixedOne / 4, fixedOne / 2, fixedOne}};
    impl::PDAnnotSetColor(square, &cmyk);
    impl::PDAnnotSetFlags(square, pdAnnotPrint | pdAnnotLock);
    const ASTimeRec date{2023, 12, 31, 23, 59, 58, 0, 0, -5};
    impl::PDAnnotSetDate(square, &date);
    const std::string contents("\xFE\xFF\0A\0\0\0B", 8);
    impl::PDTextAnnotSetContents(square, contents.data(), 8);

    // Now: highlight, note, pop-up, circle, null, link, widget, 42, square. Remove the
    // null entry, the pop-up and the note.
    impl::PDPageRemoveAnnot(page, 4);
    impl::PDPageRemoveAnnot(page, 2);
    impl::PDPageRemoveAnnot(page, 1);
    EXPECT_EQ(ErrorOf([&] { impl::PDPageRemoveAnnot(page, 6); }), kASErrBadParameter);
    SaveDoc(doc, temp / "annots.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "annots.pdf"));
  // Nothing references the removed note any more: it is not in the file.
  EXPECT_EQ(Uncompressed(temp / "annots.pdf").find("Reviewer"), std::string::npos);

  Doc doc(temp / "annots.pdf");
  Page page(doc, 0);
  const char* expected[] = {"Highlight", "Circle", "Link", "Widget", nullptr, "Square"};
  ASSERT_EQ(impl::PDPageGetNumAnnots(page), 6);
  for (ASInt32 i = 0; i < 6; ++i) {
    const PDAnnot annot = impl::PDPageGetAnnot(page, i);
    EXPECT_EQ(impl::PDAnnotIsValid(annot), expected[i] != nullptr) << i;
    if (expected[i] != nullptr) {
      EXPECT_EQ(SubtypeOf(annot), expected[i]) << i;
    }
  }
  const PDAnnot square = impl::PDPageGetAnnot(page, 5);
  ASFixedRect rect{};
  impl::PDAnnotGetRect(square, &rect);  // written as given
  EXPECT_EQ(rect.left, given.left);
  EXPECT_EQ(rect.right, given.right);
  EXPECT_EQ(rect.top, given.top);
  EXPECT_EQ(rect.bottom, given.bottom);
  PDColorValueRec color{};
  ASSERT_TRUE(impl::PDAnnotGetColor(square, &color));
  EXPECT_EQ(color.space, PDDeviceCMYK);
  EXPECT_EQ(color.value[1], fixedOne / 4);
  EXPECT_EQ(color.value[3], fixedOne);
  EXPECT_EQ(impl::PDAnnotGetFlags(square), pdAnnotPrint | pdAnnotLock);
  ASTimeRec date{};
  ASSERT_TRUE(impl::PDAnnotGetDate(square, &date));
  EXPECT_EQ(date.year, 2023);
  EXPECT_EQ(date.second, 58);
  EXPECT_EQ(date.gmtOffset, -5);
  char buffer[16] = {};
  EXPECT_EQ(impl::PDTextAnnotGetContents(square, buffer, sizeof buffer), 8);
  EXPECT_EQ(std::string(buffer, 8), std::string("\xFE\xFF\0A\0\0\0B", 8));
  EXPECT_EQ(impl::CosDictGet(impl::PDAnnotGetCosObj(square), Atom("P")),
            impl::PDPageGetCosObj(page));
}

// Marks of the same rectangle and colour hold the same number objects (one per value in the
// document, as the entries' values are never changed in place); changing one mark's entries
// gives it values of its own and leaves the other as it was, in the document and in the file.
TEST(PDAnnots, MarksShareTheirNumbersAndChangeAlone) {
  TempFolder temp;
  const ASFixedRect given{Int16ToFixed(100), Int16ToFixed(250), Int16ToFixed(300),
                          Int16ToFixed(200) + fixedOne / 3};
  const ASFixedRect moved{Int16ToFixed(10), Int16ToFixed(60), Int16ToFixed(50), Int16ToFixed(20)};
  const PDColorValueRec red{PDDeviceRGB, {fixedOne, fixedOne / 5, fixedOne / 5}};
  const PDColorValueRec blue{PDDeviceRGB, {0, 0, fixedOne}};
  const auto item = [](PDAnnot annot, const char* key, ASTArraySize i) {
    return impl::CosArrayGet(impl::CosDictGet(impl::PDAnnotGetCosObj(annot), Atom(key)), i);
  };
  const auto expectLook = [](PDAnnot annot, const ASFixedRect& rect, const PDColorValueRec& c) {
    ASFixedRect read{};
    impl::PDAnnotGetRect(annot, &read);
    EXPECT_EQ(std::memcmp(&read, &rect, sizeof rect), 0);
    PDColorValueRec color{};
    ASSERT_TRUE(impl::PDAnnotGetColor(annot, &color));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(color.value[i], c.value[i]) << i;
  };
  {
    Doc doc(Fixture("pages.pdf"));
    Page page(doc, 0);
    PDAnnot marks[2];
    for (PDAnnot& mark : marks) {
      mark = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
      impl::PDAnnotSetColor(mark, &red);
      impl::PDPageAddAnnot(page, PDAnnotAddLast, mark);
    }
    for (ASTArraySize i = 0; i < 4; ++i)
      EXPECT_EQ(item(marks[0], "Rect", i), item(marks[1], "Rect", i));
    EXPECT_EQ(item(marks[0], "C", 1), item(marks[1], "C", 1));
    EXPECT_EQ(item(marks[0], "C", 1), item(marks[0], "C", 2));
    impl::PDAnnotSetRect(marks[1], &moved);
    impl::PDAnnotSetColor(marks[1], &blue);
    expectLook(marks[0], given, red);
    expectLook(marks[1], moved, blue);
    SaveDoc(doc, temp / "marks.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "marks.pdf"));
  Doc doc(temp / "marks.pdf");
  Page page(doc, 0);
  ASSERT_EQ(impl::PDPageGetNumAnnots(page), 2);
  expectLook(impl::PDPageGetAnnot(page, 0), given, red);
  expectLook(impl::PDPageGetAnnot(page, 1), moved, blue);
}

// Before a save the host draws again the annotations it drew that are still on a page,
// from their entries as they are then (a colour set through the Cos calls shows); one
// taken off its page is left as it was.
TEST(PDAnnots, OnlyAnnotationsStillOnAPageAreDrawnAgainBeforeASave) {
  const ASFixedRect given{Int16ToFixed(100), Int16ToFixed(250), Int16ToFixed(300),
                          Int16ToFixed(200)};
  for (const bool several : {false, true}) {  // taken off one by one, or several at once
    SCOPED_TRACE(several);
    TempFolder temp;
    Doc doc(Fixture("structure.pdf"));
    Page page(doc, 0);
    const PDAnnot kept = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
    const PDAnnot removed = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
    impl::PDPageAddAnnot(page, PDAnnotAddLast, kept);
    impl::PDPageAddAnnot(page, PDAnnotAddLast, removed);
    const ASInt32 index = impl::PDPageGetAnnotIndex(page, removed);
    if (several) {
      impl::PDPageRemoveAnnots(page, &index, 1);
    } else {
      impl::PDPageRemoveAnnot(page, index);
    }
    const CosDoc cos = impl::PDDocGetCosDoc(doc);
    for (const PDAnnot annot : {kept, removed}) {
      const CosObj gray = impl::CosNewArray(cos, false, 1);
      impl::CosArrayPut(gray, 0, impl::CosNewFixed(cos, false, fixedOne / 2));
      impl::CosDictPut(impl::PDAnnotGetCosObj(annot), Atom("C"), gray);
    }
    SaveDoc(doc, temp / "copy.pdf", PDSaveFull | PDSaveCopy);
    const auto dict = [](PDAnnot annot) {
      return qs::host::cos::Handle(impl::PDAnnotGetCosObj(annot), "test");
    };
    QPDFObjectHandle stream = dict(kept).getKey("/AP").getKey("/N");
    auto data = stream.getStreamData(qpdf_dl_all);
    const std::string drawn(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_NE(drawn.find("0.5 G"), std::string::npos) << drawn;
    // The removed box was never needed: it is not drawn at all.
    EXPECT_FALSE(dict(removed).hasKey("/AP"));
  }
}

// A box or a highlight is drawn when its appearance is first needed, not when it is made:
// the Cos calls that read its appearance, enumerate it or copy it see it drawn from its
// entries as they are then; a line (whose drawing may change /Rect) is drawn at once.
TEST(PDAnnots, AppearancesOfBoxesAreDrawnWhenFirstNeeded) {
  const ASFixedRect given{Int16ToFixed(100), Int16ToFixed(200), Int16ToFixed(300),
                          Int16ToFixed(250)};
  const auto keysOf = [](CosObj dict) {
    std::vector<std::string> keys;
    impl::CosObjEnum(
        dict,
        [](CosObj key, CosObj, void* data) -> ASBool {
          static_cast<std::vector<std::string>*>(data)->push_back(
              impl::ASAtomGetString(impl::CosNameValue(key)));
          return true;
        },
        &keys);
    return keys;
  };
  const struct {
    const char* how;
    std::function<bool(CosObj annot, CosDoc other)> needs;  // true: /AP is there
  } cases[] = {
      {"CosDictGet AP",
       [](CosObj annot, CosDoc) {
         return impl::CosObjGetType(impl::CosDictGet(annot, Atom("AP"))) == CosDict;
       }},
      {"CosDictKnown AP",
       [](CosObj annot, CosDoc) { return impl::CosDictKnown(annot, Atom("AP")) != 0; }},
      {"CosObjEnum",
       [&](CosObj annot, CosDoc) {
         const auto keys = keysOf(annot);
         return std::find(keys.begin(), keys.end(), "AP") != keys.end();
       }},
      {"CosObjCopy",
       [](CosObj annot, CosDoc other) {
         const CosObj copy = impl::CosObjCopy(annot, other, true);
         return qs::host::cos::Handle(copy, "test").hasKey("/AP");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Doc doc(Fixture("structure.pdf"));
    Doc other(Fixture("pages.pdf"));
    Page page(doc, 0);
    const PDAnnot box = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
    impl::PDPageAddAnnot(page, PDAnnotAddLast, box);
    const CosObj dict = impl::PDAnnotGetCosObj(box);
    EXPECT_FALSE(qs::host::cos::Handle(dict, "test").hasKey("/AP")) << "drawn when made";
    // An entry set through the Cos calls after it was made shows in the drawing.
    const CosDoc cos = impl::PDDocGetCosDoc(doc);
    const CosObj gray = impl::CosNewArray(cos, false, 1);
    impl::CosArrayPut(gray, 0, impl::CosNewFixed(cos, false, fixedOne / 4));
    impl::CosDictPut(dict, Atom("C"), gray);
    ASSERT_TRUE(c.needs(dict, impl::PDDocGetCosDoc(other)));
    QPDFObjectHandle stream = qs::host::cos::Handle(dict, "test").getKey("/AP").getKey("/N");
    ASSERT_TRUE(stream.isStream());
    auto data = stream.getStreamData(qpdf_dl_all);
    const std::string drawn(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_NE(drawn.find("0.25 G"), std::string::npos) << drawn;
  }
  // A line is drawn when it is made.
  Doc doc(Fixture("structure.pdf"));
  Page page(doc, 0);
  const PDAnnot line = impl::PDPageCreateAnnot(page, Atom("Line"), &given);
  impl::PDPageAddAnnot(page, PDAnnotAddLast, line);
  EXPECT_TRUE(qs::host::cos::Handle(impl::PDAnnotGetCosObj(line), "test").hasKey("/AP"));
}

// A page copied into another document takes its boxes drawn; the boxes of the pages it
// leaves behind stay owed: a copy (a page's picture is one) draws what it takes, not every
// mark of the document.
TEST(PDAnnots, ACopyDrawsTheBoxesItTakesAndNoOthers) {
  const ASFixedRect given{Int16ToFixed(100), Int16ToFixed(250), Int16ToFixed(300),
                          Int16ToFixed(200)};
  Doc doc(Fixture("pages.pdf"));
  Doc other(Fixture("structure.pdf"));
  ASSERT_GE(impl::PDDocGetNumPages(doc), 2);
  std::vector<PDAnnot> boxes;
  for (ASInt32 index : {0, 1}) {
    Page page(doc, index);
    boxes.push_back(impl::PDPageCreateAnnot(page, Atom("Square"), &given));
    impl::PDPageAddAnnot(page, PDAnnotAddLast, boxes.back());
  }
  const auto drawn = [](PDAnnot annot) {
    return qs::host::cos::Handle(impl::PDAnnotGetCosObj(annot), "test").hasKey("/AP");
  };
  ASSERT_FALSE(drawn(boxes[0]) || drawn(boxes[1])) << "drawn when made";
  const ASInt32 before = impl::PDDocGetNumPages(other);
  impl::PDDocInsertPages(other, PDLastPage, doc, 0, 1, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(impl::PDDocGetNumPages(other), before + 1);
  Page copied(other, before);
  ASSERT_EQ(impl::PDPageGetNumAnnots(copied), 1);
  EXPECT_TRUE(qs::host::cos::Handle(impl::PDAnnotGetCosObj(impl::PDPageGetAnnot(copied, 0)), "test")
                  .getKey("/AP")
                  .getKey("/N")
                  .isStream());
  EXPECT_TRUE(drawn(boxes[0]));
  EXPECT_FALSE(drawn(boxes[1])) << "a box the copy did not take was drawn";
}

// Several entries go at once: the others keep their order and are the same objects (the
// number entry, a direct object, too), /Annots stays the same array; an index named twice
// goes once, and an index out of range raises before anything goes.
TEST(PDAnnots, SeveralEntriesGoAtOnceAndTheOthersKeepTheirOrder) {
  const struct {
    std::vector<ASInt32> indexes;
    std::vector<int> left;  // the entries that stay, by their index before
    ASErrorCode error;
  } cases[] = {
      {{}, {0, 1, 2, 3, 4, 5}, 0},
      {{4, 0}, {1, 2, 3, 5}, 0},
      {{1, 1, 5}, {0, 2, 3, 4}, 0},
      {{5, 4, 3, 2, 1, 0}, {}, 0},
      {{2, 6}, {0, 1, 2, 3, 4, 5}, kASErrBadParameter},
      {{-1}, {0, 1, 2, 3, 4, 5}, kASErrBadParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left.size());
    Doc doc(Fixture("structure.pdf"));
    Page page(doc, 0);
    const CosObj array = impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Annots"));
    std::vector<CosObj> before;
    for (ASInt32 i = 0; i < impl::PDPageGetNumAnnots(page); ++i)
      before.push_back(impl::CosArrayGet(array, i));
    EXPECT_EQ(ErrorOf([&] {
                impl::PDPageRemoveAnnots(page, c.indexes.data(),
                                         static_cast<ASInt32>(c.indexes.size()));
              }),
              c.error);
    EXPECT_EQ(impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Annots")), array);
    ASSERT_EQ(impl::PDPageGetNumAnnots(page), static_cast<ASInt32>(c.left.size()));
    for (size_t i = 0; i < c.left.size(); ++i)
      EXPECT_EQ(impl::CosArrayGet(array, static_cast<ASTArraySize>(i)), before[c.left[i]]) << i;
  }
  Doc doc(Fixture("structure.pdf"));
  Page page(doc, 0);
  const ASInt32 one = 0;
  EXPECT_EQ(ErrorOf([&] { impl::PDPageRemoveAnnots(page, &one, -1); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDPageRemoveAnnots(page, nullptr, 1); }), kASErrBadParameter);
  EXPECT_EQ(impl::PDPageGetNumAnnots(page), 6);
}

// An annotation is on the page however it got into /Annots: one put there as an array entry
// cannot be added again, nor one entered as a direct dictionary.
TEST(PDAnnots, AnAnnotationInAnnotsCannotBeAddedAgainHoweverItGotThere) {
  Doc doc(Fixture("structure.pdf"));
  Page page(doc, 0);
  const ASFixedRect given{Int16ToFixed(10), Int16ToFixed(20), Int16ToFixed(30), Int16ToFixed(10)};
  const PDAnnot made = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
  const CosObj array = impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Annots"));
  impl::CosArrayInsert(array, 2, impl::PDAnnotGetCosObj(made));
  EXPECT_EQ(impl::PDPageGetAnnotIndex(page, made), 2);
  EXPECT_EQ(ErrorOf([&] { impl::PDPageAddAnnot(page, PDAnnotAddLast, made); }), kASErrBadParameter);
  const PDAnnot put = impl::PDPageCreateAnnot(page, Atom("Square"), &given);
  impl::CosArrayPut(array, impl::CosArrayLength(array), impl::PDAnnotGetCosObj(put));
  EXPECT_EQ(ErrorOf([&] { impl::PDPageAddAnnot(page, PDAnnotAddLast, put); }), kASErrBadParameter);
  const CosObj direct = impl::CosNewDict(impl::CosObjGetDoc(array), false, 2);
  impl::CosDictPut(direct, Atom("Subtype"),
                   impl::CosNewName(impl::CosObjGetDoc(array), false, Atom("Square")));
  impl::CosArrayInsert(array, 0, direct);
  const PDAnnot entered = impl::PDAnnotFromCosObj(impl::CosArrayGet(array, 0));
  EXPECT_EQ(ErrorOf([&] { impl::PDPageAddAnnot(page, PDAnnotAddLast, entered); }),
            kASErrBadParameter);
  EXPECT_EQ(impl::PDPageGetNumAnnots(page), 9);
}

// A link carries an action or a destination, never both: setting an action drops /Dest,
// removing the action drops both. The title is written as the bytes given.
TEST(PDAnnots, LinkActionReplacesItsDestinationAndRemovalDropsBoth) {
  TempFolder temp;
  {
    Doc doc(Fixture("structure.pdf"));
    Page page(doc, 0);
    const ASFixedRect box{Int16ToFixed(10), Int16ToFixed(40), Int16ToFixed(60), Int16ToFixed(20)};
    const CosDoc cos = impl::PDDocGetCosDoc(doc);
    const auto withDest = [&] {
      const PDAnnot link = impl::PDPageCreateAnnot(page, Atom("Link"), &box);
      impl::PDPageAddAnnot(page, PDAnnotAddLast, link);
      const CosObj dest = impl::CosNewArray(cos, false, 2);
      impl::CosArrayPut(dest, 0, impl::PDPageGetCosObj(page));
      impl::CosArrayPut(dest, 1, impl::CosNewName(cos, false, Atom("Fit")));
      impl::CosDictPut(impl::PDAnnotGetCosObj(link), Atom("Dest"), dest);
      return link;
    };
    const PDAnnot replaced = withDest();
    const CosObj uri = impl::CosNewDict(cos, true, 2);
    impl::CosDictPut(uri, Atom("S"), impl::CosNewName(cos, false, Atom("URI")));
    impl::CosDictPut(uri, Atom("URI"), impl::CosNewString(cos, false, "https://example.org", 19));
    impl::PDLinkAnnotSetAction(replaced, impl::PDActionFromCosObj(uri));
    impl::PDAnnotSetTitle(replaced, "Title", 5);
    const PDAnnot removed = withDest();
    impl::PDLinkAnnotSetAction(removed, impl::PDActionFromCosObj(uri));
    impl::PDLinkAnnotRemoveAction(removed);
    const PDAnnot destOnly = withDest();
    impl::PDLinkAnnotRemoveAction(destOnly);
    EXPECT_EQ(ErrorOf([&] { impl::PDAnnotSetTitle(replaced, nullptr, 3); }), kASErrBadParameter);
    SaveDoc(doc, temp / "links.pdf");
  }
  ASSERT_TRUE(PassesQpdfCheck(temp / "links.pdf"));
  Doc doc(temp / "links.pdf");
  Page page(doc, 0);
  const ASInt32 count = impl::PDPageGetNumAnnots(page);
  ASSERT_EQ(count, 9);
  const auto has = [&](ASInt32 index, const char* key) {
    return impl::CosDictKnown(impl::PDAnnotGetCosObj(impl::PDPageGetAnnot(page, index)), Atom(key));
  };
  EXPECT_TRUE(has(6, "A"));
  EXPECT_FALSE(has(6, "Dest"));
  const CosObj title =
      impl::CosDictGet(impl::PDAnnotGetCosObj(impl::PDPageGetAnnot(page, 6)), Atom("T"));
  ASTArraySize length = 0;
  EXPECT_EQ(std::string(impl::CosStringValue(title, &length), 5), "Title");
  for (ASInt32 i : {7, 8}) {
    EXPECT_FALSE(has(i, "A")) << i;
    EXPECT_FALSE(has(i, "Dest")) << i;
  }
}

}  // namespace p_d_annot_test
