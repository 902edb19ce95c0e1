#include "render/PageRender.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <platform/FontconfigExit.h>
#include <platform/Modules.h>

#include "as/OutputFile.h"
#include "content/PageContent.h"
#include "pd/PDImpl.h"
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

// `value` of another file as a value of `to`: indirect objects (with all they reach) by
// the foreign copy, direct containers rebuilt around them, scalars by their syntax. Nodes of
// the page tree become null wherever they are named.
QPDFObjectHandle CopyValue(QPDF& to, QPDFObjectHandle value, int depth = 0) {
  if (depth > kMaxTreeDepth) return QPDFObjectHandle::newNull();
  if (value.isIndirect()) return cos::CopyForeign(to, value);
  if (value.isArray()) {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : value.aitems()) out.appendItem(CopyValue(to, item, depth + 1));
    return out;
  }
  if (value.isDictionary()) {
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    for (auto& [key, item] : value.ditems()) out.replaceKey(key, CopyValue(to, item, depth + 1));
    return out;
  }
  return QPDFObjectHandle::parse(value.unparse());
}

// The kinds of resources content draws with. A page's /Resources (its own or inherited) are
// copied by these keys alone: whatever else the dictionary holds (when it is not resources at
// all, say the page tree's node) does not come along.
constexpr const char* kResourceKinds[] = {"/ExtGState", "/ColorSpace", "/Pattern", "/Shading",
                                          "/XObject",   "/Font",       "/ProcSet", "/Properties"};

QPDFObjectHandle CopyResources(QPDF& to, QPDFObjectHandle resources) {
  QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
  if (!resources.isDictionary()) return out;
  for (const char* kind : kResourceKinds) {
    QPDFObjectHandle value = resources.getKey(kind);
    if (value.isDictionary() || value.isArray()) out.replaceKey(kind, CopyValue(to, value));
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

const RenderTable* LoadRenderer(std::string& error) {
  // fontconfig, which poppler and cairo load fonts through, is shut down at exit so that its
  // caches are not left behind, after poppler has let go of its faces: registered before the
  // module is loaded, so that what poppler keeps for the process is released first. cairo's
  // own static data stays: poppler keeps font faces in a process-wide engine of its own, and
  // resetting cairo under it fails cairo's checks.
  qs::platform::ReleaseBeforeFontconfigExit([] {});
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

}  // namespace

std::string PageRender::OnePagePdf(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageDrawContentsToWindow");
  try {
    QPDF one;
    one.emptyPDF();
    // What the page draws with, and nothing else: its content, its resources, its media
    // box and its transparency group. Its other keys may name anything in the document
    // (the page tree itself among them); none of them changes what the content draws.
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    double media[4];
    MediaBox(p.dict, media);
    dict.replaceKey(
        "/MediaBox",
        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
            QPDFObjectHandle::newReal(media[0], 4), QPDFObjectHandle::newReal(media[1], 4),
            QPDFObjectHandle::newReal(media[2], 4), QPDFObjectHandle::newReal(media[3], 4)}));
    dict.replaceKey("/Resources", CopyResources(one, content::PageResources(p.dict)));
    QPDFObjectHandle contents = p.dict.getKey("/Contents");
    if (contents.isStream()) {
      dict.replaceKey("/Contents", CopyValue(one, contents));
    } else if (contents.isArray()) {
      QPDFObjectHandle streams = QPDFObjectHandle::newArray();
      for (QPDFObjectHandle item : contents.aitems())
        if (item.isStream()) streams.appendItem(CopyValue(one, item));
      dict.replaceKey("/Contents", streams);
    }
    QPDFObjectHandle group = p.dict.getKey("/Group");
    if (group.isDictionary()) dict.replaceKey("/Group", CopyValue(one, group));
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
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    RethrowIfFatal();
    Raise(kPDErrDamaged, std::string("the page cannot be drawn: ") + e.what());
  }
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
                                 const PngSink* png) {
  const RenderTable& renderer = Renderer();
  const std::string pdf = OnePagePdf(page);
  double media[4];
  MediaBox(pd::Page(page, "PDPageDrawContentsToWindow").dict, media);
  RenderOutcome outcome;
  renderer.draw(dc, pdf.data(), pdf.size(), media, matrix, clip, png, &outcome);
  return outcome;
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
