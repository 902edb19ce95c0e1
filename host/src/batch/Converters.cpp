// Conversion handlers to and from PDF. Handlers are registered by their unique identifier (a
// second registration under the same identifier, in any letter case, replaces the first)
// and enumerated in the order registered, the host's own first:
//   "com.quillshade.text-to-pdf"        txt, text  plain text set on US Letter pages
//   "com.quillshade.postscript-to-pdf"  ps, eps    through the program ps2pdf
//   "com.quillshade.html-to-pdf"        htm, html  through the program weasyprint
//   "com.quillshade.pdf-to-text"        txt        through the program pdftotext
// A handler that needs a program that is not installed raises kASErrUnsupported naming the
// program. Programs are started with an argument array (no shell) on absolute paths.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <platform/Processes.h>
#include <platform/Unicode.h>

#include "as/Files.h"
#include "cos/CosImpl.h"
#include "font/FontGlyphNames.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "runtime/Interrupt.h"

namespace qs::host::batch {
namespace {

// Text pages: US Letter, 80 characters a line, 62 lines a page, Helvetica 12 points from
// x = 10 points, the first line 32 points below the top, each line 12 points lower.
constexpr int kLineCharacters = 80;
constexpr int kPageLines = 62;
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
// A program that takes longer than this is ended, with all it started; the conversion
// fails. Its address space is limited too: a file from outside must not take the machine.
constexpr unsigned kProgramTimeoutMs = 120000;
constexpr std::uint64_t kProgramMemoryBytes = std::uint64_t{4} << 30;

template <typename Rec>
struct Entry {
  Rec rec{};
  std::vector<AVFileDescRec> descs;
};

template <typename Rec>
using HandlerList = std::vector<std::unique_ptr<Entry<Rec>>>;

template <typename Rec>
void Register(HandlerList<Rec>& registry, const Rec* handler, const char* call) {
  if (handler == nullptr || handler->size < sizeof(Rec) || handler->convert == nullptr)
    cos::BadParameter(call, "no handler, or one without a conversion");
  if (handler->uniqueID[0] == '\0' ||
      std::memchr(handler->uniqueID, '\0', sizeof handler->uniqueID) == nullptr)
    cos::BadParameter(call, "a handler needs a unique identifier");
  if (handler->convFilter.numFileDescs != 0 && handler->convFilter.fileDescs == nullptr)
    cos::BadParameter(call, "file kinds counted but not given");
  Entry<Rec>* entry = nullptr;
  for (auto& existing : registry)
    if (strcasecmp(existing->rec.uniqueID, handler->uniqueID) == 0) entry = existing.get();
  if (entry == nullptr) {
    registry.push_back(std::make_unique<Entry<Rec>>());
    entry = registry.back().get();
  }
  entry->rec = *handler;
  entry->descs.assign(handler->convFilter.fileDescs,
                      handler->convFilter.fileDescs + handler->convFilter.numFileDescs);
  entry->rec.convFilter.fileDescs = entry->descs.empty() ? nullptr : entry->descs.data();
}

template <typename Rec>
Rec* Find(HandlerList<Rec>& registry, const Rec* handler) {
  for (auto& entry : registry)
    if (&entry->rec == handler) return &entry->rec;
  return nullptr;
}

template <typename Rec, typename Proc>
void Enumerate(HandlerList<Rec>& registry, Proc proc, void* data, const char* call) {
  if (proc == nullptr) cos::BadParameter(call, "no procedure");
  // By index: a procedure may register a handler, which may grow the list.
  for (size_t i = 0; i < registry.size(); ++i)
    if (!proc(&registry[i]->rec, data)) return;
}

std::vector<AVFileDescRec> Descs(std::initializer_list<const char*> extensions) {
  std::vector<AVFileDescRec> descs;
  for (const char* extension : extensions) {
    AVFileDescRec desc{};
    std::snprintf(desc.extension, sizeof desc.extension, "%s", extension);
    descs.push_back(desc);
  }
  return descs;
}

template <typename Rec, typename Convert>
void AddBuiltIn(HandlerList<Rec>& registry, const char* id,
                std::initializer_list<const char*> kinds, Convert convert) {
  auto entry = std::make_unique<Entry<Rec>>();
  entry->descs = Descs(kinds);
  entry->rec.size = sizeof(Rec);
  entry->rec.convFilter.fileDescs = entry->descs.data();
  entry->rec.convFilter.numFileDescs = static_cast<ASUns16>(entry->descs.size());
  std::snprintf(entry->rec.uniqueID, sizeof entry->rec.uniqueID, "%s", id);
  entry->rec.canDoSync = true;
  entry->rec.convert = convert;
  registry.push_back(std::move(entry));
}

// ---- Files and programs ----

std::string PathOf(ASPathName path, ASFileSys fileSys, const char* call) {
  if (fileSys != nullptr && fileSys != impl::ASGetDefaultFileSys())
    cos::BadParameter(call, "unknown file system");
  if (path == nullptr || path->path.empty()) cos::BadParameter(call, "no path");
  return std::filesystem::absolute(path->path).lexically_normal().string();
}

std::string ReadWhole(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int error = errno;
    Raise(error == ENOENT ? kASErrFileNotFound : kASErrFileOpen,
          "cannot open \"" + path + "\": " + std::strerror(error));
  }
  const std::string problem = WholeFileProblem(info);
  if (!problem.empty()) Raise(kASErrFileOpen, "\"" + path + "\" " + problem);
  std::ifstream in(path, std::ios::binary);
  if (!in) Raise(kASErrFileOpen, "cannot open \"" + path + "\": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Raise(kASErrFileRead, "cannot read \"" + path + "\"");
  return bytes;
}

// The program's full path; raises, naming it and the handler, when it is not installed.
std::string RequireProgram(const char* program, const char* handler) {
  const CString found = platform::FindProgram(program);
  if (found.empty())
    Raise(kASErrUnsupported, std::string("the converter \"") + handler + "\" needs the program \"" +
                                 program + "\", which is not installed");
  return found;
}

// The caller's cancel, asked while a converter's program runs. A cancel procedure that
// raises ends the program too; its error is raised again once the program is gone.
struct ConverterCancel {
  AVStatusMonitorProcs monitor;
  std::exception_ptr failure;

