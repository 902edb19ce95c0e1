// Redacting dictionaries: entries, the stored form (current, older and enciphered), dictionary
// files, tab-separated import and export, the whole-word rule and the search of a text.
#include <gtest/gtest.h>

#include <string>

#include <common/CryptString.h>
#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <engine/RedactingDictionary.h>
#include <engine/WholeWordRule.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace redacting_dictionary_test {

using qs::platform::Utf8ToUtf16;

TEST(RedactingDictionary, EntriesAreTrimmedCollapsedAndUnique) {
  CRedactingDictionary d;
  d.AddEntry(u"  Social   Security  ", u" 6  ");
  d.AddEntry(u"   ", u"X");
  d.AddEntry(u"Smith", u"1");
  d.AddEntry(u"Smith", u"2");
  d.AddEntry(u"smith", u"3");
  EXPECT_EQ(d.GetWordList(), (CRedactingDictionary::WordList{
                                 {u"Social Security", u"6"}, {u"Smith", u"2"}, {u"smith", u"3"}}));
  d.SetExcludeWords(u"alpha\r beta \r\r");
  EXPECT_FALSE(d.IsExcluded(u"alpha"));  // exclude words not in use
  d.UseExcludeWords = true;
  EXPECT_TRUE(d.IsExcluded(u"alpha"));
  EXPECT_TRUE(d.IsExcluded(u"beta"));
  EXPECT_FALSE(d.IsExcluded(u""));
}

class RedactingDictionaryCab : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder folder_;
};

TEST_F(RedactingDictionaryCab, SaveLoadKeepsEverythingAndRenumbers) {
  CRedactingDictionary d;
  d.Name = "Names \u00C9";
  d.Description = "People";
  d.AddEntry(u"Zo\u00EB Smith", u"(b)(6)");
  d.AddEntry(u"Acme", u"");
  d.AddEntry(u"\U0001F600 face", u"x");
  d.SetExcludeWords(u"Acme Corp\rJohn");
  CabinetOwner cab(ASCabNew());
  ASSERT_TRUE(d.Save(cab.get()));
  EXPECT_FALSE(ASCabGetBool(cab.get(), "IsEncrypted", true));
  ASConstCab entries = ASCabGetCab(cab.get(), "Entries");
  EXPECT_TRUE(ASCabKnown(entries, "0") && ASCabKnown(entries, "2") && !ASCabKnown(entries, "3"));

  ASSERT_TRUE(CabSaveToFileA((folder_ / "d.cfs").c_str(), cab.get()));
  CabinetOwner read(CabLoadFromFileA((folder_ / "d.cfs").c_str()));
  CRedactingDictionary l;
  ASSERT_TRUE(l.Load(read.get()));
  EXPECT_EQ(l.Name, d.Name);
  EXPECT_EQ(l.Description, d.Description);
  EXPECT_EQ(l.GetWordList(), d.GetWordList());
  EXPECT_EQ(l.GetExcludeWords(), d.GetExcludeWords());

  CabinetOwner bare(ASCabNew());
  ASSERT_TRUE(l.Load(bare.get()));
  EXPECT_EQ(l.Name, "New");
  EXPECT_EQ(l.Description, "New Redacting Dictionary");
  EXPECT_TRUE(l.GetWordList().empty());
  EXPECT_FALSE(l.Load(nullptr));
}

