// The toolkit's form-field operations on a document: the terminal fields collected from the
// form's field tree, and the tests built on them.
#include <gtest/gtest.h>

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/FormFields.h>
#include <doctoolkit/InsertPosition.h>
#include <jobs/FormField.h>

#include "DocTestSupport.h"

namespace form_fields_test {

using qs::test::NavigationPdf;

// Checks form queries against three states of a document object: nothing opened, a file with
// nested fields, and a new document without a form. Failure shows in the return value, and the
// first test also checks what is left in the output arguments.
class FormFieldsTest : public qs::test::PlugInTest {};

TEST_F(FormFieldsTest, AnEmptyDocumentObjectAnswersWithoutTheHost) {
  CAcrobatDoc empty(false);
  EXPECT_FALSE(HasFormFields(empty));
  EXPECT_FALSE(HasFormField(empty, "name"));
  // Starts with one element, so the empty check below proves that the failing call clears old
  // contents.
  std::vector<CFormField> fields(1);
  EXPECT_FALSE(GetFormFields(empty, fields));
  EXPECT_TRUE(fields.empty());
  int index = 5;
  EXPECT_FALSE(ParseInsertPosition(empty, "1", index));
  EXPECT_EQ(index, -1);
}

TEST_F(FormFieldsTest, FormFieldsAreCollectedTerminalFieldsOnly) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  EXPECT_TRUE(doc.IsFormDocument());
  EXPECT_TRUE(HasFormFields(doc));
  EXPECT_TRUE(HasFormField(doc, "address.city"));
  // Lookup takes the full dotted name; the last part alone does not match.
  EXPECT_FALSE(HasFormField(doc, "city"));
  std::vector<CFormField> fields;
  ASSERT_TRUE(GetFormFields(doc, fields));
  // Stops the test here on a wrong count, since the lines below index up to fields[3].
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].Name, "name");
  EXPECT_EQ(fields[0].Value, u"Jane");
  EXPECT_EQ(fields[0].ToolTip, "Your name");
  EXPECT_TRUE(fields[0].IsAnnot);
  EXPECT_EQ(fields[1].Name, "address.street");
  EXPECT_EQ(fields[2].Name, "address.city");
  EXPECT_STREQ(ASAtomGetString(fields[2].Type), "Tx");  // inherited from the parent
  EXPECT_EQ(fields[2].MaxLen, 20);
  EXPECT_EQ(fields[2].Value, u"Paris");
  // 6 is 2 (hidden) plus 4 (print).
  EXPECT_EQ(fields[2].AnnotFlags, 6u);
  EXPECT_EQ(fields[3].Name, "choices.agree");
  EXPECT_STREQ(ASAtomGetString(fields[3].Type), "Btn");
  EXPECT_EQ(fields[3].Value, u"Off");

  CAcrobatDoc blank(false);
  ASSERT_TRUE(blank.CreateNew());
  EXPECT_FALSE(blank.IsFormDocument());
  EXPECT_FALSE(HasFormFields(blank));
  EXPECT_FALSE(GetFormFields(blank, fields));
}

}  // namespace form_fields_test