  static bool Asked(void* data) {
    auto& self = *static_cast<ConverterCancel*>(data);
    try {
      return self.monitor->cancelProc(self.monitor->cancelProcClientData) != 0;
    } catch (...) {
      self.failure = std::current_exception();
      return true;
    }
  }
};

// How a converter's program that gave no result ended, with the limit it met.
std::string ProgramEndText(const platform::ProgramOutcome& outcome) {
  if (!outcome.ended)
    return "did not finish within its time limit of " + std::to_string(kProgramTimeoutMs / 1000) +
           " seconds and was ended";
  if (outcome.signal != 0)
    return "was ended by signal " + std::to_string(outcome.signal) + " (" +
           strsignal(outcome.signal) + ")";
  return "failed (exit status " + std::to_string(outcome.exitStatus) + ")";
}

// Runs a converter's program within the limits; a cancel from `monitor` ends it with all it
// started, and raises the cancel.
void RunOrRaise(const std::vector<CString>& argv, const char* handler,
                AVStatusMonitorProcs monitor = nullptr) {
  platform::ProgramLimits limits;
  limits.memoryBytes = kProgramMemoryBytes;
  ConverterCancel cancel{monitor, nullptr};
  if (monitor != nullptr && monitor->cancelProc != nullptr) {
    limits.cancel = ConverterCancel::Asked;
    limits.cancelData = &cancel;
  }
  const platform::ProgramOutcome outcome = platform::RunProgram(argv, kProgramTimeoutMs, limits);
  if (cancel.failure) std::rethrow_exception(cancel.failure);
  if (outcome.cancelled)
    Raise(kASErrCancelled, std::string("the converter \"") + handler + "\" was cancelled");
  if (!outcome.started)
    Raise(kASErrUnsupported, std::string("the converter \"") + handler + "\" could not start \"" +
                                 argv[0] + "\": " + outcome.failure);
  if (!outcome.ended || outcome.exitStatus != 0) {
    Raise(kASErrGeneral, "the converter \"" + std::string(handler) + "\": \"" + argv[0] + "\" " +
                             ProgramEndText(outcome));
  }
}

// A new empty file of the system's temporary folder with the suffix; its path.
std::string NewTemporaryFile(const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                        "/qsconvert-XXXXXX" + suffix;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemps(buffer.data(), static_cast<int>(std::strlen(suffix)));
  if (fd < 0)
    Raise(kASErrFileWrite, std::string("cannot make a temporary file: ") + std::strerror(errno));
  close(fd);
  return buffer.data();
}

// Removes the file when it goes out of scope, unless it was kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
  ~TemporaryFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return m_path; }
  std::string Keep() { return std::exchange(m_path, std::string()); }

 private:
  std::string m_path;
};