// Older files hold "word"/"code" in the host encoding; files of the enciphered form hold
// base-64 RC4 text under the installation's pass phrase. Both still load.
TEST_F(RedactingDictionaryCab, OlderAndEncipheredFormsLoad) {
  const auto entryCab = [](const char* wordKey, const CStringW& word, const char* codeKey,
                           const CStringW& code, bool text) {
    CabinetOwner entry(ASCabNew());
    if (text) {
      CabPutText(wordKey, entry.get(), word);
      CabPutText(codeKey, entry.get(), code);
    } else {
      CabPutString(wordKey, entry.get(), qs::platform::Utf16ToUtf8(word).c_str());
      CabPutString(codeKey, entry.get(), qs::platform::Utf16ToUtf8(code).c_str());
    }
    return entry.release();
  };
  CCryptString crypt;
  const CStringW phrase = Utf8ToUtf16(kDefaultDictionaryPassPhrase);
  CStringW word, code;
  crypt.EncryptText(u"Secret Agent", word, phrase);
  crypt.EncryptText(u"(b)(1)", code, phrase);

  CabinetOwner older(ASCabNew());
  CabinetOwner olderEntries(ASCabNew());
  ASCabPutCab(olderEntries.get(), "0", entryCab("word", u"Jos\u00E9", "code", u"6", false));
  ASCabPutInt(olderEntries.get(), "stray", 4);  // not a cabinet: skipped
  ASCabPutCab(older.get(), "Entries", olderEntries.release());
  CRedactingDictionary d;
  ASSERT_TRUE(d.Load(older.get()));
  EXPECT_EQ(d.GetWordList(), (CRedactingDictionary::WordList{{u"Jos\u00E9", u"6"}}));

  CabinetOwner enciphered(ASCabNew());
  ASCabPutBool(enciphered.get(), "IsEncrypted", true);
  CabinetOwner entries(ASCabNew());
  ASCabPutCab(entries.get(), "7", entryCab("word2", word, "code2", code, true));
  ASCabPutCab(enciphered.get(), "Entries", entries.release());
  ASSERT_TRUE(d.Load(enciphered.get()));
  EXPECT_EQ(d.GetWordList(), (CRedactingDictionary::WordList{{u"Secret Agent", u"(b)(1)"}}));

  // Saved again, the words are stored plainly.
  CabinetOwner resaved(ASCabNew());
  d.Save(resaved.get());
  CStringW stored;
  CabGetText(stored, "word2", ASCabGetCab(ASCabGetCab(resaved.get(), "Entries"), "0"), u"");
  EXPECT_EQ(stored, u"Secret Agent");
  // The pass phrase is a setting; the enciphered entries read back only under it.
  SetDictionaryPassPhrase("other0phrase0other0phras");
  EXPECT_TRUE(DictionaryPassPhraseIsOwn());
  EXPECT_FALSE(d.Load(enciphered.get()));
  EXPECT_TRUE(d.GetWordList().empty());
  SetDictionaryPassPhrase(kDefaultDictionaryPassPhrase);
}

// Dictionaries enciphered by older versions carry no check of their pass phrase: they load
// under the pass phrase they were enciphered under when their entries, deciphered, have the
// shape of written text and are, together, enough to tell that phrase from another. Under
// any other pass phrase they fail with the reason (never showing the pass phrase), also
// where each entry deciphers to text without control characters; a dictionary too small to
// tell fails under its own pass phrase too.
TEST_F(RedactingDictionaryCab, OlderEncipheredDictionariesLoadOnlyWithCertainty) {
  using Entries = std::vector<std::pair<CStringW, CStringW>>;
  const struct {
    const char* name;
    Entries entries;
    bool loads;
  } cases[] = {
      {"names",
       {{u"Jordan Whitcombe", u"(b)(6)"},
        {u"Priya Raman", u"(b)(6)"},
        {u"Lena Vasquez", u"(b)(6)"},
        {u"Marcus Okonkwo", u"(b)(6)"}},
       true},
      {"short names", {{u"Brandt", u"b6"}, {u"Vega", u"b6"}, {u"Kettering", u"b7"}}, true},
      {"one entry", {{u"Secret Agent", u"(b)(1)"}}, true},
      {"Cyrillic",
       {{u"\u0418\u0432\u0430\u043D\u043E\u0432", u"b6"},
        {u"\u041F\u0435\u0442\u0440\u043E\u0432", u"b6"}},
       true},
      {"scripts",
       {{u"\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF", u"(b)(6)"},
        {u"Zo\u00EB Lef\u00E8vre", u"(b)(6)"},
        {u"\u5C71\u7530\u592A\u90CE", u"(b)(6)"},
        {u"\u5F20\u4F1F", u"(b)(6)"}},
       true},
      {"mail and phone", {{u"j.doe@example.com", u"6"}, {u"555-0199", u"6"}}, true},
      {"too short", {{u"Smith", u"b6"}}, false},
      {"too short in Chinese", {{u"\u5F20\u4F1F", u""}}, false},
  };
  const CString own = "own0phrase0of0the0tests1";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRedactingDictionary d;
    for (const auto& [word, code] : c.entries) d.AddEntry(word, code);
    SetDictionaryPassPhrase(own);
    CabinetOwner cab(ASCabNew());
    ASSERT_TRUE(d.Save(cab.get(), true));
    ASCabRemove(cab.get(), "PassPhraseCheck");  // as older versions wrote it
    CRedactingDictionary loaded;
    CString why;
    EXPECT_EQ(loaded.Load(cab.get(), why), c.loads) << why;
    if (c.loads) {
      EXPECT_EQ(loaded.GetWordList(), d.GetWordList());
    } else {
      EXPECT_NE(why.find("too few to tell"), CString::npos) << why;
      EXPECT_TRUE(loaded.GetWordList().empty());
    }
    for (int i = 0; i < 400; ++i) {
      const CString other = "other" + std::to_string(1000000 + i * 7919) + "phrase0000";
      SetDictionaryPassPhrase(other);
      ASSERT_FALSE(loaded.Load(cab.get(), why)) << other;
      EXPECT_TRUE(loaded.GetWordList().empty());
      EXPECT_NE(why.find("pass phrase"), CString::npos) << why;
      EXPECT_EQ(why.find(other), CString::npos) << why;
    }
  }
  SetDictionaryPassPhrase(kDefaultDictionaryPassPhrase);
}

