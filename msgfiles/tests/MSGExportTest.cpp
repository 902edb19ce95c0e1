// Exporting message files into a folder: the header blocks, the RTF body, attachments and
// embedded messages, unique names, and the comparison with msgconvert (an independent
// reader that writes the message as MIME) where it is installed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <common/TextDigest.h>
#include <common/TextEncoding.h>
#include <msgfiles/MSGFile.h>
#include <msgfiles/MSGProperty.h>
#include <msgfiles/MessageTexts.h>
#include <msgfiles/RtfDecompress.h>

#include "MsgFixtures.h"

namespace m_s_g_export_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::Slurp;
using qs::test::TempFolder;

// The results are compared with UTF-8 literals and used as paths throughout these tests.
std::string U8(const CStringW& text) {
  CString out;
  WideToAnsi(text, out);
  return out;
}

// Gives the digest as text, in the form that the summary of msgconvert's output is compared with.
std::string Md5(const std::string& bytes) {
  CString digest;
  DataDigestMD5(bytes.data(), bytes.size(), digest);
  return digest;
}

// The line that opens and closes the header block of a text body, with the blank line after it.
// The tests use it both to build the expected text and to find where the header block ends.
std::string Sep() { return std::string(83, '_') + "\r\n\r\n"; }

// Lists the direct entries only, folders included and without their contents. A set makes the
// comparison independent of the order in which the directory is read.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Braces of an RTF text balance, escaped ones aside.
bool BracesBalance(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\')
      ++i;
    else if (rtf[i] == '{')
      ++depth;
    else if (rtf[i] == '}' && --depth < 0)
      return false;
  }
  return depth == 0;
}

