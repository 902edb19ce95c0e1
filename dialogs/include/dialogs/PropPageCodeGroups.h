#pragma once
// The "Exemption Codes" page of the preferences sheet: the groups of the per-user
// exemption-code file, listed alphabetically as "title (description)", with Create New,
// Edit and Delete. Every change is saved to the file at once, renumbering the groups in the
// list's order; the sheet's OK and Cancel do not touch the file. A file that is there but
// cannot be read is said to be so, with the reason, and a change is saved over it only on
// the person's yes, the damaged file kept beside it ("NAME.damaged-DATE").

#include <dialogs/UnreadableUserFile.h>
#include <host/HostCalls.h>
#include <platform/PropertySheet.h>

class CPropPageCodeGroups : public CPropertyPage {
 public:
  CPropPageCodeGroups();
  ~CPropPageCodeGroups() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDestroyed() override;

 private:
  // Reads the file again into the held cabinet and fills the list, keeping the selected index
  // when it is still inside the list.
  void LoadList();
  // Writes the groups in list order into a new cabinet, holds it and saves it to the file.
  void SaveGroups();
  void UpdateButtons();
  void OnCreateNew();
  void OnEdit();
  void OnDelete();
  void ReleaseCab();

  ASCab m_cab = nullptr;  // the file as loaded; owned
  CUnreadableUserFile m_unreadable{"exemption code file"};
};