// A dictionary enciphered from now on carries a keyed check of its pass phrase: it loads
// under that phrase however short it is, and fails under another with that reason; a
// damaged check fails it too. The check holds neither the pass phrase nor the same value
// twice; saved in the clear, the dictionary drops it.
TEST_F(RedactingDictionaryCab, AKeyedCheckTellsThePassPhrase) {
  const CString own = "own0phrase0of0the0tests1";
  SetDictionaryPassPhrase(own);
  CRedactingDictionary d;
  d.AddEntry(u"Li", u"");
  CabinetOwner cab(ASCabNew());
  ASSERT_TRUE(d.Save(cab.get(), true));
  CStringW check;
  CabGetText(check, "PassPhraseCheck", cab.get(), u"");
  EXPECT_FALSE(check.empty());
  EXPECT_EQ(check.find(Utf8ToUtf16(own)), CStringW::npos);
  CabinetOwner again(ASCabNew());
  d.Save(again.get(), true);
  CStringW second;
  EXPECT_NE(CabGetText(second, "PassPhraseCheck", again.get(), u""), check);

  CRedactingDictionary loaded;
  CString why;
  ASSERT_TRUE(loaded.Load(cab.get(), why)) << why;
  EXPECT_EQ(loaded.GetWordList(), d.GetWordList());
  SetDictionaryPassPhrase("other0phrase0other0phras");
  EXPECT_FALSE(loaded.Load(cab.get(), why));
  EXPECT_NE(why.find("enciphered under another pass phrase than this installation's"),
            CString::npos)
      << why;
  SetDictionaryPassPhrase(own);
  CabinetOwner damaged(ASCabDup(cab.get()));
  CabPutText("PassPhraseCheck", damaged.get(), u"bm90IGEgY2hlY2s=");
  EXPECT_FALSE(loaded.Load(damaged.get(), why));
  EXPECT_NE(why.find("is damaged"), CString::npos) << why;

  ASSERT_TRUE(d.Save(cab.get(), false));
  EXPECT_FALSE(ASCabKnown(cab.get(), "PassPhraseCheck"));
  EXPECT_FALSE(ASCabGetBool(cab.get(), "IsEncrypted", true));
  SetDictionaryPassPhrase(kDefaultDictionaryPassPhrase);
  EXPECT_FALSE(DictionaryPassPhraseIsOwn());
}

