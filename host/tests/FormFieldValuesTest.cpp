// Field flags and values written by the host: a value set is drawn into the widgets'
// appearances, a button's state follows its value. The fixture is the toolkit's form
// (doctoolkit/tests/data/make_form_pdfs.py).
#include <gtest/gtest.h>

#include <string>

#include "PdfTestSupport.h"

namespace form_field_values_test {

using namespace qs::test::pdf;

std::string FormFixture() {
  return (fs::path(QS_SOURCE_DIR) / "doctoolkit" / "tests" / "data" / "forms.pdf").string();
}

CosObj Key(CosObj dict, const char* key) { return impl::CosDictGet(dict, Atom(key)); }

std::string NameOf(CosObj obj) {
  return impl::CosObjGetType(obj) == CosName ? impl::ASAtomGetString(impl::CosNameValue(obj)) : "";
}

TEST(FormFieldValues, ButtonStatesFollowTheirValue) {
  Doc doc(FormFixture());
  const AFPDField agree = impl::AFPDDocGetPDFieldFromName(doc, "agree");
  const CosObj dict = impl::AFPDFieldGetCosObj(agree);
  // A string names the state as well as a name does; a state the widget lacks turns a check
  // box on with its own on state.
  const struct {
    CosObj value;
    const char* state;
  } cases[] = {
      {impl::CosNewName(doc.Cos(), false, Atom("Yes")), "Yes"},
      {impl::CosNewString(doc.Cos(), false, "Off", 3), "Off"},
      {impl::CosNewString(doc.Cos(), false, "On", 2), "Yes"},
  };
  for (const auto& c : cases) {
    impl::AFPDFieldSetValue(agree, c.value);
    EXPECT_EQ(NameOf(Key(dict, "V")), c.state);
    EXPECT_EQ(NameOf(Key(dict, "AS")), c.state);
  }
  EXPECT_EQ(
      ErrorOf([&] { impl::AFPDFieldSetValue(agree, impl::CosNewInteger(doc.Cos(), false, 1)); }),
      kASErrBadParameter);
}

TEST(FormFieldValues, TextValuesAreDrawnAndFlagsWritten) {
  Doc doc(FormFixture());
  const AFPDField name = impl::AFPDDocGetPDFieldFromName(doc, "name");
  const AFPDField city = impl::AFPDDocGetPDFieldFromName(doc, "address.city");
  impl::AFPDFieldSetValue(name, impl::CosNewString(doc.Cos(), false, "Joan", 4));
  impl::AFPDFieldSetValue(city, impl::CosNewString(doc.Cos(), false, "Lyon", 4));
  impl::AFPDFieldSetFlags(name, 0, 3);
  impl::AFPDFieldSetFlags(name, 1, 6);
  EXPECT_EQ(impl::AFPDFieldGetFlags(name, 0), 3u);
  EXPECT_EQ(impl::AFPDFieldGetFlags(name, 1), 6u);
  EXPECT_EQ(ErrorOf([&] { impl::AFPDFieldSetFlags(name, 2, 0); }), kASErrBadParameter);
  // A field whose widget is its kid: the widget's flags are read and written.
  const CosObj group = impl::CosNewDict(doc.Cos(), true, 2);
  const CosObj widget = impl::CosNewDict(doc.Cos(), true, 3);
  impl::CosDictPut(widget, Atom("Subtype"), impl::CosNewName(doc.Cos(), false, Atom("Widget")));
  impl::CosDictPut(widget, Atom("F"), impl::CosNewInteger(doc.Cos(), false, 4));
  impl::CosDictPut(widget, Atom("Parent"), group);
  const CosObj kids = impl::CosNewArray(doc.Cos(), false, 1);
  impl::CosArrayPut(kids, 0, widget);
  impl::CosDictPut(group, Atom("T"), impl::CosNewString(doc.Cos(), false, "group", 5));
  impl::CosDictPut(group, Atom("Kids"), kids);
  const AFPDField grouped = impl::AFPDFieldFromCosObj(group);
  EXPECT_EQ(impl::AFPDFieldGetFlags(grouped, 1), 4u);
  impl::AFPDFieldSetFlags(grouped, 1, 6);
  EXPECT_EQ(impl::CosIntegerValue(Key(widget, "F")), 6);
  EXPECT_FALSE(impl::CosDictKnown(group, Atom("F")));

  TempFolder folder;
  SaveDoc(doc, folder / "out.pdf");
  EXPECT_TRUE(PassesQpdfCheck(folder / "out.pdf"));
  // The appearances show the new values (also the one that had no value mark of its own
  // drawn by qpdf) and no longer the old ones.
  const std::string all = Uncompressed(folder / "out.pdf");
  EXPECT_NE(all.find("(Joan) Tj"), std::string::npos);
  EXPECT_NE(all.find("(Lyon) Tj"), std::string::npos);
  EXPECT_EQ(all.find("(Jane) Tj"), std::string::npos);
  EXPECT_EQ(all.find("(Paris) Tj"), std::string::npos);
}

}  // namespace form_field_values_test
