#include <msgfiles/TextFingerprint.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <common/FileOps.h>
#include <common/HostPaths.h>
#include <common/NorrMD5.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <common/TextFileRead.h>
#include <platform/Unicode.h>

#include <msgfiles/MSGFile.h>
#include <msgfiles/StopWordSet.h>

namespace {

// A message file's text: its header block and body, then one digest line per attachment.
bool MessageFileText(const CString& path, CStringW& text) {
  CMSGFile message(true);
  CString error;
  if (!message.Open(path, error)) return false;
  message.GetHeaderText(text);
  CStringW digests;
  if (message.GetAttachmentDigests(digests)) text += digests;
  return true;
}

// The stamp behind the bits of a side file: which state of the file the fingerprint is of.
// "QSFPSTMP", then the file's size, its modification time's seconds and nanoseconds
// (little-endian, 8, 8 and 4 bytes) and 4 zero bytes. A side file is fresh only when its
// stamp is that of the file as it is now; a side file without one (an older one) never is.
constexpr char kStampMagic[] = "QSFPSTMP";
constexpr std::size_t kStampBytes = 32;

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The stamp of the file as it is now; false when it cannot be read.
bool FileStamp(const CString& path, std::vector<std::uint8_t>& stamp) {
  struct stat info {};
  if (::stat(NativePathA(path).c_str(), &info) != 0) return false;
  stamp.assign(kStampMagic, kStampMagic + 8);
  PutLittleEndian(stamp, static_cast<std::uint64_t>(info.st_size), 8);
  PutLittleEndian(stamp, static_cast<std::uint64_t>(info.st_mtim.tv_sec), 8);
  PutLittleEndian(stamp, static_cast<std::uint64_t>(info.st_mtim.tv_nsec), 4);
  PutLittleEndian(stamp, 0, 4);
  return true;
}

// The bits of a side file whose stamp is the given one; false for any other side file.
bool LoadFreshSideFile(const CString& sidePath, const std::vector<std::uint8_t>& stamp,
                       CXBitArray& bits) {
  std::ifstream in(NativePathA(sidePath), std::ios::binary);
  if (!in) return false;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  const std::size_t size = CXBitArray::kStandardBytes;
  if (bytes.size() != size + kStampBytes ||
      std::memcmp(bytes.data() + size, stamp.data(), kStampBytes) != 0)
    return false;
  bits.Assign(bytes.data(), size);
  return true;
}

PdfFingerprintSource g_pdfSource = nullptr;
MessageTextSource g_messageSource = &MessageFileText;

// Mail header blocks: runs of "From:", "To:", ... lines.
constexpr char16_t kHeaderPattern[] =
    u"(((From[ ]?:|To[ ]?:|Subject[ ]?:|CC[ ]?:|BCC[ ]?:|Sent[ ]?:|Date[ ]?:)[^\\n]+\\n)+)";
constexpr char16_t kSeparatorPattern[] = u"(-+Original Message-+)";

bool IsWordBreak(char16_t unit) { return unit == 9 || unit == 10 || unit == 13 || unit == 32; }

// The extension after the last "." of the file's name, lower-cased; empty without one.
CString LowerExtension(const CString& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == CString::npos || (slash != CString::npos && dot < slash)) return {};
  CString extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// The file's name: the text after the last separator ("/" or "\").
CString FileNameOf(const CString& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == CString::npos ? path : path.substr(slash + 1);
}

}  // namespace

PdfFingerprintSource SetPdfFingerprintSource(PdfFingerprintSource source) {
  const PdfFingerprintSource before = g_pdfSource;
  g_pdfSource = source;
  return before;
}

MessageTextSource SetMessageTextSource(MessageTextSource source) {
  const MessageTextSource before = g_messageSource;
  g_messageSource = source;
  return before;
}

void StripToAlphanumeric(CStringW& text) {
  ReplaceNonAlnumW(text, u' ');
  CollapseSpacesW(text);
}

CString FingerprintSidePath(const CString& path) { return path + ".fgprint"; }

CTextFingerprint::CTextFingerprint()
    : HeaderPattern(kHeaderPattern), SeparatorPattern(kSeparatorPattern) {}

bool CTextFingerprint::AddText(const CStringW& text) {
  CStringW pattern = HeaderPattern;
  if (!SeparatorPattern.empty()) pattern += u"|" + SeparatorPattern;
  CStringW cleaned = text;
  CRegularExpression removal;
  if (!pattern.empty() && removal.CompileNoCaseW(pattern))
    removal.ReplaceAllW(u" XYZW ", text, cleaned);  // no match: the text as it was

  // Letters and digits only, single blanks between them, ASCII letters lower-cased.
  StripToAlphanumeric(cleaned);
  for (char16_t& unit : cleaned)
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');

  std::vector<CStringW> words;
  size_t start = 0;
  while (start < cleaned.size()) {
    size_t end = start;
    while (end < cleaned.size() && !IsWordBreak(cleaned[end])) ++end;
    if (end > start) {
      CStringW word = cleaned.substr(start, end - start);
      if (!IsStopWord(word)) words.push_back(std::move(word));
    }
    start = end + 1;
  }
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const CStringW pair = words[i] + u" " + words[i + 1] + u" ";
    Bits.AddString(pair.c_str());
  }
  return true;
}

