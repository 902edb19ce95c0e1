// The PDFEditWrite calls that make fonts for new text: simple fonts by name (the standard
// 14 fonts, unembedded) and composite fonts made from system fonts (embedded subsets).
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "content/PDEImpl.h"
#include "font/FontStandard14.h"
#include "pdedit/SysFonts.h"
#include "runtime/HostImpl.h"

namespace qs::host::impl {

using namespace qs::host::content;

namespace {

[[noreturn]] void Bad(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

[[noreturn]] void Unsupported(const char* call, const std::string& what) {
  Raise(kASErrUnsupported, std::string(call) + ": " + what);
}

std::string AtomText(ASAtom atom) {
  if (atom == ASAtomNull) return {};
  return ASAtomGetString(atom);
}

EmbeddedFont& EmbeddedOf(PDEFont font, const char* call) {
  if (font == nullptr || font->type != kPDEFont) Bad(call, "not a font");
  EmbeddedFont* embedded = EmbeddedFont::Of(static_cast<PDEFontRec*>(font)->font.get());
  if (embedded == nullptr) Unsupported(call, "only fonts made from system fonts can be embedded");
  return *embedded;
}

void WriteNow(PDEFont font, CosDoc doc, const char* call) {
  if (font == nullptr || font->type != kPDEFont) Bad(call, "not a font");
  auto& rec = *static_cast<PDEFontRec*>(font);
  if (EmbeddedFont::Of(rec.font.get()) == nullptr) {
    // A font made by name (a standard font) is never embedded: nothing to do.
    return;
  }
  CosDocRec& d = cos::Doc(doc, call);
  EmbeddedFont& embedded = EmbeddedOf(font, call);
  embedded.WriteAll(d);
  rec.cos = &d;
  rec.dict = embedded.ObjectFor(d);
}

// One font for each dictionary made by name: a pass that makes the same standard font for
// every text it draws (a code in each of 30,000 areas) holds one font, and the document gets
// one font object for it, not one each. Kept for this thread alone (a font's direct objects
// are not shared between threads) and only while some caller holds the font.
std::shared_ptr<const Font> SharedFont(QPDFObjectHandle dict) {
  thread_local std::map<std::string, std::weak_ptr<const Font>> made;
  std::weak_ptr<const Font>& slot = made[dict.unparse()];
  if (std::shared_ptr<const Font> font = slot.lock()) return font;
  std::shared_ptr<const Font> font = Font::Load(dict);
  slot = font;
  return font;
}

}  // namespace

// A simple font by name: a direct font dictionary, not embedded, measured by the standard
// 14 fonts' metrics (or by the widths given). Font programs and encoding arrays are not
// supported.
PDEFont PDEFontCreate(const PDEFontAttrs* attrs, ASUns32 attrsSize, ASInt32 firstChar,
                      ASInt32 lastChar, const ASInt16* widths, const char* const* encoding,
                      ASAtom encodingBaseName, ASStm fontStm, ASInt32 /*len1*/, ASInt32 /*len2*/,
                      ASInt32 /*len3*/) {
  const char* call = "PDEFontCreate";
  if (attrs == nullptr || attrsSize < offsetof(PDEFontAttrs, encoding) + sizeof(ASAtom))
    Bad(call, "no font attributes");
  const std::string name = AtomText(attrs->name);
  if (name.empty()) Bad(call, "no font name");
  for (char c : name)
    if (c <= ' ' || c >= 127 || std::strchr("()<>[]{}/%#", c) != nullptr)
      Bad(call, "the font name \"" + name + "\" is not a PDF name");
  std::string type = AtomText(attrs->type);
  if (type.empty()) type = "Type1";
  if (type != "Type1" && type != "TrueType")
    Unsupported(call, "fonts of type " + type + " cannot be made by name");
  if (fontStm != nullptr)
    Unsupported(call, "embedding a font program given as a stream is not supported");
  if (encoding != nullptr) Unsupported(call, "encoding arrays (/Differences) are not supported");
  std::string base = AtomText(encodingBaseName);
  if (!base.empty() && base != "WinAnsiEncoding" && base != "MacRomanEncoding" &&
      base != "StandardEncoding") {
    // A zeroed argument means no base encoding, as a zeroed attribute record does.
    if (encodingBaseName != 0) Unsupported(call, "the base encoding " + base + " is not supported");
    base.clear();
  }
  if (widths == nullptr && FindStandard14(name) == nullptr)
    Unsupported(call, "\"" + name + "\" is no standard font and no widths were given");

  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/" + type));
  dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + name));
  if (!base.empty()) dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/" + base));
  if (widths != nullptr) {
    if (firstChar < 0 || lastChar > 255 || firstChar > lastChar)
      Bad(call, "first and last codes out of 0 to 255");
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (ASInt32 c = firstChar; c <= lastChar; ++c)
      array.appendItem(QPDFObjectHandle::newInteger(widths[c - firstChar]));
    dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(firstChar));
    dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(lastChar));
    dict.replaceKey("/Widths", array);
  }
  auto* font = new PDEFontRec;
  font->font = SharedFont(dict);
  font->dict = font->font->Dict();
  return font;
}

// A composite font over a system font (Type0, Identity-H, CIDFontType2 with CID = glyph
// id). It is always embedded as a subset, whatever the flags ask: a font drawn from a
// face installed here must travel with the document, and only the glyphs used go.
PDEFont PDEFontCreateFromSysFontAndEncoding(PDSysFont sysFont, PDSysEncoding encoding,
                                            ASAtom /*useThisName*/, ASUns32 /*createFlags*/) {
  const char* call = "PDEFontCreateFromSysFontAndEncoding";
  if (sysFont == nullptr) Bad(call, "no system font");
  if (encoding == nullptr || encoding->type != kPDESysEncoding) Bad(call, "no system encoding");
  if (static_cast<PDSysEncodingRec*>(encoding)->cmapName != "Identity-H")
    Unsupported(call, "only Identity-H is supported");
  std::shared_ptr<EmbeddedFont> embedded = EmbeddedFont::Create(*sysFont);
  if (!embedded)
    Raise(kASErrUnsupported, std::string(call) + ": the face " + sysFont->file + " cannot be read");
  auto* font = new PDEFontRec;
  font->font = embedded->GetFont();
  font->dict = font->font->Dict();
  return font;
}

// Writes the font's objects into the document now, with every glyph used so far (a font
// made from a system font; a standard font is not embedded and needs nothing).
void PDEFontEmbedNow(PDEFont font, CosDoc doc) { WriteNow(font, doc, "PDEFontEmbedNow"); }

// The same: a font made from a system font is always written as a subset.
void PDEFontSubsetNow(PDEFont font, CosDoc doc) { WriteNow(font, doc, "PDEFontSubsetNow"); }

}  // namespace qs::host::impl
