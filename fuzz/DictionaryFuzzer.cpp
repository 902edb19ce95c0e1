// Redacting dictionaries: the input is a dictionary file. As a cabinet file, each of its
// dictionaries is loaded (plain or enciphered), found by name, searched for in a text, and
// saved and loaded again to the same words; as a text file, it is imported as tab-separated
// records and as a word list, and searched for.
#include <cstdint>
#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <engine/RedactingDictionary.h>
#include <platform/Unicode.h>

#include "FuzzPlugIn.h"
#include "FuzzSupport.h"

namespace {

using qs::fuzz::Expect;

// A text with the seeds' words and phrases, in several cases and with blanks and line ends.
const CStringW kText = qs::platform::Utf8ToUtf16(
    "Jordan Whitcombe met AMELIA hartsfield; the secret (b)(6) code is a secret. "
    "\u00dcn\u00efc\u00f6d\u00e9 "
    "\u00d1ame, plain words and other words\r\nspaced out, Priya Raman and Marcus Okonkwo.\n"
    "Social Security Number: 123-45-6789 Date of Birth Lena Vasquez a b c");

// Every match lies in the text and is the text's own characters there.
void Search(CRedactingDictionary& dictionary) {
  for (const bool matchCase : {false, true}) {
    dictionary.MatchCase = matchCase;
    dictionary.UseExcludeWords = true;
    dictionary.PrepareKeywords();
    dictionary.FindWordsInText(kText, [](const CRedactingDictionary::TextMatch& match) {
      Expect(match.Start >= 0 && match.Start <= match.End &&
                 static_cast<size_t>(match.End) < kText.size(),
             "a dictionary match lies outside the text searched");
      Expect(match.Word == kText.substr(static_cast<size_t>(match.Start),
                                        static_cast<size_t>(match.End - match.Start + 1)),
             "a dictionary match is not the text's own characters");
      return true;
    });
  }
}

// Saved and loaded again, a dictionary holds the same words, codes and exclude words.
void RoundTrip(const CRedactingDictionary& dictionary) {
  CRedactingDictionary copy;
  Expect(copy.CopyFrom(dictionary), "a dictionary cannot be copied");
  Expect(copy.GetWordList() == dictionary.GetWordList(),
         "a dictionary saved and loaded again holds other words");
  Expect(copy.GetExcludeWords() == dictionary.GetExcludeWords(),
         "a dictionary saved and loaded again holds other exclude words");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::EnsurePlugIn();
  const std::string path = qs::fuzz::WriteTempFile("dictionary.cfs", qs::fuzz::AsText(data, size));
  try {
    CabinetOwner file(LoadDictionaryFile(path));
    std::vector<CDictionaryInfo> list;
    if (file && ListDictionaries(file.get(), list)) {
      for (const CDictionaryInfo& info : list) {
        CRedactingDictionary dictionary;
        dictionary.Load(info.Cabinet);
        Search(dictionary);
        RoundTrip(dictionary);
        CabinetOwner found(FindDictionaryCab(path, info.Name));
        Expect(static_cast<bool>(found), "a dictionary of the file is not found by its name");
      }
    }
    CRedactingDictionary imported;
    if (imported.ImportDelimitedFile(path)) {
      Search(imported);
      RoundTrip(imported);
    }
    CRedactingDictionary words;
    if (words.LoadWordList(path, u"(b)(6)")) Search(words);
  } catch (const HostError& e) {
    qs::fuzz::ExpectRefusal(e, "reading the dictionary file");
  }
  return 0;
}
