#include "render/PageRender.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <platform/FontconfigExit.h>
#include <platform/Modules.h>
#include <platform/Unicode.h>

#include "as/OutputFile.h"
#include "content/PageContent.h"
#include "cos/CosImpl.h"
#include "pd/PDImpl.h"
#include "render/BoundedCopy.h"
#include "render/DrawingNesting.h"
#include "render/OnePageCopier.h"
#include "render/RenderModule.h"
#include "runtime/ContentGeometry.h"
#include "runtime/HostImpl.h"

namespace qs::host::render {
namespace {

using content::FromFixed;

constexpr int kMaxTreeDepth = 64;

// A key of the page or, for the inheritable ones, of its nearest ancestor that has it.
QPDFObjectHandle Inherited(QPDFObjectHandle page, const std::string& key) {
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
    if (node.hasKey(key)) return node.getKey(key);
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

// What a one-page copy is made of: the copy, what fills it, and the document it copies.
struct PageCopy {
  explicit PageCopy(CosDocRec& doc) : copier(one), from(doc) { one.emptyPDF(); }
  QPDF one;
  OnePageCopier copier;
  CosDocRec& from;
};

// `value` of the document as a value of the copy (render/OnePageCopier.h): annotations whose
// appearance is still owed and that it reaches are drawn first.
QPDFObjectHandle CopyValue(PageCopy& copy, QPDFObjectHandle value) {
  cos::DrawReachableUndrawn(copy.from, value);
  return copy.copier.Copy(value);
}

// The kinds of resources content draws with. A page's /Resources (its own or inherited) are
// copied by these keys alone: whatever else the dictionary holds (when it is not resources at
// all, say the page tree's node) does not come along.
constexpr const char* kResourceKinds[] = {"/ExtGState", "/ColorSpace", "/Pattern", "/Shading",
                                          "/XObject",   "/Font",       "/ProcSet", "/Properties"};

QPDFObjectHandle CopyResources(PageCopy& copy, QPDFObjectHandle resources) {
  QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
  if (!resources.isDictionary()) return out;
  for (const char* kind : kResourceKinds) {
    QPDFObjectHandle value = resources.getKey(kind);
    if (value.isDictionary() || value.isArray()) out.replaceKey(kind, CopyValue(copy, value));
  }
  return out;
}

// The media box of a page as (left, bottom, right, top), normalised; Letter when missing.
void MediaBox(QPDFObjectHandle page, double box[4]) {
  QPDFObjectHandle media = Inherited(page, "/MediaBox");
  double v[4] = {0, 0, 612, 792};
  if (media.isArray() && media.getArrayNItems() == 4) {
    for (int k = 0; k < 4; ++k)
      if (media.getArrayItem(k).isNumber()) v[k] = media.getArrayItem(k).getNumericValue();
  }
  box[0] = std::min(v[0], v[2]);
  box[1] = std::min(v[1], v[3]);
  box[2] = std::max(v[0], v[2]);
  box[3] = std::max(v[1], v[3]);
}

// `count` finite numbers of an array of that many; false when it is no such array.
bool ReadNumbers(QPDFObjectHandle array, int count, double* out) {
  if (!array.isArray() || array.getArrayNItems() != count) return false;
  for (int k = 0; k < count; ++k)
    if (!array.getArrayItem(k).getValueAsNumber(out[k]) || !std::isfinite(out[k])) return false;
  return true;
}

// The flags that keep an annotation off the screen: Hidden and NoView.
constexpr long long kNotShownFlags = 2 | 32;

// The normal appearance that shows the annotation: /AP /N when it is a stream, else the
// stream of /AP /N that /AS names; null when there is none.
QPDFObjectHandle NormalAppearance(QPDFObjectHandle annot) {
  QPDFObjectHandle ap = annot.getKey("/AP");
  QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
  if (normal.isStream()) return normal;
  QPDFObjectHandle state = annot.getKey("/AS");
  if (!normal.isDictionary() || !state.isName()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle chosen = normal.getKey(state.getName());
  return chosen.isStream() ? chosen : QPDFObjectHandle::newNull();
}

// An appearance of another file as a form of `to`: its data as stored (with its filters)
// and the keys a form draws with.
QPDFObjectHandle CopyForm(PageCopy& to, QPDFObjectHandle form) {
  QPDFObjectHandle from = form.getDict();
  std::shared_ptr<Buffer> data = form.getRawStreamData();
  QPDFObjectHandle copy = to.one.newStream();
  copy.replaceStreamData(
      std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()),
      CopyValue(to, from.getKey("/Filter")), CopyValue(to, from.getKey("/DecodeParms")));
  QPDFObjectHandle dict = copy.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", CopyValue(to, from.getKey("/BBox")));
  if (from.getKey("/Matrix").isArray())
    dict.replaceKey("/Matrix", CopyValue(to, from.getKey("/Matrix")));
  dict.replaceKey("/Resources", CopyResources(to, from.getKey("/Resources")));
  QPDFObjectHandle group = from.getKey("/Group");
  if (group.isDictionary()) dict.replaceKey("/Group", CopyValue(to, group));
  return copy;
}

// Where an appearance goes (ISO 32000-1, 12.5.5): the matrix that maps its bounding box, as
// its own matrix turns it, onto the annotation's rectangle; false when either encloses
// nothing.
bool FitToRect(const double bbox[4], const double matrix[6], const double rect[4], double fit[6]) {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const double x : {bbox[0], bbox[2]}) {
    for (const double y : {bbox[1], bbox[3]}) {
      const double u = matrix[0] * x + matrix[2] * y + matrix[4];
      const double v = matrix[1] * x + matrix[3] * y + matrix[5];
      minX = std::min(minX, u), maxX = std::max(maxX, u);
      minY = std::min(minY, v), maxY = std::max(maxY, v);
    }
  }
  const double left = std::min(rect[0], rect[2]), right = std::max(rect[0], rect[2]);
  const double bottom = std::min(rect[1], rect[3]), top = std::max(rect[1], rect[3]);
  if (!(maxX - minX > 1e-9) || !(maxY - minY > 1e-9) || !(right - left > 0) || !(top - bottom > 0))
    return false;
  const double sx = (right - left) / (maxX - minX);
  const double sy = (top - bottom) / (maxY - minY);
  const double values[6] = {sx, 0, 0, sy, left - minX * sx, bottom - minY * sy};
  for (int k = 0; k < 6; ++k) {
    if (!std::isfinite(values[k])) return false;
    fit[k] = values[k];
  }
  return true;
}

// A one-page file of the page dictionary's keys and content, written out.
std::string WriteOnePage(QPDF& one, QPDFObjectHandle dict) {
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  one.addPage(one.makeIndirectObject(dict), false);
  QPDFWriter writer(one);
  writer.setOutputMemory();
  // Streams go through as they are: no decoding, no compressing.
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setStaticID(true);
  writer.write();
  std::shared_ptr<Buffer> buffer(writer.getBuffer());
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

QPDFObjectHandle MediaBoxArray(const double media[4]) {
  return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
      QPDFObjectHandle::newReal(media[0], 4), QPDFObjectHandle::newReal(media[1], 4),
      QPDFObjectHandle::newReal(media[2], 4), QPDFObjectHandle::newReal(media[3], 4)});
}

const RenderTable* LoadRenderer(std::string& error) {
  // fontconfig, which poppler and cairo load fonts through, is shut down at exit so that its
  // caches are not left behind, after poppler has let go of its faces: registered before the
  // module is loaded, so that what poppler keeps for the process is released first. cairo's
  // own static data stays: poppler keeps font faces in a process-wide engine of its own, and
  // resetting cairo under it fails cairo's checks.
  qs::platform::ReleaseBeforeFontconfigExit([] {});
  qs::platform::KeepCairoAtExit();
  void* module = qs::platform::LoadModuleBeside(reinterpret_cast<const void*>(&LoadRenderer),
                                                QS_RENDER_MODULE_FILE, error);
  if (module == nullptr) return nullptr;
  // Loaded for the process's life.
  const auto entry =
      reinterpret_cast<QsRenderModuleTableProc>(dlsym(module, QS_RENDER_MODULE_ENTRY));
  const RenderTable* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->size != sizeof(RenderTable)) {
    error = QS_RENDER_MODULE_FILE ": not a render module of this build";
    return nullptr;
  }
  return table;
}

