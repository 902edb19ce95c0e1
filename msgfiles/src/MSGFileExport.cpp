// The texts of a message file and its export into a folder (see msgfiles/MSGFile.h).
#include <msgfiles/MSGFile.h>

#include <cerrno>
#include <cstring>

#include <common/Filename.h>
#include <common/TextDigest.h>
#include <common/TextEncoding.h>

#include <msgfiles/MessageTexts.h>
#include <msgfiles/RtfDecompress.h>

namespace {

// Line end shared by the plain and RTF header text below; in the RTF source it only breaks source
// lines, since visible breaks come from \par.
const CStringW kCrLf = u"\r\n";

CStringW PlainSeparator() { return CStringW(83, u'_') + kCrLf + kCrLf; }

// Switches bold on for a rule of 100 underscores and off again, then adds an empty paragraph. It
// has no braces of its own, so it must stand inside a group that the caller opens and closes.
CStringW RtfSeparator() {
  return u"\\b" + kCrLf + CStringW(100, u'_') + u"\\par\\b0" + kCrLf + u"\\par" + kCrLf;
}

// The digits are ASCII, so copying them one by one into 16-bit units is a correct conversion.
CStringW Number(size_t n) {
  const std::string text = std::to_string(n);
  return CStringW(text.begin(), text.end());
}

CStringW Widen(const CString& utf8) {
  CStringW text;
  Utf8ToWide(utf8, text);
  return text;
}

// Lower-cases ASCII letters in a copy of the last three units, so a path ending in "MSG" or "Msg"
// matches too. Shorter paths leave early because size() - 3 would wrap around.
bool EndsWithMsg(const CStringW& path) {
  if (path.size() < 3) return false;
  CStringW end = path.substr(path.size() - 3);
  for (char16_t& c : end)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return end == u"msg";
}

}  // namespace

// Replaces the text with entries of the form "Ann [a]; Bob [b]". Type 0 takes recipients of every
// type; another value keeps just those whose Type equals it. An empty text is a valid result, and
// the return value is still true.
bool CMSGFile::GetRecipientList(CStringW& text, std::int32_t type) const {
  text.clear();
  for (const CMSGFileRecipient& recipient : m_recipients) {
    if (recipient.DisplayName.empty() && recipient.Address.empty()) continue;
    if (type != 0 && recipient.Type != type) continue;
    if (!text.empty()) text += u"; ";
    text += recipient.DisplayName + u" [" + recipient.Address + u"]";
  }
  return true;
}

// Puts a header block in front of what the text already holds, so a caller wanting header and body
// must fill in the body first. The plain form keeps a CC line even when it is empty; the RTF form
// leaves it out.
bool CMSGFile::BuildHeader(CStringW& text, bool rtf) const {
  CStringW to;
  CStringW cc;
  GetRecipientList(to, 1);
  GetRecipientList(cc, 2);
  // The stored display text stands in when no recipient of type 1 has a name or an address.
  if (to.empty()) to = m_displayTo;
  CStringW block;
  if (!rtf) {
    block = PlainSeparator() + u"From: " + m_senderName + u" [" + m_senderAddress + u"]" + kCrLf +
            u"To: " + to + kCrLf + u"CC: " + cc + kCrLf + u"Subject: " + m_subject + kCrLf +
            u"Sent: " + m_dateText + kCrLf;
    for (size_t i = 0; i < m_attachments.size(); ++i)
      block += u"Attachment " + Number(i + 1) + u": " + m_attachments[i].DisplayName + kCrLf;
    block += PlainSeparator();
  } else {
    // The fields are the message's own text: escaped, so that braces and backslashes in
    // them cannot change the document's structure.
    block = u"{\\sectd\\pard\\plain\\fs18\\b" + kCrLf + u"From:\\b0\\tx1600\\tab " +
            EscapeRtfText(m_senderName) + u" [" + EscapeRtfText(m_senderAddress) +
            u"]\\par\\pard\\b" + kCrLf + u"To:\\b0\\tx1600\\tab " + EscapeRtfText(to) +
            u"\\par\\pard\\b" + kCrLf;
    if (!cc.empty())
      block += u"CC:\\b0\\tx1600\\tab " + EscapeRtfText(cc) + u"\\par\\pard\\b" + kCrLf;
    block += u"Subject:\\b0\\tx1600\\tab " + EscapeRtfText(m_subject) + u"\\par\\pard\\b" + kCrLf +
             u"Date:\\b0\\tx1600\\tab " + EscapeRtfText(m_dateText) + u"\\par\\pard" + kCrLf;
    for (size_t i = 0; i < m_attachments.size(); ++i) {
      const CMSGFileAttachment& attachment = m_attachments[i];
      // Takes the first name that is not empty: display, then long, then short. All three are
      // members of the attachment, so the reference stays valid without a copy.
      const CStringW& name = !attachment.DisplayName.empty()    ? attachment.DisplayName
                             : !attachment.LongFileName.empty() ? attachment.LongFileName
                                                                : attachment.ShortFileName;
      block += u"\\b" + kCrLf + u"Attachment " + Number(i + 1) + u":\\b0\\tx1600\\tab " +
               EscapeRtfText(name) + u"\\par\\pard" + kCrLf;
    }
    // The last brace closes the group opened before \sectd, which keeps the header's font size,
    // bold and tab settings from leaking into the message body.
    block += RtfSeparator() + u"\\par}";
  }
  text.insert(0, block);
  return true;
}

void CMSGFile::GetHeaderText(CStringW& text) const {
  text = m_body;
  BuildHeader(text, false);
}

