#include <common/DelimitedTextReader.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace delimited_text_reader_test {

const CString kData = QS_COMMON_TEST_DATA;

using Record = CStringArrayW;

// The records of dictionary.csv and dictionary.tsv after the header, with `s` the separator.
std::vector<Record> ExpectedRecords(char16_t s) {
  const CStringW sep(1, s);
  return {
      {u"Smith, John", u"B6", u"plain"},
      {u"He said \"no\"", u"B7", u"two\nlines"},  // doubled quotes, a field spanning lines
      {u"5\" pipe", u"B5", u"stray quote"},       // a quote that opens no field is literal
      {u"", u"empty first"},                      // no empty field after a trailing separator
      {u"trailing", u"sep"},
      {u""},  // a line holding only a separator
      {u"Zo\u00EB", u"a" + sep + u"b", u"x"},
      {u"tail", u"never closed\nmore text\n"},  // left open by the end of the file
  };
}

class DelimitedTextReaderTest : public ::testing::TestWithParam<char16_t> {};

TEST_P(DelimitedTextReaderTest, ReadsTheDictionaryFixture) {
  const char16_t separator = GetParam();
  const CString path = kData + (separator == u',' ? "/dictionary.csv" : "/dictionary.tsv");
  CDelimitedTextReader reader;
  ASSERT_TRUE(reader.OpenA(path, separator));

  CStringArrayW header;
  reader.GetHeader(header);
  EXPECT_EQ(header, (Record{u"Word", u"Code", u"Note"}));
  EXPECT_EQ(reader.GetRecordIndex(), -1);

  const std::vector<Record> expected = ExpectedRecords(separator);
  Record record;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record, expected[i]);
    EXPECT_EQ(reader.GetRecordIndex(), static_cast<int>(i));
    // Only the last record ran into the end of the file inside quotes.
    EXPECT_EQ(reader.HasUnterminatedQuote(), i + 1 == expected.size());
  }
  EXPECT_FALSE(reader.ReadRecord(record));
  EXPECT_TRUE(record.empty());
  EXPECT_TRUE(reader.IsEndOfFile());
}

INSTANTIATE_TEST_SUITE_P(CommaAndTab, DelimitedTextReaderTest, ::testing::Values(u',', u'\t'));

TEST(DelimitedTextReaderHeaderTest, HeaderFieldsRewindAndNarrowRecords) {
  CDelimitedTextReader reader;
  ASSERT_TRUE(reader.OpenA(kData + "/dictionary.csv", u','));

  int index = 7;
  EXPECT_TRUE(reader.FindHeaderField(u"code", false, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(reader.FindHeaderField(u"code", true, index));
  EXPECT_EQ(index, -1);
  CString field;
  reader.GetHeaderFieldA(2, field);
  EXPECT_EQ(field, "Note");
  EXPECT_THROW(reader.GetHeaderFieldA(3, field), std::out_of_range);
  EXPECT_THROW(reader.GetHeaderFieldA(-1, field), std::out_of_range);

  // After a rewind the header line is read as record 0.
  CStringArray narrow;
  ASSERT_TRUE(reader.ReadRecordA(narrow));
  ASSERT_TRUE(reader.Rewind());
  CStringArrayW header;
  reader.GetHeader(header);
  EXPECT_TRUE(header.empty());
  ASSERT_TRUE(reader.ReadRecordA(narrow));
  EXPECT_EQ(narrow, (CStringArray{"Word", "Code", "Note"}));
  EXPECT_EQ(reader.GetRecordIndex(), 0);

  // ReadHeader goes back to the start and takes the first record again.
  EXPECT_TRUE(reader.ReadHeader());
  reader.GetHeader(header);
  EXPECT_EQ(header.size(), 3u);
  EXPECT_EQ(reader.GetRecordIndex(), -1);

  reader.Close();
  EXPECT_TRUE(reader.IsEndOfFile());
  EXPECT_FALSE(reader.ReadRecordA(narrow));
  EXPECT_FALSE(reader.Rewind());
}

TEST(DelimitedTextReaderHeaderTest, SmallFiles) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qs_delimited_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };

  CDelimitedTextReader reader;
  EXPECT_FALSE(reader.OpenA((dir / "missing.csv").string()));
  EXPECT_TRUE(reader.IsEndOfFile());

  // An empty line inside a quoted field becomes LF LF; CR LF line ends are LFs.
  ASSERT_TRUE(reader.OpenA(write("crlf.csv", "h\r\n\"a\r\n\r\nb\",c\r\n")));
  Record record;
  ASSERT_TRUE(reader.ReadRecord(record));
  EXPECT_EQ(record, (Record{u"a\n\nb", u"c"}));
  EXPECT_FALSE(reader.HasUnterminatedQuote());
  EXPECT_FALSE(reader.ReadRecord(record));

  // A file that is one open quoted field keeps it and reports it, even as the header.
  ASSERT_TRUE(reader.OpenA(write("open.csv", "\"x,y")));
  CStringArrayW header;
  reader.GetHeader(header);
  EXPECT_EQ(header, (Record{u"x,y"}));
  EXPECT_TRUE(reader.HasUnterminatedQuote());

  // An empty file has no header.
  ASSERT_TRUE(reader.OpenA(write("empty.csv", "")));
  EXPECT_FALSE(reader.ReadHeader());
  std::filesystem::remove_all(dir);
}

}  // namespace delimited_text_reader_test
