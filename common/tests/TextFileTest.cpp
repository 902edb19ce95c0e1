// Text files with byte-order marks: detection, line reading across block edges, characters
// outside the Basic Multilingual Plane, exact bytes written, and write failures.
#include <common/TextFileRead.h>
#include <common/TextFileWrite.h>
#include <gtest/gtest.h>
#include <platform/Unicode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "FileTestSupport.h"

namespace text_file_test {

using Bytes = std::string;

class TextFile : public qs::test::TempHomeTest {
 protected:
  // Every line of a file as UTF-16 text, read with ReadLineW until it reports the end.
  std::vector<CStringW> LinesW(const Bytes& content, int* encoding = nullptr) {
    Write("in.txt", content);
    CTextFileRead file;
    EXPECT_TRUE(file.OpenA(Path("in.txt")));
    if (encoding) *encoding = file.GetEncoding();
    std::vector<CStringW> lines;
    CStringW line;
    while (file.ReadLineW(line)) lines.push_back(line);
    EXPECT_FALSE(file.ReadLineW(line));
    return lines;
  }

  std::vector<CString> LinesA(const Bytes& content, std::uint32_t codePage = kCodePageAnsi) {
    Write("in.txt", content);
    CTextFileRead file(Path("in.txt"));
    file.SetCodePage(codePage);
    std::vector<CString> lines;
    CString line;
    while (file.ReadLine(line)) lines.push_back(line);
    return lines;
  }