// The render module, loaded once (thread-safe); raises when it cannot be loaded.
const RenderTable& Renderer() {
  static std::string error;
  static const RenderTable* const table = LoadRenderer(error);
  if (table == nullptr) Raise(kASErrInternal, "the page renderer cannot be loaded: " + error);
  return *table;
}

// A copy read for its text only: poppler's text extraction asks for no images (it never
// draws an image XObject, nor reads its samples), so their data is left out of the copy and
// is neither read from the document, bounded nor written. Their dictionaries stay.
void LeaveOutImageSamples(QPDF& one) {
  for (QPDFObjectHandle object : one.getAllObjects()) {
    if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
      continue;
    object.replaceStreamData(std::string(), QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
  }
}

// The warnings of drawing the page `p` go to the document's, once each: the page is drawn
// again and again.
void Warn(PDPageRec& p, const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  auto doc = content::DocContent::Of(*p.doc->cos);
  for (const std::string& w : warnings)
    if (std::find(doc->Warnings().begin(), doc->Warnings().end(), w) == doc->Warnings().end())
      doc->Warn(w);
}

// What of the document the copy of the page `p` draws as nothing, its content drawing with
// `resources` (render/DrawingNesting.h).
void BoundNesting(PageCopy& copy, QPDFObjectHandle resources, PDPageRec& p) {
  std::vector<std::string> warnings;
  copy.copier.DrawNothing(DrawingNesting::Find(resources, content::PageName(p.dict), warnings));
  Warn(p, warnings);
}

// Completes the copy of the page `p` (without its images' samples when it is read for its
// text alone) and bounds the streams it hands the renderer (render/BoundedCopy.h).
void Bound(PageCopy& copy, PDPageRec& p, bool forText) {
  copy.copier.Finish();
  if (forText) LeaveOutImageSamples(copy.one);
  std::vector<std::string> warnings;
  BoundCopy(copy.one, content::PageName(p.dict), warnings);
  Warn(p, warnings);
}

}  // namespace

