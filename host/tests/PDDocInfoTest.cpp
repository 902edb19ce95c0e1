// What a document says about itself: information entries, identifier, permissions, page
// labels, outlines, the form, XMP metadata, name and number trees, text translations.
#include <cstring>
#include <vector>

#include "PdfTestSupport.h"

namespace p_d_doc_info_test {

using namespace qs::test::pdf;

// Returns the entry as host text, read up to the first zero byte. The 0x7F filler makes a missing
// terminator show as stray characters instead of being hidden by zeroed memory, and the zero in
// the first byte gives an empty string when the call writes nothing. Because that byte is written
// unconditionally, size must be at least 1.
std::string Info(PDDoc doc, const char* key, ASInt32 size = 1024) {
  std::vector<char> buffer(static_cast<size_t>(size), '\x7F');
  buffer[0] = '\0';
  impl::PDDocGetInfo(doc, key, buffer.data(), size);
  return buffer.data();
}

std::u16string TextOf(ASText text) { return impl::ASTextGetUnicode(text); }

// The raw bytes of an information entry.
std::string RawInfo(PDDoc doc, const char* key) {
  CosObj value = impl::CosDictGet(impl::CosDocGetInfoDict(impl::PDDocGetCosDoc(doc)), Atom(key));
  ASTArraySize length = 0;
  const char* bytes = impl::CosStringValue(value, &length);
  // The length is passed on explicitly because a UTF-16 value holds zero bytes, at which a plain C
  // string would end.
  return std::string(bytes, length);
}

TEST(PDDocInfo, EntriesReadAsHostTextAndWriteAsPDFTextStrings) {
  // In UTF-8 this is eight Greek letters of 2 bytes, a space and two Chinese characters of 3
  // bytes, 23 bytes in all.
  const std::string title =
      "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xE6\xBC\xA2\xE5\xAD\x97";
  TempFolder temp;
  {
    Doc doc(Fixture("structure.pdf"));
    EXPECT_EQ(Info(doc, "Title"), title);  // stored as UTF-16
    // With no buffer the call only reports the size: the bytes of the host text, 23 here, without
    // a terminator and not the size of the stored UTF-16.
    EXPECT_EQ(impl::PDDocGetInfo(doc, "Title", nullptr, 0), static_cast<ASInt32>(title.size()));
    EXPECT_EQ(Info(doc, "Author"), "J\xC3\xB6rg");  // stored in PDFDocEncoding
    EXPECT_EQ(impl::PDDocGetInfo(doc, "Subject", nullptr, 0), 0);
    EXPECT_EQ(impl::PDDocGetInfo(doc, "Keywords", nullptr, 0), 0);  // a number, not text
    EXPECT_EQ(impl::PDDocGetInfo(doc, "Missing", nullptr, 0), 0);
    // A short buffer takes whole characters only: "Ελ" is 4 bytes, the next one 2 more.
    EXPECT_EQ(Info(doc, "Title", 6), title.substr(0, 4));
    ASText text = impl::ASTextNew();
    EXPECT_TRUE(impl::PDDocGetInfoASText(doc, "Title", text));
    EXPECT_EQ(TextOf(text), u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u6f22\u5b57");
    EXPECT_FALSE(impl::PDDocGetInfoASText(doc, "Missing", text));

    // A length of -1 has the text measured up to its terminator; the calls below pass the byte
    // count instead.
    impl::PDDocSetInfo(doc, "Subject", "Caf\xC3\xA9", -1);
    EXPECT_EQ(RawInfo(doc, "Subject"), "Caf\xE9");             // PDFDocEncoding when it fits
    impl::PDDocSetInfo(doc, "Keywords", "\xE2\x82\xAC 5", 5);  // the euro sign has a code
    EXPECT_EQ(RawInfo(doc, "Keywords"), "\xA0 5");
    impl::PDDocSetInfo(doc, "Producer", "\xD0\x96 5", 4);  // ZHE has none
    // The value is a byte order mark and three 16-bit units, 8 bytes. The literal is split before
    // the 5 because "\05" would be read as a single octal escape, and the explicit 8 keeps the
    // zero bytes.
    EXPECT_EQ(RawInfo(doc, "Producer"), std::string("\xFE\xFF\x04\x16\0 \0"
                                                    "5",
                                                    8));
    impl::ASTextSetUnicode(text, u"\u0416 text", kUTF16HostEndian);
    impl::PDDocSetInfoAsASText(doc, "Creator", text);
    impl::ASTextDestroy(text);
    SaveDoc(doc, temp / "info.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "info.pdf"));
  // The first document is gone by now, so these values can only come from the saved file, not from
  // entries still held in memory.
  Doc doc(temp / "info.pdf");
  EXPECT_EQ(Info(doc, "Title"), title);
  EXPECT_EQ(Info(doc, "Subject"), "Caf\xC3\xA9");
  EXPECT_EQ(Info(doc, "Keywords"), "\xE2\x82\xAC 5");
  EXPECT_EQ(Info(doc, "Creator"), "\xD0\x96 text");
  EXPECT_EQ(Info(doc, "Producer"), "\xD0\x96 5");
}

TEST(PDDocInfo, FileIdentifier) {
  Doc doc(Fixture("pages.pdf"));
  ASUns8 id[256] = {};
  ASSERT_EQ(impl::PDDocGetID(doc, 0, id, sizeof id), 3);
  EXPECT_EQ(std::vector<ASUns8>(id, id + 3), (std::vector<ASUns8>{0x0A, 0xFF, 0x01}));
  // The second part of the identifier is measured without a buffer, as with information entries.
  EXPECT_EQ(impl::PDDocGetID(doc, 1, nullptr, 0), 3);
  Doc fresh(impl::PDDocCreate());
  EXPECT_EQ(impl::PDDocGetID(fresh, 0, id, sizeof id), 0);
  // An identifier has two parts, so 0 and 1 are the only valid indexes. A document without an
  // identifier gives length 0 instead of an error.
  EXPECT_EQ(ErrorOf([&] { impl::PDDocGetID(doc, 2, id, sizeof id); }), kASErrBadParameter);
}

TEST(PDDocInfo, PermissionsOfTheStandardSecurityHandler) {
  Doc open(Fixture("structure.pdf"));
  EXPECT_EQ(impl::PDDocGetPermissions(open), pdPermAll);
  // Starts at a nonzero value so that the check below proves the call clears it even when it
  // returns false.
  ASUns32 p = 1;
  EXPECT_FALSE(impl::PDDocGetSecurityPermissions(open, &p));
  EXPECT_EQ(p, 0u);

  // Made with: print=low modify=none extract=n annotate=n (no user password).
  Doc restricted(Fixture("encrypted-restricted.pdf"));
  EXPECT_TRUE(impl::PDDocGetSecurityPermissions(restricted, &p));
  // As 32 bits this is 0xFFFFF2C4. Bits 0x4 and 0x200 (extraction for accessibility) are set,
  // while 0x8, 0x10, 0x20, 0x100 (form filling), 0x400 (page assembly) and 0x800 are clear, which
  // is where the answers in the table below come from.
  EXPECT_EQ(static_cast<ASInt32>(p), -3388);
  const PDPerms perms = impl::PDDocGetPermissions(restricted);
  EXPECT_TRUE(perms & 0x4);     // print
  EXPECT_FALSE(perms & 0x8);    // modify
  EXPECT_FALSE(perms & 0x10);   // copy
  EXPECT_FALSE(perms & 0x20);   // annotations
  EXPECT_FALSE(perms & 0x800);  // high-quality print
  const struct {
    PDPermReqObj object;
    PDPermReqOpr operation;
    PDPermReqStatus restrictedAnswer;
  } requests[] = {
      {PDPermReqObjDoc, PDPermReqOprModify, PDPermReqDenied},
      {PDPermReqObjDoc, PDPermReqOprSecure, PDPermReqDenied},
      {PDPermReqObjDoc, PDPermReqOprPrintHigh, PDPermReqDenied},
      {PDPermReqObjDoc, PDPermReqOprPrintLow, PDPermReqGranted},
      {PDPermReqObjDoc, PDPermReqOprCopy, PDPermReqDenied},
      {PDPermReqObjDoc, PDPermReqOprAccessible, PDPermReqGranted},
      {PDPermReqObjPage, PDPermReqOprCreate, PDPermReqDenied},
      {PDPermReqObjPage, PDPermReqOprDelete, PDPermReqDenied},
      {PDPermReqObjBookmark, PDPermReqOprModify, PDPermReqDenied},
      {PDPermReqObjAnnot, PDPermReqOprCreate, PDPermReqDenied},
      {PDPermReqObjForm, PDPermReqOprModify, PDPermReqDenied},
      {PDPermReqObjForm, PDPermReqOprFillIn, PDPermReqDenied},
      {5, PDPermReqOprModify, PDPermReqUnknownObject},
      {PDPermReqObjDoc, 99, PDPermReqUnknownOperation},
  };
  for (const auto& r : requests) {
    EXPECT_EQ(impl::PDDocPermRequest(restricted, r.object, r.operation, nullptr),
              r.restrictedAnswer)
        << r.object << "/" << r.operation;
    // Without restrictions each denial turns into a grant. The two unknown answers stay as they
    // are, since they depend on the request and not on the rights of the document.
    const PDPermReqStatus openAnswer =
        r.restrictedAnswer == PDPermReqDenied ? PDPermReqGranted : r.restrictedAnswer;
    EXPECT_EQ(impl::PDDocPermRequest(open, r.object, r.operation, nullptr), openAnswer);
  }
  // With the owner password every restriction is lifted.
  Doc owner(Fixture("encrypted-restricted.pdf"), "owner-secret");
  EXPECT_EQ(impl::PDDocGetPermissions(owner), pdPermAll);
  // The same request is denied in the table above, when the file is opened without the owner
  // password.
  EXPECT_EQ(impl::PDDocPermRequest(owner, PDPermReqObjForm, PDPermReqOprModify, nullptr),
            PDPermReqGranted);
}

TEST(PDDocInfo, PageLabels) {
  Doc doc(Fixture("pages.pdf"));
  // Here first and last are the zero-based pages at the ends of the range that shares a label
  // rule. Pages 0 and 1 use roman numerals; pages 2 and 3 have the prefix "A-" and count from 5.
  const struct {
    const char16_t* label;
    ASInt32 first, last;
  } expected[] = {{u"i", 0, 1}, {u"ii", 0, 1}, {u"A-5", 2, 3}, {u"A-6", 2, 3}};
  ASText text = impl::ASTextNew();
  for (ASInt32 i = 0; i < 4; ++i) {
    EXPECT_TRUE(impl::PDDocGetLabelForPageNum(doc, i, text));
    EXPECT_EQ(TextOf(text), expected[i].label);
    ASInt32 first = 0, last = 0;
    EXPECT_TRUE(impl::PDPageLabelIsValid(impl::PDDocGetPageLabel(doc, i, &first, &last)));
    EXPECT_EQ(first, expected[i].first);
    EXPECT_EQ(last, expected[i].last);
  }
  EXPECT_EQ(ErrorOf([&] { impl::PDDocGetLabelForPageNum(doc, 4, text); }), kASErrBadParameter);
  Doc plain(Fixture("structure.pdf"));
  // Without label rules the text falls back to the one-based page number and the call still
  // succeeds. The label object is invalid then, and both ends of its range are set to -1, so
  // callers must check it before using the range.
  EXPECT_TRUE(impl::PDDocGetLabelForPageNum(plain, 0, text));
  EXPECT_EQ(TextOf(text), u"1");
  ASInt32 first = 0, last = 0;
  EXPECT_FALSE(impl::PDPageLabelIsValid(impl::PDDocGetPageLabel(plain, 0, &first, &last)));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
  impl::ASTextDestroy(text);
}

TEST(PDDocInfo, OutlineRootAndForm) {
  Doc doc(Fixture("structure.pdf"));
  const PDBookmark root = impl::PDDocGetBookmarkRoot(doc);
  EXPECT_TRUE(impl::PDBookmarkIsValid(root));
  EXPECT_TRUE(impl::PDBookmarkHasChildren(root));
  EXPECT_EQ(impl::CosObjGetID(impl::PDBookmarkGetCosObj(root)), 20u);
  EXPECT_TRUE(impl::PDDocHasAcroForm(doc));

  Doc plain(Fixture("pages.pdf"));
  const PDBookmark made = impl::PDDocGetBookmarkRoot(plain);
  EXPECT_TRUE(impl::PDBookmarkIsValid(made));
  EXPECT_FALSE(impl::PDBookmarkHasChildren(made));
  // Asking again must give the same root, not make a second one, even though this document has no
  // bookmarks.
  EXPECT_EQ(impl::PDDocGetBookmarkRoot(plain), made);
  EXPECT_FALSE(impl::PDDocHasAcroForm(plain));
}

TEST(PDDocInfo, XmpMetadataReadAndWritten) {
  TempFolder temp;
  {
    Doc doc(Fixture("structure.pdf"));
    ASText xmp = impl::PDDocGetXAPMetadata(doc);
    ASSERT_NE(xmp, nullptr);
    const std::string text = impl::ASTextGetEncoded(xmp, "UTF-8");
    EXPECT_NE(text.find("Caf\xC3\xA9 report"), std::string::npos) << text;
    impl::ASTextSetEncoded(xmp, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\xE2\x82\xAC</x:xmpmeta>",
                           "UTF-8");
    impl::PDDocSetXAPMetadata(doc, xmp);
    // The caller owns the text it was given. It is destroyed before the save, so the document must
    // not depend on it after the set call.
    impl::ASTextDestroy(xmp);
    SaveDoc(doc, temp / "xmp.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "xmp.pdf"));
  Doc doc(temp / "xmp.pdf");
  ASText xmp = impl::PDDocGetXAPMetadata(doc);
  ASSERT_NE(xmp, nullptr);
  EXPECT_STREQ(impl::ASTextGetEncoded(xmp, "UTF-8"),
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\xE2\x82\xAC</x:xmpmeta>");
  impl::ASTextDestroy(xmp);
  Doc plain(Fixture("pages.pdf"));
  EXPECT_EQ(impl::PDDocGetXAPMetadata(plain), nullptr);
}

// Travels through the untyped data pointer of the enumeration. The tree must be the one being
// enumerated, because the callback removes entries from it; keys records the order of the visits.
struct TreeVisit {
  PDNameTree tree;
  std::vector<std::string> keys;
};

// Removes each entry as it is visited, as the attachment removal does.
ASBool RemoveEachName(CosObj key, CosObj /*value*/, void* data) {
  auto* visit = static_cast<TreeVisit*>(data);
  ASTArraySize length = 0;
  const char* bytes = impl::CosStringValue(key, &length);
  // The key is copied before its entry is removed, so the record does not rely on the removed
  // entry.
  visit->keys.emplace_back(bytes, length);
  impl::PDNameTreeRemove(visit->tree, bytes, length);
  impl::PDNameTreeNotifyNameRemoved(visit->tree, key);
  // True lets the enumeration go on to the next entry.
  return true;
}

TEST(PDDocInfo, NameTrees) {
  TempFolder temp;
  {
    Doc doc(Fixture("structure.pdf"));
    const PDNameTree files = impl::PDDocGetNameTree(doc, Atom("EmbeddedFiles"));
    ASSERT_TRUE(impl::PDNameTreeIsValid(files));
    EXPECT_FALSE(impl::PDNameTreeIsValid(impl::PDDocGetNameTree(doc, Atom("Dests"))));
    CosObj b = impl::PDNameTreeGet(files, "b.txt", 5);
    EXPECT_EQ(impl::CosObjGetID(b), 27u);
    // A key that is not in the tree gives the null object, not an error.
    EXPECT_EQ(impl::PDNameTreeGet(files, "d.txt", 5), CosObj{});

    TreeVisit visit{files, {}};
    // The tree shrinks under the walk, yet no entry may be skipped: stepping by position after
    // removing "a.txt" would miss "b.txt".
    EXPECT_TRUE(impl::PDNameTreeEnum(files, RemoveEachName, &visit));
    EXPECT_EQ(visit.keys, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // A second walk that finds nothing shows that the entries were really removed, not just
    // visited.
    TreeVisit after{files, {}};
    impl::PDNameTreeEnum(files, RemoveEachName, &after);
    EXPECT_TRUE(after.keys.empty());
    impl::PDDocRemoveNameTree(doc, Atom("EmbeddedFiles"));
    EXPECT_FALSE(impl::PDNameTreeIsValid(impl::PDDocGetNameTree(doc, Atom("EmbeddedFiles"))));

    // A new tree with keys put out of order reads back sorted.
    const PDNameTree dests = impl::PDDocCreateNameTree(doc, Atom("Dests"));
    CosDoc cos = doc.Cos();
    // Each value is the length of its name, so "zeta" must give 4 when it is looked up after
    // reopening.
    for (const char* name : {"zeta", "alpha", "mid"}) {
      impl::PDNameTreePut(
          dests, impl::CosNewString(cos, false, name, static_cast<ASTArraySize>(std::strlen(name))),
          impl::CosNewInteger(cos, false, static_cast<ASInt32>(std::strlen(name))));
    }
    // Creating a tree that exists returns it; the lookups after the save show that its entries
    // were kept.
    EXPECT_EQ(impl::PDDocCreateNameTree(doc, Atom("Dests")), dests);
    SaveDoc(doc, temp / "names.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "names.pdf"));
  Doc doc(temp / "names.pdf");
  const PDNameTree dests = impl::PDDocGetNameTree(doc, Atom("Dests"));
  EXPECT_EQ(impl::CosIntegerValue(impl::PDNameTreeGet(dests, "zeta", 4)), 4);
  TreeVisit visit{dests, {}};
  impl::PDNameTreeEnum(dests, RemoveEachName, &visit);
  EXPECT_EQ(visit.keys, (std::vector<std::string>{"alpha", "mid", "zeta"}));
  EXPECT_FALSE(impl::PDNameTreeIsValid(impl::PDDocGetNameTree(doc, Atom("EmbeddedFiles"))));
}

// The cast is unchecked, so data must point to a vector of int pairs. Both key and value are read
// as integers.
ASBool CollectNumbers(CosObj key, CosObj value, void* data) {
  static_cast<std::vector<std::pair<int, int>>*>(data)->emplace_back(impl::CosIntegerValue(key),
                                                                     impl::CosIntegerValue(value));
  return true;
}

TEST(PDDocInfo, NumberTrees) {
  Doc doc(impl::PDDocCreate());
  CosDoc cos = doc.Cos();
  const PDNumTree tree = impl::PDNumTreeNew(doc);
  for (int key : {30, 10, 20})
    impl::PDNumTreePut(tree, key, impl::CosNewInteger(cos, false, key * 2));
  // The keys start with twice their number, so 20 held 40 until this put.
  impl::PDNumTreePut(tree, 20, impl::CosNewInteger(cos, false, 7));  // replaces
  EXPECT_EQ(impl::CosIntegerValue(impl::PDNumTreeGet(tree, 20)), 7);
  // 25 lies between two keys; a lookup must match exactly and not return a neighbour.
  EXPECT_EQ(impl::PDNumTreeGet(tree, 25), CosObj{});
  EXPECT_TRUE(impl::PDNumTreeRemove(tree, 30));
  EXPECT_FALSE(impl::PDNumTreeRemove(tree, 30));
  std::vector<std::pair<int, int>> entries;
  EXPECT_TRUE(impl::PDNumTreeEnum(tree, CollectNumbers, &entries));
  // The keys were put as 30, 10, 20 and 30 was removed, so the walk gives 10 and 20 in ascending
  // order.
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{10, 20}, {20, 7}}));
  // Going through the underlying object and back must give an equal tree handle.
  EXPECT_EQ(impl::PDNumTreeFromCosObj(impl::PDNumTreeGetCosObj(tree)), tree);
}

TEST(PDDocInfo, TextTranslations) {
  char out[32] = {};
  // After the byte order mark come "A" and the euro sign, which take 1 and 3 bytes in UTF-8. The
  // result of 4 leaves out the terminator.
  EXPECT_EQ(impl::PDXlateToHostEx("\xFE\xFF\0A\x20\xAC", 6, out, sizeof out), 4u);
  EXPECT_STREQ(out, "A\xE2\x82\xAC");
  std::memset(out, 0, sizeof out);
  // Of the 2 bytes one is kept for the terminator, and the next letter would need 2 bytes, so only
  // "J" is written.
  EXPECT_EQ(impl::PDXlateToHostEx("J\xF6rg", 4, out, 2), 1u);  // no half characters
  EXPECT_STREQ(out, "J");
  EXPECT_EQ(impl::PDXlateToPDFDocEncEx(false, "J\xC3\xB6rg", 5, out, sizeof out), 4u);
  EXPECT_EQ(std::string(out, 4), "J\xF6rg");
  // True forces UTF-16 although "AB" would fit PDFDocEncoding: 2 bytes of byte order mark and 2
  // for each letter make 6.
  EXPECT_EQ(impl::PDXlateToPDFDocEncEx(true, "AB", 2, out, sizeof out), 6u);
  EXPECT_EQ(std::string(out, 6), std::string("\xFE\xFF\0A\0B", 6));
  // This letter has no PDFDocEncoding code, so UTF-16 is used even with false: the mark and one
  // unit make 4 bytes, measured here without a buffer.
  EXPECT_EQ(impl::PDXlateToPDFDocEncEx(false, "\xD0\x96", 2, nullptr, 0), 4u);
}

}  // namespace p_d_doc_info_test