TEST_F(RedactingDictionaryCab, DictionaryFilesListAndFindByName) {
  CabinetOwner file(ASCabNew());
  ASCabPutInt(file.get(), "NumGroups", 2);
  for (const auto& [key, name] : {std::pair{"Dict0", "Names"}, std::pair{"Dict1", "Places"}}) {
    CRedactingDictionary d;
    d.Name = name;
    d.AddEntry(Utf8ToUtf16(name) + u" entry", u"1");
    CabinetOwner cab(ASCabNew());
    d.Save(cab.get());
    ASCabPutCab(file.get(), key, cab.release());
  }
  const CString path = folder_ / "dicts.cfs";
  ASSERT_TRUE(SaveDictionaryFile(file.get(), path));
  std::vector<CDictionaryInfo> list;
  ASSERT_TRUE(ListDictionaries(file.get(), list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Key, "Dict1");
  EXPECT_EQ(list[1].Name, "Places");
  CabinetOwner found(FindDictionaryCab(path, "NAMES"));
  ASSERT_TRUE(found);
  EXPECT_EQ(GetDictionaryName(found.get()), "Names");
  EXPECT_FALSE(FindDictionaryCab(path, "Nobody"));
  EXPECT_FALSE(FindDictionaryCab(folder_ / "missing.cfs", "Names"));
}

// The editor's export writes no header; the import takes a first line as a header only when
// it names the columns, so export and import round-trip.
TEST_F(RedactingDictionaryCab, TabSeparatedExportImportRoundTrips) {
  using namespace std::string_literals;
  CRedactingDictionary d;
  d.AddEntry(u"Alpha", u"1");
  d.AddEntry(u"Beta Gamma", u"");
  d.AddEntry(u"\u00DCber", u"(b)(6)");
  const CString exported = folder_ / "export.txt";
  ASSERT_TRUE(d.ExportDelimitedFile(exported));
  EXPECT_EQ(folder_.Read("export.txt"),
            "\xEF\xBB\xBF"
            "Alpha\t1\r\nBeta Gamma\t\r\n\xC3\x9C"
            "ber\t(b)(6)\r\n");
  CRedactingDictionary imported;
  ASSERT_TRUE(imported.ImportDelimitedFile(exported));
  EXPECT_EQ(imported.GetWordList(), d.GetWordList());

  // A word holding a U+0000 could not be stored whole (a host text ends there): it is left
  // out, never kept as the shorter word before it; a code keeps what it keeps stored.
  const struct {
    std::string content;
    CRedactingDictionary::WordList expected;
  } cases[] = {
      {"Word\tCode\nAlpha\t1\nBeta\n", {{u"Alpha", u"1"}, {u"Beta", u""}}},
      {"text\r\nAlpha\r\n", {{u"Alpha", u""}}},
      {"Wordsmith\t2\nAlpha\t1\n", {{u"Wordsmith", u"2"}, {u"Alpha", u"1"}}},
      {"secret\0word\t(b)(1)\r\nother\t(b)(2)\r\n"s, {{u"other", u"(b)(2)"}}},
      {"Word\tCode\nAlpha\t(b)\0(6)\n\0\n"s, {{u"Alpha", u"(b)"}}},
  };
  for (const auto& c : cases) {
    folder_.Write("in.txt", c.content);
    ASSERT_TRUE(imported.ImportDelimitedFile(folder_ / "in.txt"));
    EXPECT_EQ(imported.GetWordList(), c.expected) << c.content;
    CRedactingDictionary stored;
    ASSERT_TRUE(stored.CopyFrom(imported));
    EXPECT_EQ(stored.GetWordList(), imported.GetWordList()) << c.content;
  }
  EXPECT_FALSE(imported.ImportDelimitedFile(folder_ / "missing.txt"));
  EXPECT_TRUE(imported.GetWordList().empty());
}

TEST(WholeWordRule, ClassifiesByUnicodeCategory) {
  const struct {
    const char16_t* text;
    const char16_t* word;
    bool whole;
  } cases[] = {
      {u"party", u"art", false},
      {u"art_work", u"art", false},
      {u"(art)", u"art", true},
      {u"art", u"art", true},
      {u"caf\u00E9", u"caf", false},    // é is a letter
      {u"cafe\u0301", u"cafe", false},  // a combining mark continues the word
      {u"\u0141odz", u"odz", false},    // Ł is a letter, as 'A' is
      {u"A\u0141", u"A", false},
      {u"x \u0141 y", u"\u0141", true},     // not taken for anything by its low byte
      {u"\u0661\u0662", u"\u0661", false},  // Arabic-Indic digits are digits
      {u"\U0001D400bc", u"bc", false},      // a letter beyond the BMP
      {u"3.12", u"12", false},
      {u"12-5", u"12", false},
      {u"x12", u"12", false},
      {u"a.12", u"12", true},
      {u"costs 12.", u"12", true},
      {u"\u0663.12", u"12", false},  // the number continues from another digit
      // Ideographs and kana are apart from their neighbours: names inside running Chinese
      // and Japanese text.
      {u"\u62C5\u5F53\u306F\u5C71\u7530\u592A\u90CE\u3067\u3059", u"\u5C71\u7530\u592A\u90CE",
       true},
      {u"\u8054\u7CFB\u4EBA\u5F20\u4F1F\u5148\u751F", u"\u5F20\u4F1F", true},
      {u"\u30B5\u30C8\u30A6\u3055\u3093", u"\u30B5\u30C8\u30A6", true},
      {u"ABC\u5C71", u"ABC", true},
      {u"\u0C95\u0CA8\u0CCD\u0CA8\u0CA1", u"\u0CA8\u0CCD\u0CA8\u0CA1", false},  // Kannada: letters
      // A raised or lowered mark parts a word: a superscript or subscript character beside a
      // letter or digit, and the boundary the page text holds before a mark split off.
      {u"Brandt\u00B3 signed", u"Brandt", true},
      {u"3381\u00B2", u"3381", true},
      {u"H\u2082O", u"O", true},
      {u"\u00B9\u00B2", u"\u00B9", false},  // footnote 12: the marks are one word
      {u"Vega\u20633", u"Vega", true},
      // What the dictionary folds to an apostrophe or a hyphen counts as one.
      {u"O\u02BCRourke", u"Rourke", true},
      {u"12\u20115", u"12", false},
      {u"12\u22125", u"12", false},
  };
  for (const auto& c : cases) {
    const std::u16string_view text = c.text;
    const size_t at = text.rfind(c.word);
    ASSERT_NE(at, std::u16string_view::npos);
    const int start = static_cast<int>(at);
    const int end = start + static_cast<int>(std::u16string_view(c.word).size()) - 1;
    EXPECT_EQ(IsWholeWordOccurrence(text, start, end), c.whole)
        << qs::platform::Utf16ToUtf8(c.text) << " / " << qs::platform::Utf16ToUtf8(c.word);
  }
}

TEST(RedactingDictionary, SearchOfATextFoldsCaseOrdersAndExcludes) {
  CRedactingDictionary d;
  d.AddEntry(u"New York", u"P");
  d.AddEntry(u"York", u"Q");
  d.AddEntry(u"Smith", u"S");
  d.AddEntry(u"art", u"A");
  d.SetExcludeWords(u"york");
  const auto run = [&d](const CStringW& text) {
    d.PrepareKeywords();
    std::vector<std::tuple<int, CStringW, CStringW>> found;
    d.FindWordsInText(text, [&](const CRedactingDictionary::TextMatch& m) {
      found.emplace_back(m.Start, m.Word, m.Code);
      return true;
    });
    return found;
  };
  using Found = std::vector<std::tuple<int, CStringW, CStringW>>;
  EXPECT_EQ(run(u"MR SMITH of New York, party"),
            (Found{{12, u"New York", u"P"}, {3, u"SMITH", u"S"}, {16, u"York", u"Q"}}));
  d.UseExcludeWords = true;
  EXPECT_EQ(run(u"in new york"), (Found{{3, u"new york", u"P"}}));
  d.MatchCase = true;
  EXPECT_EQ(run(u"SMITH and Smith"), (Found{{10, u"Smith", u"S"}}));
  d.WholeWords = false;
  EXPECT_EQ(run(u"party"), (Found{{1, u"art", u"A"}}));
  EXPECT_EQ(run(u""), Found{});
}

// Entries are compared composed and case-folded: one stored with decomposed letters finds
// the composed text the word finder gives; a final sigma finds a sigma.
TEST(RedactingDictionary, SearchComparesComposedAndFoldedText) {
  CRedactingDictionary d;
  d.AddEntry(u"Zoe\u0308 Lefe\u0300vre", u"Z");
  d.AddEntry(u"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3", u"O");
  d.WholeWords = true;
  d.PrepareKeywords();
  std::vector<CStringW> found;
  d.FindWordsInText(
      u"to ZO\u00CB LEF\u00C8VRE and \u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2.",
      [&](const CRedactingDictionary::TextMatch& m) {
        found.push_back(m.Word);
        return true;
      });
  EXPECT_EQ(found, (std::vector<CStringW>{u"ZO\u00CB LEF\u00C8VRE",
                                          u"\u03BF\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2"}));
}

// Entries are compared in their compatibility forms, with apostrophes and dashes folded: the
// page's own characters are reported. A whole word holds whole characters: "2" is not the
// whole of "½".
TEST(RedactingDictionary, SearchComparesCompatibilityForms) {
  CRedactingDictionary d;
  for (const char16_t* word :
       {u"O'Rourke", u"Lindqvist-Berg", u"Brandt", u"2", u"fish", u"\u0643\u0631\u064A\u0645"})
    d.AddEntry(word, u"b6");
  d.PrepareKeywords();
  std::vector<CStringW> found;
  d.FindWordsInText(
      u"Sean O\u2019Rourke met Maja Lindqvist\u2011Berg and Brandt\u00B3 over "
      u"\u00BD \uFB01sh \uFEDB\uFEAE\uFEF3\uFEE2.",
      [&](const CRedactingDictionary::TextMatch& m) {
        found.push_back(m.Word);
        return true;
      });
  EXPECT_EQ(found, (std::vector<CStringW>{u"Lindqvist\u2011Berg", u"O\u2019Rourke", u"Brandt",
                                          u"\uFB01sh", u"\uFEDB\uFEAE\uFEF3\uFEE2"}));
}

}  // namespace redacting_dictionary_test
