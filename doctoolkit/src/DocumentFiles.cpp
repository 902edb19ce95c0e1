// Opening, converting and sniffing files.
#include <doctoolkit/DocumentFiles.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/HostText.h>
#include <common/StringUtils.h>
#include <common/TextCompare.h>
#include <common/TextEncoding.h>
#include <common/TextFileRead.h>
#include <common/UniqueNames.h>
#include <docmodel/WatermarkSettings.h>
#include <doctoolkit/PageUtilities.h>
#include <host/HostError.h>
#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

constexpr ASFixed Points(int points) { return static_cast<ASFixed>(points * 65536); }

// A text page: lines of at most 80 characters, 62 to a page, from 32 points below the top.
constexpr size_t kTextLineCharacters = 80;
constexpr size_t kTextPageLines = 62;
constexpr int kTextTopMargin = 32;
constexpr double kTextSideMargin = 10;

// A PDF file is complete when its end-of-file marker lies in its last kilobyte, where
// readers look for it.
constexpr off_t kEndMarkerWindow = 1024;

bool EqualNoCase(const CStringW& a, const CStringW& b) {
  return CompareNoCaseInvariantW(a.c_str(), b.c_str()) == 0;
}

bool IsNeverConverted(const CStringW& extension, const CStringArray& excluded) {
  for (const char* never : kNeverConvertedExtensions)
    if (EqualNoCase(extension, Utf8ToUtf16(never))) return true;
  for (const CString& entry : excluded)
    if (EqualNoCase(extension, Utf8ToUtf16(entry))) return true;
  return false;
}

// Runs the host's to-PDF enumeration over the search; false when the host raised (the
// error is dropped unless it is fatal).
bool EnumerateToPdf(CToPdfConverterSearch& search) {
  try {
    AVConversionEnumToPDFConverters(ToPdfConverterEnumProc, &search);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// The characters of a UTF-8 line cut into pieces of at most `width` characters that fit
// `room` points as drawn, each ending after its last blank where it has one that leaves a
// fitting piece, else between two characters (at least one character a piece); nothing of
// the line is lost. An empty line gives one empty piece.
void CutLine(const CString& line, size_t width, double room, CTextLineMeter& meter,
             CStringArray& pieces) {
  const CStringW wide = Utf8ToUtf16(line);
  const auto fits = [&](size_t start, size_t end) {
    return meter.Width(wide.substr(start, end - start)) <= room;
  };
  size_t start = 0;
  do {
    // The ends of the characters a piece from `start` may hold.
    std::vector<size_t> ends;
    for (size_t end = start; end < wide.size() && ends.size() < width;) {
      end += qs::platform::IsSurrogatePairAt(wide, end) ? 2 : 1;
      ends.push_back(end);
    }
    size_t count = ends.size();
    if (!fits(start, ends[count - 1])) {
      // The most characters that fit (widths grow with the characters added).
      size_t low = 1;
      size_t high = count - 1;
      while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (fits(start, ends[middle - 1]))
          low = middle;
        else
          high = middle - 1;
      }
      count = low;
    }
    size_t end = ends[count - 1];
    if (end < wide.size() && wide[end] != u' ') {
      // A blank inside the piece (not its first character) ends it, the blank kept.
      for (size_t i = count - 1; i > 0; --i) {
        if (wide[ends[i - 1]] == u' ') {
          end = ends[i - 1] + 1;
          break;
        }
      }
    }
    pieces.push_back(Utf16ToUtf8(wide.substr(start, end - start)));
    start = end;
  } while (start < wide.size());
}

// Tabs become blanks to the next multiple of 8 columns, other control characters one blank:
// no font draws them.
CString BlankControls(const CString& line) {
  CString out;
  size_t column = 0;
  for (size_t at = 0; at < line.size();) {
    const size_t start = at;
    const char32_t c = qs::platform::DecodeUtf8(line, at);
    if (c == U'\t') {
      do {
        out += ' ';
        ++column;
      } while (column % 8 != 0);
      continue;
    }
    if (c < 0x20 || c == 0x7F)
      out += ' ';
    else
      out.append(line, start, at - start);
    ++column;
  }
  return out;
}

}  // namespace

ASFixedRect LetterPageRect() { return ASFixedRect{0, Points(792), Points(612), 0}; }

