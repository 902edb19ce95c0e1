// The field objects of document scripts: properties read from a form made by PyMuPDF
// (doctoolkit/tests/data/make_form_pdfs.py), widgets added to existing fields and new fields
// made with addField, settings written to the file, and bad arguments as script errors. The
// saved files are read back by qpdf, pikepdf and pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "PdfTestSupport.h"

namespace field_script_test {

using namespace qs::test::pdf;

std::string FormFixture() {
  return (fs::path(QS_SOURCE_DIR) / "doctoolkit" / "tests" / "data" / "forms.pdf").string();
}

std::string RunTool(const std::string& command) {
  int status = 0;
  std::string out = RunCommand(command, status, false);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

// Every widget of the saved form as qpdf lists it, one line each, in qpdf's order:
// "<full name>|<page from 1>|<value>|<rect>" (the widget's /Rect as pikepdf reads it).
std::string Widgets(const std::string& path) {
  const std::string script =
      "import json,sys,pikepdf\n"
      "d=json.load(sys.stdin)['acroform']\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "for f in d.get('fields',[]):\n"
      "  n,g,_=f['annotation']['object'].split()\n"
      "  r=[float(x) for x in p.get_object(int(n),int(g)).Rect]\n"
      "  print('%s|%d|%s|%s'%(f['fullname'],f['pageposfrom1'],f['value'],"
      "' '.join('%g'%x for x in r)))\n";
  return RunTool("qpdf --json --json-key=acroform " + Quote(path) + " | /usr/bin/python3 -c " +
                 Quote(script) + " " + Quote(path));
}

std::string PageText(const std::string& path, int page) {
  const std::string n = std::to_string(page);
  return RunTool("pdftotext -f " + n + " -l " + n + " " + Quote(path) + " -");
}

bool Has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(FieldScripts, PropertiesReadTheForm) {
  Doc doc(FormFixture());
  struct Case {
    const char* expression;
    const char* json;
  } cases[] = {
      // Every property, as a loop over the field object finds them.
      {"all(f('name'))",
       R"({"name":"name","type":"text","value":"Jane","rect":[72,692,272,668],)"
       R"("borderStyle":"solid","display":0,"readonly":false,"required":false,)"
       R"("defaultValue":"","textSize":11,"textColor":["RGB",0,0,0],"textFont":"Helv",)"
       R"("userName":"Your name"})"},
      {"f('locked').readonly", "true"},
      {"f('agree').type + f('agree').value", R"("checkboxOff")"},
      {"f('turned').type + f('turned').rect", R"("button300,600,320,500")"},
      // A field that is a kid of a group reads its widget and inherits its type.
      {"[f('address.city').type, f('address.city').value, f('address.city').textColor]",
       R"(["text","Paris",["G",0]])"},
      // The group itself: no widget.
      {"[f('address').type, f('address').rect, f('address').display]", R"(["text",[0,0,0,0],0])"},
      {"f('nothing')", "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunScript(doc,
                        "function f(n) { return this.getField(n); }"
                        "function all(f) { var o = {}; for (var k in f) o[k] = f[k];"
                        "                  return o; }"
                        "console.println(JSON.stringify(" +
                            std::string(c.expression) + "));"),
              std::string(c.json) + "\n")
        << c.expression;
}

// A character beyond U+FFFF that a script builds from its two halves is stored and printed as
// the one character it is, never as two broken ones.
TEST(FieldScripts, CharactersBeyondTheBasicPlaneAreKept) {
  Doc doc(FormFixture());
  EXPECT_EQ(RunScript(doc,
                      "var f = this.addField('smile', 'text', 0, [72, 300, 400, 250]);"
                      "f.userName = 'a\\uD83D\\uDE00b' + String.fromCharCode(0xD834, 0xDD1E);"
                      "console.println(f.userName);"
                      "console.println('\\uD83D\\uDE00', '\\uD83D');"),
            "a\U0001F600b\U0001D11E\n\U0001F600\n");
}

TEST(FieldScripts, WidgetsAddedToFieldsShareTheirValue) {
  TempFolder folder;
  Doc doc(FormFixture());
  // Copies on the second page: a field that is its own widget ("name", split into a field
  // and its widget), a kid of a group ("address.city", the same), a check box, and a text
  // field at a rectangle of another size.
  EXPECT_EQ(
      RunScript(doc,
                "var copies = ['name', 'address.city', 'agree'];"
                "for (var i = 0; i < copies.length; ++i) {"
                "  var f = this.getField(copies[i]);"
                "  var fn = this.addField(f.name, f.type, 1, f.rect);"
                "  console.println(fn.name + ' ' + fn.value + ' ' + fn.rect + ' ' + f.display);"
                "}"
                "this.addField('note', 'text', 1, [72, 300, 400, 250]);"),
      "name Jane 72,692,272,668 0\naddress.city Paris 72,492,272,468 0\n"
      "agree Off 72,532,90,514 0\n");
  const std::string saved = folder / "copies.pdf";
  SaveDoc(doc, saved);
  EXPECT_TRUE(PassesQpdfCheck(saved));
  const std::string widgets = Widgets(saved);
  for (const char* line : {"name|1|u:Jane|72 668 272 692", "name|2|u:Jane|72 668 272 692",
                           "address.city|1|u:Paris|72 468 272 492",
                           "address.city|2|u:Paris|72 468 272 492", "agree|1|u:Off|72 514 90 532",
                           "agree|2|u:Off|72 514 90 532", "note|2|u:   |72 250 400 300"})
    EXPECT_TRUE(Has(widgets, line)) << line << "\n" << widgets;
  EXPECT_TRUE(Has(PageText(saved, 2), "Jane"));
  EXPECT_TRUE(Has(PageText(saved, 2), "Paris"));
  // The form has no default resources: the font the new appearances name went there, so a
  // reader finds every font it is asked for.
  int status = 0;
  EXPECT_EQ(RunCommand("pdftoppm -r 20 -f 2 -l 2 " + Quote(saved) + " >/dev/null", status), "");

  // One value for both widgets: a value set later is drawn in both.
  Doc again(saved);
  impl::AFPDFieldSetValue(impl::AFPDDocGetPDFieldFromName(again, "name"),
                          impl::CosNewString(again.Cos(), false, "Joan", 4));
  impl::AFPDFieldSetValue(impl::AFPDDocGetPDFieldFromName(again, "agree"),
                          impl::CosNewName(again.Cos(), false, Atom("Yes")));
  // A widget added now shows the state the field has.
  EXPECT_EQ(RunScript(again, "this.addField('agree', 'checkbox', 0, [100, 100, 118, 118]);"), "");
  const std::string filled = folder / "filled.pdf";
  SaveDoc(again, filled);
  EXPECT_TRUE(PassesQpdfCheck(filled));
  for (int page : {1, 2}) {
    const std::string text = PageText(filled, page);
    EXPECT_TRUE(Has(text, "Joan")) << page << "\n" << text;
    EXPECT_FALSE(Has(text, "Jane")) << page << "\n" << text;
  }
  const std::string states = RunTool("/usr/bin/python3 -c " +
                                     Quote("import pikepdf,sys\n"
                                           "p=pikepdf.open(sys.argv[1])\n"
                                           "for i,page in enumerate(p.pages):\n"
                                           "  for a in page.Annots:\n"
                                           "    t=a.T if '/T' in a else a.Parent.T\n"
                                           "    if str(t)=='agree': print(i+1, a.AS)\n") +
                                     " " + Quote(filled));
  EXPECT_EQ(states, "1 /Yes\n1 /Yes\n2 /Yes\n");
}

TEST(FieldScripts, NewFieldsAndTheirSettingsGoToTheFile) {
  TempFolder folder;
  Doc doc(FormFixture());
  EXPECT_EQ(RunScript(doc,
                      "var kinds = ['text', 'button', 'checkbox', 'radiobutton', 'combobox',"
                      "             'listbox', 'signature'];"
                      "for (var i = 0; i < kinds.length; ++i)"
                      "  this.addField('new.' + kinds[i], kinds[i], 1, [50, 700 - 40 * i,"
                      "                150, 680 - 40 * i]);"
                      "var t = this.getField('new.text');"
                      "var fn = this.addField('styled', 'text', 0, [300, 200, 500, 180]);"
                      "fn.borderStyle = 'dashed'; fn.display = 2; fn.readonly = true;"
                      "fn.required = true; fn.defaultValue = 'dv'; fn.textSize = 14;"
                      "fn.textColor = ['RGB', 1, 0, 0.5]; fn.textFont = 'TiRo';"
                      "fn.userName = 'Tip \\u00e9';"
                      "console.println(JSON.stringify([t.type, fn.display, fn.readonly,"
                      "  fn.textColor, fn.textFont, fn.textSize, fn.userName]));"),
            "[\"text\",2,true,[\"RGB\",1,0,0.5],\"TiRo\",14,\"Tip \u00e9\"]\n");
  const std::string saved = folder / "new.pdf";
  SaveDoc(doc, saved);
  EXPECT_TRUE(PassesQpdfCheck(saved));
  const std::string kinds =
      RunTool("qpdf --json --json-key=acroform " + Quote(saved) + " | /usr/bin/python3 -c " +
              Quote("import json,sys\n"
                    "for f in json.load(sys.stdin)['acroform']['fields']:\n"
                    "  if f['fullname'].startswith('new.'):\n"
                    "    print(f['fullname'],f['fieldtype'],f['fieldflags'],f['pageposfrom1'],"
                    "f['ischeckbox'],f['isradiobutton'])\n"));
  EXPECT_EQ(kinds,
            "new.text /Tx 0 2 False False\n"
            "new.button /Btn 65536 2 False False\n"
            "new.checkbox /Btn 0 2 True False\n"
            "new.radiobutton /Btn 32768 2 False True\n"
            "new.combobox /Ch 131072 2 False False\n"
            "new.listbox /Ch 0 2 False False\n"
            "new.signature /Sig 0 2 False False\n");
  const std::string entries = RunTool(
      "/usr/bin/python3 -c " +
      Quote("import pikepdf,sys\n"
            "p=pikepdf.open(sys.argv[1])\n"
            "f=[a for a in p.pages[0].Annots if str(a.get('/T'))=='styled'][0]\n"
            "print(f.BS.S, f.F, f.Ff, f.DV, f.DA, str(f.TU))\n"
            "print(p.Root.AcroForm.DR.Font.TiRo.BaseFont)\n"
            "print(len([k for k in p.Root.AcroForm.Fields if str(k.get('/T'))=='new']))\n") +
      " " + Quote(saved));
  EXPECT_EQ(entries, "/D 0 3 dv /TiRo 14 Tf 1 0 0.5 rg Tip \u00e9\n/Times-Roman\n1\n");
}

TEST(FieldScripts, BadArgumentsAreScriptErrorsAndChangeNothing) {
  TempFolder folder;
  Doc doc(FormFixture());
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"this.addField('x', 'text', 2, [0, 0, 10, 10])", "RangeError"},
      {"this.addField('x', 'text', -1, [0, 0, 10, 10])", "RangeError"},
      {"this.addField('x', 'text', 0.5, [0, 0, 10, 10])", "RangeError"},
      {"this.addField('x', 'text', '0', [0, 0, 10, 10])", "RangeError"},
      {"this.addField('x', 'text', 0, [0, 0, 10])", "RangeError"},
      {"this.addField('x', 'text', 0, [0, 0, 10, NaN])", "RangeError"},
      {"this.addField('x', 'text', 0, '0 0 10 10')", "RangeError"},
      {"this.addField('x', 'slider', 0, [0, 0, 10, 10])", "RangeError"},
      {"this.addField('name', 'checkbox', 0, [0, 0, 10, 10])", "Error: addField: the field"},
      {"this.addField('address', 'text', 0, [0, 0, 10, 10])", "is a group of fields"},
      {"this.addField('a..b', 'text', 0, [0, 0, 10, 10])", "is no field name"},
      {"this.addField('name.x', 'text', 0, [0, 0, 10, 10])", "holds no fields"},
      {"this.getField('name').readonly = true", "TypeError"},
      {"this.addField('x', 'text', 0, [0, 0, 10, 10]).value = 'v'", "TypeError"},
      {"this.addField('x', 'text', 0, [0, 0, 10, 10]).display = 7", "none of 0 to 3"},
      {"this.addField('x', 'text', 0, [0, 0, 10, 10]).textColor = ['RGB', 1]", "no colour array"},
      {"this.addField('x', 'text', 0, [0, 0, 10, 10]).borderStyle = 'wavy'", "no border style"},
      // A value whose conversion throws unwinds the setter cleanly.
      {"this.addField('x', 'text', 0, [0, 0, 10, 10]).userName ="
       " { toString: function() { throw new Error('own'); } }",
       "Error: own"},
  };
  for (const Case& c : cases) {
    const std::string out =
        RunScript(doc, std::string("try { ") + c.call +
                           "; console.println('no error'); } catch (e) { console.println(e); }");
    EXPECT_TRUE(Has(out, c.error)) << c.call << ": " << out;
  }
  const std::string saved = folder / "same.pdf";
  SaveDoc(doc, saved);
  EXPECT_TRUE(PassesQpdfCheck(saved));
  // Only the calls that got past their checks added widgets: one "x" each.
  EXPECT_EQ(Widgets(saved),
            "name|1|u:Jane|72 668 272 692\n"
            "code|1|None|72 628 272 652\n"
            "locked|1|u:fixed|72 588 272 612\n"
            "note|1|u:   |72 548 272 572\n"
            "agree|1|u:Off|72 514 90 532\n"
            "address.city|1|u:Paris|72 468 272 492\n"
            "a\");app.alert(\"x|1|None|72 428 272 452\n"
            "turned|1|None|300 500 320 600\n"
            "x|1|None|0 0 10 10\nx|1|None|0 0 10 10\nx|1|None|0 0 10 10\nx|1|None|0 0 10 10\n"
            "x|1|None|0 0 10 10\n"
            "bare|2|None|100 100 200 150\n");
}

TEST(FieldScripts, AFormIsMadeWhereThereIsNone) {
  TempFolder folder;
  Doc doc(Fixture("pages.pdf"));
  EXPECT_EQ(RunScript(doc,
                      "var f = this.addField('first', 'text', 0, [72, 720, 272, 700]);"
                      "console.println(this.getField('first').rect);"),
            "72,720,272,700\n");
  EXPECT_EQ(RunScript(doc, "console.println(this.getField('first').textFont);"), "Helv\n");
  const std::string saved = folder / "form.pdf";
  SaveDoc(doc, saved);
  EXPECT_TRUE(PassesQpdfCheck(saved));
  EXPECT_EQ(Widgets(saved), "first|1|None|72 700 272 720\n");
}

}  // namespace field_script_test
