#pragma once
// Drag and drop inside the process. A window that takes drops registers a drop target
// (RegisterDragDrop); a drag source hands the dragged data to DoDragDrop, which runs a modal
// loop: it takes the mouse capture, follows the mouse until the left button goes up, and
// tells the drop target of the window under the pointer (the nearest registered ancestor of
// the deepest window there) that the drag enters, moves over, leaves or drops on it. Escape
// cancels. There is no exchange with other applications.
//
// The loop takes the thread's queued messages: mouse and key messages posted to any window
// drive the drag, the others (paint, timers, posted commands) are dispatched as usual. Input
// sent to the capture window (a view sends what the user does) drives it too. When the queue
// is empty the loop asks the view (platform/WindowView.h) to wait for input; without a view,
// or when the view does not wait, an empty queue ends the drag as cancelled, so a headless
// caller posts its moves and the button release before the drag starts.

#include <cstdint>
#include <utility>

#include <platform/Export.h>
#include <platform/Strings.h>
#include <platform/Window.h>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

// What a drop does with the data (bits; a source allows some, a target answers one).
inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;
inline constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

// The data a drag carries: Unicode text, and the window the drag started from (null when
// the source did not say).
class DataObject {
 public:
  DataObject() = default;
  explicit DataObject(CStringW text, HWND source = nullptr)
      : text_(std::move(text)), hasText_(true), source_(source) {}
  bool HasText() const { return hasText_; }
  const CStringW& GetText() const { return text_; }
  HWND GetSource() const { return source_; }

 private:
  CStringW text_;
  bool hasText_ = false;
  HWND source_ = nullptr;
};

// A window's drop side. Points are in the window's client coordinates; key states are MK_
// bits (MK_LBUTTON, MK_SHIFT, MK_CONTROL). Enter and Over answer the effect a drop there would
// have (DROPEFFECT_NONE: no drop); the loop keeps only the bits the source allows. Drop comes
// with the effect Over answered last and answers the effect it had.
class IDropTarget {
 public:
  virtual ~IDropTarget() = default;
  virtual DWORD DragEnter(HWND window, const DataObject& data, DWORD keyState, POINT point) = 0;
  virtual DWORD DragOver(HWND window, const DataObject& data, DWORD keyState, POINT point) = 0;
  virtual void DragLeave(HWND window) = 0;
  virtual DWORD Drop(HWND window, const DataObject& data, DWORD effect, POINT point) = 0;
};

// Makes `target` the window's drop target (the caller keeps it alive until it revokes):
// DRAGDROP_E_INVALIDHWND for no window, DRAGDROP_E_ALREADYREGISTERED when it has one,
// E_INVALIDARG for a null target. A window that is destroyed loses its target.
QS_PLATFORM_API HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
// DRAGDROP_E_NOTREGISTERED when the window has no target.
QS_PLATFORM_API HRESULT RevokeDragDrop(HWND window);

// Runs the drag (see above) with the effects the source allows, and gives the effect the
// drop had: DRAGDROP_S_DROP when a target took the drop (the effect it answered, which may
// be none), DRAGDROP_S_CANCEL when the drag was cancelled (Escape, an empty queue, the
// capture taken away, WM_QUIT, which is posted again) or the button went up where no target
// would take it (effect none). E_INVALIDARG without `effect`; E_UNEXPECTED while another
// drag runs on the thread.
QS_PLATFORM_API HRESULT DoDragDrop(const DataObject& data, DWORD allowedEffects, DWORD* effect);

// The deepest visible window of the calling thread under a point in screen coordinates
// (top-level windows made later lie above those made earlier; a child lies above its
// parent); null when there is none.
QS_PLATFORM_API HWND WindowFromPoint(POINT point);

namespace qs::platform {

// Whether a drag runs on the calling thread, and the window whose target it is over (null
// when none).
QS_PLATFORM_API bool DragInProgress();
QS_PLATFORM_API HWND DragTargetWindow();
// The window's drop target, null when it has none.
QS_PLATFORM_API IDropTarget* DropTargetOf(HWND window);

}  // namespace qs::platform
