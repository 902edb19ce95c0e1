/*
 * Runs dialogs built from templates and moves values between their controls and variables. Window
 * and CDialog object are tied together while WM_INITDIALOG is handled, and from then on DialogProc
 * passes messages to the object's handlers. UpdateData hands a CDataExchange to DoDataExchange,
 * where DDX_ functions copy a value in one direction or the other and DDV_ functions check it. A
 * DDV_ call belongs right after the DDX_ call of its value, because a failure acts on the last
 * control prepared. Failure is a CUserException that UpdateData turns into FALSE. CFileDialog
 * stands apart: it fills an OPENFILENAMEW and walks the buffer that comes back.
 */
#include <platform/AfxDialog.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

CString gAppTitle;

// The length asked for first only sizes the buffer, with one unit more for the terminating zero;
// the count GetWindowTextW returns decides the final size. For "abc" the buffer has 4 units and is
// cut to 3.
CString Text(HWND control) {
  const int length = GetWindowTextLengthW(control);
  CStringW text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return qs::platform::Utf16ToUtf8(text);
}

void SetText(HWND control, const CString& text) {
  SetWindowTextW(control, qs::platform::Utf8ToUtf16(text).c_str());
}

// Strips spaces and tabs only. For " 12\t" the first kept index is 1 and the last is 2, so 2
// characters are taken from index 1.
CString Trimmed(const CString& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == CString::npos) return CString();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole decimal integer (blanks around it allowed) in range of long.
bool ParseLong(const CString& text, long& value) {
  const CString trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  value = std::strtol(trimmed.c_str(), &end, 10);
  // The end pointer must have reached the terminator: "12x" stops at the x and is refused, as is
  // text with no digits.
  return errno == 0 && *end == '\0';
}

bool ParseDouble(const CString& text, double& value) {
  const CString trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  return *end == '\0';
}

// The message comes before Fail because Fail throws. As this never returns, callers can go on to
// store the parsed value without a return of their own.
[[noreturn]] void FailWith(CDataExchange* dx, const CString& message) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  dx->Fail();
}

// DBL_DIG (15) significant digits keep 0.1 as "0.1"; 17 digits would show 0.10000000000000001.
CString Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", DBL_DIG, value);
  return text;
}

}  // namespace

int AfxMessageBox(const CString& text, UINT type) {
  const CStringW wide = qs::platform::Utf8ToUtf16(text);
  const CStringW caption = qs::platform::Utf8ToUtf16(gAppTitle);
  return MessageBoxW(nullptr, wide.c_str(), gAppTitle.empty() ? nullptr : caption.c_str(), type);
}

// Replaces %1 to %9 with the arguments, counted from 1: "%1 to %2" with {"1", "10"} gives "1 to
// 10". A number with no argument yields nothing, any other percent sign is copied, and inserted
// text is not searched for further markers.
CString AfxFormatString(const char* pattern, const std::vector<CString>& args) {
  CString out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
      const std::size_t index = static_cast<std::size_t>(p[1] - '1');
      if (index < args.size()) out += args[index];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void qs::platform::SetAfxAppTitle(const CString& title) { gAppTitle = title; }

// ---- CDataExchange ----

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Remembers the control so that a later Fail can send the user back to it.
HWND CDataExchange::PrepareCtrl(int id) {
  m_hWndLastControl = m_pDlgWnd->GetDlgItem(id);
  m_idLastControl = id;
  m_bEditLastControl = false;
  return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears the flag.
  m_bEditLastControl = true;
  return control;
}

// Throws in both directions, but touches the focus only when saving. An edit control also gets all
// its text selected (0 to -1), so typing replaces the refused entry.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl != nullptr) {
    SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw CUserException{};
}

// ---- CDialog ----

CDialog::CDialog(const DialogTemplate* dialog, HWND parent)
    : m_parent(parent), m_template(dialog) {}