std::uint64_t& PageRender::TextReads() {
  static std::uint64_t reads = 0;
  return reads;
}

std::string PageRender::OnePagePdf(PDPage page, bool forText) {
  PDPageRec& p = pd::Page(page, "PDPageDrawContentsToWindow");
  try {
    PageCopy copy(*p.doc->cos);
    // What the page draws with, and nothing else: its content, its resources, its media
    // box and its transparency group. Its other keys may name anything in the document
    // (the page tree itself among them); none of them changes what the content draws.
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    double media[4];
    MediaBox(p.dict, media);
    dict.replaceKey("/MediaBox", MediaBoxArray(media));
    QPDFObjectHandle own = content::PageResources(p.dict);
    BoundNesting(copy, own, p);
    dict.replaceKey("/Resources", CopyResources(copy, own));
    QPDFObjectHandle contents = p.dict.getKey("/Contents");
    if (contents.isStream()) {
      dict.replaceKey("/Contents", CopyValue(copy, contents));
    } else if (contents.isArray()) {
      QPDFObjectHandle streams = QPDFObjectHandle::newArray();
      for (QPDFObjectHandle item : contents.aitems())
        if (item.isStream()) streams.appendItem(CopyValue(copy, item));
      dict.replaceKey("/Contents", streams);
    }
    QPDFObjectHandle group = p.dict.getKey("/Group");
    if (group.isDictionary()) dict.replaceKey("/Group", CopyValue(copy, group));
    Bound(copy, p, forText);
    return WriteOnePage(copy.one, dict);
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    RethrowIfFatal();
    Raise(kPDErrDamaged, std::string("the page cannot be drawn: ") + e.what());
  }
}

