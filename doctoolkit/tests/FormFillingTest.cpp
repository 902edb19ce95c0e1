// Filling form fields from maps, their flags, their scripts and their names, each result
// read back by qpdf from the saved file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentProperties.h>
#include <doctoolkit/FormFieldRenames.h>
#include <doctoolkit/FormFields.h>
#include <jobs/FormField.h>
#include <jobs/FormFieldScripts.h>
#include <platform/Unicode.h>

#include "FormTestSupport.h"

namespace form_filling_test {

using qs::platform::Utf16ToUtf8;
using qs::test::FormsPdf;
using qs::test::QpdfFields;
using qs::test::TempFolder;

class FormFillingTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(FormsPdf())));
  }
  // The document saved and checked; qpdf's view of its form.
  std::map<std::string, qs::test::QpdfField> Saved() {
    const std::string path = folder / "out.pdf";
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return QpdfFields(path);
  }
  CAcrobatDoc doc{false};
  TempFolder folder;
};

TEST_F(FormFillingTest, KindsFollowTypeAndButtonFlags) {
  struct Case {
    const char* type;
    ASUns32 flags;
    bool attached;
    int kind;
  } cases[] = {
      {"Tx", 0, true, 1},  {"Btn", 0x10000, true, 2}, {"Btn", 0x18000, true, 2},
      {"Btn", 0, true, 3}, {"Btn", 0x8000, true, 4},  {"Ch", 0, true, 5},
      {"Sig", 0, true, 6}, {"Unknown", 0, true, 0},   {"Tx", 0, false, 0},
  };
  for (const Case& c : cases) {
    CFormField field;
    field.Type = ASAtomFromString(c.type);
    field.FieldFlags = c.flags;
    field.IsAttached = c.attached;
    EXPECT_EQ(field.GetKind(), c.kind) << c.type << " " << c.flags;
  }
  CFormField city;
  ASSERT_TRUE(city.AttachByName(doc.HostDoc, "address.city"));
  EXPECT_EQ(city.GetKind(), 1);  // the type comes from the parent
  EXPECT_FALSE(city.AttachByName(doc.HostDoc, "city"));
  EXPECT_FALSE(city.AttachByName(doc.HostDoc, nullptr));
}

TEST_F(FormFillingTest, ValuesReadBackWithLimitsLocksAndActionsKept) {
  const CMapStringToString values = {{"name", "Joan"}, {"code", "1234567"},      {"locked", "new"},
                                     {"agree", "Yes"}, {"address.city", "Lyon"}, {"missing", "x"}};
  int count = -1;
  EXPECT_FALSE(SetFieldValues(doc, values, count, false));  // "missing" is not there
  EXPECT_EQ(count, 4);  // the read-only field is passed over without a message
  ASSERT_EQ(doc.Messages.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(doc.Messages[0]), "Cannot assign value to field [missing]");

  auto fields = Saved();
  EXPECT_EQ(fields["name"].value, "u:Joan");
  EXPECT_EQ(fields["code"].value, "u:12345");  // MaxLen 5
  EXPECT_EQ(fields["locked"].value, "u:fixed");
  EXPECT_EQ(fields["agree"].value, "/Yes");
  EXPECT_EQ(fields["address.city"].value, "u:Lyon");

  // The keystroke and validate actions of "code" are still there.
  const std::string actions = qs::test::RunPython(
      "import pikepdf,sys\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "for a in p.pages[0].Annots:\n"
      "  if str(a.get('/T',''))=='code': print(sorted(a.AA.keys()))\n",
      {folder / "out.pdf"});
  EXPECT_EQ(actions, "['/K', '/V']\n");

  // Unlocked, the read-only field takes its value and stays read-only.
  ASSERT_TRUE(SetFieldValues(doc, {{"locked", "new"}, {"agree", "Off"}}, count, true));
  EXPECT_EQ(count, 2);
  fields = Saved();
  EXPECT_EQ(fields["locked"].value, "u:new");
  EXPECT_EQ(fields["locked"].fieldFlags & 1, 1);
  EXPECT_EQ(fields["agree"].value, "/Off");
}

