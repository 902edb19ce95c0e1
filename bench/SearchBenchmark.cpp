// The page searches over a 300-page text document (bench/make_search_fixtures.py): the
// pattern search with every built-in pattern, and the dictionary search with 10,000
// entries, each page's text assembled from the host's word finder; beside them, in the
// same run, pdftotext extracting the same document piped into grep: grep -P with the same
// expression for the patterns, grep -F -w with the word list for the dictionary.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <common/KeyValueFile.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>

namespace {

namespace fs = std::filesystem;

const fs::path& Work() {
  static const fs::path work = [] {
    const fs::path dir = fs::temp_directory_path() / "qs-bench-search";
    fs::create_directories(dir);
    const std::string command =
        "/usr/bin/python3 '" QS_SOURCE_DIR "/bench/make_search_fixtures.py' '" + dir.string() + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fixtures not made\n");
    return dir;
  }();
  return work;
}
std::string Document() { return (Work() / "search-300.pdf").string(); }

const CMapStringToString& ShippedPatterns() {
  static const CMapStringToString map = [] {
    CMapStringToString patterns;
    LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt");
    return patterns;
  }();
  return map;
}

// Every built-in pattern composed as the pattern markup composes it.
CRegularExpression AllPatterns() {
  CPatternMatchingSettings settings;
  settings.MarkupSSN = settings.MarkupPhones = settings.MarkupEmails = true;
  settings.MarkupTextInBrackets = settings.MarkupAddress = settings.MarkupCompanyNames = true;
  settings.MarkupDates = settings.m_bMarkupAccountNumbers12digits = true;
  CRegularExpression regex;
  CString error;
  if (!BuildPatternExpression(settings, ShippedPatterns(), regex, error))
    std::fprintf(stderr, "%s\n", error.c_str());
  return regex;
}

std::vector<CStringW> DictionaryEntries() {
  std::vector<CStringW> entries;
  std::ifstream in(Work() / "dictionary-10000.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) entries.push_back(qs::platform::Utf8ToUtf16(line));
  return entries;
}

bool Count(CAcrobatPage&, const CPageTextMatch&, const CStringW&, const CStringW&, const CStringW&,
           void* clientData) {
  ++*static_cast<size_t*>(clientData);
  return true;
}

// pdftotext over the document into grep -P with the expression in a file; the number of
// matches grep printed.
size_t PdftotextGrep(const std::string& pattern, const char* options) {
  const fs::path file = Work() / "pattern.txt";
  std::ofstream(file) << pattern << "\n";
  const std::string command = "pdftotext -enc UTF-8 '" + Document() + "' - | grep -P -o " +
                              options + " -f '" + file.string() + "' | wc -l";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  size_t lines = 0;
  if (std::fscanf(pipe, "%zu", &lines) != 1) lines = 0;
  pclose(pipe);
  return lines;
}

void BM_PatternSearch300Pages(benchmark::State& state) {
  qs::test::EnsurePlugInLoaded();
  CAcrobatDoc doc(false);
  if (!doc.Open(CString(Document()))) return state.SkipWithError("cannot open the document");
  const CRegularExpression regex = AllPatterns();
  CRedactingDictionary dictionary;
  dictionary.CountLineEnds = true;  // as the pattern markup searches
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    dictionary.BeginSearch(doc.HostDoc, pdWordFinderXYSort);
    for (int page = 0; page < doc.GetPageCount(); ++page)
      dictionary.FindPatternOnPage(regex, u"", page, Count, &found);
    dictionary.EndSearch();
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_PatternSearch300Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PdftotextGrepPatterns300Pages(benchmark::State& state) {
  const std::string pattern = qs::platform::Utf16ToUtf8(AllPatterns().GetPattern());
  size_t found = 0;
  for (auto _ : state) found = PdftotextGrep(pattern, "");
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_PdftotextGrepPatterns300Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DictionarySearch10000Entries300Pages(benchmark::State& state) {
  qs::test::EnsurePlugInLoaded();
  CAcrobatDoc doc(false);
  if (!doc.Open(CString(Document()))) return state.SkipWithError("cannot open the document");
  CRedactingDictionary dictionary;
  for (const CStringW& entry : DictionaryEntries()) dictionary.AddEntry(entry, u"(b)(6)");
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    dictionary.BeginSearch(doc.HostDoc, pdWordFinderXYSort);
    for (int page = 0; page < doc.GetPageCount(); ++page)
      dictionary.FindWordsOnPage(page, Count, &found);
    dictionary.EndSearch();
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_DictionarySearch10000Entries300Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// grep -P cannot hold 10,000 alternatives in one expression ("regular expression is too
// large"), so the dictionary's peer is grep's own word-list matcher: fixed strings, whole
// words. The entries and the text are lower case, so case plays no part (grep -F -i with
// thousands of words takes minutes).
void BM_PdftotextGrepDictionary300Pages(benchmark::State& state) {
  const fs::path list = Work() / "dictionary-10000.txt";
  size_t found = 0;
  for (auto _ : state) {
    const std::string command = "pdftotext -enc UTF-8 '" + Document() + "' - | grep -F -o -w -f '" +
                                list.string() + "' | wc -l";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return state.SkipWithError("cannot run pdftotext and grep");
    if (std::fscanf(pipe, "%zu", &found) != 1) found = 0;
    pclose(pipe);
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_PdftotextGrepDictionary300Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
