#pragma once
// Files for tests: a fresh temporary folder per use, and the independent tools (qpdf) run on
// what the code under test wrote. Header-only, so host, plug-in and qshost tests share it.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace qs::test {

// A fresh, uniquely named folder under the temporary folder, removed with its content when
// the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a name in the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (making its folders); returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// A text quoted for the shell.
inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; returns its output (with its error output unless told not to) and
// sets its exit status (-1 when it did not exit normally).
inline std::string RunCommand(const std::string& command, int& status, bool withErrors = true) {
  std::string out;
  FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// qpdf --check passes without errors or warnings.
inline ::testing::AssertionResult PassesQpdfCheck(const std::string& path,
                                                  const std::string& password = "") {
  int status = 0;
  const std::string passwordArg = password.empty() ? "" : " --password=" + Quote(password);
  const std::string out = RunCommand("qpdf --check" + passwordArg + " " + Quote(path), status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check " << path << " (status " << status << "):\n"
                                       << out;
}

// Every stream of the file decompressed and every object written out (qpdf's qdf form).
inline std::string Uncompressed(const std::string& path) {
  int status = 0;
  const std::string out =
      RunCommand("qpdf --qdf --object-streams=disable " + Quote(path) + " -", status);
  EXPECT_TRUE(status == 0 || status == 3) << out;
  return out;
}

// The bytes of a file, empty when it cannot be read. Read in blocks: a copy through stream
// iterators goes a character at a time, which the sanitizer build makes slow for a page's
// pixels.
inline std::string Slurp(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

inline std::string TempFolder::Read(const std::string& name) const { return Slurp(*this / name); }

// What `pdftotext OPTIONS -f N -l N FILE -` writes for page `page` (one-based), its error
// output left out; `status` is its exit status. pdftotext reads the whole file for each
// run, so it is run once for all the pages and its output kept for the next page asked of the
// same file with the same options; the file is compared byte for byte, so one written again
// is read again. A page is cut out of the whole output where pdftotext ends it: a form feed
// after the end of a line, or a "<page>" element with -bbox (then with the document's head
// and end around it, as a run for one page writes them). A run that fails, a form feed
// inside a line (a character of the text) and a page past the end fall back to a run for
// the page alone.
inline std::string PdftotextPage(const std::string& path, int page, int& status,
                                 const std::string& options = "") {
  struct Whole {
    std::string options, path, bytes;
    std::vector<std::string> pages;
    bool read = false;
  };
  static Whole kept;
  std::string bytes = Slurp(path);
  if (!kept.read || kept.options != options || kept.path != path || kept.bytes != bytes) {
    kept = Whole{options, path, std::move(bytes), {}, true};
    int whole = 0;
    const std::string out =
        RunCommand("pdftotext " + options + " " + Quote(path) + " -", whole, false);
    std::vector<std::string>& pages = kept.pages;
    if (whole != 0) {
      // Each page on its own, below.
    } else if (options.find("-bbox") != std::string::npos) {
      static const std::string open = "  <page ", close = "  </page>\n";
      const size_t first = out.find(open), end = out.rfind(close);
      if (first != std::string::npos && end != std::string::npos && end >= first) {
        const std::string head = out.substr(0, first), tail = out.substr(end + close.size());
        for (size_t at = first; at <= end;) {
          const size_t stop = out.find(close, at) + close.size();
          pages.push_back(head + out.substr(at, stop - at) + tail);
          at = stop;
        }
      }
    } else {
      size_t at = 0;
      for (size_t feed = out.find('\f'); feed != std::string::npos; feed = out.find('\f', at)) {
        if (feed > 0 && out[feed - 1] != '\n' && out[feed - 1] != '\f') {
          pages.clear();
          break;
        }
        pages.push_back(out.substr(at, feed + 1 - at));
        at = feed + 1;
      }
    }
  }
  if (page >= 1 && static_cast<size_t>(page) <= kept.pages.size()) {
    status = 0;
    return kept.pages[static_cast<size_t>(page) - 1];
  }
  const std::string n = std::to_string(page);
  return RunCommand("pdftotext " + options + " -f " + n + " -l " + n + " " + Quote(path) + " -",
                    status, false);
}

// The words of a page as pdftotext -bbox reads them: line by line from the top, each line's
// words in the order they stand from left to right, each word as written. pdftotext gives
// the letters of a Hebrew or Arabic word drawn in the order it is shown (as reportlab draws
// one reversed by hand) from left to right, so such a word is turned back; a word that
// mixes such letters with others is not read here. Markup escapes are left as they are.
inline std::vector<std::vector<std::string>> ShownWords(const std::string& path, int page,
                                                        int& status) {
  const std::string boxes = PdftotextPage(path, page, status, "-bbox");
  static const std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"[-0-9.]+\" "
      "yMax=\"[-0-9.]+\">([^<]*)</word>");
  const auto rightToLeft = [](const std::string& text) {
    // The lead bytes of U+0590..U+08FF (D6..DF, E0 A0..A3) and U+FB1D..U+FEFF (EF AC..BB).
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      if ((b >= 0xD6 && b <= 0xDF) || (b == 0xE0 && next >= 0xA0 && next <= 0xA3) ||
          (b == 0xEF && next >= 0xAC && next <= 0xBB))
        return true;
    }
    return false;
  };
  std::map<long, std::vector<std::pair<double, std::string>>> lines;  // by the top in 1/10 pt
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it) {
    std::string text = (*it)[3].str();
    if (rightToLeft(text)) {
      std::vector<std::string> chars;
      for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        chars.push_back(text.substr(i, n));
        i += n;
      }
      text.clear();
      for (auto c = chars.rbegin(); c != chars.rend(); ++c) text += *c;
    }
    const long top = std::lround(std::stod((*it)[2]) * 10);
    auto line = lines.lower_bound(top - 20);  // the same line within 2 points
    if (line == lines.end() || line->first > top + 20) line = lines.try_emplace(top).first;
    line->second.emplace_back(std::stod((*it)[1]), text);
  }
  std::vector<std::vector<std::string>> out;
  for (auto& [top, words] : lines) {
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.emplace_back();
    for (const auto& w : words) out.back().push_back(w.second);
  }
  return out;
}

// Text without the bidirectional embedding marks (U+202A..U+202E) pdftotext puts around
// right-to-left lines and the left-to-right stretches inside them.
inline std::string WithoutBidiMarks(std::string text) {
  for (size_t at = text.find("\xE2\x80"); at != std::string::npos; at = text.find("\xE2\x80", at)) {
    const auto third = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
    if (third >= 0xAA && third <= 0xAE)
      text.erase(at, 3);
    else
      at += 2;
  }
  return text;
}

}  // namespace qs::test
