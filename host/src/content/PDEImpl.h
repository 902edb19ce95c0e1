#pragma once
// The element tree of the page content model: the host objects behind PDEContent,
// PDEElement and the other PDFEdit handles. Each object counts its references; a content
// holds one reference on each of its elements.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <host/PDETypes.h>

#include "content/ContentConsumer.h"
#include "cos/CosImpl.h"

namespace qs::host::content {
class DocContent;
}

struct PDEObjectRec {
  explicit PDEObjectRec(PDEType t) : type(t) { ++Live(); }
  virtual ~PDEObjectRec() { --Live(); }
  PDEObjectRec(const PDEObjectRec& other) : refs(other.refs), type(other.type) { ++Live(); }
  ASInt32 refs = 1;
  PDEType type;
  // The number of objects alive (HostContentObjectCount).
  static std::atomic<ASUns32>& Live() {
    static std::atomic<ASUns32> live{0};
    return live;
  }
};

struct PDEContentRec;
struct PDEClipRec;

// An element: what it draws with (its full graphics state, clip included).
struct PDEElementRec : PDEObjectRec {
  using PDEObjectRec::PDEObjectRec;
  qs::host::content::GraphicsState gs;
  // The document it was read from; not owned (the document's state owns the elements).
  std::weak_ptr<qs::host::content::DocContent> doc;
  PDEClipRec* clipObject = nullptr;  // made on demand by PDEElementGetClip, owned
  bool edited = false;               // a write call changed it
  ~PDEElementRec() override;
  PDEElementRec(const PDEElementRec& other);
  // A deep copy with one reference.
  virtual PDEElementRec* Clone() const = 0;
};

struct PDEContentRec : PDEObjectRec {
  PDEContentRec() : PDEObjectRec(kPDEContent) {}
  ~PDEContentRec() override;
  std::vector<PDEElementRec*> elems;                         // one reference each
  QPDFObjectHandle resources = QPDFObjectHandle::newNull();  // the resources it was read with
  QPDFObjectHandle formDict =
      QPDFObjectHandle::newNull();  // the form XObject it was read from (form content)
  // The form XObjects it was read from, outermost first (empty for a page's content).
  std::vector<QPDFObjGen> forms;
  // Read as empty because its form closes a cycle or nests deeper than kPDEMaxFormDepth:
  // what the form draws is given up, and a form rewritten around it draws nothing there.
  bool cut = false;
  bool changed = false;  // elements were added, removed or edited
};

struct PDETextRec : PDEElementRec {
  struct Glyph {
    qs::host::content::FontChar ch;
    qs::host::content::Point offset;  // from the run's text matrix, unscaled text space
  };
  struct Run {
    Run() = default;
    Run(const Run&) = default;
    Run& operator=(const Run&) = default;
    // Moved, never copied, when the list of runs grows.
    Run(Run&&) noexcept = default;
    Run& operator=(Run&&) noexcept = default;
    qs::host::content::GraphicsState gs;  // the text state inside, the ctm shared
    qs::host::content::Matrix tm;         // the text matrix at the run's origin
    std::vector<Glyph> glyphs;
    PDEObjectRec* fontObject = nullptr;  // the PDEFont handed out for it, owned
  };
  PDETextRec() : PDEElementRec(kPDEText) {}
  ~PDETextRec() override;
  PDETextRec(const PDETextRec& other);
  PDEElementRec* Clone() const override { return new PDETextRec(*this); }
  std::vector<Run> runs;
  // The clip step its text object's glyphs in rendering modes 4 to 7 made (shared with
  // the elements drawn after it); null when there is none.
  std::shared_ptr<qs::host::content::ClipNode> clipMade;
};

struct PDEPathRec : PDEElementRec {
  PDEPathRec() : PDEElementRec(kPDEPath) {}
  PDEElementRec* Clone() const override { return new PDEPathRec(*this); }
  qs::host::content::PathData path;
  std::string paint;  // S s f F f* B B* b b* n
};

struct PDEImageRec : PDEElementRec {
  PDEImageRec() : PDEElementRec(kPDEImage) {}
  PDEElementRec* Clone() const override { return new PDEImageRec(*this); }
  qs::host::content::Resource xobject;  // empty name: inline
  QPDFObjectHandle inlineDict = QPDFObjectHandle::newNull();
  std::string inlineData;
  qs::host::content::Resource inlineColorSpace;
};

