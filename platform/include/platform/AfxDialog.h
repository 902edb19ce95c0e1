#pragma once
// The dialog classes the plug-in's dialogs are written against, in the shape of the
// original system's framework: CDialog over the dialog manager (platform/Dialog.h) with
// OnInitDialog, OnOK, OnCancel and DoDataExchange; CDataExchange and the DDX_/DDV_
// exchange routines with the framework's standard failure messages; AfxMessageBox.
//
// OnOK reads the controls first (UpdateData(TRUE)); when a value fails its exchange, the
// message box has been shown, the focus is on the control, and the dialog stays open.
//
// Every value a DDX_ routine exchanges is noted with its control id (ExchangedValues), so
// that a test or qshost can print what a dialog read or wrote.

#include <memory>
#include <string>
#include <vector>

#include <platform/CommonDialogs.h>
#include <platform/Dialog.h>
#include <platform/MessageBox.h>
#include <platform/Strings.h>

// The framework's standard texts of a failed exchange ("%1", "%2": the bounds or limit).
inline constexpr const char* AFX_IDP_PARSE_INT = "Please enter an integer.";
inline constexpr const char* AFX_IDP_PARSE_REAL = "Please enter a number.";
inline constexpr const char* AFX_IDP_PARSE_UINT = "Please enter a positive integer.";
inline constexpr const char* AFX_IDP_PARSE_INT_RANGE = "Please enter an integer between %1 and %2.";
inline constexpr const char* AFX_IDP_PARSE_REAL_RANGE = "Please enter a number between %1 and %2.";
inline constexpr const char* AFX_IDP_PARSE_STRING_SIZE = "Please enter no more than %1 characters.";
inline constexpr const char* AFX_IDP_PARSE_RADIO_BUTTON = "Please select a button.";

// A message box owned by the active dialog, captioned with the application's title.
QS_PLATFORM_API int AfxMessageBox(const CString& text, UINT type = MB_OK);
// "%1", "%2", ... replaced by the arguments in order.
QS_PLATFORM_API CString AfxFormatString(const char* pattern, const std::vector<CString>& args);

namespace qs::platform {
// The caption of AfxMessageBox's boxes (the application's title).
QS_PLATFORM_API void SetAfxAppTitle(const CString& title);
}  // namespace qs::platform

class CDialog;

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct CUserException {};

class QS_PLATFORM_API CDataExchange {
 public:
  CDataExchange(CDialog* dialog, BOOL saveAndValidate);
  // The control, noted as the one a failure puts the focus on.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Puts the focus on the last control prepared (an edit's text selected) and throws.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CDialog* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  int m_idLastControl = 0;
  bool m_bEditLastControl = false;
};

class QS_PLATFORM_API CDialog {
 public:
  explicit CDialog(const DialogTemplate* dialog, HWND parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Modal: IDOK, IDCANCEL or what EndDialog gave; -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  // Modeless, shown; false when it could not be made.
  BOOL Create(HWND parent = nullptr);
  void EndDialog(INT_PTR result);
  void DestroyWindow();
  // Controls to members (TRUE) or members to controls (FALSE); FALSE when an exchange failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetDlgItem(int id) const;
  HWND GetParentWindow() const { return m_parent; }
  const DialogTemplate* Template() const { return m_template; }
  static CDialog* FromHandle(HWND dialog);

  struct ExchangedValue {
    int id;
    CString value;  // UTF-8
  };
  // The last value exchanged with each control, in the order of first exchange.
  const std::vector<ExchangedValue>& ExchangedValues() const { return m_exchanged; }
  void NoteExchange(int id, const CString& value);

  HWND m_hWnd = nullptr;

 protected:
  virtual BOOL OnInitDialog();  // UpdateData(FALSE); TRUE: focus on the first control
  virtual void OnOK();          // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
  virtual void OnCancel();      // EndDialog(IDCANCEL)
  virtual void DoDataExchange(CDataExchange* dx);
  // WM_COMMAND: IDOK and IDCANCEL go to OnOK and OnCancel; TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: TRUE when handled, with *result the message's answer.
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Any other message: TRUE when handled, with *result its answer.
  virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Each message of a modal dialog's loop first; TRUE: handled.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void OnDestroyed() {}
  // A control's notification (WM_COMMAND from a control), before OnCommand sees it.
  virtual void OnControlNotify(WPARAM /*wParam*/, LPARAM /*lParam*/) {}

  HWND m_parent;
  const DialogTemplate* m_template;

 private:
  static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  std::vector<ExchangedValue> m_exchanged;
};

// Exchange routines: saving reads the control into the member (a failure shows its standard
// message and fails the exchange), loading writes the member into the control.
QS_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, CString& value);
QS_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, CStringW& value);
QS_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, int& value);
QS_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, UINT& value);
QS_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, double& value);
QS_PLATFORM_API void DDX_Check(CDataExchange* dx, int id, int& value);
// The radio group that begins with the control: the index of the checked button (-1: none).
QS_PLATFORM_API void DDX_Radio(CDataExchange* dx, int id, int& value);
QS_PLATFORM_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
QS_PLATFORM_API void DDX_CBString(CDataExchange* dx, int id, CString& value);
QS_PLATFORM_API void DDX_LBIndex(CDataExchange* dx, int id, int& index);
QS_PLATFORM_API void DDX_Control(CDataExchange* dx, int id, HWND& control);
// Validation of the value just exchanged (saving only; loading an edit sets its limit).
QS_PLATFORM_API void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
QS_PLATFORM_API void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum,
                                      double maximum);
QS_PLATFORM_API void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

// A place in a list being walked (GetStartPosition / GetNextPathName); null at the end.
using POSITION = struct __POSITION*;

// The framework's file dialog over GetOpenFileNameW and GetSaveFileNameW (platform/
// CommonDialogs.h). Texts are UTF-8; the filter is the framework's form, pairs of a
// description and patterns each followed by '|', ending in "||". m_ofn may be changed
// before DoModal: a larger name buffer (lpstrFile, nMaxFile), the initial folder.
class QS_PLATFORM_API CFileDialog {
 public:
  explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                       const char* fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       const char* filter = nullptr, CDialog* parent = nullptr, DWORD size = 0,
                       BOOL vistaStyle = TRUE);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when the user chose, else IDCANCEL (CommDlgExtendedError tells a name that did
  // not fit the buffer).
  virtual INT_PTR DoModal();
  // The chosen paths one by one: GetNextPathName gives the path at `position` and moves it
  // on (null after the last).
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& position) const;
  // The (first) chosen path.
  CString GetPathName() const;

  OPENFILENAMEW m_ofn{};

 private:
  BOOL m_open;
  CStringW m_filter;
  CStringW m_defaultExtension;
  CStringW m_file;  // the name buffer unless m_ofn is given another
};
