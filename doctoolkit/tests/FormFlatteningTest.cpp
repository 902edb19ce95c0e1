// Flattening a form into its pages, checked by pictures of the pages before and after
// (pdftoppm, compared with PIL) and by qpdf; and the catalog entries copied between
// documents.
#include <gtest/gtest.h>

#include <string>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/CatalogEntries.h>
#include <doctoolkit/FlattenForm.h>
#include <doctoolkit/FormFields.h>

#include "FormTestSupport.h"
#include "PageTestSupport.h"

namespace form_flattening_test {

using qs::test::FormsPdf;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::RunPython;
using qs::test::TempFolder;

std::string CatalogPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/catalog.pdf"; }

// The number of pixels of page `page` (one-based) that differ by more than anti-aliasing
// (a channel by more than 96 of 255) between the two files, drawn at 72 dpi, and the number
// of pixels that are strongly blue and strongly red in the second.
std::string ComparePages(const TempFolder& folder, const std::string& a, const std::string& b,
                         int page) {
  int status = 0;
  const std::string n = std::to_string(page);
  for (const auto& [file, stem] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
    RunCommand("pdftoppm -r 72 -png -singlefile -f " + n + " -l " + n + " " + Quote(file) + " " +
                   Quote(folder / stem),
               status);
    EXPECT_EQ(status, 0);
  }
  return RunPython(
      "from PIL import Image, ImageChops\n"
      "import sys\n"
      "a=Image.open(sys.argv[1]).convert('RGB'); b=Image.open(sys.argv[2]).convert('RGB')\n"
      "d=ImageChops.difference(a,b).getdata()\n"
      "diff=sum(1 for p in d if max(p)>96)\n"
      "blue=sum(1 for p in b.getdata() if p[2]>200 and p[0]<60)\n"
      "red=sum(1 for p in b.getdata() if p[0]>200 and p[2]<60)\n"
      "print(diff, blue, red)\n",
      {folder / "a.png", folder / "b.png"});
}

// The subtypes of the annotations of every page, and whether the catalog has a form.
std::string AnnotsAndForm(const std::string& path) {
  return RunPython(
      "import pikepdf,sys\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "print([[str(a.Subtype) for a in pg.obj.get('/Annots',[])] for pg in p.pages],"
      " '/AcroForm' in p.Root)\n",
      {path});
}

class FormFlatteningTest : public qs::test::PlugInTest {
 protected:
  TempFolder folder;
};

TEST_F(FormFlatteningTest, FlattenedPagesLookTheSameAndHoldNoWidgets) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(FormsPdf())));
  int count = 0;
  ASSERT_TRUE(SetFieldValues(doc, {{"name", "Joan"}, {"address.city", "Lyon"}}, count, false));
  const std::string filled = folder / "filled.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(filled)));

  CAcrobatDoc form(false);
  ASSERT_TRUE(form.Open(CString(filled)));
  ASSERT_TRUE(FlattenForm(form));
  const std::string flat = folder / "flat.pdf";
  ASSERT_TRUE(form.SaveAs(CString(flat)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(flat));
  EXPECT_EQ(AnnotsAndForm(flat), "[[], []] False\n");

  // The filled values are in the page content now.
  const std::string text = qs::test::PageText(flat, 1);
  EXPECT_NE(text.find("Joan"), std::string::npos) << text;
  EXPECT_NE(text.find("Lyon"), std::string::npos) << text;
  EXPECT_NE(text.find("fixed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Jane"), std::string::npos) << text;

  // Page 1: the turned bar stands where its rotated box puts it (20 x 100 points of blue);
  // page 2: the appearance without resources is drawn (100 x 50 points of red).
  std::istringstream first(ComparePages(folder, filled, flat, 1));
  int diff = -1, blue = 0, red = 0;
  first >> diff >> blue >> red;
  EXPECT_LE(diff, 40);
  EXPECT_NEAR(blue, 20 * 100, 150);
  std::istringstream second(ComparePages(folder, filled, flat, 2));
  second >> diff >> blue >> red;
  EXPECT_LE(diff, 40);
  EXPECT_NEAR(red, 100 * 50, 150);
}

