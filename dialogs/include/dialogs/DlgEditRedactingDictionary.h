#pragma once
// "Edit Redacting Dictionary": one dictionary's entries in a grid (row number, exemption
// code, redacting text), with find, print, code assignment to selected rows, and text import
// and export.
//
// The editor works on the grid alone until OK: importing, "Remove All" and typing change
// only the rows, so Cancel leaves the caller's cabinet as it was. OK writes the dictionary
// (name, description and the rows' entries, with the exclude words the cabinet held) into
// the cabinet, unenciphered; a dictionary that was stored enciphered, or whose entries could
// not be read, is written only after the user agreed to what that means.

#include <memory>

#include <engine/RedactingDictionary.h>
#include <platform/AfxDialog.h>

class CGridCtrl;

class CDlgEditRedactingDictionary : public CDialog {
 public:
  explicit CDlgEditRedactingDictionary(HWND parent = nullptr);
  ~CDlgEditRedactingDictionary() override;

  // The dictionary: read at start, written on OK. Set by the caller, who keeps owning it;
  // when none is given, OK makes a new cabinet here and the caller takes it over.
  ASCab m_pCabinet = nullptr;

  CString m_strName;
  CString m_strDescription;
  CString m_strFindText;
  int m_bMatchWholeEntry = 0;

  CGridCtrl& Grid() { return *m_pGrid; }

  // The question asked before a dictionary stored enciphered is saved unenciphered: under
  // the pass phrase every installation has by default, or under the installation's own.
  static const char* const kEncipheredQuestion;
  static const char* const kEncipheredOwnPhraseQuestion;
  // The one of the two that the installation's pass phrase calls for.
  static const char* EncipheredQuestion();
  // The question asked before a dictionary whose entries could not be read is saved.
  static const char* const kUnreadableQuestion;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Fills the grid with the dictionary's entries and numbered empty rows below them.
  void LoadGrid(const CRedactingDictionary& dictionary);
  void NumberRow(int row);
  void OnAddMoreRows();
  void OnRemoveAll();
  void OnImportFromText();
  void OnSaveAsText();
  void OnFind(bool forward);
  void OnAssignCode();

  std::unique_ptr<CGridCtrl> m_pGrid;  // the grid's header is kept out of this one
  bool m_bEnciphered = false;          // the cabinet held an enciphered dictionary
  CString m_strLoadProblem;            // why its entries could not be read; empty when they were
};