// The header blocks are compared with fixed dates and times, so the whole suite runs in UTC and
// would otherwise depend on the machine's time zone.
class MSGExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qs::test::SetUtcForTests(true); }
  static void TearDownTestSuite() { qs::test::SetUtcForTests(false); }

  // Reports the error text of a failed Open as a test failure and also returns the outcome, so
  // that callers can wrap it in ASSERT_TRUE and stop before using an unread message.
  static bool Read(const std::string& path, CMSGFile& msg) {
    CString error;
    const bool ok = msg.Open(path, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
};

TEST_F(MSGExportTest, PlainBodyHasTheHeaderBlockAndAttachmentsKeepTheirBytes) {
  QS_MSG_FIXTURE("plain.msg", path);
  CMSGFile msg(true);
  ASSERT_TRUE(Read(path, msg));
  TempFolder out;
  CMSGOutputFileEntry entry;
  std::vector<CString> messages;
  // The last argument asks for saved message attachments to be exported in turn; this message has
  // none, so it is off. The folder is passed with its closing slash.
  ASSERT_TRUE(msg.Export(out.Path() + "/", entry, messages, false));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(U8(entry.Path), out / "Quarterly report.txt");
  // The block lists all three attachments, while only two are saved. The second has an empty label
  // here and is still saved as NOTES.TXT, so a label in the block does not tell whether a file
  // exists.
  const std::string expected =
      "\xEF\xBB\xBF" + Sep() +
      "From: Alice Example [alice@example.com]\r\nTo: Bob Example [bob@example.com]\r\n"
      "CC: Carol Example [carol@example.com]\r\nSubject: Quarterly report\r\n"
      "Sent: Tuesday, March 05, 2024 14:07:09\r\nAttachment 1: report.csv\r\n"
      "Attachment 2: \r\nAttachment 3: no name\r\n" +
      Sep() + "Hello Bob,\r\nthe report is attached.\r\nAlice\r\n";
  EXPECT_EQ(out.Read("Quarterly report.txt"), expected);
  // The third attachment has no file name: not saved.
  ASSERT_EQ(entry.Children.size(), 2u);
  EXPECT_EQ(U8(entry.Children[0].Path), out / "report.csv");
  EXPECT_EQ(U8(entry.Children[1].Path), out / "NOTES.TXT");
  EXPECT_EQ(out.Read("report.csv"), "quarter,total\r\nQ1,100\r\nQ2,250\r\n");
  EXPECT_EQ(FilesIn(out.Path()),
            (std::set<std::string>{"Quarterly report.txt", "report.csv", "NOTES.TXT"}));

  // A second export into the same folder writes beside the first files.
  CMSGOutputFileEntry again;
  ASSERT_TRUE(msg.Export(out.Path() + "/", again, messages, false));
  // The number goes before the extension, so the files keep their type, and each name is made
  // unique for itself.
  EXPECT_EQ(U8(again.Path), out / "Quarterly report1.txt");
  EXPECT_EQ(U8(again.Children[0].Path), out / "report1.csv");
  EXPECT_EQ(U8(again.Children[1].Path), out / "NOTES1.TXT");
  EXPECT_EQ(out.Read("NOTES1.TXT"), out.Read("NOTES.TXT"));
}

TEST_F(MSGExportTest, RtfBodyGetsAnEscapedHeaderBlockBeforeItsFirstGroup) {
  QS_MSG_FIXTURE("rtf.msg", path);
  CMSGFile msg(true);
  ASSERT_TRUE(Read(path, msg));
  CByteArray rtf;
  ASSERT_TRUE(DecompressRtf(msg.GetCompressedRtf(), rtf));
  const std::string original(rtf.begin(), rtf.end());
  // Ties the decompressed text to a plain copy kept beside the fixture, so the splice check below
  // starts from a known text and not just from the decompressor's own output.
  EXPECT_EQ(original, Slurp(path.substr(0, path.rfind('/')) + "/rtf-body.rtf"));

  TempFolder out;
  CMSGOutputFileEntry entry;
  std::vector<CString> messages;
  ASSERT_TRUE(msg.Export(out.Path() + "/", entry, messages, false));
  // The backslash of the subject becomes an underscore in the file name, while braces are allowed
  // and stay. The literal is split after \x9C because the b that follows is a hex digit and would
  // be read as part of the escape.
  const std::string base =
      "Budget {draft} _ \xC3\x9C"
      "bersicht \xE6\x97\xA5\xE6\x9C\xAC";
  EXPECT_EQ(U8(entry.Path), out / (base + ".rtf"));
  const std::string written = Slurp(U8(entry.Path));
  const std::string block =
      "{\\sectd\\pard\\plain\\fs18\\b\r\nFrom:\\b0\\tx1600\\tab Eve \\{Example\\} "
      "[eve@example.com]\\par\\pard\\b\r\nTo:\\b0\\tx1600\\tab Frank Example "
      "[frank@example.com]\\par\\pard\\b\r\nSubject:\\b0\\tx1600\\tab Budget \\{draft\\} \\\\ "
      "\\u220?bersicht \\u26085?\\u26412?\\par\\pard\\b\r\nDate:\\b0\\tx1600\\tab Tuesday, "
      "March 05, 2024 14:07:09\\par\\pard\r\n\\b\r\nAttachment 1:\\b0\\tx1600\\tab "
      "budget.xlsx\\par\\pard\r\n\\b\r\nAttachment 2:\\b0\\tx1600\\tab Inner "
      "note\\par\\pard\r\n\\b\r\n" +
      std::string(100, '_') + "\\par\\b0\r\n\\par\r\n\\par}";
  // Starting at 3 passes the brace that opens the document and finds the first group inside it.
  const size_t at = original.find('{', 3);  // the font table
  // Nothing of the original may change: the text before the group, the block and the rest must
  // follow each other exactly.
  EXPECT_EQ(written, original.substr(0, at) + block + original.substr(at));
  EXPECT_TRUE(BracesBalance(written));

  // The embedded message is exported beside it (its body as text), then its attachment.
  ASSERT_EQ(entry.Children.size(), 3u);
  EXPECT_EQ(U8(entry.Children[0].Path), out / "budget.xlsx");
  EXPECT_EQ(U8(entry.Children[1].Path), out / "Inner note.txt");
  EXPECT_EQ(U8(entry.Children[2].Path), out / "inner.bin");
  // The length is given because the data starts with a zero byte, at which a plain literal would
  // end: 2 bytes, 5 letters and 1 byte make 8.
  EXPECT_EQ(out.Read("inner.bin"), std::string("\x00\x01inner\xff", 8));
}

TEST_F(MSGExportTest, NamesAreUniqueAndStayInTheFolder) {
  QS_MSG_FIXTURE("nosubject.msg", noSubject);
  TempFolder root;
  const std::string out = root / "out";
  fs::create_directory(out);
  CMSGFile msg(true);
  ASSERT_TRUE(Read(noSubject, msg));
  std::vector<CString> messages;
  // Without a subject the body is called Unknown. Each round exports the same message into the
  // same folder, so the first free number rises from none to 2.
  for (const char* expected : {"Unknown.txt", "Unknown1.txt", "Unknown2.txt"}) {
    CMSGOutputFileEntry entry;
    ASSERT_TRUE(msg.Export(out + "/", entry, messages, false));
    EXPECT_EQ(U8(entry.Path), out + "/" + expected);
  }
  // An existing folder of the name is not written over either.
  fs::create_directory(out + "/Unknown3.txt");
  CMSGOutputFileEntry entry;
  ASSERT_TRUE(msg.Export(out + "/", entry, messages, false));
  EXPECT_EQ(U8(entry.Path), out + "/Unknown4.txt");

  QS_MSG_FIXTURE("outer.msg", outer);
  CMSGFile forwarded(true);
  ASSERT_TRUE(Read(outer, forwarded));
  const std::string second = root / "second";
  fs::create_directory(second);
  CMSGOutputFileEntry tree;
  // Recursion is on, so attachments saved as message files are opened and exported too.
  ASSERT_TRUE(forwarded.Export(second + "/", tree, messages, true));
  // A saved message that cannot be read is reported and left out of the tree.
  EXPECT_EQ(messages,
            std::vector<CString>{"An error occured while trying to load MSG attachment: " + second +
                                 "/broken.MSG."});
  // The attachment whose name climbs upwards must leave nothing beside the two folders.
  EXPECT_EQ(FilesIn(root.Path()), (std::set<std::string>{"out", "second"}));
  // The slashes of that name have become underscores, which makes it an ordinary file name. Both
  // saved message files stay on disk, the unreadable one as well, although the tree has no entry
  // for it.
  EXPECT_EQ(
      FilesIn(second),
      (std::set<std::string>{"Forwarded.txt", "forwarded.msg", "Quarterly report.txt", "report.csv",
                             "NOTES.TXT", "Unknown", ".._.._escape.txt", "broken.MSG"}));
  // With recursion the saved message is exported again into an entry of its own.
  ASSERT_EQ(tree.Children.size(), 3u);
  // The entry of the saved message names its exported body and not forwarded.msg, and its own
  // attachments hang below it. This differs from a directly embedded message, whose attachments
  // join the parent's list.
  EXPECT_EQ(U8(tree.Children[0].Path), second + "/Quarterly report.txt");
  ASSERT_EQ(tree.Children[0].Children.size(), 2u);
  EXPECT_EQ(U8(tree.Children[0].Children[0].Path), second + "/report.csv");
  EXPECT_EQ(U8(tree.Children[1].Path), second + "/Unknown");
  EXPECT_EQ(U8(tree.Children[2].Path), second + "/.._.._escape.txt");
}

TEST_F(MSGExportTest, DamagedRtfBodyIsNotSaved) {
  CMSGFile msg(true);
  CMSGProperty subject;
  subject.Id = 0x0037;
  subject.Type = 0x001F;
  subject.Text = u"Damaged";
  // The message is built from properties alone, without opening a file, so that its only body is
  // one that cannot be decompressed.
  ASSERT_TRUE(msg.SetProperty(subject));
  CMSGProperty rtf;
  rtf.Id = 0x1009;
  rtf.Type = 0x0102;
  rtf.Data = {0x10, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'L', 'Z', 'F', 'u', 0, 0, 0, 0, 1, 2, 3, 4};
  ASSERT_TRUE(msg.SetProperty(rtf));
  TempFolder out;
  CMSGOutputFileEntry entry;
  std::vector<CString> messages;
  // The export fails without a word: no path, no message and no file. A caller therefore has to
  // check the return value, since an empty message list does not mean success.
  EXPECT_FALSE(msg.Export(out.Path() + "/", entry, messages, false));
  EXPECT_TRUE(entry.Path.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(FilesIn(out.Path()).empty());
  // Without the RTF preference the text body is written.
  msg.SetPreferRtf(false);
  // No text body was set, and the export still succeeds: a message without body text gets its file
  // all the same.
  EXPECT_TRUE(msg.Export(out.Path() + "/", entry, messages, false));
  EXPECT_EQ(U8(entry.Path), out / "Damaged.txt");
  // A body that cannot be written is reported.
  const std::string missing = out / "missing";
  // The target folder does not exist and is not created. Unlike the damaged body, this failure is
  // reported, with the path and the system's reason.
  EXPECT_FALSE(msg.Export(missing + "/", entry, messages, false));
  EXPECT_EQ(messages,
            std::vector<CString>{"An error occured while saving body of the message " + missing +
                                 "/Damaged.txt to a file: No such file or directory."});
}

// A subject far past a file name's 255 bytes in UTF-8 names the body all the same, shortened
// at a character boundary with its extension kept.
TEST_F(MSGExportTest, ALongSubjectNamesTheBodyShortened) {
  CMSGFile msg(true);
  CMSGProperty subject;
  subject.Id = 0x0037;
  subject.Type = 0x001F;
  // 150 rounds of two characters make 300 UTF-16 units, and at 3 bytes each 900 bytes in UTF-8, so
  // a limit counted in units would not be the same as one counted in bytes.
  for (int i = 0; i < 150; ++i) subject.Text += u"\u5831\u544a";
  ASSERT_TRUE(msg.SetProperty(subject));
  msg.SetPreferRtf(false);
  TempFolder out;
  CMSGOutputFileEntry entry;
  std::vector<CString> messages;
  ASSERT_TRUE(msg.Export(out.Path() + "/", entry, messages, false));
  EXPECT_TRUE(messages.empty());
  const std::string name = std::filesystem::path(U8(entry.Path)).filename().string();
  // The size is in bytes and includes the 4 of the extension, well below the 255 a file name may
  // have.
  EXPECT_LE(name.size(), 204u);
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  // Searching backwards from position 0 can only match at the start, so this tests that the name
  // begins with whole characters of the subject.
  EXPECT_EQ(name.rfind("\u5831\u544a", 0), 0u);
  // One file in the folder shows that no second one was left behind under another name.
  EXPECT_EQ(FilesIn(out.Path()).size(), 1u);
}

TEST_F(MSGExportTest, FileHelpers) {
  TempFolder out;
  CMSGProperty text;
  text.Type = 0x001F;
  text.Text = u"caf\u00e9";
  CMSGProperty binary;
  binary.Type = 0x0102;
  binary.Data = {0, 1, 'a', 'b'};
  CMSGProperty number;
  number.Type = 0x0003;
  // The type decides what is written: text goes out as UTF-8 with its mark, binary data byte for
  // byte, and a number is refused without creating a file.
  const struct {
    const CMSGProperty* property;
    bool written;
    std::string bytes;
  } properties[] = {
      {&text, true,
       "\xEF\xBB\xBF"
       "caf\xC3\xA9"},
      {&binary, true, std::string("\0\1ab", 4)},
      {&number, false, ""},
  };
  for (const auto& c : properties) {
    // The type in the name keeps the cases apart: p31, p258 and p3.
    const std::string path = out / ("p" + std::to_string(c.property->Type));
    CStringW wide;
    Utf8ToWide(path, wide);
    EXPECT_EQ(WritePropertyToFile(wide, *c.property), c.written);
    // A missing file is read as an empty text, which is what the refused number expects.
    EXPECT_EQ(fs::exists(path) ? Slurp(path) : "", c.bytes);
  }

  // The test is literal: upper-case tags do not pass, and neither does a text whose body is not
  // closed.
  const std::pair<const char16_t*, bool> html[] = {
      {u"<html><body>x</body></html>", true},
      {u"<HTML><body>x</body></HTML>", false},
      {u"<html><body>x</html>", false},
  };
  for (const auto& [candidate, isHtml] : html) EXPECT_EQ(IsHtmlText(candidate), isHtml);

  CMSGProperty described;
  // The description prints numbers in decimal, so 0x3701 appears as 14081 and 0x000D as 13.
  described.StreamName = "__substg1.0_3701000D";
  described.Id = 0x3701;
  described.Type = 0x000D;
  described.Text = u"\u00e9";
  described.Integer = -5;
  described.Data = CByteArray(100, 'z');
  // These two bytes sit on either side of a limit: the expected text has a space for 20 but keeps
  // 21 as it is. With the 78 letters that makes 80 shown of 100 bytes, while the size still gives
  // the full count.
  described.Data[0] = 20;
  described.Data[1] = 21;
  EXPECT_EQ(described.Describe(),
            "Name: __substg1.0_3701000D, ID: 14081, Type: 13, Text: \xC3\xA9, Integer: -5, "
            "Binary size: 100 ( \x15" +
                std::string(78, 'z') + ")\n");

  // Names of more than 255 units cannot be split: refused.
  CStringW tooLong = CStringW(300, u'n') + u".txt";
  // The name has 304 units with its extension. The refusal comes from its length, as no such file
  // exists.
  EXPECT_FALSE(MakeUniqueFilePath(tooLong));
  out.Write("plain", "x");
  CStringW plain;
  Utf8ToWide(out / "plain", plain);
  // The path is changed in place. Without an extension the number goes at the very end.
  ASSERT_TRUE(MakeUniqueFilePath(plain));
  EXPECT_EQ(U8(plain), out / "plain1");
}

// What msgconvert reads from the same files: eml_summary.py's "key hex" lines.
std::multimap<std::string, std::string> Summary(const std::string& eml) {
  int status = 0;
  const std::string text = RunCommand(
      "/usr/bin/python3 " + Quote(std::string(QS_SOURCE_DIR) + "/msgfiles/tests/eml_summary.py") +
          " " + Quote(eml),
      status, false);
  EXPECT_EQ(status, 0) << text;
  // A multimap, because keys such as attachment occur once per attachment. Entries of one key keep
  // the order in which they were read, and the pairing of names with digests relies on it.
  std::multimap<std::string, std::string> values;
  std::istringstream lines(text);
  std::string key;
  std::string hex;
  // The key is read up to the blank, so the rest of the line still begins with that blank and the
  // hex digits start at 1: " 4142" gives "AB". A key without digits yields an empty value and is
  // kept, as for an attachment without a name.
  while (lines >> key) {
    std::getline(lines, hex);
    std::string value;
    for (size_t i = 1; i + 1 < hex.size(); i += 2)
      value += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    values.emplace(key, value);
  }
  return values;
}

// Makes texts comparable whose line ends differ: "a\r\nb \r\n" becomes "a\nb". A carriage return
// that no line feed follows is kept, and blanks are dropped only at the very end.
std::string Normalised(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TEST_F(MSGExportTest, ExportAgreesWithMsgconvert) {
  int status = 0;
  RunCommand("command -v msgconvert", status);
  // The comparison depends on a tool that need not be there, so its absence skips the test and
  // does not fail it.
  if (status != 0) GTEST_SKIP() << "msgconvert is not installed";
  for (const char* name : {"plain.msg", "rtf.msg", "nosubject.msg"}) {
    SCOPED_TRACE(name);
    QS_MSG_FIXTURE(name, path);
    TempFolder out;
    const std::string eml = out / "converted.eml";
    const std::string log =
        RunCommand("msgconvert --outfile " + Quote(eml) + " " + Quote(path), status);
    ASSERT_EQ(status, 0) << log;
    const auto summary = Summary(eml);
    // The converted file lay in the export folder; it is removed so that the folder holds only
    // what the export writes.
    fs::remove(eml);

    CMSGFile msg(true);
    ASSERT_TRUE(Read(path, msg));
    EXPECT_EQ(U8(msg.GetSubject()), summary.find("subject")->second);
    EXPECT_EQ(U8(msg.GetSenderName()), summary.find("from-name")->second);
    // A sender address that is not in SMTP form has no counterpart in a MIME header to compare
    // with, so it is passed over.
    if (IsValidSmtpAddress(msg.GetSenderAddress())) {
      EXPECT_EQ(U8(msg.GetSenderAddress()), summary.find("from-address")->second);
    }
    // A date read from a time property is in the long form (here in UTC).
    if (msg.GetDateText().find(u',') != CStringW::npos) {
      EXPECT_EQ(U8(msg.GetDateText()), summary.find("date")->second);
    }
    EXPECT_EQ(Normalised(U8(msg.GetBody())), summary.find("body")->second);

    CMSGOutputFileEntry entry;
    std::vector<CString> messages;
    ASSERT_TRUE(msg.Export(out.Path() + "/", entry, messages, false));
    const std::string body = Slurp(U8(entry.Path));
    // The summary has this key only if msgconvert found an RTF body, and that decides which of the
    // two body checks applies.
    if (const auto rtf = summary.find("rtf"); rtf != summary.end()) {
      // The exported RTF is msgconvert's with the header block put in.
      const size_t at = rtf->second.find('{', 3);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(body.substr(0, at), rtf->second.substr(0, at));
      // Counts from the end, because the length of the block is not known here. With 100 bytes of
      // RTF split at 20 and an exported body of 150, the last 80 must agree, so end is 70 and the
      // block fills 20 to 70.
      const size_t end = body.size() - (rtf->second.size() - at);
      EXPECT_EQ(body.substr(end), rtf->second.substr(at));
    } else {
      // The text body after the header block's closing separator is msgconvert's body.
      const size_t after = body.rfind(Sep());
      ASSERT_NE(after, std::string::npos);
      EXPECT_EQ(Normalised(body.substr(after + Sep().size())), summary.find("body")->second);
    }
    // Every attachment msgconvert names is a file of the export with the same bytes.
    std::set<std::string> exported;
    for (const CMSGOutputFileEntry& child : entry.Children)
      exported.insert(fs::path(U8(child.Path)).filename());
    size_t named = 0;
    auto range = summary.equal_range("attachment");
    auto md5s = summary.equal_range("attachment-md5");
    // Walks beside the names, entry by entry. It moves on in the loop header, so skipping an
    // unnamed attachment with continue does not shift the digests against the names.
    auto md5 = md5s.first;
    for (auto it = range.first; it != range.second; ++it, ++md5) {
      ASSERT_NE(md5, md5s.second);
      if (it->second.empty()) continue;
      ++named;
      SCOPED_TRACE(it->second);
      EXPECT_EQ(exported.count(it->second), 1u);
      EXPECT_EQ(Md5(out.Read(it->second)), md5->second);
    }
    // Guards against a loop that compared nothing: a summary without attachments would otherwise
    // pass unnoticed.
    EXPECT_EQ(named, std::string(name) == "nosubject.msg" ? 0u : 2u);
  }
}

// 8-bit messages export under their decoded subject and attachment names, with their texts
// in the UTF-8 body file. Where msgconvert decodes the same texts (the bodies of a message
// without a code page and of one that names its internet code page, and Windows-1252
// attachment names), it reads them alike.
TEST_F(MSGExportTest, EightBitMessagesExportUnderTheirDecodedNames) {
  struct Case {
    const char* file;
    std::set<std::string> files;
    const char* header;      // a line of the header block
    bool msgconvertDecodes;  // its body and attachment names
  };
  // A character not allowed in file names changes only there: the colon of the second subject is
  // an underscore in the file name and stays a colon in the header block. The third message has no
  // attachment, so its body is the only file.
  const Case cases[] = {
      {"cp1252.msg",
       {"Résumé für Grégoire – € 5.txt", "Résumé.txt"},
       "From: Grégoire Müller [gregoire@example.com]\r\nTo: Zoë Ærø [zoe@example.com]\r\n",
       true},
      {"cp1251.msg",
       {"Конфиденциально_ отчёт.txt", "Отчёт.txt"},
       "Subject: Конфиденциально: отчёт\r\n",
       false},
      {"cp1251-internet.msg", {"Приглашение на собрание.txt"}, "From: Мария Смирнова [", true},
  };
  int status = 0;
  RunCommand("command -v msgconvert", status);
  const bool haveMsgconvert = status == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QS_MSG_FIXTURE(c.file, path);
    CMSGFile msg(true);
    ASSERT_TRUE(Read(path, msg));
    TempFolder out;
    CMSGOutputFileEntry entry;
    std::vector<CString> messages;
    ASSERT_TRUE(msg.Export(out.Path() + "/", entry, messages, false));
    // This has to come before the conversion below, which writes its own file into the same
    // folder.
    EXPECT_EQ(FilesIn(out.Path()), c.files);
    const std::string body = Slurp(U8(entry.Path));
    EXPECT_NE(body.find(c.header), std::string::npos) << body;
    // The body text as read must appear unchanged in the file, whichever code page it came from.
    EXPECT_NE(body.find(U8(msg.GetBody())), std::string::npos);
    // The checks above run on every machine; only the comparison with msgconvert is left out where
    // it is missing or does not decode the same texts.
    if (!haveMsgconvert || !c.msgconvertDecodes) continue;
    const std::string eml = out / "converted.eml";
    const std::string log =
        RunCommand("msgconvert --outfile " + Quote(eml) + " " + Quote(path), status);
    ASSERT_EQ(status, 0) << log;
    const auto summary = Summary(eml);
    EXPECT_EQ(Normalised(U8(msg.GetBody())), summary.find("body")->second);
    // Every name msgconvert gives must be among the files expected of the export.
    for (auto [it, end] = summary.equal_range("attachment"); it != end; ++it)
      EXPECT_EQ(c.files.count(it->second), 1u) << it->second;
  }
}

}  // namespace m_s_g_export_test