// Writes one line per attachment. An attachment without data still gets its line, with size 0 and
// an empty digest, so the number of lines matches the number of attachments. The text fingerprint
// of a message file includes these lines.
bool CMSGFile::GetAttachmentDigests(CStringW& text) const {
  text.clear();
  for (const CMSGFileAttachment& attachment : m_attachments) {
    CString digest;
    if (!attachment.Data.empty())
      DataDigestMD5(attachment.Data.data(), attachment.Data.size(), digest);
    text += u"Size: " + Number(attachment.Data.size()) + u" MD5: " + Widen(digest) + kCrLf;
  }
  return true;
}

bool CMSGFile::Export(const CString& folderPrefix, CMSGOutputFileEntry& entry,
                      std::vector<CString>& messages, bool recurse) const {
  return ExportAt(folderPrefix, entry, messages, recurse, 0);
}

// Works as in an export at depth 0, but the messages gathered on the way are dropped; the caller
// learns of a failure from the result alone.
bool CMSGFile::SaveAttachments(const CString& folderPrefix, std::vector<CStringW>& written) const {
  std::vector<CString> messages;
  return SaveAttachmentsAt(folderPrefix, written, 0, messages);
}

bool CMSGFile::SaveAttachmentsAt(const CString& folderPrefix, std::vector<CStringW>& written,
                                 int depth, std::vector<CString>& messages) const {
  bool all = true;
  // Save stands on the left of && so that it runs for each attachment even after an earlier one
  // has failed.
  for (const CMSGFileAttachment& attachment : m_attachments)
    all = attachment.Save(folderPrefix, written, depth, messages) && all;
  return all;
}

// Writes the body first, then the attachments, then opens saved message files and exports them in
// turn one level deeper. The entry becomes a tree: Path is this message's body file, and Children
// are its attachments or nested exports.
bool CMSGFile::ExportAt(const CString& folderPrefix, CMSGOutputFileEntry& entry,
                        std::vector<CString>& messages, bool recurse, int depth) const {
  entry.Clear();
  if (depth > kMaxNesting) return false;
  // One name from the subject, shortened in bytes (the ".rtf" or ".txt" and a counter fit).
  CString subject;
  WideToAnsi(m_subject, subject);
  subject = MakeDocumentFileNameA(subject);
  // A subject that leaves no usable file name gives "Unknown.rtf" or "Unknown.txt", with a counter
  // if that name is taken.
  CStringW base = subject.empty() ? CStringW(u"Unknown") : Widen(subject);
  const CStringW prefix = Widen(folderPrefix);

  bool written = false;
  bool tried = false;
  CStringW bodyPath;
  CByteArray rtf;
  if (!m_compressedRtf.empty() && m_preferRtf) {
    if (DecompressRtf(m_compressedRtf, rtf)) {
      CString text(rtf.begin(), rtf.end());
      if (text.size() > 2) {
        // The search starts at index 3 to pass over the document's own opening brace. In
        // "{\rtf1\ansi{\fonttbl" it finds the brace before \fonttbl, and the header group goes in
        // just ahead of it. A document without an inner group is written without a header.
        const size_t brace = text.find('{', 3);
        if (brace != CString::npos) {
          CStringW header;
          BuildHeader(header, true);
          CString narrow;
          WideToAnsi(header, narrow);
          text.insert(brace, narrow);
        }
      }
      bodyPath = prefix + base + u".rtf";
      tried = true;
      // Cleared so that the error text below cannot report a stale errno from earlier work; if the
      // failing step sets none, EIO is used instead.
      errno = 0;
      // MakeUniqueFilePath may add a counter to bodyPath, so the path recorded in the entry is
      // that of the file really written.
      written = MakeUniqueFilePath(bodyPath) && WriteBytesFile(bodyPath, text);
    }
  } else {
    CStringW text;
    GetHeaderText(text);
    bodyPath = prefix + base + u".txt";
    tried = true;
    errno = 0;
    written = MakeUniqueFilePath(bodyPath) && WriteTextFile(bodyPath, text, true);
  }
  if (written) {
    entry.Path = bodyPath;
  } else if (tried) {
    // A body that could not be saved ends the export of this message here, before its attachments
    // are touched.
    CString path;
    WideToAnsi(bodyPath, path);
    messages.push_back("An error occured while saving body of the message " + path +
                       " to a file: " + std::strerror(errno != 0 ? errno : EIO) + ".");
    return false;
  }

  std::vector<CStringW> attachments;
  const bool attachmentsWritten = SaveAttachmentsAt(folderPrefix, attachments, depth, messages);
  for (const CStringW& path : attachments) {
    // Without recursion, or for other kinds of files, the saved attachment becomes a leaf of the
    // tree.
    if (!recurse || !EndsWithMsg(path)) {
      entry.Children.push_back(CMSGOutputFileEntry{path, {}});
      continue;
    }
    CString narrow;
    WideToAnsi(path, narrow);
    CMSGFile saved(true);
    CString error;
    // Testing the depth first avoids opening a file that ExportAt would refuse at depth + 1.
    if (depth >= kMaxNesting || !saved.Open(narrow, error)) {
      messages.push_back("An error occured while trying to load MSG attachment: " + narrow + ".");
      continue;
    }
    // The nested export uses the same folder prefix; unique names keep its body apart from files
    // already there. The child's Path is the nested body file, not the saved message file it came
    // from.
    CMSGOutputFileEntry child;
    if (saved.ExportAt(folderPrefix, child, messages, true, depth + 1))
      entry.Children.push_back(std::move(child));
    else
      messages.push_back(
          "An error occured while trying to extract content of MSG attachment: " + narrow + ".");
  }
  // Trouble in a nested message does not change this result; it is reported through the messages.
  return written && attachmentsWritten;
}
