/*
 * Turns a script's text into checked steps without running any of them. ParseScript cuts the text
 * into lines, Words splits a line into words, and the verb's entry in the table says how many
 * words may follow and whether they are numbers. The verbs await and locate get a further test, as
 * their words depend on each other. The first fault raises an error with its line number, so a
 * caller gets the whole script or nothing.
 */
#include "Script.h"

#include <charconv>
#include <map>
#include <stdexcept>

namespace qs::view {
namespace {

// How many words each verb takes: at least, at most; and whether they are numbers.
struct Shape {
  std::size_t least;
  std::size_t most;
  bool numbers;
};

// Built at the first call and the same map from then on, so an iterator from one call may be
// compared with end() from another, as ParseScript does.
const std::map<std::string, Shape>& Verbs() {
  static const std::map<std::string, Shape> verbs = {
      {"menu", {1, 1, false}},    {"item", {1, 1, false}},   {"button", {1, 1, false}},
      {"click", {2, 2, true}},    {"drag", {4, 4, true}},    {"key", {1, 1, false}},
      {"page", {1, 1, true}},     {"zoom", {1, 1, true}},    {"answer", {1, 8, false}},
      {"save", {0, 1, false}},    {"wait", {1, 1, true}},    {"shot", {0, 0, false}},
      {"await", {1, 2, false}},   {"choose", {3, 3, false}}, {"press", {2, 2, false}},
      {"folder", {1, 1, false}},  {"file", {2, 2, false}},   {"choosers", {1, 1, false}},
      {"toolbar", {0, 0, false}}, {"marks", {0, 0, false}},  {"pagebox", {0, 0, false}},
      {"print", {1, 1, false}},   {"locate", {1, 2, false}},
  };
  return verbs;
}

// A blank or comment line gives no words, while "" gives one empty word. '#' and '"' count only
// where a word begins: a#b is one word.
std::vector<std::string> Words(const std::string& line, int number) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      // \" inside the quotes is a quote of the word.
      std::size_t at = i + 1;
      while (at < line.size() && line[at] != '"') {
        // A backslash before anything but a quote stays in the word, so "C:\dir" keeps its own.
        if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '"') ++at;
        word += line[at++];
      }
      if (at >= line.size())
        throw std::runtime_error("line " + std::to_string(number) + ": a quote is not closed");
      i = at + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace

std::vector<ScriptStep> ParseScript(const std::string& text) {
  std::vector<ScriptStep> steps;
  int number = 0;
  std::size_t start = 0;
  // With <= the last line needs no newline: there end is the text's size, start goes one past it
  // and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    std::vector<std::string> words = Words(text.substr(start, end - start), number);
    start = end + 1;
    if (words.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const auto verb = Verbs().find(words[0]);
    if (verb == Verbs().end()) throw std::runtime_error(where + "no action \"" + words[0] + "\"");
    ScriptStep step;
    step.line = number;
    step.verb = words[0];
    step.words.assign(words.begin() + 1, words.end());
    const Shape& shape = verb->second;
    if (step.words.size() < shape.least || step.words.size() > shape.most)
      throw std::runtime_error(
          where + step.verb + " takes " + std::to_string(shape.least) +
          (shape.most != shape.least ? " or " + std::to_string(shape.most) : std::string()) +
          (shape.most == 1 ? " word" : " words"));
    // words[0] exists here, since the table demands at least one word after await.
    const std::string what = step.verb == "await" ? step.words[0] : std::string();
    if (step.verb == "await" &&
        ((what != "click" && what != "change" && what != "status" && what != "overflow" &&
          what != "tooltip" && what != "open" && what != "question" && what != "document") ||
         step.words.size() !=
             (what == "status" || what == "tooltip" || what == "document" ? 2u : 1u)))
      throw std::runtime_error(where +
                               "await takes \"click\", \"change\", \"open\", \"overflow\" or "
                               "\"question\", or \"status\", \"tooltip\" or \"document\" and a "
                               "text");
    // Both sides must agree: "page" stands alone, and any other first word needs a second.
    if (step.verb == "locate" && (step.words[0] == "page") != (step.words.size() == 1))
      throw std::runtime_error(where +
                               "locate takes \"page\", or a window's title and a control id");
    if (shape.numbers) {
      for (const std::string& word : step.words) {
        int value = 0;
        // from_chars takes a minus but no plus, and reports a number too big for int; the test of
        // where it stopped refuses "12px" and "1.5".
        const auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || at != word.data() + word.size())
          throw std::runtime_error(where + "\"" + word + "\" is not a whole number");
        step.numbers.push_back(value);
      }
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace qs::view