// The PDF a program wrote into the temporary file, opened; the document reads from the
// file while open, so the file goes when the document is closed.
PDDoc OpenConvertedFile(TemporaryFile& output) {
  ASPathName name = NewPathName(output.Path());
  PDDoc doc = nullptr;
  try {
    doc = impl::PDDocOpen(name, nullptr, nullptr, false);
    impl::PDDocRemoveFileWhenClosed(doc, name);
  } catch (...) {
    if (doc != nullptr) impl::PDDocClose(doc);
    impl::ASFileSysReleasePath(nullptr, name);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, name);
  output.Keep();
  return doc;
}

// ---- Text to PDF ----

// True when the bytes are UTF-8 throughout (a decoded U+FFFD must have been written).
bool IsUtf8(const std::string& bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t start = pos;
    if (platform::DecodeUtf8(bytes, pos) == U'\uFFFD' &&
        bytes.compare(start, 3, "\xEF\xBF\xBD") != 0)
      return false;
  }
  return true;
}

// The text of the file as UTF-16: UTF-8 or UTF-16 by its byte-order mark, else UTF-8 when
// it is valid UTF-8, else one character for each byte (Latin-1).
std::u16string DecodeText(const std::string& bytes) {
  const auto starts = [&](const char* mark) { return bytes.rfind(mark, 0) == 0; };
  if (starts("\xEF\xBB\xBF")) return platform::Utf8ToUtf16(bytes.substr(3));
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]);
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b));
    }
    return text;
  }
  if (IsUtf8(bytes)) return platform::Utf8ToUtf16(bytes);
  std::u16string text;
  for (unsigned char c : bytes) text += static_cast<char16_t>(c);
  return text;
}

// The pages of the text: each a list of lines of at most 80 characters. A form feed starts
// a new page; tabs stop every 8 characters; a line end at the very end adds no line.
std::vector<std::vector<std::u16string>> TextPages(const std::u16string& text) {
  std::vector<std::vector<std::u16string>> pages(1);
  const auto put = [&](const std::u16string& line) {
    size_t start = 0;
    do {
      if (pages.back().size() == static_cast<size_t>(kPageLines)) pages.emplace_back();
      pages.back().push_back(line.substr(start, kLineCharacters));
      start += kLineCharacters;
    } while (start < line.size());
  };
  std::u16string line;
  bool pending = false;  // characters or a line end since the last line was put
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      put(line);
      line.clear();
      pending = false;
    } else if (c == u'\f') {
      if (pending) put(line);
      line.clear();
      pending = false;
      pages.emplace_back();
    } else if (c == u'\t') {
      line.append(8 - line.size() % 8, u' ');
      pending = true;
    } else {
      line += c;
      pending = true;
    }
  }
  if (pending) put(line);
  return pages;
}

std::string LiteralWinAnsi(const std::u16string& text) {
  const auto& codes = content::WinAnsiCodes();
  std::string out = "(";
  for (char16_t c : text) {
    const auto found = codes.find(c);
    const char byte = static_cast<char>(found != codes.end() ? found->second : '?');
    if (byte == '(' || byte == ')' || byte == '\\') out += '\\';
    out += byte;
  }
  return out + ")";
}

