#pragma once
// Property sheets: a modal dialog with a row of tabs, one property page under each, and the
// buttons OK, Cancel and Apply, in the shape of the original system's framework.
//
// - A page's window is made the first time the page is shown (OnInitDialog then loads its
//   controls); a page never shown has no window and takes no part in OK or Apply.
// - Leaving a page (another tab, OK, Apply) asks it first: OnKillActive reads its controls
//   (UpdateData(TRUE)); when that fails, the page stays and the sheet stays open.
// - OK and Apply then run OnApply (which calls OnOK) on every page that has a window, in
//   order; a page that answers FALSE is shown and the sheet stays open. OK then ends the
//   sheet with IDOK. Apply is enabled by a page's SetModified and disabled again after it ran.
//   A page tells the sheet of every edit of its controls by itself: a text typed, a check
//   box or radio button clicked, a combo box's choice (not what the page writes into its
//   controls as it is made, shown or applied).
// - Cancel asks the current page (OnQueryCancel), runs OnReset (which calls OnCancel) on
//   every page that has a window, and ends the sheet with IDCANCEL.
// The sheet does not own its pages: they live where the caller made them (often its stack);
// DoModal destroys their windows before it returns.

#include <string>
#include <vector>

#include <platform/AfxDialog.h>

// Controls of the sheet.
inline constexpr int AFX_IDC_TAB_CONTROL = 0x3020;
inline constexpr int ID_APPLY_NOW = 0x3021;

// Sheet flags (m_psh.dwFlags).
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_HASHELP = 0x0200;

// PressButton's buttons.
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;

class CPropertySheet;

class QS_PLATFORM_API CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(const DialogTemplate* page);
  // A page that goes before its sheet (a member of a sheet's derived class, say) leaves it.
  ~CPropertyPage() override;

  // The page may become the current one (TRUE). The default agrees.
  virtual BOOL OnSetActive();
  // The page may be left: its controls are read (UpdateData(TRUE)); FALSE keeps it.
  virtual BOOL OnKillActive();
  // The sheet's OK or Apply: OnOK(), then TRUE; FALSE keeps the sheet open on this page.
  virtual BOOL OnApply();
  // The sheet's Cancel: OnCancel().
  virtual void OnReset();
  // The sheet may be cancelled (TRUE). The default agrees.
  virtual BOOL OnQueryCancel();

  // Marks the page changed (the sheet's Apply is enabled) or unchanged.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_modified; }
  CPropertySheet* GetSheet() const { return m_sheet; }
  // The tab's text: the template's caption.
  CString GetTitle() const;

 protected:
  // A page's OK and Cancel are the sheet's: by default they do nothing (a page writes its
  // values back by overriding OnOK).
  void OnOK() override;
  void OnCancel() override;
  // Enter and Escape inside a page belong to the sheet.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // An edit of a control marks the page changed.
  void OnControlNotify(WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CPropertySheet;
  CPropertySheet* m_sheet = nullptr;
  bool m_modified = false;
  // While the sheet makes, shows or applies the page, what it writes is no edit.
  int m_loading = 0;
};

class QS_PLATFORM_API CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(const CString& caption, HWND parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  // Removes the page (its window too); FALSE for an index out of range and for the current
  // page while the sheet is shown.
  BOOL RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;  // -1 when not in the sheet
  // The current page (null before the sheet is shown) and its index.
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Before DoModal: the page shown first. While shown: moves there as a tab click would
  // (FALSE when the current page refused to be left or the new one to be shown).
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  // OK, Apply or Cancel as if the button were pressed (FALSE when the sheet is not shown or
  // the button is not there or disabled).
  BOOL PressButton(int button);
  HWND GetTabControl() const;
  CString GetTitle() const { return m_caption; }
  void SetTitle(const CString& caption);

  INT_PTR DoModal() override;

  struct Header {
    DWORD dwFlags = 0;
  } m_psh;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroyed() override;

 private:
  friend class CPropertyPage;
  void BuildTemplate();
  // Shows page `index` (made on first show); false when it refused (the old page stays).
  bool Show(int index);
  bool ShowLoading(CPropertyPage* page);
  // Leaves the current page and runs OnApply on every made page; false when one refused.
  bool ApplyAll();
  void UpdateApply();

  CString m_caption;
  std::vector<CPropertyPage*> m_pages;
  int m_start = 0;
  int m_current = -1;
  std::vector<DialogControlTemplate> m_controls;
  DialogTemplate m_sheetTemplate{};
  RECT m_pageRect{};  // where pages go, in pixels of the sheet's client area (x, y, cx, cy in
                      // dialog units until the sheet's window is made)
};