TEST_F(FormFillingTest, WideValuesKeepTheirCharactersAndRecordFailures) {
  int count = 0;
  const CMapStringToStringW values = {{u"name", u"Zo\u00eb \u4e2d"}, {u"nowhere", u"x"}};
  EXPECT_FALSE(SetFieldValuesW(doc, values, count, false, CStringW()));
  EXPECT_EQ(count, 1);
  ASSERT_EQ(doc.Messages.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(doc.Messages[0]).rfind("Cannot assign value to field [nowhere] : ", 0), 0u);
  EXPECT_EQ(Saved()["name"].value, "u:Zo\u00eb \u4e2d");

  CAcrobatDoc none(false);
  EXPECT_FALSE(SetFieldValues(none, {{"name", "x"}}, count, false));
  EXPECT_EQ(count, 0);
}

TEST_F(FormFillingTest, AFieldNamedLikeScriptIsFilledAsData) {
  // The field's own name is a script fragment; it is filled as any field, and the push
  // button route (a script) gets it only as an escaped literal.
  const CStringW hostile = u"a\");app.alert(\"x";
  int count = 0;
  ASSERT_TRUE(SetFieldValuesW(doc, {{hostile, u"v\"\\\n"}}, count, false, CStringW()));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Saved()[Utf16ToUtf8(hostile)].value, "u:v\"\\\\n");
  EXPECT_TRUE(doc.Messages.empty());
}

TEST_F(FormFillingTest, EscapedTextsReachScriptsAsTheyAre) {
  // Each text printed by a script that holds it as an escaped literal comes back unchanged:
  // no text ends the literal early or adds code.
  const CStringW texts[] = {u"a\");app.alert(\"x", u"back\\slash\\", u"line\nbreak\r\n",
                            u"it's \"quoted\"",    u"tab\there",     u"sep\u2028ar\u2029ated",
                            u"nul\u0001char"};
  for (const CStringW& text : texts) {
    CStringW result;
    ASSERT_TRUE(
        doc.ExecuteScriptW(u"console.println(\"" + EscapeScriptStringW(text) + u"\");", result))
        << Utf16ToUtf8(text);
    EXPECT_EQ(Utf16ToUtf8(result), Utf16ToUtf8(text) + "\n");
  }
  EXPECT_EQ(EscapeScriptString("a\"b\\c\n"), "a\\\"b\\\\c\\n");
  // The XFA script is built from the same literals and is valid without an XFA form.
  EXPECT_TRUE(SetXfaFieldValues(doc.HostDoc, {{u"a\");app.alert(\"x", u"\\\"\n"}}));
  // A script the host refuses to run (no document) sets nothing.
  EXPECT_FALSE(SetXfaFieldValues(nullptr, {{u"a", u"b"}}));
  EXPECT_FALSE(ImportButtonIcons(doc.HostDoc, {}, nullptr));  // nothing to import
}

TEST_F(FormFillingTest, XfaButtonsGoToTheXfaScript) {
  // The same form with an "XFA" entry: its check box is counted and handed to the XFA
  // script, not set directly; its text field is set as in any form.
  const std::string xfa = folder / "xfa.pdf";
  qs::test::RunPython(
      "import pikepdf,sys\n"
      "p=pikepdf.open(sys.argv[1]); p.Root.AcroForm.XFA=pikepdf.Array()\n"
      "p.save(sys.argv[2])\n",
      {FormsPdf(), xfa});
  ASSERT_TRUE(doc.Open(CString(xfa)));
  EXPECT_TRUE(HasXfaForm(doc));
  int count = 0;
  ASSERT_TRUE(SetFieldValues(doc, {{"agree", "Yes"}, {"name", "X"}}, count, false));
  EXPECT_EQ(count, 2);
  const auto fields = Saved();
  EXPECT_EQ(fields.at("agree").value, "u:Off");
  EXPECT_EQ(fields.at("name").value, "u:X");
}

