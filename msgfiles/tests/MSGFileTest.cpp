// Reading message files: the fields of real compound files made by libgsf, the failures of
// opening, the nesting cap, and the date and address rules.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <common/ExtractionLimits.h>
#include <common/TextEncoding.h>
#include <msgfiles/MSGFile.h>
#include <msgfiles/MSGProperty.h>
#include <msgfiles/MessageTexts.h>

#include "MsgFixtures.h"

namespace m_s_g_file_test {

std::string U8(const CStringW& text) {
  CString out;
  WideToAnsi(text, out);
  return out;
}

// Local time is UTC for these tests, so that date texts are fixed.
class MSGFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qs::test::SetUtcForTests(true); }
  static void TearDownTestSuite() { qs::test::SetUtcForTests(false); }
};

TEST_F(MSGFileTest, ReadsHeaderFieldsRecipientsAndAttachments) {
  QS_MSG_FIXTURE("plain.msg", path);
  CMSGFile msg(true);
  CString error;
  ASSERT_TRUE(msg.Open(path, error)) << error;
  EXPECT_EQ(msg.GetStorageName(), path);
  EXPECT_EQ(U8(msg.GetSubject()), "Quarterly report");
  EXPECT_EQ(U8(msg.GetMessageClass()), "IPM.Note");
  EXPECT_EQ(U8(msg.GetSenderName()), "Alice Example");
  EXPECT_EQ(U8(msg.GetSenderAddress()), "alice@example.com");
  EXPECT_EQ(U8(msg.GetDisplayTo()), "Bob Example");
  EXPECT_EQ(U8(msg.GetDateText()), "Tuesday, March 05, 2024 14:07:09");
  EXPECT_EQ(U8(msg.GetBody()), "Hello Bob,\r\nthe report is attached.\r\nAlice\r\n");
  ASSERT_EQ(msg.GetRecipients().size(), 2u);
  EXPECT_EQ(U8(msg.GetRecipients()[0].DisplayName), "Bob Example");
  EXPECT_EQ(U8(msg.GetRecipients()[0].Address), "bob@example.com");
  EXPECT_EQ(msg.GetRecipients()[0].Type, 1);
  EXPECT_EQ(msg.GetRecipients()[1].Type, 2);
  ASSERT_EQ(msg.GetAttachments().size(), 3u);
  EXPECT_EQ(U8(msg.GetAttachments()[0].LongFileName), "report.csv");
  EXPECT_EQ(U8(msg.GetAttachments()[0].ShortFileName), "REPORT.CSV");
  EXPECT_EQ(U8(msg.GetAttachments()[1].ShortFileName), "NOTES.TXT");
  EXPECT_EQ(msg.GetAttachments()[1].Data.size(), 768u);
  EXPECT_TRUE(msg.GetCompressedRtf().empty());

  CStringW list;
  msg.GetRecipientList(list, 0);
  EXPECT_EQ(U8(list), "Bob Example [bob@example.com]; Carol Example [carol@example.com]");
  CStringW digests;
  msg.GetAttachmentDigests(digests);
  EXPECT_EQ(U8(digests),
            "Size: 31 MD5: ddd3b7a9279a6466ac0c8952dc8e35d7\r\n"
            "Size: 768 MD5: e6899eaaf06fd702f3ed3f988eb19362\r\n"
            "Size: 4 MD5: 1c9a44eb2e8eaf3da1eb551da310cce7\r\n");
}

TEST_F(MSGFileTest, EightBitTextsHeaderDatesAndInvalidAddresses) {
  QS_MSG_FIXTURE("nosubject.msg", path);
  CMSGFile msg(true);
  CString error;
  ASSERT_TRUE(msg.Open(path, error)) << error;
  EXPECT_TRUE(msg.GetSubject().empty());
  EXPECT_EQ(U8(msg.GetSenderName()), "Gr\xC3\xA9goire");  // a 0x001E stream
  EXPECT_TRUE(msg.GetSenderAddress().empty());            // "not an address" is refused
  // The last date of the transport headers, with its whole zone.
  EXPECT_EQ(U8(msg.GetDateText()), "2 Jan 2024 09:30:15 +0100");
}