std::string PageRender::AppearancesPdf(PDPage page, bool forText) {
  PDPageRec& p = pd::Page(page, "DrawPageView");
  try {
    QPDFObjectHandle annots = p.dict.getKey("/Annots");
    if (!annots.isArray()) return {};
    PageCopy copy(*p.doc->cos);
    // The appearances drawn, by the names the page's content gives them.
    QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
    std::string drawing;
    int count = 0;
    for (QPDFObjectHandle annot : annots.aitems()) {
      // A box or text markup is drawn when its appearance is first needed: now.
      cos::DrawIfUndrawn(*p.doc->cos, annot);
      if (!annot.isDictionary()) continue;
      QPDFObjectHandle subtype = annot.getKey("/Subtype");
      if (subtype.isName() && subtype.getName() == "/Popup") continue;
      QPDFObjectHandle flags = annot.getKey("/F");
      if (flags.isInteger() && (flags.getIntValue() & kNotShownFlags) != 0) continue;
      QPDFObjectHandle form = NormalAppearance(annot);
      if (!form.isStream()) continue;
      double rect[4];
      double bbox[4];
      double matrix[6] = {1, 0, 0, 1, 0, 0};
      double fit[6];
      QPDFObjectHandle formMatrix = form.getDict().getKey("/Matrix");
      if (!ReadNumbers(annot.getKey("/Rect"), 4, rect) ||
          !ReadNumbers(form.getDict().getKey("/BBox"), 4, bbox) ||
          (formMatrix.isArray() && !ReadNumbers(formMatrix, 6, matrix)) ||
          !FitToRect(bbox, matrix, rect, fit))
        continue;
      const std::string name = "/A" + std::to_string(count++);
      appearances.replaceKey(name, form);
      drawing += "q";
      for (const double v : fit) drawing += " " + QPDFObjectHandle::newReal(v, 9, true).unparse();
      drawing += " cm " + name + " Do Q\n";
    }
    if (count == 0) return {};
    QPDFObjectHandle named = QPDFObjectHandle::newDictionary();
    named.replaceKey("/XObject", appearances);
    BoundNesting(copy, named, p);
    QPDFObjectHandle forms = QPDFObjectHandle::newDictionary();
    for (auto& [name, form] : appearances.ditems()) forms.replaceKey(name, CopyForm(copy, form));
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    double media[4];
    MediaBox(p.dict, media);
    dict.replaceKey("/MediaBox", MediaBoxArray(media));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", forms);
    dict.replaceKey("/Resources", resources);
    dict.replaceKey("/Contents", copy.one.newStream(drawing));
    Bound(copy, p, forText);
    return WriteOnePage(copy.one, dict);
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    RethrowIfFatal();
    Raise(kPDErrDamaged, std::string("the page's annotations cannot be drawn: ") + e.what());
  }
}

void PageRender::DrawAsShown(PDPage page, HDC dc, const double matrix[6], const double clip[4]) {
  // Both files are made before anything is drawn: a page that cannot be read leaves the
  // bitmap as it was.
  const std::string content = OnePagePdf(page);
  const std::string appearances = AppearancesPdf(page);
  RenderOutcome outcome = Render(page, dc, matrix, clip, nullptr, &content);
  if (outcome.error != 0) Raise(outcome.error, outcome.message);
  if (appearances.empty()) return;
  outcome = Render(page, dc, matrix, clip, nullptr, &appearances);
  if (outcome.error != 0) Raise(outcome.error, outcome.message);
}

