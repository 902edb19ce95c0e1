#pragma once
// What the tests that compare `qshost words` with other readers share: the fixtures of
// qshost/tests/data/job, a text's lines and the lines of `qshost words`.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <qpdf/JSON.hh>

#include <testsupport/TestFiles.h>

namespace qs::test {

// qshost/tests/data/job/<name>.
inline std::string JobFixturePath(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/qshost/tests/data/job/" + name;
}

// The lines of a text, without blanks at their ends, form feeds (between pages) or empty
// lines.
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(0, line.find_first_not_of('\f'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// The lines of `qshost words` over every page: each word, a blank where one follows, a line
// end where the line ends.
inline std::vector<std::string> QshostWordLines(const std::string& path) {
  int status = -1;
  const std::string out =
      RunCommand(Quote(QS_QSHOST_PATH) + " words " + Quote(path), status, false);
  EXPECT_EQ(status, 0) << out;
  std::string text;
  JSON::parse(out).forEachDictItem([&](const std::string& key, JSON pages) {
    if (key != "pages") return;
    pages.forEachArrayItem([&](JSON page) {
      page.forEachDictItem([&](const std::string& k, JSON words) {
        if (k != "words") return;
        words.forEachArrayItem([&](JSON w) {
          std::string word;
          bool space = false, end = false;
          w.forEachDictItem([&](const std::string& wk, JSON v) {
            if (wk == "text") v.getString(word);
            if (wk == "space_after") v.getBool(space);
            if (wk == "line_end") v.getBool(end);
          });
          text += word + (space ? " " : "") + (end ? "\n" : "");
        });
      });
    });
  });
  return TextLines(text);
}

}  // namespace qs::test
