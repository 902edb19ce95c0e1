// Page content: the input is the content stream of a page whose resources hold one of each
// kind the interpreter reads (standard, Type 3 and CID fonts, an image, nested forms, a
// graphics state, colour spaces, a pattern, a shading, marked-content properties). The
// tokenizer reads it on its own; then the page goes through what qshost's "content", "words"
// and "rewrite" run: the content model with its text, the word finder, and a rewrite of the
// page that must read back to the same characters.
#include <cstdint>
#include <string>
#include <vector>

#include "ContentReport.h"
#include "FuzzSupport.h"
#include "cos/ContentTokenizer.h"

namespace {

using qs::fuzz::Broken;
using qs::fuzz::Expect;

// The objects of the page around the content stream (object 4), in order from object 1.
const char* const kObjects[] = {
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R /Contents 4 0 R >>",
    nullptr,  // the content stream
    "<< /Font << /F1 6 0 R /F2 7 0 R /F3 8 0 R /F4 9 0 R >>"
    " /XObject << /Im1 10 0 R /Fm1 11 0 R /Fm2 12 0 R >>"
    " /ExtGState << /GS1 13 0 R >>"
    " /ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS2 [/Pattern /DeviceRGB]"
    " /CS3 [/Separation /Spot /DeviceCMYK 20 0 R] >>"
    " /Pattern << /P1 14 0 R >> /Shading << /Sh1 15 0 R >>"
    " /Properties << /MC1 << /Title (Marked) >> >> >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding"
    " /BaseEncoding /WinAnsiEncoding /Differences [65 /B /C 128 /Euro /fi /germandbls] >> >>",
    "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0]"
    " /CharProcs << /a 16 0 R /b 17 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >>"
    " /FirstChar 97 /LastChar 98 /Widths [1000 800] /Resources << >> >>",
    "<< /Type /Font /Subtype /Type0 /BaseFont /Courier /Encoding /Identity-H"
    " /DescendantFonts [18 0 R] /ToUnicode 19 0 R >>",
    nullptr,  // the image
    nullptr,  // form 1
    nullptr,  // form 2
    "<< /Type /ExtGState /CA 0.5 /ca 0.5 /LW 2 /Font [6 0 R 10] /D [[3 2] 0] >>",
    nullptr,  // the tiling pattern
    "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2"
    " /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
    nullptr,  // glyph a
    nullptr,  // glyph b
    "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Courier /CIDSystemInfo << /Registry (Adobe)"
    " /Ordering (Identity) /Supplement 0 >> /DW 600 /W [1 [500 600] 10 20 700]"
    " /FontDescriptor 21 0 R >>",
    nullptr,  // the CID font's ToUnicode
    "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>",
    "<< /Type /FontDescriptor /FontName /Courier /Flags 32 /FontBBox [0 -200 600 800]"
    " /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
};

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// The page's file with the content stream.
std::string PageFile(const std::string& content) {
  std::vector<std::string> objects;
  for (const char* object : kObjects) objects.emplace_back(object != nullptr ? object : "");
  objects[3] = Stream("", content);
  objects[9] = Stream(
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB"
      " /BitsPerComponent 8",
      std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  objects[10] = Stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources"
      " << /Font << /F1 6 0 R >> >>",
      "BT /F1 12 Tf 10 10 Td (Form text) Tj ET 0 0 50 50 re f");
  objects[11] = Stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Matrix [1 0 0 1 20 20]"
      " /Resources << /XObject << /Fm1 11 0 R /Im1 10 0 R >> >>",
      "q 2 0 0 2 0 0 cm /Fm1 Do Q q 50 0 0 50 100 100 cm /Im1 Do Q");
  objects[13] = Stream(
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10"
      " /YStep 10 /Resources << >>",
      "0 0 5 5 re f");
  objects[15] = Stream("", "1000 0 0 0 750 750 d1 0 0 750 750 re f");
  objects[16] = Stream("", "800 0 d0 0 0 m 750 750 l S");
  objects[18] = Stream("",
                       "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                       "/CMapName /Fuzz def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                       "2 beginbfchar <0001> <0041> <0002> <00660066> endbfchar\n"
                       "1 beginbfrange <0010> <0020> <0061> endbfrange\n"
                       "endcmap CMapName currentdict /CMap defineresource pop end end");
  std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    file += line;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// The characters of qshost content's report, in order: each one's text and whether it draws
// nothing (rendering modes 3 and 7).
struct Character {
  std::string text;
  bool invisible = false;
};

std::vector<Character> CharactersOf(const std::string& json) {
  std::vector<Character> out;
  const std::string prefix = "\n    {\"text\": \"";
  for (size_t at = json.find(prefix); at != std::string::npos; at = json.find(prefix, at + 1)) {
    const size_t from = at + prefix.size();
    const size_t end = json.find("\", \"box\": ", from);
    const size_t line = json.find('\n', from);
    if (end == std::string::npos || line < end)
      Broken("a character of the content report has no box");
    out.push_back({json.substr(from, end - from),
                   json.substr(end, line - end).find("\"invisible\": true") != std::string::npos});
  }
  return out;
}

// The characters of `part` (only its visible ones when `visibleOnly`) stand in `whole` in
// the same order, each with its text and its visibility, with others between them.
bool IsSubsequence(const std::vector<Character>& part, const std::vector<Character>& whole,
                   bool visibleOnly) {
  size_t at = 0;
  for (const Character& c : part) {
    if (visibleOnly && c.invisible) continue;
    while (at < whole.size() && (whole[at].text != c.text || whole[at].invisible != c.invisible))
      ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

std::string Shown(const std::vector<Character>& before, const std::vector<Character>& after) {
  std::string shown;
  for (const auto& list : {before, after}) {
    shown += "\n ";
    for (const Character& c : list) shown += " " + c.text + (c.invisible ? "(invisible)" : "");
  }
  return shown;
}

// The tokenizer alone: every operator and every operand's object.
void Tokenize(std::string_view data) {
  qs::host::content::ContentTokenizer tokenizer(data);
  qs::host::content::ContentOp op;
  size_t last = 0;
  while (tokenizer.Next(op)) {
    Expect(op.begin <= op.end && op.end <= data.size() && op.end >= last,
           "an operator's byte range lies outside the data or runs backwards");
    last = op.end;
    for (const auto& operand : op.operands) op.Object(operand);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content = qs::fuzz::AsText(data, size);
  Tokenize(content);

  namespace report = qs::host::content;
  const std::string page = qs::fuzz::WriteTempFile("page.pdf", PageFile(std::string(content)));
  const std::string rewritten = qs::fuzz::TempFolder() + "/rewritten.pdf";
  std::string before;
  try {
    before = report::ContentJson(page, nullptr, 0, 0);
    report::WordsJson(page, nullptr, 0, 0);
    report::RewriteDocument(page, rewritten, nullptr);
  } catch (const HostError& e) {
    qs::fuzz::ExpectRefusal(e, "reading and rewriting the page");
    return 0;
  }
  std::string after;
  try {
    after = report::ContentJson(rewritten, nullptr, 0, 0);
  } catch (const HostError& e) {
    Broken("the rewritten page cannot be read: " + qs::fuzz::Describe(e));
  }
  // Content that was read and written back unchanged keeps every character, in order and
  // drawn or not as it was, and shows nothing new. (A text that sets a clip is written twice, as
  // what it draws and as the clip: its characters may come back once more, drawing nothing.)
  const std::vector<Character> was = CharactersOf(before);
  const std::vector<Character> is = CharactersOf(after);
  if (!IsSubsequence(was, is, false))
    Broken("the rewritten page lost characters of the page read:" + Shown(was, is));
  if (!IsSubsequence(is, was, true))
    Broken("the rewritten page shows characters the page read did not hold:" + Shown(was, is));
  return 0;
}