AVConversionStatus TextToPdf(ASCab, AVConversionFlags, ASPathName inPath, ASFileSys inFileSys,
                             PDDoc* outDoc, AVStatusMonitorProcs, void*) {
  const std::string path = PathOf(inPath, inFileSys, "text-to-pdf");
  const auto pages = TextPages(DecodeText(ReadWhole(path)));
  PDDoc doc = impl::PDDocCreate();
  try {
    PDDocRec& d = pd::Doc(doc, "text-to-pdf");
    QPDF& qpdf = *d.cos->qpdf;
    QPDFObjectHandle font = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    const ASFixedRect letter{0, static_cast<ASFixed>(kPageHeight * 65536),
                             static_cast<ASFixed>(kPageWidth * 65536), 0};
    for (const auto& lines : pages) {
      PDPage page = impl::PDDocCreatePage(doc, impl::PDDocGetNumPages(doc) - 1, letter);
      QPDFObjectHandle dict = pd::Page(page, "text-to-pdf").dict;
      impl::PDPageRelease(page);
      std::string content =
          "BT\n/F1 12 Tf\n12 TL\n10 " + std::to_string(kPageHeight - 32) + " Td\n";
      for (size_t i = 0; i < lines.size(); ++i)
        content += (i == 0 ? "" : "T* ") + LiteralWinAnsi(lines[i]) + " Tj\n";
      content += "ET\n";
      QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
      QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
      fonts.replaceKey("/F1", font);
      resources.replaceKey("/Font", fonts);
      dict.replaceKey("/Resources", resources);
      dict.replaceKey("/Contents", qpdf.newStream(content));
    }
    cos::MarkChanged(*d.cos);
  } catch (...) {
    impl::PDDocClose(doc);
    throw;
  }
  *outDoc = doc;
  return kAVConversionSuccess;
}

// ---- PostScript to PDF (ps2pdf) ----

constexpr const char* kPostScriptId = "com.quillshade.postscript-to-pdf";

AVConversionStatus PostScriptToPdf(ASCab, AVConversionFlags, ASPathName inPath, ASFileSys inFileSys,
                                   PDDoc* outDoc, AVStatusMonitorProcs monitor, void*) {
  const std::string path = PathOf(inPath, inFileSys, kPostScriptId);
  const std::string program = RequireProgram("ps2pdf", kPostScriptId);
  TemporaryFile output(NewTemporaryFile(".pdf"));
  RunOrRaise({program, path, output.Path()}, kPostScriptId, monitor);
  *outDoc = OpenConvertedFile(output);
  return kAVConversionSuccess;
}

// ---- HTML to PDF (weasyprint) ----

constexpr const char* kHtmlId = "com.quillshade.html-to-pdf";
constexpr const char* kHtmlEngine = "weasyprint";

// Run by the engine's own Python interpreter with the input and output paths: renders the
// page through the engine's library with a fetcher that reads only data addresses and
// regular files in the page's own folder and below (links resolved first, so none leads
// out): a page never makes the conversion read the user's other files (an attachment of
// ~/.ssh/id_rsa, a picture of /etc/passwd) or reach out to the network. What it passes
// over is named on the standard error. The current folder is taken off the module path
// first, so that nothing there is imported.
constexpr const char* kHtmlScript =
    "import os, sys\n"
    "sys.path[:] = [p for p in sys.path if p not in ('', '.')]\n"
    "from urllib.parse import unquote, urlsplit\n"
    "from urllib.request import pathname2url\n"
    "from weasyprint import HTML, default_url_fetcher\n"
    "folder = os.path.realpath(os.path.dirname(os.path.abspath(sys.argv[1])))\n"
    "def fetch(url, *args, **kwargs):\n"
    "    parts = urlsplit(url)\n"
    "    scheme = parts.scheme.lower()\n"
    "    if scheme == 'data':\n"
    "        return default_url_fetcher(url, *args, **kwargs)\n"
    "    if scheme == 'file' and parts.netloc in ('', 'localhost'):\n"
    "        path = os.path.realpath(unquote(parts.path))\n"
    "        if os.path.commonpath([folder, path]) == folder and os.path.isfile(path):\n"
    "            return default_url_fetcher('file://' + pathname2url(path), *args, **kwargs)\n"
    "    sys.stderr.write('HTML conversion: \"%s\" is not read (a page reads only files in its '\n"
    "                     'own folder and data: addresses)\\n' % url)\n"
    "    raise ValueError('not read: ' + url)\n"
    "HTML(filename=sys.argv[1], url_fetcher=fetch).write_pdf(sys.argv[2])\n";