bool IsModified(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  try {
    return (PDDocGetFlags(doc.HostDoc) & PDDocNeedsSave) != 0;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool OpenOrConvertFile(CAcrobatDoc& doc, const CStringW& path, const CStringW& fallback,
                       const CStringArray& excluded) {
  doc.Close();
  if (!FileExists(path)) return false;
  const CStringW extension = GetFileExtension(path);
  if (EqualNoCase(extension, u"pdf") || SniffFileType(path)) return doc.Open(path);
  if (extension.empty() || IsNeverConverted(extension, excluded)) return false;
  if (EqualNoCase(extension, u"txt") &&
      AppendTextFilePages(doc, Utf16ToUtf8(path), LetterPageRect()) && doc.HostDoc != nullptr)
    return true;
  // A text file the text pages could not take goes on to the handlers.
  doc.Close();
  CToPdfConverterSearch search;
  search.Document = &doc;
  search.Path = path;
  search.Extension = extension;
  if (!EnumerateToPdf(search)) {
    doc.Close();
    return false;
  }
  if (!search.Succeeded && !fallback.empty() && !EqualNoCase(fallback, u"txt")) {
    search.Extension = fallback;
    if (!EnumerateToPdf(search)) {
      doc.Close();
      return false;
    }
  } else if (!search.Succeeded && EqualNoCase(fallback, u"txt") &&
             !AppendTextFilePages(doc, Utf16ToUtf8(path), LetterPageRect())) {
    // Pages made before a failure are not a converted file.
    doc.Close();
  }
  return doc.HostDoc != nullptr;
}

bool OpenOrConvertFile(CAcrobatDoc& doc, const CString& path, const CString& fallback,
                       const CStringArray& excluded) {
  return OpenOrConvertFile(doc, Utf8ToUtf16(path), Utf8ToUtf16(fallback), excluded);
}

ASBool ToPdfConverterEnumProc(AVConversionToPDFHandler handler, void* data) {
  auto* search = static_cast<CToPdfConverterSearch*>(data);
  if (handler == nullptr || search == nullptr || search->Document == nullptr ||
      !handler->canDoSync || handler->convert == nullptr)
    return true;
  search->Succeeded = false;
  if (!search->HandlerId.empty()) {
    if (strcasecmp(search->HandlerId.c_str(), handler->uniqueID) != 0) return true;
  } else {
    CStringArray extensions;
    GetConverterExtensionsA(handler, extensions);
    bool matched = false;
    for (const CString& extension : extensions)
      matched = matched || EqualNoCase(Utf8ToUtf16(extension), search->Extension);
    if (!matched) return true;
  }
  const PathNameOwner hostPath(AcquireHostPath(search->Path));
  if (!hostPath) return false;
  AVStatusMonitorProcsRec monitor{};
  monitor.size = sizeof monitor;
  PDDoc made = nullptr;
  const AVConversionStatus status = AVConversionConvertToPDFWithHandler(
      handler, nullptr, 0, hostPath.get(), nullptr, &made, &monitor);
  if (status == kAVConversionSuccess && made != nullptr) {
    search->Document->Attach(made, false);
    search->Succeeded = search->Document->HostDoc != nullptr;
  } else if (made != nullptr) {
    PDDocClose(made);
  }
  return false;
}

bool GetConverterExtensionsA(AVConversionToPDFHandler handler, CStringArray& extensions) {
  extensions.clear();
  if (handler == nullptr || handler->convFilter.fileDescs == nullptr) return false;
  for (ASUns16 i = 0; i < handler->convFilter.numFileDescs; ++i) {
    const AVFileDescRec& desc = handler->convFilter.fileDescs[i];
    const CString extension(desc.extension, strnlen(desc.extension, sizeof desc.extension));
    if (!extension.empty()) extensions.push_back(extension);
  }
  return !extensions.empty();
}

bool AppendTextFilePages(CAcrobatDoc& doc, const CString& path, const ASFixedRect& rect) {
  CTextFileRead file;
  if (!file.OpenA(path) || file.GetEncoding() != CTextFileBase::kEncodingCodePage) return false;
  const ASFixed top = rect.top - Points(kTextTopMargin);
  // Lines start 10 points from the left and keep as far from the right edge.
  const double room = ASFixedToFloat(rect.right) - 2 * kTextSideMargin;
  CTextLineMeter meter = CAcrobatPage::TextLineMeter();
  CStringArray buffer;
  CString line;
  int number = 0;
  try {
    while (file.ReadLine(line)) {
      ++number;
      // A line end at the very end of the file closes the last line; it opens none.
      if (line.empty() && file.IsEndOfFile()) break;
      ASInt32 length = 0;
      char* converted = ConvertToPDFDocEncoding(line.c_str(), false, length);
      // A line the host cannot convert is left out.
      if (converted == nullptr) continue;
      ASfree(converted);
      line = BlankControls(line);
      // Each line is drawn with a font that has its characters; one that no installed
      // font can show is left out rather than drawn with missing glyphs, and said so.
      const CStringW wide = Utf8ToUtf16(line);
      if (!IsWinAnsiText(wide) && !CWatermarkSettings::CanShowLineW(wide)) {
        doc.AddMessage(
            FormatText("Line %d of %s was left out: no installed font has all of its "
                       "characters.",
                       number, path.c_str()));
        continue;
      }
      const size_t firstPiece = buffer.size();
      CutLine(line, kTextLineCharacters, room, meter, buffer);
      // Each piece is drawn as a line of its own: those of a right-to-left paragraph keep
      // its direction.
      if (buffer.size() - firstPiece > 1) {
        const bool rightToLeft = qs::platform::IsRightToLeftParagraph(wide);
        for (size_t i = firstPiece; i < buffer.size(); ++i)
          buffer[i] = Utf16ToUtf8(
              qs::platform::KeepParagraphDirection(Utf8ToUtf16(buffer[i]), rightToLeft));
      }
      while (buffer.size() >= kTextPageLines) {
        const CStringArray page(buffer.begin(), buffer.begin() + kTextPageLines);
        buffer.erase(buffer.begin(), buffer.begin() + kTextPageLines);
        if (!AddTextPage(doc, page, rect, top)) return false;
      }
    }
    return buffer.empty() || AddTextPage(doc, buffer, rect, top);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool AddTextPage(CAcrobatDoc& doc, const CStringArray& lines, const ASFixedRect& rect,
                 ASFixed top) {
  return AppendTextPage(doc, lines, rect, top);
}

bool SniffFileType(const CStringW& path) {
  // PDF 2.0 files begin "%PDF-2.".
  static constexpr const char* kSignatures[] = {"%PDF-1.", "%PDF-2.", "%XRXbegin", "%!PS-Adobe"};
  char head[30] = {};
  try {
    ASFileSys fileSys = ASGetDefaultFileSys();
    const PathNameOwner hostPath(AcquireHostPath(path), fileSys);
    if (!hostPath) return false;
    ASFile file = nullptr;
    if (ASFileSysOpenFile(fileSys, hostPath.get(), kASFileModeRead, &file) != 0 || file == nullptr)
      return false;
    const FileOwner owner(file);
    const StreamOwner stream(ASFileStmRdOpen(file, 0));
    ASStmRead(head, 1, 28, stream.get());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  const std::string text(head);  // up to the first zero byte
  for (const char* signature : kSignatures)
    if (text.rfind(signature, 0) == 0) return true;
  return false;
}

bool SniffFileTypeA(const CString& path) { return SniffFileType(Utf8ToUtf16(path)); }

bool IsCompletePdfFile(const CString& path) {
  const int fd = open(NativePathA(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool complete = false;
  struct stat info {};
  char head[7];
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
      (std::memcmp(head, "%PDF-1.", sizeof head) == 0 ||
       std::memcmp(head, "%PDF-2.", sizeof head) == 0)) {
    const off_t start = info.st_size > kEndMarkerWindow ? info.st_size - kEndMarkerWindow : 0;
    std::string tail(static_cast<size_t>(info.st_size - start), '\0');
    const ssize_t got = pread(fd, tail.data(), tail.size(), start);
    complete = got == static_cast<ssize_t>(tail.size()) && tail.find("%%EOF") != std::string::npos;
  }
  close(fd);
  return complete;
}

namespace {
ASBool AddNoName(AVDoc, void*) { return true; }
}  // namespace

AVDoc OpenViewWithTitle(CAcrobatDoc& doc, const CString& name) {
  if (doc.HostDoc == nullptr) return nullptr;
  try {
    CNameSet names;
    AVAppEnumDocs(AddNoName, &names);
    const CStringW title = MakeUniqueNameInSet(names, Utf8ToUtf16(name)) + u".pdf";
    const HostTextOwner text(MakeHostTextW(title));
    return AVDocOpenFromPDDoc(doc.HostDoc, text.get());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}
