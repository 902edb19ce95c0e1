// Files and texts of the message export (see msgfiles/MessageTexts.h).
#include <msgfiles/MessageTexts.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <common/TextEncoding.h>
#include <common/TextFileBase.h>
#include <common/TextFileWrite.h>

#include <msgfiles/MSGProperty.h>
#include <platform/FileNames.h>

namespace {

// Applies to the name and the extension separately, counted in UTF-16 units.
constexpr size_t kMaxPart = 255;
constexpr int kMaxCounter = 100000;

CString Native(const CStringW& path) {
  CString native;
  WideToAnsi(path, native);
  return native;
}

// lstat does not follow links, so a dangling link counts as existing. Errors other than ENOENT
// count as existing too: a name is free only when the system says that nothing is there.
bool Exists(const CStringW& path) {
  struct stat st {};
  return lstat(Native(path).c_str(), &st) == 0 || errno != ENOENT;
}

// Writes the bytes beside the target and renames the copy over it when all were written.
bool WriteAll(const CString& target, const char* bytes, size_t count) {
  // The temporary file lies beside the target because rename cannot cross file systems. mkostemp
  // replaces the X characters in place, so this string then holds the real name.
  CString temporary = qs::platform::TemporaryPathBeside(target, "", ".XXXXXX");
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner alone; this makes the finished file readable by
  // others, whatever the umask is.
  bool ok = fchmod(fd, 0644) == 0;
  // write may take fewer bytes than asked, so the loop goes on from done. An interrupted call is
  // repeated, and a result of 0 counts as failure so that the loop cannot spin forever.
  for (size_t done = 0; ok && done < count;) {
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close stands first so that the descriptor is released after a failed write too; an error it
  // reports also prevents the rename.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  // After a failure the partial copy is removed, and an existing target keeps its old content.
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

// Leaves a free path as it is, otherwise puts a counter before the extension: with "out/a.txt" and
// "out/a1.txt" taken, the path becomes "out/a2.txt". On failure the path is unchanged. The file is
// not created here.
bool MakeUniqueFilePath(CStringW& path) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t nameStart = slash == CStringW::npos ? 0 : slash + 1;
  const CStringW folder = path.substr(0, nameStart);
  CStringW name = path.substr(nameStart);
  CStringW extension;
  const size_t dot = name.rfind(u'.');
  // A dot at the start belongs to the name, so ".profile" has no extension and its counter goes at
  // the end.
  if (dot != CStringW::npos && dot != 0) {
    extension = name.substr(dot);
    name.resize(dot);
  }
  // Also refuses a path that ends in a separator, as it names no file.
  if (name.size() > kMaxPart || extension.size() > kMaxPart || (name.empty() && extension.empty()))
    return false;
  if (!Exists(path)) return true;
  for (int n = 1; n <= kMaxCounter; ++n) {
    const std::string number = std::to_string(n);
    CStringW candidate = folder + name + CStringW(number.begin(), number.end()) + extension;
    if (!Exists(candidate)) {
      path = std::move(candidate);
      return true;
    }
  }
  return false;
}

// Turns the writer's exceptions into a false result, so callers have one way to check for failure.
bool WriteTextFile(const CStringW& path, const CStringW& text, bool utf8) {
  try {
    CTextFileWrite file;
    if (!file.Open(path, utf8 ? CTextFileBase::kEncodingUtf8 : CTextFileBase::kEncodingCodePage,
                   false))
      return false;
    file.WriteTextW(text);
    file.Close();
    return true;
  } catch (const CTextFileException&) {
    return false;
  }
}

bool WriteBytesFile(const CStringW& path, const CString& bytes) {
  return WriteAll(Native(path), bytes.data(), bytes.size());
}

// Binary types are written byte for byte; string types get a UTF-8 byte order mark in front. Other
// types create no file and return false.
bool WritePropertyToFile(const CStringW& path, const CMSGProperty& property) {
  if (property.Type == 0x000D || property.Type == 0x0102)
    return WriteBytesFile(path, CString(property.Data.begin(), property.Data.end()));
  if (property.Type == 0x001E || property.Type == 0x001F) {
    CString utf8;
    WideToAnsi(property.Text, utf8);
    return WriteBytesFile(path, "\xEF\xBB\xBF" + utf8);
  }
  return false;
}

// The search is case-sensitive and needs all three marks. "<html" is left open so that a tag with
// attributes matches as well.
bool IsHtmlText(const CStringW& text) {
  return text.find(u"<html") != CStringW::npos && text.find(u"</html>") != CStringW::npos &&
         text.find(u"</body>") != CStringW::npos;
}

// Checks the form alone: something before and after the first @, and none of the listed
// separators, quotes or blanks. For "a@", at + 1 equals the size 2, so it is refused.
bool IsValidSmtpAddress(const CStringW& text) {
  const size_t at = text.find(u'@');
  if (at == CStringW::npos || at == 0 || at + 1 >= text.size()) return false;
  return text.find_first_of(u"()<>,;:\\/\"[] ") == CStringW::npos;
}

CStringW EscapeRtfText(const CStringW& text) {
  CStringW out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += u'\\';
      out += c;
    } else if (c == u'\r' || c == u'\n') {
      // A carriage return with its line feed counts as one break, not two.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\\line ";
    } else if (c == u'\t') {
      out += u"\\tab ";
    } else if (c < 0x20) {
      out += u' ';
    } else if (c < 0x80) {
      out += c;
    } else {
      const std::string n = std::to_string(static_cast<std::int16_t>(c));
      out += u"\\u" + CStringW(n.begin(), n.end()) + u'?';
    }
  }
  return out;
}