// The interpreter named by the "#!" line of the engine's program (the packaged engine is a
// Python script), on an absolute path; empty when the program is no Python script.
std::string EngineInterpreter(const std::string& program) {
  std::ifstream in(program, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line.rfind("#!", 0) != 0) return {};
  std::vector<std::string> words;
  size_t pos = 2;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r", pos);
    if (start == std::string::npos) break;
    const size_t end = line.find_first_of(" \t\r", start);
    words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    pos = end == std::string::npos ? line.size() : end;
  }
  if (words.empty()) return {};
  std::string interpreter = words[0];
  // "#!/usr/bin/env python3": the interpreter env would find.
  if (std::filesystem::path(interpreter).filename() == "env" && words.size() == 2)
    interpreter = platform::FindProgram(words[1]);
  if (interpreter.empty() || interpreter[0] != '/') return {};
  if (std::filesystem::path(interpreter).filename().string().rfind("python", 0) != 0) return {};
  return access(interpreter.c_str(), X_OK) == 0 ? interpreter : std::string();
}

AVConversionStatus HtmlToPdf(ASCab, AVConversionFlags, ASPathName inPath, ASFileSys inFileSys,
                             PDDoc* outDoc, AVStatusMonitorProcs monitor, void*) {
  const std::string path = PathOf(inPath, inFileSys, kHtmlId);
  const std::string program = platform::FindProgram(kHtmlEngine);
  if (program.empty())
    Raise(kASErrUnsupported, std::string("HTML conversion is not available: the converter \"") +
                                 kHtmlId + "\" needs the program \"" + kHtmlEngine +
                                 "\", which is not installed");
  // The engine's own command would read whatever the page names: an engine that is not a
  // Python script is not run.
  const std::string interpreter = EngineInterpreter(program);
  if (interpreter.empty())
    Raise(kASErrUnsupported, std::string("HTML conversion is not available: the converter \"") +
                                 kHtmlId + "\" runs \"" + program +
                                 "\" only as a Python script, so that a page reads no file "
                                 "outside its own folder, and it is not one");
  TemporaryFile output(NewTemporaryFile(".pdf"));
  RunOrRaise({interpreter, "-c", kHtmlScript, path, output.Path()}, kHtmlId, monitor);
  *outDoc = OpenConvertedFile(output);
  return kAVConversionSuccess;
}

// ---- PDF to text (pdftotext) ----

constexpr const char* kPdfToTextId = "com.quillshade.pdf-to-text";

// The text goes to a temporary file beside the target, renamed over it once complete.
AVConversionStatus PdfToText(ASCab, AVConversionFlags, PDDoc inDoc, ASPathName outPath,
                             ASFileSys outFileSys, AVStatusMonitorProcs monitor, void*) {
  const std::string target = PathOf(outPath, outFileSys, kPdfToTextId);
  pd::Doc(inDoc, kPdfToTextId);
  const std::string program = RequireProgram("pdftotext", kPdfToTextId);
  TemporaryFile copy(NewTemporaryFile(".pdf"));
  ASPathName copyName = NewPathName(copy.Path());
  try {
    impl::PDDocSave(inDoc, PDSaveFull | PDSaveCopy, copyName, nullptr);
  } catch (...) {
    impl::ASFileSysReleasePath(nullptr, copyName);
    throw;
  }
  impl::ASFileSysReleasePath(nullptr, copyName);
  std::string written;
  const int fd = CreateTemporaryFor(target, written);
  if (fd < 0) Raise(kASErrFileWrite, "cannot write \"" + target + "\": " + std::strerror(errno));
  close(fd);
  TemporaryFile text(written);
  RunOrRaise({program, "-q", "-enc", "UTF-8", copy.Path(), text.Path()}, kPdfToTextId, monitor);
  const mode_t mask = umask(0);
  umask(mask);
  chmod(text.Path().c_str(), 0666 & ~mask);
  if (rename(text.Path().c_str(), target.c_str()) != 0)
    Raise(kASErrFileWrite, "cannot write \"" + target + "\": " + std::strerror(errno));
  text.Keep();
  return kAVConversionSuccess;
}

// ---- The registries ----

