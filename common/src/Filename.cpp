#include <common/Filename.h>

#include <platform/Unicode.h>
#include <unicode/uchar.h>

#include <string_view>

namespace {

constexpr size_t kNameLimit = 240;
// Names made from document data, in UTF-8 bytes: below the file systems' 255, with room for
// a counter that makes them unique and the marks of a temporary file beside them.
constexpr size_t kDocumentNameBytes = 200;
constexpr size_t kExtensionBytes = 32;
constexpr std::string_view kInvalidFileNameChars = "\"/*?<>:|\t\n\r";
constexpr std::string_view kReservedPathChars = "<>?*|\"";

template <class Char>
bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <class Str>
size_t LastSeparator(const Str& path) {
  using Char = typename Str::value_type;
  return path.find_last_of(
      std::basic_string_view<Char>(std::basic_string<Char>{Char('\\'), Char('/')}));
}

template <class Str>
typename Str::value_type Preferred(const Str& path) {
  using Char = typename Str::value_type;
  const bool hasDrive = path.size() >= 2 && path[1] == Char(':');
  const bool startsUnc = path.size() >= 2 && path[0] == Char('\\') && path[1] == Char('\\');
  const bool backslashOnly =
      path.find(Char('\\')) != Str::npos && path.find(Char('/')) == Str::npos;
  return hasDrive || startsUnc || backslashOnly ? Char('\\') : Char('/');
}

template <class Str>
Str Extension(const Str& path) {
  using Char = typename Str::value_type;
  const size_t dot = path.rfind(Char('.'));
  if (dot == Str::npos) return {};
  const size_t sep = LastSeparator(path);
  if (sep != Str::npos && dot < sep) return {};
  return path.substr(dot + 1);
}

template <class Str>
Str Name(const Str& path) {
  const size_t sep = LastSeparator(path);
  return sep == Str::npos ? path : path.substr(sep + 1);
}

template <class Str>
Str BaseName(const Str& path) {
  using Char = typename Str::value_type;
  Str name = Name(path);
  const size_t dot = name.rfind(Char('.'));
  return dot == Str::npos ? name : name.substr(0, dot);
}

template <class Str>
Str Strip(const Str& path) {
  using Char = typename Str::value_type;
  const size_t dot = path.rfind(Char('.'));
  return dot == Str::npos ? path : path.substr(0, dot);
}

template <class Str>
Str FolderPart(const Str& path) {
  if (path.empty()) return {};
  const size_t sep = LastSeparator(path);
  if (sep == Str::npos) return path + Preferred(path);
  return path.substr(0, sep + 1);
}

template <class Str, class Char>
bool ReplaceExtension(Str& path, const Char* extension) {
  if (extension == nullptr) return false;
  const size_t dot = path.rfind(Char('.'));
  const size_t sep = LastSeparator(path);
  if (dot != Str::npos && (sep == Str::npos || dot > sep)) {
    path = path.substr(0, dot + 1) + extension;
    return true;
  }
  path += Char('.');
  path += extension;
  return false;
}

template <class Str>
bool AppendSeparator(Str& path) {
  if (path.size() < 2) return false;
  if (!IsSeparator(path.back())) path += Preferred(path);
  return true;
}

template <class Str>
bool IsUnc(const Str& path) {
  using Char = typename Str::value_type;
  return path.size() >= 2 && ((path[0] == Char('\\') && path[1] == Char('\\')) ||
                              (path[0] == Char('/') && path[1] == Char('/')));
}

// One left-to-right pass replacing each non-overlapping pair of `c` with one.
template <class Str>
bool CollapsePairs(Str& text, typename Str::value_type c) {
  Str out;
  out.reserve(text.size());
  bool changed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == c && i + 1 < text.size() && text[i + 1] == c) {
      ++i;
      changed = true;
    }
  }
  text.swap(out);
  return changed;
}

template <class Str>
void CollapseSeparators(Str& path) {
  using Char = typename Str::value_type;
  if (IsUnc(path)) return;
  CollapsePairs(path, Char('\\'));
  CollapsePairs(path, Char('/'));
}

