#pragma once
// What lies over the words of a saved document, as independent tools read it: the words'
// boxes from pdftotext -bbox, and the annotations, links and widgets from PyMuPDF
// (data/word_objects.py). Boxes are points from the top left of the page.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <testsupport/TestFiles.h>

namespace qs::test {

struct PageObject {
  int page = -1;
  std::string kind;  // "word", "annot", "link", "widget"
  std::string type;  // the annotation's subtype; empty for the others
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string rest;  // the word, "RRGGBB|CONTENTS|AUTHOR", the target or "TYPE|CAPTION"
};

inline std::vector<PageObject> ReadWordObjects(const std::string& path) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 " + Quote(std::string(QS_DOCTOOLKIT_TEST_DATA) + "/word_objects.py") + " " +
          Quote(path),
      status, true);
  EXPECT_EQ(status, 0) << out;
  std::vector<PageObject> objects;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    PageObject o;
    in >> o.page >> o.kind;
    if (o.kind == "annot") in >> o.type;
    in >> o.x0 >> o.y0 >> o.x1 >> o.y1;
    std::getline(in >> std::ws, o.rest);
    objects.push_back(o);
  }
  return objects;
}

// The objects of a kind (and annotation type, when given).
inline std::vector<PageObject> ObjectsOf(const std::vector<PageObject>& all,
                                         const std::string& kind, const std::string& type = {}) {
  std::vector<PageObject> out;
  for (const PageObject& o : all) {
    if (o.kind == kind && (type.empty() || o.type == type)) out.push_back(o);
  }
  return out;
}

// The object lies on the word: the same page, left and right edges within 1.5 points of
// the word's, and the word's vertical middle inside it.
inline bool LiesOnWord(const PageObject& object, const PageObject& word) {
  const double middle = (word.y0 + word.y1) / 2;
  return object.page == word.page && std::fabs(object.x0 - word.x0) < 1.5 &&
         std::fabs(object.x1 - word.x1) < 1.5 && object.y0 < middle && middle < object.y1;
}

// The words whose boxes the objects lie on, as "PAGE TEXT" in the objects' order; "?" for
// an object that lies on no word.
inline std::vector<std::string> WordsUnder(const std::vector<PageObject>& all,
                                           const std::vector<PageObject>& objects) {
  std::vector<std::string> out;
  for (const PageObject& o : objects) {
    std::string found = "?";
    for (const PageObject& w : ObjectsOf(all, "word")) {
      if (LiesOnWord(o, w)) {
        found = std::to_string(w.page) + " " + w.rest;
        break;
      }
    }
    out.push_back(found);
  }
  return out;
}

}  // namespace qs::test