// Every widget of the file's form as qpdf lists it, in qpdf's order, one line each:
// "<full name>|<page from 1>|<value>|<rect>" (the widget's /Rect as pikepdf reads it).
std::string QpdfWidgets(const std::string& path) {
  const std::string script =
      "import json,sys,pikepdf\n"
      "d=json.load(sys.stdin)['acroform']\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "for f in d.get('fields',[]):\n"
      "  n,g,_=f['annotation']['object'].split()\n"
      "  r=[float(x) for x in p.get_object(int(n),int(g)).Rect]\n"
      "  print('%s|%d|%s|%s'%(f['fullname'],f['pageposfrom1'],f['value'],"
      "' '.join('%g'%x for x in r)))\n";
  int status = 0;
  const std::string out = qs::test::RunCommand(
      "qpdf --json --json-key=acroform " + qs::test::Quote(path) + " | /usr/bin/python3 -c " +
          qs::test::Quote(script) + " " + qs::test::Quote(path),
      status, false);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST_F(FormFillingTest, FieldCopiesAreMadeByAScript) {
  const std::string before = folder / "before.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(before)));
  const std::string original = QpdfWidgets(before);
  // Fields copied to the second page: text fields (one of them the kid of a group) and a
  // button without a text appearance; a name the form lacks is passed over.
  ASSERT_TRUE(DuplicateFieldsToPage(doc, {"name", "nosuch", "address.city", "turned"}, 1));
  EXPECT_TRUE(doc.Messages.empty());
  const std::string copies = folder / "copies.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(copies)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(copies));
  const std::string widgets = QpdfWidgets(copies);
  for (const char* line :
       {"name|1|u:Jane|72 668 272 692", "name|2|u:Jane|72 668 272 692",
        "address.city|1|u:Paris|72 468 272 492", "address.city|2|u:Paris|72 468 272 492",
        "turned|1|None|300 500 320 600", "turned|2|None|300 500 320 600"})
    EXPECT_NE(widgets.find(line), std::string::npos) << line << "\n" << widgets;
  // The copy took the field's settings: its tooltip, text appearance and border.
  EXPECT_EQ(qs::test::RunPython("import pikepdf,sys\n"
                                "p=pikepdf.open(sys.argv[1])\n"
                                "for a in p.pages[1].Annots:\n"
                                "  if '/Parent' in a and str(a.Parent.T)=='name':\n"
                                "    print(a.Parent.TU, a.DA, a.BS.S, a.F)\n",
                                {copies}),
            "Your name /Helv 11 Tf 0 0 0 rg /S 4\n");
  // The copies share their field's value.
  int count = 0;
  ASSERT_TRUE(SetFieldValues(doc, {{"name", "Joan"}}, count, false));
  const std::string filled = folder / "filled.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(filled)));
  const std::string after = QpdfWidgets(filled);
  EXPECT_NE(after.find("name|1|u:Joan|"), std::string::npos) << after;
  EXPECT_NE(after.find("name|2|u:Joan|"), std::string::npos) << after;

  // No names: the script is "var f;" alone, and nothing changes.
  CAcrobatDoc other(false);
  ASSERT_TRUE(other.Open(CString(FormsPdf())));
  ASSERT_TRUE(DuplicateFieldsToPage(other, {}, 1));
  // A name with quotes stays a name: nothing of it runs (had it run, a field "evil" would be
  // on the first page); the field of the hostile name in the form is copied as it is.
  ASSERT_TRUE(DuplicateFieldsToPage(
      other, {"x\");this.addField(\"evil\",\"text\",0,[0,0,9,9]);(\"", "a\");app.alert(\"x"}, 1));
  const std::string quoted = folder / "quoted.pdf";
  ASSERT_TRUE(other.SaveAs(CString(quoted)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(quoted));
  EXPECT_EQ(QpdfWidgets(quoted), original + "a\");app.alert(\"x|2|None|72 428 272 452\n");
  // A page the document lacks fails the script: no success.
  EXPECT_FALSE(DuplicateFieldsToPage(other, {"name"}, 5));
  EXPECT_FALSE(other.Messages.empty());
}

TEST_F(FormFillingTest, ReadOnlyAndHiddenFlags) {
  int count = 0;
  ASSERT_TRUE(MakeFieldsReadOnly(doc, {"name", "missing"}, count));
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(HideEmptyTextFields(doc));
  auto fields = Saved();
  EXPECT_EQ(fields["name"].fieldFlags & 1, 1);
  EXPECT_EQ(fields["name"].annotFlags, 4);      // has text: stays shown
  EXPECT_EQ(fields["note"].annotFlags, 4 | 2);  // blanks only
  EXPECT_EQ(fields["code"].annotFlags, 4 | 2);  // no value
  EXPECT_EQ(fields["address.city"].annotFlags, 4);
  EXPECT_EQ(fields["agree"].annotFlags, 4);  // not a text field

  ASSERT_TRUE(MakeAllFieldsReadOnly(doc));
  for (const auto& [name, field] : Saved()) EXPECT_EQ(field.fieldFlags & 1, 1) << name;

  CAcrobatDoc blank(false);
  ASSERT_TRUE(blank.CreateNew());
  EXPECT_FALSE(MakeAllFieldsReadOnly(blank));
  EXPECT_FALSE(HideEmptyTextFields(blank));
  EXPECT_TRUE(DuplicateFieldsToPage(blank, {"name"}, 0));  // no form: nothing to run
}

TEST_F(FormFillingTest, RenamesByPrefixMapAndPattern) {
  CMapStringToString preview;
  ASSERT_TRUE(PreviewFormFieldRenames(doc, u"", u"", false, false, u"A", u"", preview));
  EXPECT_EQ(preview.size(), 9u);
  EXPECT_EQ(preview["name"], "Aname");
  ASSERT_TRUE(PreviewFormFieldRenames(doc, u"^n(.)", u"N\\1", true, true, u"", u"", preview));
  EXPECT_EQ(preview, (CMapStringToString{{"name", "Name"}, {"note", "Note"}}));
  ASSERT_TRUE(PreviewFormFieldRenames(doc, u"", u"", false, false, u"", u"", preview));
  EXPECT_TRUE(preview.empty());  // nothing differs
  EXPECT_FALSE(PreviewFormFieldRenames(doc, u"(", u"", true, false, u"", u"", preview));
  EXPECT_EQ(QpdfFields(FormsPdf()).count("name"), 1u);  // the preview changed nothing

  int count = -1;
  ASSERT_TRUE(RenameFormFieldsByMap(
      doc, {{"name", "name"}, {"locked", "frozen"}, {"note", ""}, {"missing", "x"}}, count));
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(RenameFormFieldsByPattern(doc, u"zzz", u"y", false, false, u"", u"", count));
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(RenameFormFieldsByPattern(doc, u"O", u"0", false, false, u" p_", u"", count));
  EXPECT_EQ(count, 3);  // code, frozen, note (case ignored); trimmed of the blank
  ASSERT_TRUE(RenameFormFields(doc, "doc0_", ""));
  const auto fields = Saved();
  for (const char* name :
       {"doc0_name", "doc0_p_c0de", "doc0_p_fr0zen", "doc0_p_n0te", "doc0_agree"})
    EXPECT_EQ(fields.count(name), 1u) << name;

  ASSERT_TRUE(RenameFormFieldsReadOnly(doc, "", "_1"));
  for (const auto& [name, field] : Saved()) {
    EXPECT_EQ(name.substr(name.size() - 2), "_1");
    EXPECT_EQ(field.fieldFlags & 1, 1) << name;
  }
  CAcrobatDoc blank(false);
  ASSERT_TRUE(blank.CreateNew());
  EXPECT_FALSE(RenameFormFields(blank, "a", "b"));
  EXPECT_FALSE(RenameFormFieldsByMap(blank, {}, count));
}

}  // namespace form_filling_test
