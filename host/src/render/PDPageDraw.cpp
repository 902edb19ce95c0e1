// The PDModel calls that draw a page into a device context.
#include "render/PageRender.h"
#include "runtime/HostImpl.h"

namespace qs::host::impl {

void PDPageDrawContentsToWindowEx(PDPage page, void*, void* displayContext, ASBool isDPS,
                                  const ASFixedMatrix* matrix, ASUns32,
                                  const ASFixedRect* updateRect, PDPageCancelProc cancelProc,
                                  void* cancelData) {
  if (displayContext == nullptr || matrix == nullptr)
    Raise(kASErrBadParameter, "PDPageDrawContentsToWindow: no device context or matrix");
  if (isDPS) Raise(kASErrUnsupported, "PDPageDrawContentsToWindow: no DPS contexts");
  if (cancelProc != nullptr && cancelProc(cancelData)) return;
  render::PageRender::Draw(page, static_cast<HDC>(displayContext), *matrix, updateRect);
}

void PDPageDrawContentsToWindow(PDPage page, void* window, void* displayContext, ASBool isDPS,
                                const ASFixedMatrix* matrix, const ASFixedRect* updateRect,
                                PDPageCancelProc cancelProc, void* cancelData) {
  PDPageDrawContentsToWindowEx(page, window, displayContext, isDPS, matrix, 0, updateRect,
                               cancelProc, cancelData);
}

}  // namespace qs::host::impl
