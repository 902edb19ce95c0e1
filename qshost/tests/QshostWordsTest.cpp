// qshost words FILE.pdf: the host word finder's words as JSON, each word's quads holding
// exactly the characters of qshost content that it names, and errors as qshost content
// gives them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/JSON.hh>

namespace fs = std::filesystem;

namespace qshost_words_test {

std::string WordsFixture() {
  return (fs::path(QS_SOURCE_DIR) / "host" / "tests" / "data" / "words" / "words.pdf").string();
}

struct CommandRun {
  int status = -1;
  std::string out;
};

// A shell command's output and exit status.
CommandRun Run(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

CommandRun Qshost(const std::string& args, bool withErrors = false) {
  return Run(std::string(QS_QSHOST_PATH) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null"));
}

std::vector<double> Numbers(JSON array) {
  std::vector<double> out;
  array.forEachArrayItem([&](JSON n) {
    std::string number;
    n.getNumber(number);
    out.push_back(std::stod(number));
  });
  return out;
}

struct Word {
  std::string text;
  std::vector<double> box;
  std::vector<std::vector<double>> quads;
  bool spaceAfter = false, lineEnd = false;
  std::set<int> chars;
};

struct Char {
  std::vector<double> box;
};

// The "pages" array of a report, each page handed to `visit` with its dictionary items.
template <typename Visit>
void ForEachPage(const std::string& out, Visit visit) {
  JSON json = JSON::parse(out);
  json.forEachDictItem([&](const std::string& key, JSON value) {
    if (key == "pages") value.forEachArrayItem([&](JSON page) { visit(page); });
  });
}

std::vector<std::vector<Word>> ParseWords(const std::string& out) {
  std::vector<std::vector<Word>> pages;
  ForEachPage(out, [&](JSON page) {
    pages.emplace_back();
    page.forEachDictItem([&](const std::string& k, JSON v) {
      if (k != "words") return;
      v.forEachArrayItem([&](JSON w) {
        Word word;
        w.forEachDictItem([&](const std::string& wk, JSON wv) {
          if (wk == "text") wv.getString(word.text);
          if (wk == "box") word.box = Numbers(wv);
          if (wk == "quads") wv.forEachArrayItem([&](JSON q) { word.quads.push_back(Numbers(q)); });
          if (wk == "space_after") wv.getBool(word.spaceAfter);
          if (wk == "line_end") wv.getBool(word.lineEnd);
          if (wk == "chars")
            for (double c : Numbers(wv)) word.chars.insert(static_cast<int>(c));
        });
        pages.back().push_back(word);
      });
    });
  });
  return pages;
}

std::vector<std::vector<Char>> ParseChars(const std::string& out) {
  std::vector<std::vector<Char>> pages;
  ForEachPage(out, [&](JSON page) {
    pages.emplace_back();
    page.forEachDictItem([&](const std::string& k, JSON v) {
      if (k != "characters") return;
      v.forEachArrayItem([&](JSON c) {
        Char ch;
        c.forEachDictItem([&](const std::string& ck, JSON cv) {
          if (ck == "box") ch.box = Numbers(cv);
        });
        pages.back().push_back(ch);
      });
    });
  });
  return pages;
}

// A point inside a convex quad [x1 y1 ... x4 y4], edges included (3 decimals of the JSON).
bool Inside(const std::vector<double>& q, double x, double y) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const double ax = q[2 * i], ay = q[2 * i + 1];
    const double bx = q[(2 * i + 2) % 8], by = q[(2 * i + 3) % 8];
    const double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    if (std::fabs(cross) < 1e-3) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

TEST(QshostWords, PrintsWordsWithBoxesQuadsAndLineEnds) {
  const CommandRun run = Qshost("words --pages 4 '" + WordsFixture() + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto pages = ParseWords(run.out);
  ASSERT_EQ(pages.size(), 1u);
  std::string text;
  for (const Word& w : pages[0]) {
    text += w.text + (w.spaceAfter ? " " : "") + (w.lineEnd ? "\n" : "");
    ASSERT_EQ(w.box.size(), 4u);
    ASSERT_EQ(w.quads.size(), 1u);
    ASSERT_EQ(w.quads[0].size(), 8u);
    EXPECT_LT(w.box[0], w.box[2]);
    EXPECT_LT(w.box[1], w.box[3]);
  }
  EXPECT_EQ(text, "café naïve\nfind the flower office\n");
  EXPECT_NEAR(pages[0][0].box[0], 72, 0.01);
}

// For every word of every page, the characters of qshost content whose centres lie in the
// word's quads are exactly the ones the word names.
TEST(QshostWords, QuadsHoldExactlyTheWordsCharacters) {
  const CommandRun words = Qshost("words '" + WordsFixture() + "'");
  const CommandRun content = Qshost("content '" + WordsFixture() + "'");
  ASSERT_EQ(words.status, 0);
  ASSERT_EQ(content.status, 0);
  const auto wordPages = ParseWords(words.out);
  const auto charPages = ParseChars(content.out);
  ASSERT_EQ(wordPages.size(), charPages.size());
  size_t checked = 0;
  for (size_t p = 0; p < wordPages.size(); ++p) {
    for (const Word& w : wordPages[p]) {
      std::set<int> inside;
      for (size_t i = 0; i < charPages[p].size(); ++i) {
        const std::vector<double>& b = charPages[p][i].box;
        if (b.size() != 4) continue;
        for (const auto& q : w.quads)
          if (Inside(q, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2)) inside.insert(static_cast<int>(i));
      }
      EXPECT_EQ(inside, w.chars) << "page " << p + 1 << ", word " << w.text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 150u);
}

// The words of a text split at white space.
std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// MuPDF's words of a file (mutool draw -F stext): the characters of each line, split at
// its blanks.
std::vector<std::string> MuPdfWords(const std::string& path) {
  const CommandRun run = Run("mutool draw -q -F stext -o - '" + path + "' 2>/dev/null");
  if (run.status != 0) return {};
  const std::string& out = run.out;
  std::string text;
  for (size_t at = out.find("<line "); at != std::string::npos; at = out.find("<line ", at)) {
    const size_t close = std::min(out.find("</line>", at), out.size());
    for (size_t c = out.find(" c=\"", at); c < close; c = out.find(" c=\"", c)) {
      c += 4;
      std::string value = out.substr(c, out.find('"', c) - c);
      for (const auto& [entity, plain] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                          {"&gt;", ">"},
                                          {"&quot;", "\""},
                                          {"&apos;", "'"},
                                          {"&amp;", "&"}})
        for (size_t e = value.find(entity); e != std::string::npos; e = value.find(entity, e + 1))
          value.replace(e, entity.size(), plain);
      text += value;
    }
    text += '\n';
    at = close;
  }
  return Split(text);
}

// The job's fixtures of text that is easy to miss read as MuPDF reads them: letter-spaced
// lines whole, a raised footnote mark beside its word, slanted text parted at its word gaps
// only. Words join where neither a blank nor a line end separates them.
TEST(QshostWords, JobFixturesGiveMuPdfsWords) {
  for (const char* name : {"letter-spaced.pdf", "raised-marks.pdf", "oblique.pdf"}) {
    SCOPED_TRACE(name);
    const std::string path =
        (fs::path(QS_SOURCE_DIR) / "qshost" / "tests" / "data" / "job" / name).string();
    const std::vector<std::string> expected = MuPdfWords(path);
    ASSERT_GT(expected.size(), 10u) << "mutool (mupdf-tools) gave no words";
    const CommandRun run = Qshost("words '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    std::string text;
    for (const auto& page : ParseWords(run.out))
      for (const Word& w : page)
        text += w.text + (w.spaceAfter ? " " : "") + (w.lineEnd ? "\n" : "");
    EXPECT_EQ(Split(text), expected);
  }
}

TEST(QshostWords, ErrorsAreReportedAsForContent) {
  EXPECT_EQ(Qshost("words", true).status, 2);
  const CommandRun missing = Qshost("words /nonexistent.pdf", true);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("/nonexistent.pdf"), std::string::npos) << missing.out;
  const CommandRun pages = Qshost("words --pages 10-12 '" + WordsFixture() + "'", true);
  EXPECT_EQ(pages.status, 2);
  EXPECT_NE(pages.out.find("not in the document"), std::string::npos) << pages.out;
}

}  // namespace qshost_words_test