// 8-bit texts of the header, body, recipients and attachments (and of an embedded message that
// names no code page) read in the code page the message names, Windows-1252 when none; the
// expected texts are those the fixture script encoded.
TEST_F(MSGFileTest, EightBitTextsAreReadInTheMessagesCodePage) {
  struct Case {
    const char* file;
    std::uint32_t codePage;
    const char* subject;
    const char* sender;
    const char* body;
    const char* recipient;
    const char* attachment;  // its long file name; the embedded message's subject for koi8.msg
  };
  const Case cases[] = {
      {"cp1252.msg", 1252, "Résumé für Grégoire – € 5", "Grégoire Müller",
       "Grüße aus Zürich,\r\nle résumé est joint.\r\n", "Zoë Ærø", "Résumé.txt"},
      {"cp1251.msg", 1251, "Конфиденциально: отчёт", "Иван Петров",
       "Бюджет отдела утверждён. Расходы на оборудование выросли вдвое.\r\n", "Мария", "Отчёт.txt"},
      {"cp1251-internet.msg", 1251, "Приглашение на собрание", "Мария Смирнова",
       "Собрание акционеров состоится в пятницу в актовом зале.\r\n", nullptr, nullptr},
      {"koi8.msg", 20866, "Привет", "", "", nullptr, "Вложение"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QS_MSG_FIXTURE(c.file, path);
    CMSGFile msg(true);
    CString error;
    ASSERT_TRUE(msg.Open(path, error)) << error;
    EXPECT_EQ(msg.GetTextCodePage(), c.codePage);
    EXPECT_EQ(U8(msg.GetSubject()), c.subject);
    EXPECT_EQ(U8(msg.GetSenderName()), c.sender);
    EXPECT_EQ(U8(msg.GetBody()), c.body);
    if (c.recipient != nullptr) {
      ASSERT_EQ(msg.GetRecipients().size(), 1u);
      EXPECT_EQ(U8(msg.GetRecipients()[0].DisplayName), c.recipient);
    }
    if (c.attachment != nullptr) {
      ASSERT_EQ(msg.GetAttachments().size(), 1u);
      const CMSGFileAttachment& attachment = msg.GetAttachments()[0];
      if (const CMSGFile* inner = attachment.EmbeddedMessage.get(); inner != nullptr) {
        EXPECT_EQ(inner->GetTextCodePage(), c.codePage);
        EXPECT_EQ(U8(inner->GetSubject()), c.attachment);
      } else {
        EXPECT_EQ(U8(attachment.LongFileName), c.attachment);
      }
    }
  }
}

// Code page values that name no 8-bit encoding, and bytes of a code page that cannot be
// converted, read as Windows-1252.
TEST_F(MSGFileTest, CodePagesThatNameNoEightBitEncoding) {
  for (const std::int64_t value : {0, 1, 3, 1200, 1201, 70000, -1})
    EXPECT_EQ(MessageCodePageFromProperty(value), 0u) << value;
  EXPECT_EQ(MessageCodePageFromProperty(1251), 1251u);
  EXPECT_EQ(MessageCodePageFromProperty(65001), 65001u);
  const CByteArray bytes{'c', 'a', 'f', 0xE9, 0, 'x'};  // "café", a zero, a stray byte
  for (const std::uint32_t codePage : {0u, 1200u, 9999u, 1252u})
    EXPECT_EQ(U8(EightBitTextToWide(bytes, codePage)), "café") << codePage;
  EXPECT_EQ(U8(EightBitTextToWide(bytes, 1251)), "cafй");
}

TEST_F(MSGFileTest, EmbeddedMessagesAreReadWithTheirOwnHeaderAndCappedInDepth) {
  QS_MSG_FIXTURE("rtf.msg", rtfPath);
  CMSGFile msg(true);
  CString error;
  ASSERT_TRUE(msg.Open(rtfPath, error)) << error;
  ASSERT_EQ(msg.GetAttachments().size(), 2u);
  const CMSGFile* inner = msg.GetAttachments()[1].EmbeddedMessage.get();
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->IsTopLevel());
  EXPECT_EQ(U8(inner->GetSubject()), "Inner note");
  EXPECT_EQ(U8(inner->GetDateText()), "Sunday, December 31, 2023 23:59:58");  // 24-byte header
  ASSERT_EQ(inner->GetAttachments().size(), 1u);
  EXPECT_EQ(inner->GetAttachments()[0].Data.size(), 8u);
  // A copy of the attachment owns a copy of the message.
  const CMSGFileAttachment copy = msg.GetAttachments()[1];
  ASSERT_NE(copy.EmbeddedMessage.get(), nullptr);
  EXPECT_NE(copy.EmbeddedMessage.get(), inner);
  EXPECT_EQ(U8(copy.EmbeddedMessage->GetSubject()), "Inner note");

  QS_MSG_FIXTURE("deep.msg", deepPath);
  CMSGFile deep(true);
  ASSERT_TRUE(deep.Open(deepPath, error)) << error;
  int levels = 0;
  for (const CMSGFile* m = &deep; m != nullptr; ++levels) {
    EXPECT_EQ(U8(m->GetSubject()), "Level " + std::to_string(levels));
    m = m->GetAttachments().empty() ? nullptr : m->GetAttachments()[0].EmbeddedMessage.get();
  }
  EXPECT_EQ(levels, CMSGFile::kMaxNesting + 1);
}