CDialog::~CDialog() {
  // Destroying the window sends messages back through DialogProc while the object is already in
  // its base destructor, so overrides in a derived class no longer run for them.
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// Modality is built by hand: a modeless window, a disabled owner and a message loop of its own.
// Returns -1 when the window cannot be created.
INT_PTR CDialog::DoModal() {
  HWND window = CreateDialogIndirectParamW(nullptr, m_template, m_parent, &CDialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return -1;
  // An owner that was already disabled, say by another modal dialog, must stay so afterwards; only
  // what was disabled here is enabled again.
  const bool disableOwner = m_parent != nullptr && IsWindowEnabled(m_parent);
  if (disableOwner) EnableWindow(m_parent, FALSE);
  const INT_PTR result = qs::platform::RunModalDialogLoop(
      window, [this](MSG& msg) { return PreTranslateMessage(&msg) != FALSE; });
  // The owner is enabled before the window goes, since a disabled window cannot take the
  // activation back.
  if (disableOwner) EnableWindow(m_parent, TRUE);
  if (IsWindow(window)) ::DestroyWindow(window);
  m_hWnd = nullptr;
  return result;
}

// A null parent keeps the one given to the constructor. The window holds a plain pointer to this
// object, so the object must outlive it.
BOOL CDialog::Create(HWND parent) {
  if (parent != nullptr) m_parent = parent;
  HWND window = CreateDialogIndirectParamW(nullptr, m_template, m_parent, &CDialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return FALSE;
  // A child dialog is not shown from here, unlike a top-level one.
  if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0) ShowWindow(window, SW_SHOW);
  return TRUE;
}

void CDialog::EndDialog(INT_PTR result) {
  // The :: matters: without it the member would be found first. The window is not destroyed by
  // this; DoModal does that after its loop.
  if (m_hWnd != nullptr) ::EndDialog(m_hWnd, result);
}

void CDialog::DestroyWindow() {
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

// An exception ends DoDataExchange at the first refused value: variables exchanged before it keep
// their new contents, later ones are untouched.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

HWND CDialog::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

CDialog* CDialog::FromHandle(HWND dialog) {
  if (dialog == nullptr || !IsWindow(dialog)) return nullptr;
  // Another dialog may keep anything in DWLP_USER, so the slot is read as a CDialog only when the
  // window uses this class's procedure.
  if (GetWindowLongPtrW(dialog, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&CDialog::DialogProc))
    return nullptr;
  return reinterpret_cast<CDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Keeps one entry per control id; a repeated exchange overwrites the earlier value.
void CDialog::NoteExchange(int id, const CString& value) {
  for (ExchangedValue& noted : m_exchanged) {
    if (noted.id == id) {
      noted.value = value;
      return;
    }
  }
  m_exchanged.push_back({id, value});
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A refused value leaves the dialog open for correction.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange* /*dx*/) {}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  // BN_CLICKED is 0, the same code the dialog manager sends with IDOK for Enter and IDCANCEL for
  // Escape, so the keys arrive here as well.
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CDialog::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CDialog::PreTranslateMessage(MSG*) { return FALSE; }

INT_PTR CDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CDialog*>(lParam);
    // From here on later messages find the object through this slot. It must be filled, and m_hWnd
    // set, before OnInitDialog, which already uses the controls.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    self->m_hWnd = dialog;
    return self->OnInitDialog();
  }
  CDialog* self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Some messages, such as WM_SETFONT, come before WM_INITDIALOG, when no object is attached yet.
  if (self == nullptr) return FALSE;
  LRESULT result = 0;
  BOOL handled = FALSE;
  switch (message) {
    case WM_COMMAND:
      // A nonzero lParam is the handle of the control that sent the command; menus and
      // accelerators send 0. OnCommand still runs afterwards.
      if (lParam != 0) self->OnControlNotify(wParam, lParam);
      handled = self->OnCommand(wParam, lParam);
      break;
    case WM_NOTIFY:
      handled = self->OnNotify(wParam, lParam, &result);
      break;
    case WM_NCDESTROY:
      // The last message a window gets. Both links are cut before OnDestroyed, and self is not
      // used after that call.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      self->m_hWnd = nullptr;
      self->OnDestroyed();
      return FALSE;
    default:
      handled = self->OnMessage(message, wParam, lParam, &result);
      break;
  }
  // A dialog procedure returns only whether it handled the message; the message's own result
  // travels in this slot.
  if (handled) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
  return handled;
}

// ---- Exchange routines ----

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = Text(control);
  } else {
    SetText(control, value);
  }
  dx->m_pDlgWnd->NoteExchange(id, value);
}