bool CTextFingerprint::ComputeForFile(const CString& path, bool includeExtras,
                                      FingerprintProgressProc progress, void* user) {
  const CString sidePath = FingerprintSidePath(path);
  // The stamp is taken before the file is read: a change while it is read leaves a side
  // file that is stale at the next look.
  std::vector<std::uint8_t> stamp;
  const bool stamped = FileStamp(path, stamp);
  if (stamped && LoadFreshSideFile(sidePath, stamp, Bits)) return true;

  const CString extension = LowerExtension(path);
  bool made = false;
  if (extension == "pdf")
    made = AddPdfFile(path, includeExtras, progress, user);
  else if (extension == "msg")
    made = AddMessageFile(path);
  else if (extension == "txt")
    made = AddTextFile(path);
  else
    made = AddFileDigest(path);
  // A side file that cannot be written is no failure.
  if (made && stamped) Bits.SaveToFile(sidePath, stamp);
  return made;
}

bool CTextFingerprint::AddPdfFile(const CString& path, bool includeExtras,
                                  FingerprintProgressProc progress, void* user) {
  return g_pdfSource != nullptr && g_pdfSource(*this, path, includeExtras, progress, user);
}

bool CTextFingerprint::AddMessageFile(const CString& path) {
  CStringW text;
  if (g_messageSource == nullptr || !g_messageSource(path, text)) return false;
  return AddText(text);
}

bool CTextFingerprint::AddTextFile(const CString& path) {
  CTextFileRead file;
  if (!FileExistsA(path) || !file.OpenA(path)) return false;
  CStringW text;
  CStringW line;
  try {
    while (file.ReadLineW(line)) {
      text += line;
      text += u'\n';
    }
  } catch (const CTextFileException&) {
    return false;  // a read failure part-way: no fingerprint of half a file
  }
  return AddText(text);
}

bool CTextFingerprint::AddFileDigest(const CString& path) {
  CString digest;
  std::int64_t bytes = 0;
  if (!FileDigestMD5A(path, digest, false, &bytes) || digest.empty()) return false;
  return AddText(qs::platform::Utf8ToUtf16(
      FormatText("Size: %llu MD5: %s", static_cast<unsigned long long>(bytes), digest.c_str())));
}

bool CTextFingerprint::SaveSideFile(const CString& sidePath, const CString& path) const {
  std::vector<std::uint8_t> stamp;
  return FileStamp(path, stamp) && Bits.SaveToFile(sidePath, stamp);
}

double CTextFingerprint::Similarity(const CTextFingerprint& a, const CTextFingerprint& b,
                                    bool& aIsSmaller, bool& bIsSmaller) {
  aIsSmaller = false;
  bIsSmaller = false;
  const CTextFingerprint* smaller = &a;
  const CTextFingerprint* larger = &b;
  if (b.Bits.CountSetBits() < a.Bits.CountSetBits()) {
    std::swap(smaller, larger);
    bIsSmaller = true;
  } else {
    aIsSmaller = true;
  }
  int own = 0;
  int shared = 0;
  const double share = smaller->Bits.Overlap(larger->Bits, own, shared);
  return own == 0 ? std::numeric_limits<double>::quiet_NaN() : share;
}

bool FindSimilarFiles(const CString& referencePath, const CStringArray& paths,
                      CStringArray& containing, CStringArray& contained, double threshold,
                      bool includeExtras, FingerprintProgressProc progress, void* user) {
  containing.clear();
  contained.clear();
  if (paths.empty()) return true;
  CTextFingerprint reference;
  if (!reference.ComputeForFile(referencePath, includeExtras, progress, user)) return false;
  const int referenceBits = reference.Bits.CountSetBits();
  if (referenceBits == 0) return false;
  for (const CString& path : paths) {
    CTextFingerprint file;
    if (!file.ComputeForFile(path, includeExtras, progress, user)) continue;
    const int fileBits = file.Bits.CountSetBits();
    if (fileBits == 0) continue;
    int own = 0;
    int shared = 0;
    if (fileBits < referenceBits) {
      if (file.Bits.Overlap(reference.Bits, own, shared) >= threshold) contained.push_back(path);
    } else if (reference.Bits.Overlap(file.Bits, own, shared) >= threshold) {
      containing.push_back(path);
    }
  }
  return true;
}

bool FindDuplicateFiles(const CStringArray& paths, CMapStringToString& duplicates, double threshold,
                        bool includeExtras, CStringArray& messages,
                        FingerprintProgressProc progress, void* user) {
  duplicates.clear();
  messages.clear();
  const int count = static_cast<int>(paths.size());
  if (count < 2) return false;
  auto failed = [&](const CString& path) {
    messages.push_back(
        FormatText("Cannot compute text fingerprint for %s", FileNameOf(path).c_str()));
    duplicates[path].clear();
  };
  bool compared = false;
  for (int j = 0; j < count; ++j) {
    if (duplicates.count(paths[j]) != 0) continue;
    CTextFingerprint first;
    if (!first.ComputeForFile(paths[j], includeExtras, progress, user)) {
      failed(paths[j]);
      continue;
    }
    for (int k = j + 1; k < count; ++k) {
      if (duplicates.count(paths[k]) != 0) continue;
      CTextFingerprint second;
      if (!second.ComputeForFile(paths[k], includeExtras, progress, user)) {
        failed(paths[k]);
        if (progress != nullptr && !progress(CString(), j, count, user)) return false;
        continue;
      }
      compared = true;
      bool firstIsSmaller = false;
      bool secondIsSmaller = false;
      const double similarity =
          CTextFingerprint::Similarity(first, second, firstIsSmaller, secondIsSmaller);
      if (!CTextFingerprint::MeetsThreshold(similarity, threshold)) continue;
      if (firstIsSmaller) {
        duplicates[paths[j]] = paths[k];
        break;
      }
      duplicates[paths[k]] = paths[j];
    }
  }
  return compared;
}