struct PDEFormRec : PDEElementRec {
  PDEFormRec() : PDEElementRec(kPDEForm) {}
  ~PDEFormRec() override;
  PDEFormRec(const PDEFormRec& other);
  PDEElementRec* Clone() const override { return new PDEFormRec(*this); }
  qs::host::content::Resource xobject;
  qs::host::content::Matrix formMatrix;
  PDEContentRec* content = nullptr;  // read on first PDEFormGetContent; one reference
  // The form XObjects whose content holds this element, outermost first.
  std::vector<QPDFObjGen> within;
};

struct PDEContainerRec : PDEElementRec {
  PDEContainerRec() : PDEElementRec(kPDEContainer) {}
  ~PDEContainerRec() override;
  PDEContainerRec(const PDEContainerRec& other);
  PDEElementRec* Clone() const override { return new PDEContainerRec(*this); }
  qs::host::content::MarkedEvent marked;
  PDEContentRec* content = nullptr;  // one reference
};

struct PDEGroupRec : PDEElementRec {
  PDEGroupRec() : PDEElementRec(kPDEGroup) {}
  ~PDEGroupRec() override;
  PDEGroupRec(const PDEGroupRec& other);
  PDEElementRec* Clone() const override { return new PDEGroupRec(*this); }
  PDEContentRec* content = nullptr;  // one reference
};

// sh, a Do of another kind of XObject, MP/DP and operators kept as written.
struct PDEOtherRec : PDEElementRec {
  explicit PDEOtherRec(PDEType t) : PDEElementRec(t) {}
  PDEElementRec* Clone() const override { return new PDEOtherRec(*this); }
  qs::host::content::Resource resource;   // sh, Do
  qs::host::content::MarkedEvent marked;  // MP, DP
  std::string op;
  std::vector<QPDFObjectHandle> operands;  // kept operators
};

// The clip of one element: the steps of its clipping path, outermost first.
struct PDEClipRec : PDEObjectRec {
  PDEClipRec() : PDEObjectRec(kPDEClip) {}
  PDEElementRec* owner = nullptr;
};

struct PDEFontRec : PDEObjectRec {
  PDEFontRec() : PDEObjectRec(kPDEFont) {}
  std::shared_ptr<const qs::host::content::Font> font;
  QPDFObjectHandle dict = QPDFObjectHandle::newNull();
  CosDocRec* cos = nullptr;
};

namespace qs::host::content {

// A handle checked for its kind; raises kASErrBadParameter for null or another kind.
PDEContentRec& ContentOf(PDEObject object, const char* call);
PDEElementRec& ElementOf(PDEObject object, const char* call);
PDETextRec& TextOf(PDEObject object, const char* call);

void Acquire(PDEObjectRec* object);
void Release(PDEObjectRec* object);

// The element's box in the user space of its content; invalid when it draws nothing.
Rect ElementBox(PDEElementRec& element);
// The element's matrix: the CTM it draws with (forms: their /Matrix applied first; text
// and containers: the identity).
Matrix ElementMatrix(PDEElementRec& element);
void SetElementMatrix(PDEElementRec& element, const Matrix& m);

// A glyph of a run laid out again through the one layout routine.
struct PlacedChar {
  const PDETextRec::Run* run;
  const PDETextRec::Glyph* glyph;
  int runIndex;
};
Rect GlyphBox(const PDETextRec::Run& run, const PDETextRec::Glyph& glyph);
Rect RunBox(const PDETextRec::Run& run);
// The run and glyph of an element-wide character index; raises for one out of range.
PlacedChar CharAt(PDETextRec& text, ASInt32 index, const char* call);

// Writes content into a new content stream of `doc` with the resources it uses; forms
// whose content was read are written as new form XObjects (so a form that other pages
// share never changes). Fonts made from system fonts get their objects in `doc` (see
// SysFonts.h).
struct WrittenContent {
  QPDFObjectHandle stream = QPDFObjectHandle::newNull();     // a new indirect stream
  QPDFObjectHandle resources = QPDFObjectHandle::newNull();  // a new direct dictionary
};
WrittenContent WriteContent(PDEContentRec& content, CosDocRec& doc);
// Whether anything in the content (forms, containers and groups included) was edited.
bool ContentEdited(PDEContentRec& content);

}  // namespace qs::host::content