void PageRender::Draw(PDPage page, HDC dc, const ASFixedMatrix& matrix,
                      const ASFixedRect* updateRect) {
  const double m[6] = {FromFixed(matrix.a), FromFixed(matrix.b), FromFixed(matrix.c),
                       FromFixed(matrix.d), FromFixed(matrix.h), FromFixed(matrix.v)};
  double clip[4] = {};
  if (updateRect != nullptr) {
    clip[0] = FromFixed(updateRect->left);
    clip[1] = FromFixed(updateRect->top);
    clip[2] = FromFixed(updateRect->right);
    clip[3] = FromFixed(updateRect->bottom);
  }
  const RenderOutcome outcome =
      Render(page, dc, m, updateRect != nullptr ? clip : nullptr, nullptr);
  if (outcome.error != 0) Raise(outcome.error, outcome.message);
}

RenderOutcome PageRender::Render(PDPage page, HDC dc, const double matrix[6], const double* clip,
                                 const PngSink* png, const std::string* pdf) {
  const RenderTable& renderer = Renderer();
  const std::string own = pdf == nullptr ? OnePagePdf(page) : std::string();
  if (pdf == nullptr) pdf = &own;
  double media[4];
  MediaBox(pd::Page(page, "PDPageDrawContentsToWindow").dict, media);
  RenderOutcome outcome;
  renderer.draw(dc, pdf->data(), pdf->size(), media, matrix, clip, png, &outcome);
  return outcome;
}

