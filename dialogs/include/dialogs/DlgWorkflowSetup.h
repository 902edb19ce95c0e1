#pragma once
// "Redacting Workflow Setup": the workflow's folders (chosen with the host's choose-folder
// dialog), the dictionary of the mark-up on opening (from the per-user dictionary file), the
// markup removed after redacting and what happens when a document opens. The caller sets
// m_settings before DoModal and reads it after an OK.

#include <dialogs/WorkflowSettings.h>
#include <platform/AfxDialog.h>

class CDlgWorkflowSetup : public CDialog {
 public:
  explicit CDlgWorkflowSetup(HWND parent = nullptr);

  WorkflowSettings m_settings;
  // The dictionary file listed (the per-user file unless the caller names another).
  CString m_strDictionaryFile;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadDictionaryList();
  void UpdateEnabledStates();
  void Browse(int textId, const char* title, CString& folder);
};