TEST_F(MSGFileTest, OpenFailures) {
  qs::test::TempFolder folder;
  const std::string text = folder.Write("note.msg", "just some text, not a compound file\n");
  QS_MSG_FIXTURE("plain.msg", good);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The header and a part of the directory's first sector: its directory is gone.
  const std::string cut = folder.Write("cut.msg", bytes.substr(0, 600));
  std::string garbled = bytes;
  for (size_t i = 512; i < garbled.size(); i += 7) garbled[i] = static_cast<char>(0xFF);
  const std::string noise = folder.Write("garbled.msg", garbled);
  struct Case {
    std::string path;
    const char* error;  // null: any text
  };
  const Case cases[] = {
      {folder / "missing.msg", "This is not a valid storage file."},
      {folder.Path(), "This is not a valid storage file."},
      {text, nullptr},
      {cut, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CMSGFile msg(true);
    CString error;
    EXPECT_FALSE(msg.Open(c.path, error));
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  // A garbled file either fails or gives what could be read; it never crashes.
  CMSGFile msg(true);
  CString error;
  if (!msg.Open(noise, error)) {
    EXPECT_FALSE(error.empty());
  }
}

// Attachments whose data all lead to one block would take ten times what the file holds:
// refused before the parts are read, as a message past the extraction limit is.
TEST_F(MSGFileTest, PartsPastTheFileOrTheLimitAreNotRead) {
  QS_MSG_FIXTURE("shared.msg", shared);
  QS_MSG_FIXTURE("plain.msg", plain);
  CMSGFile msg(true);
  CString error;
  EXPECT_FALSE(msg.Open(shared, error));
  EXPECT_NE(error.find("share their data"), CString::npos) << error;

  const CExtractionLimits saved = ExtractionLimits();
  ExtractionLimits().MaxTotalBytes = 200;
  CMSGFile small(true);
  EXPECT_FALSE(small.Open(plain, error));
  EXPECT_NE(error.find("200 bytes"), CString::npos) << error;
  ExtractionLimits() = saved;
  CMSGFile again(true);
  EXPECT_TRUE(again.Open(plain, error)) << error;
}

TEST_F(MSGFileTest, DatesThatCannotBeReadGiveNoDate) {
  struct FileTimeCase {
    std::uint64_t fileTime;
    const char* text;  // empty: no date
  };
  const std::uint64_t epoch = 116444736000000000ULL;  // 1970-01-01
  const FileTimeCase times[] = {
      {epoch, "Thursday, January 01, 1970 00:00:00"},
      {epoch + 17094528000000000ULL, "Sunday, March 03, 2024 08:00:00"},
      {0, ""},                                     // 1601
      {epoch - 10000000ULL, ""},                   // 1969
      {0xFFFFFFFFFFFFFFFFULL, ""},                 // year 60056
      {epoch + 10000000ULL * 32535216000ULL, ""},  // 3001
  };
  for (const FileTimeCase& c : times) {
    SCOPED_TRACE(c.fileTime);
    CStringW text;
    EXPECT_EQ(FormatMessageFileTime(c.fileTime, text), *c.text != '\0');
    EXPECT_EQ(U8(text), c.text);
  }
  struct IdCase {
    const char* id;
    const char* text;
  };
  const IdCase ids[] = {
      {"c=US;a= ;p=Example;l=HOST-240305140709Z-123", "Tuesday, March 05, 2024 14:07:09"},
      {"l=HOST-990101000000Z-1", "Friday, January 01, 1999 00:00:00"},
      {"l=HOST-710101000000Z-1", ""},  // 1971
      {"l=HOST-311301000000Z-1", ""},  // month 13
      {"l=HOST-240305140709-1", ""},   // no Z
      {"", ""},
  };
  for (const IdCase& c : ids) {
    SCOPED_TRACE(c.id);
    CStringW text;
    ParseSubmissionIdDate(c.id, text);
    EXPECT_EQ(U8(text), c.text);
  }
  const CStringW longZone = u"1 Jan 2024 10:00:00 " + CStringW(100000, u'Z');
  const struct {
    CStringW headers;
    std::string date;  // empty: none
  } headers[] = {
      {u"Date: Mon, 1 jan 2024 10:00:00 GMT\r\nX: 12 Feb 2024 11:12:13 -0500\r\n",
       "12 Feb 2024 11:12:13 -0500"},
      {u"Date: Tue, 2 Jan 2024 09:30:15 +0100 (CET)", "2 Jan 2024 09:30:15 +0100"},
      {u"on 123 Feb 2024 11:12:13 UT", "23 Feb 2024 11:12:13 UT"},
      {u"1 Jan 2024 10:00:00 ", ""},  // no zone
      {u"1 January 2024 10:00:00 GMT", ""},
      {u"Date: yesterday", ""},
      {longZone, "1 Jan 2024 10:00:00 " + std::string(100000, 'Z')},
  };
  for (const auto& c : headers) {
    CStringW text;
    EXPECT_EQ(FindHeaderDates(c.headers, text), !c.date.empty());
    EXPECT_EQ(U8(text), c.date);
  }
}

TEST_F(MSGFileTest, SmtpAddressesAndStreamNames) {
  const std::pair<const char16_t*, bool> addresses[] = {
      {u"a@b", true},           {u"alice@example.com", true},
      {u"@example.com", false}, {u"alice@", false},
      {u"no at sign", false},   {u"a b@c.d", false},
      {u"<a@b.c>", false},      {u"a@b.c;", false},
      {u"\"a\"@b.c", false},    {u"a@[1.2.3.4]", false},
      {u"x/y@z", false},        {u"", false},
  };
  for (const auto& [address, valid] : addresses) {
    SCOPED_TRACE(U8(address));
    EXPECT_EQ(IsValidSmtpAddress(address), valid);
  }
  std::int32_t id = -1;
  std::int32_t type = -1;
  ParseStreamName("__substg1.0_0037001F", id, type);
  EXPECT_EQ(id, 0x37);
  EXPECT_EQ(type, 0x1F);
  ParseStreamName("__properties_version1.0", id, type);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(type, 0);
}

// Real message files with bytes changed throughout and cut at many lengths: each is read
// (keeping what could be read) or refused with a reason, and whatever was read exports.
TEST_F(MSGFileTest, DamagedFilesAreReadOrRefusedWithAReason) {
  QS_MSG_FIXTURE("rtf.msg", path);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  qs::test::TempFolder folder;
  std::vector<std::string> damaged;
  for (size_t at = 0; at < bytes.size(); at += 61) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0xA5);
    damaged.push_back(changed);
  }
  for (size_t length = 0; length < bytes.size(); length += 509)
    damaged.push_back(bytes.substr(0, length));
  int read = 0;
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string file = folder.Write("damaged.msg", damaged[i]);
    CMSGFile msg(true);
    CString error;
    if (!msg.Open(file, error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ++read;
    const std::string out = folder / ("out" + std::to_string(i));
    std::filesystem::create_directory(out);
    CMSGOutputFileEntry entry;
    std::vector<CString> messages;
    msg.Export(out + "/", entry, messages, true);
  }
  EXPECT_GT(read, 0);
}

}  // namespace m_s_g_file_test
