#include "script/AnnotSummary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <platform/Unicode.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "as/OutputFile.h"
#include "cos/CosImpl.h"
#include "font/FontEncodings.h"
#include "font/FontGlyphNames.h"
#include "runtime/HostImpl.h"

namespace qs::host::script {
namespace {

constexpr double kHeight = 792, kMargin = 54, kSize = 10, kLeading = 13;
constexpr size_t kLineChars = 95;
constexpr int kMaxSummaryNames = 10000;

// UTF-8 text as a PDF string in WinAnsiEncoding (Helvetica's): a character the encoding
// lacks prints as "?", a tab as a blank.
std::string WinAnsiLiteral(const std::string& utf8) {
  const auto& codes = content::WinAnsiCodes();
  std::string out = "(";
  for (char16_t c : qs::platform::Utf8ToUtf16(utf8)) {
    const auto found = codes.find(c == u'\t' ? u' ' : c);
    const unsigned char b = found != codes.end() ? found->second : '?';
    if (b == '(' || b == ')' || b == '\\') out += '\\';
    out += static_cast<char>(b);
  }
  return out + ")";
}

std::string Text(QPDFObjectHandle value) {
  if (value.isString()) return value.getUTF8Value();
  if (value.isName()) return value.getName().substr(1);
  return {};
}

// The text in lines of at most kLineChars characters, broken at blanks where it can be.
void AddWrapped(std::vector<std::string>& lines, const std::string& prefix,
                const std::string& text) {
  std::string line = prefix;
  auto flush = [&] {
    lines.push_back(line);
    line = "    ";
  };
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string rest = text.substr(start, end - start);
    while (qs::platform::Utf8ToUtf16(line + rest).size() > kLineChars) {
      const size_t room = kLineChars > line.size() ? kLineChars - line.size() : 1;
      size_t cut = rest.rfind(' ', room);
      if (cut == std::string::npos || cut == 0) cut = std::min(room, rest.size());
      line += rest.substr(0, cut);
      rest = rest.substr(cut);
      while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      flush();
    }
    line += rest;
    flush();
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

// The lines of the summary: a heading, then per page its annotations (pop-ups, links and
// widgets are no comments).
std::vector<std::string> SummaryLines(PDDocRec& doc, int first, int last) {
  std::vector<std::string> lines;
  const std::string name = std::filesystem::path(doc.path).filename().string();
  lines.push_back("Summary of comments on " +
                  (name.empty() ? std::string("a new document") : name));
  lines.emplace_back();
  const std::vector<QPDFObjectHandle>& pages = pd::Pages(doc);
  int total = 0;
  for (int i = first; i <= last; ++i) {
    QPDFObjectHandle page = pages[i];
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    int number = 0;
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isDictionary()) continue;
      const std::string subtype = Text(annot.getKey("/Subtype"));
      if (subtype == "Popup" || subtype == "Link" || subtype == "Widget") continue;
      if (number == 0) lines.push_back("Page " + std::to_string(i + 1));
      ++number;
      ++total;
      std::string head = "  Number: " + std::to_string(number) + "   Type: " + subtype;
      const std::string author = Text(annot.getKey("/T"));
      if (!author.empty()) head += "   Author: " + author;
      const std::string date = Text(annot.getKey("/M"));
      if (!date.empty()) head += "   Date: " + date;
      AddWrapped(lines, "", head);
      const std::string subject = Text(annot.getKey("/Subj"));
      if (!subject.empty()) AddWrapped(lines, "    Subject: ", subject);
      const std::string contents = Text(annot.getKey("/Contents"));
      if (!contents.empty()) AddWrapped(lines, "    ", contents);
    }
    if (number > 0) lines.emplace_back();
  }
  if (total == 0) lines.push_back("The document has no comments on these pages.");
  return lines;
}

}  // namespace

std::string WriteAnnotSummary(PDDocRec& doc, const std::string& outputPath, int first, int last) {
  const int count = static_cast<int>(pd::Pages(doc).size());
  if (first < 0) first = 0;
  if (last < 0 || last >= count) last = count - 1;
  // The summary beside the document never replaces a file of that name: it takes the first
  // free "<name>_summary_n.pdf".
  const bool besideDocument = outputPath.empty();
  if (besideDocument && doc.path.empty())
    Raise(kASErrBadParameter, "annotation summary: a new document needs an output path");
  const std::vector<std::string> lines = SummaryLines(doc, first, last);

  QPDF summary;
  summary.emptyPDF();
  QPDFObjectHandle font = summary.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFPageDocumentHelper pageHelper(summary);
  const size_t perPage = static_cast<size_t>((kHeight - 2 * kMargin) / kLeading);
  for (size_t start = 0; start < lines.size(); start += perPage) {
    std::string content = "BT /F1 " + std::to_string(static_cast<int>(kSize)) + " Tf " +
                          std::to_string(static_cast<int>(kLeading)) + " TL " +
                          std::to_string(static_cast<int>(kMargin)) + " " +
                          std::to_string(static_cast<int>(kHeight - kMargin)) + " Td\n";
    for (size_t i = start; i < lines.size() && i < start + perPage; ++i)
      content += WinAnsiLiteral(lines[i]) + " Tj T*\n";
    content += "ET\n";
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>");
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&summary, content));
    pageHelper.addPage(QPDFPageObjectHelper(summary.makeIndirectObject(page)), false);
  }
  std::string bytes;
  try {
    QPDFWriter writer(summary);
    writer.setOutputMemory();
    writer.setStaticID(false);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (...) {
    RaiseCurrentException();
  }
  // Written through the host's output file: beside the target and renamed into place, never
  // through a link.
  if (!besideDocument) {
    OutputFile out(outputPath);
    out.Write(bytes.data(), bytes.size());
    out.Commit();
    return outputPath;
  }
  const std::filesystem::path path(doc.path);
  for (int n = 0; n < kMaxSummaryNames; ++n) {
    const std::string name =
        path.stem().string() + "_summary" + (n == 0 ? std::string() : "_" + std::to_string(n));
    const std::string target = (path.parent_path() / (name + ".pdf")).string();
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0) continue;
    OutputFile out(target);
    out.Write(bytes.data(), bytes.size());
    if (out.CommitNew()) return target;
  }
  Raise(kASErrFileWrite, "annotation summary: no free name beside " + doc.path);
}

}  // namespace qs::host::script
