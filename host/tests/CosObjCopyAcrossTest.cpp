// Copies of objects into another document: a fresh copy on every call, and copies without
// the indirect objects they name when asked.
#include "PdfTestSupport.h"

namespace cos_obj_copy_across_test {

using namespace qs::test::pdf;

TEST(CosCopyAcross, EveryCopyIsNewAndTakesIndirectObjectsOnlyWhenAsked) {
  TempFolder temp;
  Doc source(Fixture("structure.pdf"));
  Doc target(impl::PDDocCreate());
  Page page(source, 0);
  const CosObj note =
      impl::CosArrayGet(impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Annots")), 0);
  ASSERT_EQ(impl::CosObjGetType(impl::CosDictGet(note, Atom("Popup"))), CosDict);

  // Twice with what it names: two notes, each with a popup of its own that points back.
  const CosObj first = impl::CosObjCopy(note, target.Cos(), true);
  const CosObj second = impl::CosObjCopy(note, target.Cos(), true);
  EXPECT_NE(first, second);
  const CosObj firstPopup = impl::CosDictGet(first, Atom("Popup"));
  const CosObj secondPopup = impl::CosDictGet(second, Atom("Popup"));
  EXPECT_NE(firstPopup, secondPopup);
  EXPECT_EQ(impl::CosDictGet(firstPopup, Atom("Parent")), first);
  EXPECT_EQ(impl::CosDictGet(secondPopup, Atom("Parent")), second);

  // Without: the note alone, its direct entries kept, its references to the popup and the
  // page left out; the popup of the earlier copy is untouched.
  const CosObj bare = impl::CosObjCopy(note, target.Cos(), false);
  EXPECT_TRUE(impl::CosObjIsIndirect(bare));
  EXPECT_NE(bare, first);
  EXPECT_FALSE(impl::CosDictKnown(bare, Atom("Popup")));
  EXPECT_FALSE(impl::CosDictKnown(bare, Atom("P")));
  EXPECT_EQ(impl::CosObjGetType(impl::CosDictGet(bare, Atom("Rect"))), CosArray);
  ASTArraySize length = 0;
  const char* author = impl::CosStringValue(impl::CosDictGet(bare, Atom("T")), &length);
  EXPECT_EQ(std::string(author, length), "Reviewer");
  EXPECT_EQ(impl::CosDictGet(firstPopup, Atom("Parent")), first);

  // A changed copy leaves the other copies alone.
  impl::CosDictPut(first, Atom("T"), impl::CosNewString(target.Cos(), false, "Changed", 7));
  author = impl::CosStringValue(impl::CosDictGet(second, Atom("T")), &length);
  EXPECT_EQ(std::string(author, length), "Reviewer");

  // Indirect objects are found by their number; a number the document lacks gives null.
  EXPECT_EQ(impl::CosDocGetObjByID(target.Cos(), impl::CosObjGetID(second)), second);
  EXPECT_EQ(impl::CosObjGetType(impl::CosDocGetObjByID(target.Cos(), 999999)), CosNull);
  EXPECT_EQ(impl::CosObjGetType(impl::CosDocGetObjByID(target.Cos(), 0)), CosNull);

  CosObj holder = impl::CosNewArray(target.Cos(), true, 3);
  for (const CosObj copy : {first, second, bare})
    impl::CosArrayInsert(holder, impl::CosArrayLength(holder), copy);
  impl::CosDictPut(impl::CosDocGetRoot(target.Cos()), Atom("Copies"), holder);
  SaveDoc(target, temp / "copies.pdf");
  EXPECT_TRUE(PassesQpdfCheck(temp / "copies.pdf"));
}

}  // namespace cos_obj_copy_across_test
