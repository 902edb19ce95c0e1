// The grid's drop target: registration of the grid's window and the forwarding of a drag's
// events to the drop side of that grid (GridClipboard.cpp).
#include <grid/GridCtrl.h>

namespace {

// A drag's text as the grid's paste takes it: a grid's own copy splits at tabs alone.
CGridCtrl::TextData TextOf(const DataObject& data) {
  CGridCtrl::TextData text;
  text.text = data.GetText();
  text.fromGrid = data.GetSource() != nullptr && GridFromWindow(data.GetSource()) != nullptr;
  return text;
}

}  // namespace

CGridDropTarget::~CGridDropTarget() { Revoke(); }

bool CGridDropTarget::Register(HWND window) {
  // One registration at a time across all grids.
  static bool registering = false;
  if (m_bRegistered || registering) return false;
  CGridCtrl* grid = GridFromWindow(window);
  if (grid == nullptr) return false;
  registering = true;
  m_pGridCtrl = grid;
  m_hWnd = window;
  m_bRegistered = RegisterDragDrop(window, this) == S_OK;
  registering = false;
  return m_bRegistered;
}

void CGridDropTarget::Revoke() {
  const bool wasRegistered = m_bRegistered;
  m_bRegistered = false;
  if (wasRegistered) RevokeDragDrop(m_hWnd);
  m_hWnd = nullptr;
}

bool CGridDropTarget::IsOwnWindow(HWND window) const {
  return m_pGridCtrl != nullptr && window != nullptr && window == m_hWnd &&
         window == m_pGridCtrl->GetSafeHwnd();
}

DWORD CGridDropTarget::OnDragScroll(HWND window, DWORD keyState, POINT) const {
  if (!IsOwnWindow(window)) return DROPEFFECT_NONE;
  return (keyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DWORD CGridDropTarget::DragEnter(HWND window, const DataObject& data, DWORD keyState, POINT point) {
  if (!IsOwnWindow(window)) return DROPEFFECT_NONE;
  const CGridCtrl::TextData text = TextOf(data);
  return m_pGridCtrl->OnDragEnter(data.HasText() ? &text : nullptr, keyState, point);
}

DWORD CGridDropTarget::DragOver(HWND window, const DataObject& data, DWORD keyState, POINT point) {
  // Scrolling first; the grid never scrolls through the drag, so its own answer decides.
  const DWORD scroll = OnDragScroll(window, keyState, point);
  if ((scroll & DROPEFFECT_SCROLL) != 0) return scroll;
  if (!IsOwnWindow(window)) return DROPEFFECT_NONE;
  const CGridCtrl::TextData text = TextOf(data);
  return m_pGridCtrl->OnDragOver(data.HasText() ? &text : nullptr, keyState, point);
}

void CGridDropTarget::DragLeave(HWND window) {
  if (IsOwnWindow(window)) m_pGridCtrl->OnDragLeave();
}

DWORD CGridDropTarget::Drop(HWND window, const DataObject& data, DWORD effect, POINT point) {
  if (!IsOwnWindow(window)) return DROPEFFECT_NONE;
  const CGridCtrl::TextData text = TextOf(data);
  return m_pGridCtrl->OnDrop(data.HasText() ? &text : nullptr, effect, point) ? effect
                                                                              : DROPEFFECT_NONE;
}