void DDX_Text(CDataExchange* dx, int id, CStringW& value) {
  // Works on a UTF-8 copy through the CString overload, so the caller's string is written only
  // when saving.
  CString narrow = qs::platform::Utf16ToUtf8(value);
  DDX_Text(dx, id, narrow);
  if (dx->m_bSaveAndValidate) value = qs::platform::Utf8ToUtf16(narrow);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long parsed = 0;
    // The range is checked before the cast: with a 64-bit long, 3000000000 parses but exceeds
    // 2147483647, and the cast would change it. On refusal the variable keeps its old value.
    if (!ParseLong(Text(control), parsed) || parsed < INT32_MIN || parsed > INT32_MAX)
      FailWith(dx, AFX_IDP_PARSE_INT);
    value = static_cast<int>(parsed);
  } else {
    SetText(control, std::to_string(value));
  }
  dx->m_pDlgWnd->NoteExchange(id, std::to_string(value));
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long parsed = 0;
    // Parsing as signed lets "-1" be seen as negative and refused, while 3000000000 is accepted
    // where long has 64 bits.
    if (!ParseLong(Text(control), parsed) || parsed < 0 || parsed > UINT32_MAX)
      FailWith(dx, AFX_IDP_PARSE_UINT);
    value = static_cast<UINT>(parsed);
  } else {
    SetText(control, std::to_string(value));
  }
  dx->m_pDlgWnd->NoteExchange(id, std::to_string(value));
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    double parsed = 0;
    if (!ParseDouble(Text(control), parsed)) FailWith(dx, AFX_IDP_PARSE_REAL);
    value = parsed;
  } else {
    SetText(control, Number(value));
  }
  dx->m_pDlgWnd->NoteExchange(id, Number(value));
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    // Not just 0 or 1: a three-state box can also give 2 (BST_INDETERMINATE).
    value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
  } else {
    SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
  dx->m_pDlgWnd->NoteExchange(id, std::to_string(value));
}

// The id names the first button of a group and the value is the index of the checked one, -1 for
// none. Siblings are walked in window order, and controls that are not radio buttons take no
// index: in radio, label, radio the last has index 1.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND button = control; button != nullptr; button = GetWindow(button, GW_HWNDNEXT)) {
    // WS_GROUP marks the start of the next group; the first button is exempt because it normally
    // carries the style itself.
    if (button != control && (GetWindowLongW(button, GWL_STYLE) & WS_GROUP) != 0) break;
    if ((SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) == 0) continue;
    if (dx->m_bSaveAndValidate) {
      if (SendMessageW(button, BM_GETCHECK, 0, 0) != 0) value = index;
    } else {
      SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
  dx->m_pDlgWnd->NoteExchange(id, std::to_string(value));
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    // With nothing selected this is CB_ERR (-1), and sending -1 back clears the selection.
    index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
  } else {
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  dx->m_pDlgWnd->NoteExchange(id, std::to_string(index));
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = Text(control);
  } else {
    const CStringW wide = qs::platform::Utf8ToUtf16(value);
    // Searches the whole list (-1) for an item beginning with the text, ignoring case; without a
    // match the text is put in the control itself.
    if (SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(wide.c_str())) == CB_ERR)
      SetWindowTextW(control, wide.c_str());
  }
  dx->m_pDlgWnd->NoteExchange(id, value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    index = static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
  } else {
    SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  dx->m_pDlgWnd->NoteExchange(id, std::to_string(index));
}

void DDX_Control(CDataExchange* dx, int id, HWND& control) {
  // Looked up once. When the handle is already set, PrepareCtrl is not called, so the last control
  // stays the one prepared earlier.
  if (control == nullptr) control = dx->PrepareCtrl(id);
}

// Both bounds are allowed values. The DDX_ call has already stored the value, so the variable
// holds it even when it is refused here.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  FailWith(dx, AfxFormatString(AFX_IDP_PARSE_INT_RANGE,
                               {std::to_string(minimum), std::to_string(maximum)}));
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum) {
  // Written as "inside the range" so that NaN, which fails every comparison, is refused.
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  FailWith(dx, AfxFormatString(AFX_IDP_PARSE_REAL_RANGE, {Number(minimum), Number(maximum)}));
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  // When loading, the limit goes to the control itself, so typing stops there; when saving, the
  // length is checked again.
  if (!dx->m_bSaveAndValidate) {
    if (dx->m_hWndLastControl != nullptr)
      SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
    return;
  }
  // Counted in UTF-16 units, not UTF-8 bytes: "é" takes two bytes but counts as 1.
  if (static_cast<int>(qs::platform::Utf8ToUtf16(value).size()) > count)
    FailWith(dx, AfxFormatString(AFX_IDP_PARSE_STRING_SIZE, {std::to_string(count)}));
}

