// The dictionary search: 100,000 dictionary entries over the text of 300 pages, one pass of
// the keyword automaton per page (never a loop over the entries).
#include <benchmark/benchmark.h>

#include <random>

#include <engine/RedactingDictionary.h>

namespace {

// The length is 3 to 10 letters: a draw of 12 gives 12 % 8 = 4, so 7 letters.
CStringW RandomWord(std::mt19937& random) {
  CStringW word;
  const size_t length = 3 + random() % 8;
  for (size_t i = 0; i < length; ++i) word += static_cast<char16_t>(u'a' + random() % 26);
  return word;
}

// About 3,000 characters a page: words, some of them from the dictionary.
std::vector<CStringW> Pages(const std::vector<CStringW>& words, std::mt19937& random) {
  std::vector<CStringW> pages(300);
  for (CStringW& page : pages) {
    // The size is tested before a word is added, so a page ends slightly over 3,000 characters.
    // `words` must not be empty, because its size is the divisor when an entry is picked (about
    // one word in 20).
    while (page.size() < 3000) {
      page += random() % 20 == 0 ? words[random() % words.size()] : RandomWord(random);
      page += random() % 12 == 0 ? u".\n" : u" ";
    }
  }
  return pages;
}

void BM_DictionarySearch300Pages(benchmark::State& state) {
  // The fixed seed gives the same entries and pages each time the function is run, which keeps
  // results comparable.
  std::mt19937 random(7);
  CRedactingDictionary dictionary;
  std::vector<CStringW> words;
  // The loop tests the size of the dictionary's list, not the number of calls, since random words
  // can repeat.
  while (dictionary.GetWordList().size() < 100000) {
    CStringW word = RandomWord(random);
    if (random() % 4 == 0) word += u" " + RandomWord(random);  // phrases too
    dictionary.AddEntry(word, u"(b)(6)");
    words.push_back(word);
  }
  // Called ahead of the timed loop; BM_DictionaryBuild100000Entries measures this step by itself.
  dictionary.PrepareKeywords();
  const std::vector<CStringW> pages = Pages(words, random);
  size_t found = 0;
  for (auto _ : state) {
    for (const CStringW& page : pages) {
      dictionary.FindWordsInText(page, [&found](const CRedactingDictionary::TextMatch&) {
        ++found;
        return true;
      });
    }
  }
  benchmark::DoNotOptimize(found);
  // 300 must match the page count in Pages. As a rate, 10 iterations in 2 seconds show as 3,000 /
  // 2 = 1,500 pages per second.
  state.counters["pages"] = benchmark::Counter(300.0 * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DictionarySearch300Pages)->Unit(benchmark::kMillisecond);

void BM_DictionaryBuild100000Entries(benchmark::State& state) {
  std::mt19937 random(7);
  CRedactingDictionary dictionary;
  while (dictionary.GetWordList().size() < 100000) dictionary.AddEntry(RandomWord(random), u"");
  for (auto _ : state) dictionary.PrepareKeywords();
}
BENCHMARK(BM_DictionaryBuild100000Entries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
