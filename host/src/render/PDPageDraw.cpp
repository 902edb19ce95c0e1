// The PDModel calls that draw a page into a device context.
#include <cstdint>

#include <host/HostTestHooks.h>

#include "render/PageRender.h"
#include "runtime/HostImpl.h"

namespace qs::host::impl {

// The window and the flags are ignored: drawing depends on the device context, the matrix and the
// update rectangle alone.
void PDPageDrawContentsToWindowEx(PDPage page, void*, void* displayContext, ASBool isDPS,
                                  const ASFixedMatrix* matrix, ASUns32,
                                  const ASFixedRect* updateRect, PDPageCancelProc cancelProc,
                                  void* cancelData) {
  if (displayContext == nullptr || matrix == nullptr)
    Raise(kASErrBadParameter, "PDPageDrawContentsToWindow: no device context or matrix");
  if (isDPS) Raise(kASErrUnsupported, "PDPageDrawContentsToWindow: no DPS contexts");
  // Asked once, before the page is copied or drawn; a drawing once begun runs to its end.
  if (cancelProc != nullptr && cancelProc(cancelData)) return;
  // A null `updateRect` draws with no clip.
  render::PageRender::Draw(page, static_cast<HDC>(displayContext), *matrix, updateRect);
}

void PDPageDrawContentsToWindow(PDPage page, void* window, void* displayContext, ASBool isDPS,
                                const ASFixedMatrix* matrix, const ASFixedRect* updateRect,
                                PDPageCancelProc cancelProc, void* cancelData) {
  PDPageDrawContentsToWindowEx(page, window, displayContext, isDPS, matrix, 0, updateRect,
                               cancelProc, cancelData);
}

// Hands over the whole text in one call, made even when the text is empty. Text and boxes belong
// to `read`, so the procedure must copy what it keeps.
void PDPageEnumRendererText(PDPage page, ASInt32 flags, PDPageRendererTextProc proc,
                            void* clientData) {
  if (proc == nullptr) Raise(kASErrBadParameter, "PDPageEnumRendererText: no procedure");
  if (flags != pdRendererTextContent && flags != pdRendererTextAppearances)
    Raise(kASErrBadParameter, "PDPageEnumRendererText: unknown flags");
  render::PageRender::ReaderText read =
      render::PageRender::ReadText(page, flags == pdRendererTextAppearances);
  // Line ends take the box of the character before them, so that a box is always somewhere
  // on the page.
  for (size_t i = 0; i < read.text.size(); ++i) {
    const char16_t c = read.text[i];
    // Running forward carries a box through a run of line ends: in "a\r\n", \r takes the box of a,
    // then \n takes it from \r. A line end at index 0 keeps its own.
    if ((c == u'\n' || c == u'\r') && i > 0) read.boxes[i] = read.boxes[i - 1];
  }
  // The length goes out as an ASInt32, which a longer text would overflow.
  if (read.text.size() > static_cast<size_t>(INT32_MAX))
    Raise(kASErrUnsupported, "PDPageEnumRendererText: the page's text is too long");
  proc(read.text.data(), static_cast<ASInt32>(read.text.size()), read.boxes.data(), clientData);
}

// PDPageEnumRendererText uses this reading only for the same page and flags, with the page's copy
// unchanged; otherwise it reads afresh.
void PDPageReadRendererTextAhead(PDPage page, ASInt32 flags) {
  if (flags != pdRendererTextContent && flags != pdRendererTextAppearances)
    Raise(kASErrBadParameter, "PDPageReadRendererTextAhead: unknown flags");
  render::PageRender::ReadTextAhead(page, flags == pdRendererTextAppearances);
}

}  // namespace qs::host::impl

namespace qs::host {

// A reading started ahead and then used counts once.
std::uint64_t HostRendererTextReads() { return render::PageRender::TextReads(); }

}  // namespace qs::host