// ---- CFileDialog ----
namespace {
// Units of the dialog's own name buffer: one path, or many with OFN_ALLOWMULTISELECT.
constexpr std::size_t kFileUnits = MAX_PATH;
constexpr std::size_t kMultiFileUnits = 1 << 16;
}  // namespace

// m_ofn points into m_filter, m_file and m_defaultExtension, so none of these may be reassigned or
// resized while it is in use.
CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CDialog* parent, DWORD /*size*/,
                         BOOL /*vistaStyle*/)
    : m_open(openFileDialog) {
  if (filter != nullptr) {
    m_filter = qs::platform::Utf8ToUtf16(filter);
    // "Text|*.txt||" becomes a name and a pattern, each ended by a zero, with one more zero
    // closing the list.
    std::replace(m_filter.begin(), m_filter.end(), u'|', u'\0');
  }
  if (defaultExtension != nullptr) m_defaultExtension = qs::platform::Utf8ToUtf16(defaultExtension);
  m_file.assign((flags & OFN_ALLOWMULTISELECT) != 0 ? kMultiFileUnits : kFileUnits, u'\0');
  if (fileName != nullptr) {
    const CStringW name = qs::platform::Utf8ToUtf16(fileName);
    // A longer name is cut so that the buffer's last unit remains a terminating zero.
    std::copy_n(name.begin(), std::min(name.size(), m_file.size() - 1), m_file.begin());
  }
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
}

INT_PTR CFileDialog::DoModal() {
  const BOOL chosen = m_open ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

// A position is one past the unit where the path or name it stands for begins.
POSITION CFileDialog::GetStartPosition() const {
  // An empty buffer has no paths. Otherwise the position is 1 for unit 0, since 0 would be the
  // null that means the end.
  if (m_ofn.lpstrFile == nullptr || m_ofn.lpstrFile[0] == 0) return nullptr;
  return reinterpret_cast<POSITION>(std::uintptr_t{1});
}

// The position must not be null. With "/a", "b" and "c" in the buffer, each ended by a zero, the
// names begin at units 3 and 5: the first call returns "/a/b" and sets the position to 6, the
// second returns "/a/c" and sets it to null.
CString CFileDialog::GetNextPathName(POSITION& position) const {
  const std::size_t at = reinterpret_cast<std::uintptr_t>(position) - 1;
  position = nullptr;
  if (m_ofn.lpstrFile == nullptr) return {};
  const std::u16string_view first(m_ofn.lpstrFile);
  // With several files the first string is the folder alone and the name offset lies beyond its
  // end; for a single path the offset falls inside the string.
  const bool several =
      (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0 && m_ofn.nFileOffset > first.size();
  if (!several) return qs::platform::Utf16ToUtf8(first);
  // The folder, then each name.
  const std::size_t nameAt = at == 0 ? first.size() + 1 : at;
  const std::u16string_view name(m_ofn.lpstrFile + nameAt);
  const std::size_t next = nameAt + name.size() + 1;
  if (next < m_ofn.nMaxFile && m_ofn.lpstrFile[next] != 0)
    position = reinterpret_cast<POSITION>(std::uintptr_t{next + 1});
  // A name that starts with a slash is already a whole path and gets no folder in front.
  if (!name.empty() && (name.front() == u'/' || name.front() == u'\\'))
    return qs::platform::Utf16ToUtf8(name);
  CStringW path(first);
  // The root folder already ends in a slash and must not get a second one.
  if (!path.empty() && path.back() != u'/') path += u'/';
  return qs::platform::Utf16ToUtf8(path + CStringW(name));
}

// With several files chosen this is the first; with none it is empty.
CString CFileDialog::GetPathName() const {
  POSITION position = GetStartPosition();
  return position != nullptr ? GetNextPathName(position) : CString();
}
