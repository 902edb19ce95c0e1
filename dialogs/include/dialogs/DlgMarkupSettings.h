#pragma once
// "Select Redacting Dictionary": the dictionary whose words the dictionary markup pass marks,
// its search options and the page range. The dictionaries come from the per-user dictionary
// file, held while the dialog is open; "Manage..." edits that file in the preferences sheet
// and the list is read again. A file that is there but cannot be read is said to be so, with
// the reason, once. Writes the settings only on an OK that passes its checks.

#include <vector>

#include <dialogs/PageRangeBlock.h>
#include <dialogs/UnreadableUserFile.h>
#include <engine/RedactingDictionary.h>
#include <engine/RedactingSettings.h>
#include <platform/AfxDialog.h>

class CDlgMarkupSettings : public CDialog {
 public:
  explicit CDlgMarkupSettings(HWND parent = nullptr);
  ~CDlgMarkupSettings() override;

  CRedactingSettings* m_pSettings = nullptr;
  bool m_bBatch = false;
  // The dictionary file read (the per-user file unless the caller names another).
  CString m_strDictionaryFile;
  CPageRangeBlock m_range;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Reads the file again and lists its dictionaries, selecting `name` (ignoring case).
  void LoadDictionaryList(const CString& name);
  void UpdateEnabledStates();
  // The list's selected dictionary; null when none is selected.
  const CDictionaryInfo* SelectedDictionary() const;

  ASCab m_fileCab = nullptr;
  CUnreadableUserFile m_unreadable{"dictionary file"};
  std::vector<CDictionaryInfo> m_dictionaries;
  int m_matchCase = 0;
  int m_matchWholeWords = 0;
};