namespace {

// The text extraction's reading of a one-page copy: what ReadText gives, or why it failed.
struct TextReading {
  PageRender::ReaderText read;
  RenderOutcome outcome;
};

// Reads the text of the one-page copy `pdf` whose media box is `media`. Touches no document
// of the host and raises nothing: it runs in a thread of its own when read ahead.
TextReading ExtractText(const RenderTable& renderer, const std::string& pdf,
                        const std::array<double, 4>& media) {
  TextReading reading;
  struct Taking {
    PageRender::ReaderText* read;
    const double* media;
  } taking{&reading.read, media.data()};
  TextSink sink{};
  sink.data = &taking;
  sink.take = [](void* data, const char* utf8, std::size_t length, const double* boxes,
                 std::size_t count) -> bool {
    auto& t = *static_cast<Taking*>(data);
    try {
      // A unit for each character at least, in one block each.
      t.read->text.reserve(count);
      t.read->boxes.reserve(count);
      // Each character of the UTF-8 text has its box; its UTF-16 units share it. poppler's
      // boxes run from the media box's top-left corner, y down.
      std::size_t at = 0, character = 0;
      while (at < length && character < count) {
        const std::size_t start = at;
        const char32_t c = platform::DecodeUtf8(std::string_view(utf8, length), at);
        if (at == start) break;
        const double* b = boxes + 4 * character++;
        const ASFixedRect box{content::ToFixed(t.media[0] + std::min(b[0], b[2])),
                              content::ToFixed(t.media[3] - std::min(b[1], b[3])),
                              content::ToFixed(t.media[0] + std::max(b[0], b[2])),
                              content::ToFixed(t.media[3] - std::max(b[1], b[3]))};
        const std::size_t before = t.read->text.size();
        platform::AppendUtf16(t.read->text, c);
        t.read->boxes.insert(t.read->boxes.end(), t.read->text.size() - before, box);
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  try {
    renderer.text(pdf.data(), pdf.size(), &sink, &reading.outcome);
  } catch (const std::bad_alloc&) {
    reading = TextReading{};
    reading.outcome.error = kASErrNoMemory;
    std::snprintf(reading.outcome.message, sizeof reading.outcome.message, "%s",
                  "the page's text cannot be kept: out of memory");
  }
  return reading;
}

// A reading of a page's text started ahead (PageRender::ReadTextAhead), in a thread of its
// own: which document and page it is of, the copy it reads and, when done, what it read.
// One at most is pending, for the whole process.
struct TextAhead {
  const CosDocRec* doc = nullptr;
  QPDFObjGen page;
  bool appearances = false;
  std::string pdf;
  std::future<TextReading> reading;
};

std::mutex& TextAheadMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<TextAhead>& PendingTextAhead() {
  static std::optional<TextAhead> pending;
  return pending;
}

// The pending reading, taken out of its place (its thread may still run); none when there is
// none.
std::optional<TextAhead> TakeTextAhead() {
  const std::lock_guard<std::mutex> lock(TextAheadMutex());
  std::optional<TextAhead> taken = std::move(PendingTextAhead());
  PendingTextAhead().reset();
  return taken;
}

// What a one-page copy of the page is read from: its content's or its annotations'.
std::string TextPdf(PDPage page, bool appearances) {
  return appearances ? PageRender::AppearancesPdf(page, true) : PageRender::OnePagePdf(page, true);
}

}  // namespace

void PageRender::ReadTextAhead(PDPage page, bool appearances) {
  PDPageRec& p = pd::Page(page, "PDPageReadRendererTextAhead");
  // One reading ahead at a time: an earlier one nobody took is waited for and dropped.
  if (std::optional<TextAhead> earlier = TakeTextAhead(); earlier && earlier->reading.valid())
    earlier->reading.wait();
  const RenderTable& renderer = Renderer();  // loaded here, never in the reading's thread
  TextAhead ahead;
  ahead.doc = p.doc->cos;
  ahead.page = p.dict.getObjGen();
  ahead.appearances = appearances;
  ahead.pdf = TextPdf(page, appearances);
  if (ahead.pdf.empty()) return;
  std::array<double, 4> media{};
  MediaBox(p.dict, media.data());
  ++TextReads();
  ahead.reading = std::async(std::launch::async, [&renderer, pdf = ahead.pdf, media] {
    return ExtractText(renderer, pdf, media);
  });
  const std::lock_guard<std::mutex> lock(TextAheadMutex());
  PendingTextAhead() = std::move(ahead);
}

PageRender::ReaderText PageRender::ReadText(PDPage page, bool appearances) {
  PDPageRec& p = pd::Page(page, "PDPageEnumRendererText");
  const RenderTable& renderer = Renderer();
  std::optional<TextAhead> ahead = TakeTextAhead();
  const std::string pdf = TextPdf(page, appearances);
  std::array<double, 4> media{};
  MediaBox(p.dict, media.data());
  TextReading reading;
  // The reading ahead of this very copy (the page unchanged since) is the reading; any other
  // is waited for and dropped.
  if (ahead && ahead->reading.valid() && ahead->doc == p.doc->cos &&
      ahead->page == p.dict.getObjGen() && ahead->appearances == appearances && ahead->pdf == pdf) {
    reading = ahead->reading.get();
  } else {
    if (ahead && ahead->reading.valid()) ahead->reading.wait();
    if (pdf.empty()) return ReaderText{};
    ++TextReads();
    reading = ExtractText(renderer, pdf, media);
  }
  if (reading.outcome.error != 0) Raise(reading.outcome.error, reading.outcome.message);
  return std::move(reading.read);
}

void PageRender::DisplayMatrix(PDPage page, double s, double m[6], double& width, double& height) {
  ASFixedRect crop{};
  impl::PDPageGetCropBox(page, &crop);
  const double x0 = FromFixed(std::min(crop.left, crop.right));
  const double x1 = FromFixed(std::max(crop.left, crop.right));
  const double y0 = FromFixed(std::min(crop.top, crop.bottom));
  const double y1 = FromFixed(std::max(crop.top, crop.bottom));
  const int rotate = ((impl::PDPageGetRotate(page) % 360) + 360) % 360;
  const bool sideways = rotate == 90 || rotate == 270;
  width = sideways ? y1 - y0 : x1 - x0;
  height = sideways ? x1 - x0 : y1 - y0;
  // User space to pixels, the crop box's displayed top-left corner at the origin.
  switch (rotate) {
    case 90:
      m[0] = 0, m[1] = s, m[2] = s, m[3] = 0, m[4] = -s * y0, m[5] = -s * x0;
      break;
    case 180:
      m[0] = -s, m[1] = 0, m[2] = 0, m[3] = s, m[4] = s * x1, m[5] = -s * y0;
      break;
    case 270:
      m[0] = 0, m[1] = -s, m[2] = -s, m[3] = 0, m[4] = s * y1, m[5] = s * x1;
      break;
    default:
      m[0] = s, m[1] = 0, m[2] = 0, m[3] = -s, m[4] = -s * x0, m[5] = s * y1;
  }
}

void PageRender::PrintPage(PDPage page, HDC dc) {
  const double paperWidth = GetDeviceCaps(dc, HORZRES);
  const double paperHeight = GetDeviceCaps(dc, VERTRES);
  double m[6];
  double width = 0;
  double height = 0;
  DisplayMatrix(page, 1.0, m, width, height);
  if (!(width > 0) || !(height > 0) || !(paperWidth > 0) || !(paperHeight > 0)) return;
  // Fitted to the paper, never enlarged past the page's own size at the printer's
  // resolution, and centred.
  const double natural = GetDeviceCaps(dc, LOGPIXELSX) / 72.0;
  const double s = std::min({natural, paperWidth / width, paperHeight / height});
  DisplayMatrix(page, s, m, width, height);
  m[4] += (paperWidth - width * s) / 2;
  m[5] += (paperHeight - height * s) / 2;
  const RenderOutcome outcome = Render(page, dc, m, nullptr, nullptr);
  if (outcome.error != 0) Raise(outcome.error, outcome.message);
}

void PageRender::WritePng(PDPage page, double dpi, const std::string& path) {
  if (!(dpi > 0) || dpi > 4800) Raise(kASErrBadParameter, "the resolution is out of range");
  Renderer();  // a module that cannot be loaded says so before any bitmap is made
  double m[6];
  double widthPoints = 0;
  double heightPoints = 0;
  DisplayMatrix(page, dpi / 72.0, m, widthPoints, heightPoints);
  const double s = dpi / 72.0;
  const int width = static_cast<int>(std::ceil(widthPoints * s - 1e-6));
  const int height = static_cast<int>(std::ceil(heightPoints * s - 1e-6));
  // Opened before the drawing, so that an output that cannot be written is refused before
  // any work; written whole or not at all (see as/OutputFile.h).
  OutputFile out(path);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 32, nullptr);
  if (dc == nullptr || bitmap == nullptr) {
    DeleteDC(dc);
    Raise(kASErrNoMemory,
          "no bitmap of " + std::to_string(width) + " by " + std::to_string(height) + " pixels");
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto release = [&] {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  };
  try {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    // The module hands over the PNG file's bytes; a host error while writing them is kept
    // here (none may cross the module) and raised once the module is done.
    struct Sink {
      OutputFile& out;
      std::exception_ptr error;
    } sink{out, nullptr};
    const PngSink png{[](void* data, const unsigned char* bytes, unsigned int length) {
                        auto& to = *static_cast<Sink*>(data);
                        try {
                          to.out.Write(bytes, length);
                          return true;
                        } catch (...) {
                          to.error = std::current_exception();
                          return false;
                        }
                      },
                      &sink};
    const RenderOutcome outcome = Render(page, dc, m, nullptr, &png);
    if (sink.error) std::rethrow_exception(sink.error);
    if (outcome.error != 0) Raise(outcome.error, outcome.message);
    out.Commit();
  } catch (...) {
    release();
    throw;
  }
  release();
}

}  // namespace qs::host::render
