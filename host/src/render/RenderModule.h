#pragma once
// What page rendering needs of poppler and cairo lives in a module of its own,
// libqsrender.so, beside the host's binary or in its "../lib", loaded the first time a page
// is drawn: a process that never draws never maps poppler, cairo and what they pull in. The
// host hands it the page as a one-page PDF file in memory; the module draws it on a device
// context's bitmap and reports failures as a host error code and text (no exception crosses
// into or out of the module).

#include <cstddef>
#include <cstdint>

#include <host/HostTypes.h>
#include <platform/Gdi.h>

namespace qs::host::render {

struct RenderOutcome {
  ASErrorCode error = 0;  // 0: drawn
  char message[512] = {};
};

// Where a PNG file of the drawn bitmap goes: `write` is handed its bytes in order and
// answers false when they cannot be written. The host writes the file; the module opens none.
struct PngSink {
  bool (*write)(void* data, const unsigned char* bytes, unsigned int length);
  void* data;
};

// Where a page's text goes: `take` is handed, once, the text poppler's text extraction reads
// (UTF-8, `length` bytes) and one box for each of its characters (`count` boxes of four
// numbers: left, top, right, bottom, in points from the media box's top-left corner, y
// down); it answers false when it cannot keep them.
struct TextSink {
  bool (*take)(void* data, const char* utf8, std::size_t length, const double* boxes,
               std::size_t count);
  void* data;
};

struct RenderTable {
  std::uint32_t size;  // sizeof(RenderTable) of the module's build
  // Draws the first page of the PDF file `pdf` (`size` bytes) on the bitmap selected into
  // `dc`, over what is there, within the context's clip: `matrix` (a, b, c, d, h, v) maps
  // the page's user space to device pixels, `media` is its media box (left, bottom, right,
  // top), `clip`, when given, a rectangle of user space (left, top, right, bottom) that
  // narrows the drawing. With `png`, the bitmap is then encoded as a PNG file into it (a
  // failure to write: kASErrFileWrite with cairo's reason alone as the message).
  void (*draw)(HDC dc, const char* pdf, std::size_t size, const double media[4],
               const double matrix[6], const double* clip, const PngSink* png,
               RenderOutcome* outcome);
  // Reads the text of the first page of the PDF file `pdf` (`size` bytes) as poppler's text
  // extraction gives it (what pdftotext reads, in its reading order) into `sink`.
  void (*text)(const char* pdf, std::size_t size, const TextSink* sink, RenderOutcome* outcome);
};

}  // namespace qs::host::render

#define QS_RENDER_MODULE_FILE "libqsrender.so"
#define QS_RENDER_MODULE_ENTRY "QsRenderModuleTable"
extern "C" using QsRenderModuleTableProc = const qs::host::render::RenderTable * (*)();
