#pragma once
// Shared pieces of the form tests: the form fixture, and what independent tools read from a
// saved file (qpdf's view of the form, PyMuPDF's page labels, pdftoppm's pictures).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace qs::test {

// forms.pdf (make_form_pdfs.py): two pages of fields; see the script for each one.
inline std::string FormsPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/forms.pdf"; }

// One field as `qpdf --json --json-key=acroform` reports it.
struct QpdfField {
  // qpdf's form: "u:text" for a string, "/Name" for a name, "" for none; a line feed is
  // written as the two characters backslash and n.
  std::string value;
  long long fieldFlags = 0;
  long long annotFlags = 0;
};

// Fully qualified name → field, of every widget qpdf finds in the file's form; an empty map
// when the file has no form.
inline std::map<std::string, QpdfField> QpdfFields(const std::string& path) {
  const std::string script =
      "import json,sys\n"
      "d=json.load(sys.stdin)['acroform']\n"
      "for f in d.get('fields',[]):\n"
      "  v=(f.get('value') or '').replace('\\n','\\\\n')\n"
      "  print('%s\\t%s\\t%d\\t%d'%(f['fullname'],v,f['fieldflags'],"
      "f['annotation'].get('annotationflags',0)))\n";
  int status = 0;
  const std::string out = RunCommand(
      "qpdf --json --json-key=acroform " + Quote(path) + " | /usr/bin/python3 -c " + Quote(script),
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, QpdfField> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) parts.push_back(cell);
    if (parts.size() < 4) continue;
    fields[parts[0]] = {parts[1], std::stoll(parts[2]), std::stoll(parts[3])};
  }
  return fields;
}

// Runs a short Python program (the Debian interpreter, with PyMuPDF and PIL) with the
// arguments; its output, with a failed run reported.
inline std::string RunPython(const std::string& program, const std::vector<std::string>& args) {
  std::string command = "/usr/bin/python3 -c " + Quote(program);
  for (const std::string& arg : args) command += " " + Quote(arg);
  int status = 0;
  std::string out = RunCommand(command + " 2>/dev/null", status, false);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// The label PyMuPDF reads for every page, one line each ("-" for none). This PyMuPDF gives
// a prefix written as a hexadecimal UTF-16 string as it stands ("<FEFF...>"): such a label
// is decoded here.
inline std::vector<std::string> PyMuPdfLabels(const std::string& path) {
  const std::string out = RunPython(
      "import fitz,re,sys\n"
      "d=fitz.open(sys.argv[1])\n"
      "def text(l):\n"
      "  return re.sub(r'<FEFF([0-9A-Fa-f]*)>',"
      "lambda m: bytes.fromhex(m.group(1)).decode('utf-16-be'),l)\n"
      "for p in d: print(text(p.get_label()) or '-')\n",
      {path});
  std::vector<std::string> labels;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) labels.push_back(line);
  return labels;
}

}  // namespace qs::test