TEST_F(FormFlatteningTest, HiddenWidgetsLeaveWithoutAPicture) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(FormsPdf())));
  CFormField turned;
  ASSERT_TRUE(turned.AttachByName(doc.HostDoc, "turned"));
  ASSERT_TRUE(turned.SetHidden(true));
  ASSERT_TRUE(FlattenWidgetsOnPage(doc, 0));
  const std::string flat = folder / "flat.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(flat)));
  std::istringstream result(ComparePages(folder, FormsPdf(), flat, 1));
  int diff = -1, blue = -1, red = -1;
  result >> diff >> blue >> red;
  EXPECT_EQ(blue, 0);
  // The form stays until it is removed; the pages' widgets are gone.
  EXPECT_EQ(AnnotsAndForm(flat), "[[], ['/Widget']] True\n");
  EXPECT_TRUE(RemoveAcroForm(doc));
  EXPECT_FALSE(RemoveAcroForm(doc));
}

TEST_F(FormFlatteningTest, AppearanceOfTheWidgetsState) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(FormsPdf())));
  CFormField agree;
  ASSERT_TRUE(agree.AttachByName(doc.HostDoc, "agree"));
  CosObj dict = AFPDFieldGetCosObj(agree.HostField);
  // Off: the state's own stream.
  CosObj off = GetWidgetAppearanceStream(dict);
  ASSERT_EQ(CosObjGetType(off), CosStream);
  ASSERT_TRUE(agree.SetValue("Yes"));
  CosObj on = GetWidgetAppearanceStream(dict);
  ASSERT_EQ(CosObjGetType(on), CosStream);
  EXPECT_FALSE(CosObjEqual(on, off));
  CosDictRemove(dict, ASAtomFromString("AS"));
  EXPECT_EQ(CosObjGetType(GetWidgetAppearanceStream(dict)), CosNull);
  EXPECT_EQ(CosObjGetType(GetWidgetAppearanceStream(CosNewNull())), CosNull);
}

TEST_F(FormFlatteningTest, CatalogEntriesAndInformationAreCopied) {
  CAcrobatDoc source(false), target(false);
  ASSERT_TRUE(source.Open(CString(CatalogPdf())));
  ASSERT_TRUE(target.Open(CString(FormsPdf())));
  ASSERT_TRUE(target.SetInfoString("Author", "Keep"));
  ASSERT_TRUE(CopyDocumentProperties(target, source));
  ASSERT_TRUE(CopyPermsFromFile(target, CatalogPdf().c_str()));
  EXPECT_TRUE(PDDocGetFlags(target.HostDoc) & PDDocNeedsSave);
  EXPECT_FALSE(CopyCatalogEntry(target, source, "Outlines"));  // the source has none
  const std::string out = folder / "out.pdf";
  ASSERT_TRUE(target.SaveAs(CString(out)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  EXPECT_EQ(RunPython("import pikepdf,sys\n"
                      "p=pikepdf.open(sys.argv[1]); r=p.Root; i=p.docinfo\n"
                      "print(str(i.Title), str(i.Author), str(i.Creator), str(r.Lang),"
                      " str(r.PageMode), bool(r.ViewerPreferences.HideToolbar),"
                      " str(r.AA.WC.JS), r.Metadata.read_bytes()[:9], str(r.Perms.UR3.Name),"
                      " '/AcroForm' in r)\n",
                      {out}),
            "Source title Keep Maker de-DE /UseOutlines True app.beep(0); b'<?xpacket' usage "
            "True\n");

  // A source without metadata leaves the target's as it is.
  CAcrobatDoc plain(false);
  ASSERT_TRUE(plain.Open(CString(FormsPdf())));
  EXPECT_FALSE(CopyCatalogMetadata(target, plain));
  EXPECT_TRUE(CopyCatalogMetadata(plain, target));
  EXPECT_TRUE(CopyDocumentActions(plain, target));
  CAcrobatDoc none(false);
  EXPECT_FALSE(CopyDocumentActions(plain, none));
  EXPECT_FALSE(CopyDocumentProperties(none, plain));
  EXPECT_FALSE(CopyPermsFromFile(plain, nullptr));
  EXPECT_FALSE(CopyPermsFromFile(plain, (folder / "missing.pdf").c_str()));
  EXPECT_TRUE(CopyPermsFromFile(plain, FormsPdf().c_str()));  // no "Perms": nothing to copy
}

}  // namespace form_flattening_test