template <class Str>
Str Trimmed(const Str& text) {
  auto space = [](auto c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  size_t b = 0, e = text.size();
  while (b < e && space(text[b])) ++b;
  while (e > b && space(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Cuts to the name limit without splitting a UTF-8 sequence.
void CutNarrow(CString& name) {
  if (name.size() <= kNameLimit) return;
  size_t cut = kNameLimit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  name.resize(cut);
}

// Cuts to the name limit without splitting a surrogate pair.
void CutWide(CStringW& name) {
  if (name.size() <= kNameLimit) return;
  size_t cut = kNameLimit;
  if (qs::platform::IsHighSurrogate(name[cut - 1])) --cut;
  name.resize(cut);
}

bool ReplaceNarrow(CString& name, std::string_view forbidden, char replacement) {
  bool clean = true;
  for (char& c : name) {
    if (forbidden.find(c) != std::string_view::npos || IsControlCharA(c)) {
      c = replacement;
      clean = false;
    }
  }
  return clean;
}

// Replaces forbidden ASCII characters and non-printable code points (a surrogate pair is one
// code point and becomes one replacement character).
bool ReplaceWide(CStringW& name, std::string_view forbidden, char16_t replacement) {
  CStringW out;
  out.reserve(name.size());
  bool clean = true;
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t cp = name[i];
    size_t units = 1;
    if (qs::platform::IsSurrogatePairAt(name, i)) {
      cp = qs::platform::CombineSurrogates(cp, name[i + 1]);
      units = 2;
    }
    if ((cp < 0x80 && forbidden.find(static_cast<char>(cp)) != std::string_view::npos) ||
        IsNonPrintableChar(cp)) {
      out += replacement;
      clean = false;
    } else {
      out.append(name, i, units);
    }
    i += units - 1;
  }
  name.swap(out);
  return clean;
}

template <class Str>
void CollapseRuns(Str& text, typename Str::value_type c) {
  while (CollapsePairs(text, c)) {
  }
}

std::string FileNameForbidden() {
  std::string set(kInvalidFileNameChars);
  set += '\\';
  return set;
}

// Drive, folder, name and extension as _splitpath gives them, with either separator.
void SplitPath(const CString& path, CString& drive, CString& dir, CString& name, CString& ext) {
  size_t start = 0;
  drive.clear();
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    start = 2;
  }
  const size_t sep = LastSeparator(path);
  const size_t nameStart = (sep == CString::npos || sep < start) ? start : sep + 1;
  dir = path.substr(start, nameStart - start);
  const CString rest = path.substr(nameStart);
  const size_t dot = rest.rfind('.');
  if (dot == CString::npos) {
    name = rest;
    ext.clear();
  } else {
    name = rest.substr(0, dot);
    ext = rest.substr(dot);
  }
}

// The part of a local path after its root: a separator, then at least one character, none
// of them forbidden.
bool IsLocalNameSequence(std::string_view rest, char separator) {
  if (rest.size() < 2 || rest[0] != separator) return false;
  return rest.find_first_of(":*?<>|\"") == std::string_view::npos;
}

}  // namespace

char PreferredSeparatorA(const CString& path) { return Preferred(path); }
char16_t PreferredSeparator(const CStringW& path) { return Preferred(path); }

CString GetFileExtensionA(const CString& path) { return Extension(path); }
CStringW GetFileExtension(const CStringW& path) { return Extension(path); }
CString GetFileNameA(const CString& path) { return Name(path); }
CStringW GetFileName(const CStringW& path) { return Name(path); }
CString GetFileBaseNameA(const CString& path) { return BaseName(path); }
CStringW GetFileBaseName(const CStringW& path) { return BaseName(path); }
CString StripExtensionA(const CString& path) { return Strip(path); }
CStringW StripExtension(const CStringW& path) { return Strip(path); }
CString GetFolderPartA(const CString& path) { return FolderPart(path); }
CStringW GetFolderPart(const CStringW& path) { return FolderPart(path); }

CString GetParentPathA(const CString& path) {
  const size_t sep = LastSeparator(path);
  return sep == CString::npos ? path : path.substr(0, sep);
}

bool ReplaceFileExtensionA(CString& path, const char* extension) {
  return ReplaceExtension(path, extension);
}
bool ReplaceFileExtension(CStringW& path, const char16_t* extension) {
  return ReplaceExtension(path, extension);
}

bool AppendPathSeparatorA(CString& path) { return AppendSeparator(path); }
bool AppendPathSeparator(CStringW& path) { return AppendSeparator(path); }

bool RemoveTrailingSeparator(CStringW& path) {
  if (path.size() < 2) return false;
  if (IsSeparator(path.back())) path.pop_back();
  return true;
}

void CollapseDoubledSeparatorsA(CString& path) { CollapseSeparators(path); }
void CollapseDoubledSeparators(CStringW& path) { CollapseSeparators(path); }

bool IsUncPathA(const CString& path) { return IsUnc(path); }
bool IsUncPath(const CStringW& path) { return IsUnc(path); }

bool IsAbsolutePath(const CStringW& path) {
  const CStringW t = Trimmed(path);
  if (IsUnc(t)) return true;
  if (t.size() >= 4 && t[1] == u':') return true;
  return !t.empty() && t[0] == u'/';
}

bool IsLocalPdfPath(const CString& path) {
  constexpr std::string_view kPdf = ".pdf";
  if (path.size() < kPdf.size()) return false;
  const std::string_view text(path);
  const std::string_view tail = text.substr(text.size() - kPdf.size());
  for (size_t i = 0; i < kPdf.size(); ++i) {
    if ((tail[i] | 0x20) != kPdf[i]) return false;
  }
  const std::string_view body = text.substr(0, text.size() - kPdf.size());
  const char first = body.empty() ? 0 : body[0];
  if (((first | 0x20) >= 'a' && (first | 0x20) <= 'z') && body.size() >= 2 && body[1] == ':') {
    return IsLocalNameSequence(body.substr(2), '\\');
  }
  return IsLocalNameSequence(body, '/');
}

bool IsControlCharA(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}

bool IsNonPrintableChar(char32_t c) {
  if (c > 0x10FFFF) return true;
  return !u_isprint(static_cast<UChar32>(c));
}

CString GetInvalidFileNameChars() { return CString(kInvalidFileNameChars); }

bool ReplaceInvalidFileNameCharsA(CString& name, char replacement) {
  CutNarrow(name);
  return ReplaceNarrow(name, FileNameForbidden(), replacement);
}

bool MakeValidFileNameA(CString& name) { return ReplaceInvalidFileNameCharsA(name, '_'); }

bool MakeValidFileName(CStringW& name) { return MakeValidFileNameWith(name, u'_'); }

bool MakeValidFileNameWith(CStringW& name, char16_t replacement) {
  CutWide(name);
  const bool clean = ReplaceWide(name, FileNameForbidden(), replacement);
  CollapseRuns(name, replacement);
  return clean;
}

bool MakeValidPathName(CStringW& path, char16_t replacement) {
  CutWide(path);
  return ReplaceWide(path, kReservedPathChars, replacement);
}

CString MakeDocumentFileNameA(const CString& text) {
  // MakeValidFileName's rules, without its cut in UTF-16 units: the cut below is in bytes and
  // keeps the extension.
  CStringW name = qs::platform::Utf8ToUtf16(text);
  ReplaceWide(name, FileNameForbidden(), u'_');
  CollapseRuns(name, u'_');
  const auto blank = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000';
  };
  size_t first = 0, last = name.size();
  while (first < last && blank(name[first])) ++first;
  while (last > first && (blank(name[last - 1]) || name[last - 1] == u'.')) --last;
  name = name.substr(first, last - first);
  if (name.empty()) return {};
  CStringW device = name.substr(0, name.find(u'.'));
  while (!device.empty() && blank(device.back())) device.pop_back();
  for (char16_t& c : device)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  const bool numbered = device.size() == 4 && device[3] >= u'1' && device[3] <= u'9' &&
                        (device.compare(0, 3, u"COM") == 0 || device.compare(0, 3, u"LPT") == 0);
  if (numbered || device == u"CON" || device == u"PRN" || device == u"AUX" || device == u"NUL")
    name = u"_" + name;
  CString narrow = qs::platform::Utf16ToUtf8(name);
  if (narrow.size() <= kDocumentNameBytes) return narrow;
  // Too long in bytes: the name before the extension is cut at a character boundary.
  const size_t dot = narrow.rfind('.');
  CString extension;
  if (dot != CString::npos && dot > 0 && narrow.size() - dot <= kExtensionBytes)
    extension = narrow.substr(dot);
  size_t cut = kDocumentNameBytes - extension.size();
  while (cut > 0 && (static_cast<unsigned char>(narrow[cut]) & 0xC0) == 0x80) --cut;
  CString base = narrow.substr(0, cut);
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  return base + extension;
}

void CFilename::Split(CString& drive, CString& directory, CString& name, CString& extension) const {
  SplitPath(m_path, drive, directory, name, extension);
}

CString CFilename::GetDrive() const {
  CString d, f, n, e;
  Split(d, f, n, e);
  return d;
}

CString CFilename::GetDirectory() const {
  CString d, f, n, e;
  Split(d, f, n, e);
  return f;
}

CString CFilename::GetTitle() const {
  CString d, f, n, e;
  Split(d, f, n, e);
  return n;
}

CString CFilename::GetExtension() const {
  CString d, f, n, e;
  Split(d, f, n, e);
  return e;
}

int CFilename::CountBackslashes() const {
  int count = 0;
  for (char c : m_path) count += IsSeparator(c) ? 1 : 0;
  return count;
}

bool CFilename::IsFullPath() {
  m_path = Trimmed(m_path);
  return IsAbsolutePath(qs::platform::Utf8ToUtf16(m_path));
}

bool CFilename::CleanName() {
  CString forbidden(kInvalidFileNameChars);
  forbidden.erase(forbidden.find('/'), 1);  // a separator, as the backslash
  const bool clean = ReplaceNarrow(m_path, forbidden, '_');
  CollapseRuns(m_path, '_');
  return clean;
}