HandlerList<AVConversionToPDFHandlerRec>& ToPdf() {
  static HandlerList<AVConversionToPDFHandlerRec> registry = [] {
    HandlerList<AVConversionToPDFHandlerRec> r;
    AddBuiltIn(r, "com.quillshade.text-to-pdf", {"txt", "text"}, TextToPdf);
    AddBuiltIn(r, kPostScriptId, {"ps", "eps"}, PostScriptToPdf);
    AddBuiltIn(r, kHtmlId, {"htm", "html"}, HtmlToPdf);
    return r;
  }();
  return registry;
}

HandlerList<AVConversionFromPDFHandlerRec>& FromPdf() {
  static HandlerList<AVConversionFromPDFHandlerRec> registry = [] {
    HandlerList<AVConversionFromPDFHandlerRec> r;
    AddBuiltIn(r, kPdfToTextId, {"txt"}, PdfToText);
    return r;
  }();
  return registry;
}

AVStatusMonitorProcs CheckMonitor(AVStatusMonitorProcs monitor, const char* call) {
  if (monitor != nullptr && monitor->size != 0 && monitor->size < sizeof(AVStatusMonitorProcsRec))
    cos::BadParameter(call, "too small a status monitor record");
  return monitor;
}

}  // namespace
}  // namespace qs::host::batch

namespace qs::host::impl {

using batch::CheckMonitor;
using batch::Enumerate;
using batch::Find;
using batch::FromPdf;
using batch::Register;
using batch::ToPdf;

void AVAppRegisterToPDFHandler(AVConversionToPDFHandler handler) {
  Register(ToPdf(), handler, "AVAppRegisterToPDFHandler");
}

void AVAppRegisterFromPDFHandler(AVConversionFromPDFHandler handler) {
  Register(FromPdf(), handler, "AVAppRegisterFromPDFHandler");
}

void AVConversionEnumToPDFConverters(AVConversionToPDFEnumProc proc, void* data) {
  Enumerate(ToPdf(), proc, data, "AVConversionEnumToPDFConverters");
}

void AVConversionEnumFromPDFConverters(AVConversionFromPDFEnumProc proc, void* data) {
  Enumerate(FromPdf(), proc, data, "AVConversionEnumFromPDFConverters");
}

// The new document goes to `outDoc` on success; on any other answer it holds none.
AVConversionStatus AVConversionConvertToPDFWithHandler(AVConversionToPDFHandler handler,
                                                       ASCab settings, AVConversionFlags flags,
                                                       ASPathName inPath, ASFileSys inFileSys,
                                                       PDDoc* outDoc,
                                                       AVStatusMonitorProcs monitor) {
  const char* call = "AVConversionConvertToPDFWithHandler";
  AVConversionToPDFHandlerRec* rec = Find(ToPdf(), handler);
  if (rec == nullptr) cos::BadParameter(call, "not a registered handler");
  if (outDoc == nullptr) cos::BadParameter(call, "nowhere to put the document");
  *outDoc = nullptr;
  PDDoc made = nullptr;
  const AVConversionStatus status = rec->convert(settings, flags, inPath, inFileSys, &made,
                                                 CheckMonitor(monitor, call), rec->clientData);
  if (status == kAVConversionSuccess && made != nullptr) {
    *outDoc = made;
    return status;
  }
  if (made != nullptr) PDDocClose(made);
  return status == kAVConversionSuccess ? kAVConversionFailed : status;
}

AVConversionStatus AVConversionConvertFromPDFWithHandler(AVConversionFromPDFHandler handler,
                                                         ASCab settings, AVConversionFlags flags,
                                                         PDDoc inDoc, ASPathName outPath,
                                                         ASFileSys outFileSys,
                                                         AVStatusMonitorProcs monitor) {
  const char* call = "AVConversionConvertFromPDFWithHandler";
  AVConversionFromPDFHandlerRec* rec = Find(FromPdf(), handler);
  if (rec == nullptr) cos::BadParameter(call, "not a registered handler");
  pd::Doc(inDoc, call);
  return rec->convert(settings, flags, inDoc, outPath, outFileSys, CheckMonitor(monitor, call),
                      rec->clientData);
}

}  // namespace qs::host::impl