  // The bytes a writer leaves in a new file.
  template <class Fill>
  Bytes Written(int encoding, Fill fill) {
    {
      CTextFileWrite file(Path("out.txt"), encoding);
      EXPECT_TRUE(file.IsOpen());
      fill(file);
    }
    return Read("out.txt");
  }
};

using Lines = std::vector<CStringW>;

TEST_F(TextFile, ByteOrderMarksChooseTheEncoding) {
  struct Row {
    Bytes content;
    int encoding;
    Lines lines;
  };
  const Row rows[] = {
      {Bytes("\xFF\xFE"
             "a\0\r\0\n\0\xE9\0",
             10),
       2,
       {u"a", u"\u00E9"}},
      {Bytes("\xFE\xFF\0a\0\n\0\xE9", 8), 1, {u"a", u"\u00E9"}},
      {"\xEF\xBB\xBF"
       "a\xC3\xA9",
       3,
       {u"a\u00E9"}},
      {"\xEF\xBB"
       "a",
       0,
       {u"\uFFFDa"}},  // no mark: the code page (UTF-8 here) from the first byte
      {"abc", 0, {u"abc"}},
      {"x", 0, {u"x"}},
      {"\xFF\xFE", 2, {u""}},
      {"", 0, {u""}},
  };
  for (const Row& r : rows) {
    int encoding = -1;
    EXPECT_EQ(LinesW(r.content, &encoding), r.lines) << r.content;
    EXPECT_EQ(encoding, r.encoding) << r.content;
  }
  // Without a mark the bytes stay as they are.
  EXPECT_EQ(LinesA("\xEF\xBB"
                   "a"),
            std::vector<CString>{"\xEF\xBB"
                                 "a"});
}

TEST_F(TextFile, LineEnds) {
  EXPECT_EQ(LinesW("a\r\nb\r\n"), (Lines{u"a", u"b", u""}));
  EXPECT_EQ(LinesW("a\n\nb"), (Lines{u"a", u"", u"b"}));
  EXPECT_EQ(LinesW("a\n\rb"), (Lines{u"a", u"", u"b"}));
  EXPECT_EQ(LinesW("a\rb\r\n\r\nc"), (Lines{u"a", u"b", u"", u"c"}));
  EXPECT_EQ(LinesW("\xEF\xBB\xBF"
                   "a\r\nb\nc\rd"),
            (Lines{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(LinesW(Bytes("\xFF\xFE"
                         "a\0\r\0\n\0\n\0b\0",
                         12)),
            (Lines{u"a", u"", u"b"}));
}

TEST_F(TextFile, BlockEdgesSplitNothing) {
  // A CR as the last byte of the first 1024-byte block, its LF the first of the next.
  const CString first(1023, 'x');
  EXPECT_EQ(LinesA(first + "\r\ny"), (std::vector<CString>{first, "y"}));
  // The same for UTF-16 units: the CR unit ends the block, the LF unit starts the next.
  Bytes utf16 = "\xFF\xFE";
  for (int i = 0; i < 510; ++i) utf16 += Bytes("x\0", 2);
  utf16 += Bytes("\r\0\n\0y\0", 6);
  EXPECT_EQ(LinesW(utf16), (Lines{CStringW(510, u'x'), u"y"}));
  // UTF-8 sequences cut by the block edge: two bytes, then four.
  EXPECT_EQ(LinesW("\xEF\xBB\xBF" + CString(1020, 'x') + "\xC3\xA9!"),
            (Lines{CStringW(1020, u'x') + u"\u00E9!"}));
  EXPECT_EQ(LinesW("\xEF\xBB\xBF" + CString(1019, 'x') + "\xF0\x9F\x98\x80!"),
            (Lines{CStringW(1019, u'x') + u"\U0001F600!"}));
}

TEST_F(TextFile, FourByteUtf8CharactersBecomeSurrogatePairs) {
  EXPECT_EQ(LinesW("\xEF\xBB\xBF"
                   "a\xF0\x9F\x98\x80"
                   "b\n\xF4\x8F\xBF\xBF"),
            (Lines{u"a\U0001F600b", u"\U0010FFFF"}));
  // Beyond U+10FFFF, a lone continuation byte, a five-byte lead: one U+FFFD each.
  EXPECT_EQ(LinesW("\xEF\xBB\xBF"
                   "\xF4\x90\x80\x80|\x80|\xF8"
                   "a"),
            (Lines{u"\uFFFD|\uFFFD|\uFFFDa"}));
  // A pair at the very end of the file.
  EXPECT_EQ(LinesW("\xEF\xBB\xBF\xF0\x9F\x98\x80"), (Lines{u"\U0001F600"}));
}

TEST_F(TextFile, EmptyAndMissingFiles) {
  Write("empty.txt", "");
  CTextFileRead empty(Path("empty.txt"));
  CString line = "junk";
  EXPECT_TRUE(empty.ReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(empty.ReadLine(line));
  CString all = "junk";
  empty.Rewind();
  EXPECT_TRUE(empty.ReadAll(all));
  EXPECT_EQ(all, "");

  Write("file", "x");
  for (const std::string& path : {Path("missing.txt"), Path("file/below.txt"), Path()}) {
    CTextFileRead missing;
    EXPECT_FALSE(missing.OpenA(path)) << path;
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.IsEndOfFile());
    EXPECT_FALSE(missing.ReadLine(line));
    missing.Rewind();
    EXPECT_FALSE(missing.ReadLine(line));
    CString text;
    EXPECT_FALSE(missing.ReadAll(text));
  }
}

TEST_F(TextFile, ReadAllJoinsLines) {
  Write("a.txt", "x\r\ny");
  CStringW text = u"junk";
  EXPECT_TRUE(ReadTextFileW(qs::platform::Utf8ToUtf16(Path("a.txt")), text));
  EXPECT_EQ(text, u"x\r\ny");
  Write("b.txt", "x\r\ny\r\n");
  EXPECT_TRUE(ReadTextFileW(qs::platform::Utf8ToUtf16(Path("b.txt")), text));
  EXPECT_EQ(text, u"x\r\ny\r\n");
  EXPECT_FALSE(ReadTextFileW(qs::platform::Utf8ToUtf16(Path("none.txt")), text));
  EXPECT_EQ(text, u"");

  Write("c.txt",
        "\xEF\xBB\xBF"
        "a\nb\n");
  CTextFileRead file(Path("c.txt"));
  CString all;
  EXPECT_TRUE(file.ReadAll(all, "|"));
  EXPECT_EQ(all, "a|b|");
  file.Rewind();  // back to the first character after the mark
  CString line;
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "a");
}

TEST_F(TextFile, CodePages) {
  // A file without a mark read in Windows-1252.
  Write("cp.txt", "caf\xE9\r\n");
  CTextFileRead cp(Path("cp.txt"));
  cp.SetCodePage(1252);
  CStringW wide;
  EXPECT_TRUE(cp.ReadLineW(wide));
  EXPECT_EQ(wide, u"caf\u00E9");

  // UTF-16 lines read as narrow text in a code page; a character it lacks is lost data.
  Write("u.txt", Bytes("\xFF\xFE\xE9\0-\0\x2D\x4E", 8));
  CTextFileRead u(Path("u.txt"));
  u.SetCodePage(1252);
  u.SetDefaultChar('#');
  CString narrow;
  EXPECT_TRUE(u.ReadLine(narrow));
  EXPECT_EQ(narrow, "\xE9-#");
  EXPECT_TRUE(u.IsDataLost());
  u.ResetDataLost();
  EXPECT_FALSE(u.IsDataLost());
  // In the ANSI code page (UTF-8 here) nothing is lost.
  u.SetCodePage(kCodePageAnsi);
  u.Rewind();
  EXPECT_TRUE(u.ReadLine(narrow));
  EXPECT_EQ(narrow, "\xC3\xA9-\xE4\xB8\xAD");
  EXPECT_FALSE(u.IsDataLost());
}

TEST_F(TextFile, ReadFailureThrowsAndCloses) {
  // Reading the first page of the process's own memory fails with EIO.
  CTextFileRead file;
  try {
    file.OpenA("/proc/self/mem");
    FAIL() << "no exception";
  } catch (const CTextFileException& e) {
    EXPECT_EQ(e.GetError(), static_cast<std::uint32_t>(EIO));
  }
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFile, WritesTheExactBytesOfEachEncoding) {
  const auto text = [](CTextFileWrite& f) {
    f.WriteLineW(u"\u00E9");
    f << u"A";
  };
  EXPECT_EQ(Written(3, text), "\xEF\xBB\xBF\xC3\xA9\r\nA");
  EXPECT_EQ(Written(1, text), Bytes("\xFE\xFF\0\xE9\0\r\0\n\0A", 10));
  EXPECT_EQ(Written(2, text), Bytes("\xFF\xFE\xE9\0\r\0\n\0A\0", 10));
  EXPECT_EQ(Written(0, text), "\xC3\xA9\r\nA");  // the ANSI code page is UTF-8
  EXPECT_EQ(Written(0,
                    [&](CTextFileWrite& f) {
                      f.SetCodePage(1252);
                      text(f);
                    }),
            "\xE9\r\nA");

  // Narrow text is taken from the code page into the encoding; raw bytes stay raw.
  EXPECT_EQ(Written(2, [](CTextFileWrite& f) { f << "\xC3\xA9" << 'x'; }),
            Bytes("\xFF\xFE\xE9\0x\0", 6));
  EXPECT_EQ(Written(2, [](CTextFileWrite& f) { f.WriteBytes("ab"); }),
            "\xFF\xFE"
            "ab");
  // Exactly the units given, NUL units included.
  EXPECT_EQ(Written(1, [](CTextFileWrite& f) { f.WriteUnits(u"a\0b", 3); }),
            Bytes("\xFE\xFF\0a\0\0\0b", 8));

  // A character the code page lacks becomes the default character and is lost data.
  Bytes lost;
  bool dataLost = false;
  {
    CTextFileWrite f(Path("lost.txt"), 0);
    f.SetCodePage(1252);
    f.SetDefaultChar('#');
    f.WriteTextW(u"a\u4E2D\u00E9");
    dataLost = f.IsDataLost();
  }
  EXPECT_EQ(Read("lost.txt"), "a#\xE9");
  EXPECT_TRUE(dataLost);
}

TEST_F(TextFile, SurrogatePairsWriteAsOneFourByteSequence) {
  EXPECT_EQ(Written(3, [](CTextFileWrite& f) { f.WriteTextW(u"a\U0001F600"); }),
            "\xEF\xBB\xBF"
            "a\xF0\x9F\x98\x80");
  // The halves given one call apart.
  EXPECT_EQ(Written(3, [](CTextFileWrite& f) { f << u'\xD83D' << u'\xDE00' << u'\xD83D'; }),
            "\xEF\xBB\xBF\xF0\x9F\x98\x80\xED\xA0\xBD");  // a lone half keeps its three-byte form
  EXPECT_EQ(Written(1, [](CTextFileWrite& f) { f.WriteTextW(u"\U0001F600"); }),
            Bytes("\xFE\xFF\xD8\x3D\xDE\x00", 6));

  // What is written reads back unchanged.
  const CStringW text = u"x\U0001F600\u00E9\U0010FFFF";
  Written(3, [&](CTextFileWrite& f) { f.WriteLineW(text); });
  CStringW back;
  EXPECT_TRUE(ReadTextFileW(qs::platform::Utf8ToUtf16(Path("out.txt")), back));
  EXPECT_EQ(back, text + u"\r\n");
}

TEST_F(TextFile, AppendingWritesTheMarkOnlyIntoAnEmptyFile) {
  Write("log.txt", "old");
  {
    CTextFileWrite f(Path("log.txt"), 3, true);
    f << "+new";
  }
  EXPECT_EQ(Read("log.txt"), "old+new");
  Write("empty.txt", "");
  { CTextFileWrite f(Path("empty.txt"), 3, true); }
  EXPECT_EQ(Read("empty.txt"), "\xEF\xBB\xBF");
  { CTextFileWrite f(qs::platform::Utf8ToUtf16(Path("new.txt")), 2, true); }
  EXPECT_EQ(Read("new.txt"), "\xFF\xFE");
  // Without the append flag the file starts over.
  { CTextFileWrite f(Path("log.txt"), 0, false); }
  EXPECT_EQ(Read("log.txt"), "");
}

TEST_F(TextFile, BytesReachTheFileOneBlockAtATime) {
  CTextFileWrite f(Path("blocks.txt"), 0);
  for (int i = 0; i < 1024; ++i) f.WriteByte('x');
  EXPECT_EQ(f.GetFileSize(), 0u);
  f.WriteByte('y');
  EXPECT_EQ(f.GetFileSize(), 1024u);
  EXPECT_EQ(f.GetPosition(), 1024u);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(Read("blocks.txt"), CString(1024, 'x') + "y");
}

TEST_F(TextFile, TheTargetIsReplacedOnlyWhenClosed) {
  Write("doc.txt", "old");
  chmod(Path("doc.txt").c_str(), 0640);
  symlink(Path("doc.txt").c_str(), Path("link.txt").c_str());
  {
    CTextFileWrite f(Path("link.txt"), 3);
    f << "new";
    f.Flush();
    EXPECT_EQ(Read("doc.txt"), "old");  // nothing is visible before the close
  }
  EXPECT_EQ(Read("doc.txt"), "\xEF\xBB\xBFnew");
  struct stat st;
  ASSERT_EQ(lstat(Path("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link stays a link
  ASSERT_EQ(stat(Path("doc.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the permissions stay
  EXPECT_EQ(Names(""), (std::vector<std::string>{"doc.txt", "home", "link.txt"}));  // no leftovers
}

TEST_F(TextFile, WriteFailuresAreReportedNeverFatal) {
  // A full device: the failing write throws and closes the writer.
  {
    CTextFileWrite f("/dev/full", 3);
    ASSERT_TRUE(f.IsOpen());
    f << "short";
    try {
      f.Close();
      FAIL() << "no exception";
    } catch (const CTextFileException& e) {
      EXPECT_EQ(e.GetError(), static_cast<std::uint32_t>(ENOSPC));
    }
    EXPECT_FALSE(f.IsOpen());
    f.Close();  // closing again does nothing
    f.Flush();
    f.WriteBOM();
  }
  {
    CTextFileWrite f("/dev/full", 0);
    for (int i = 0; i < 1024; ++i) f.WriteByte('x');
    EXPECT_THROW(f.WriteByte('y'), CTextFileException);
    EXPECT_FALSE(f.IsOpen());
  }
  // The destructor swallows a late failure.
  EXPECT_NO_THROW({
    CTextFileWrite f("/dev/full", 3);
    f << "lost";
  });
  // A path through a regular file cannot be opened.
  Write("file", "x");
  CTextFileWrite f;
  EXPECT_FALSE(f.Open(Path("file/out.txt"), 3, false));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_NO_THROW(f << "ignored");
  EXPECT_EQ(Names(""), (std::vector<std::string>{"file", "home"}));
}

}  // namespace text_file_test
