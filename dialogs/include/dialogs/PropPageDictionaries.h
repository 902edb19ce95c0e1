#pragma once
// "Dictionaries": the preferences page that lists the redacting dictionaries of the
// per-user dictionary file and creates, edits and deletes them.
//
// The file's top level holds "NumGroups" and one sub-cabinet per dictionary under "Dict0",
// "Dict1", ...; every save renumbers them without gaps in the order of the page's sorted list,
// so a dictionary's number is not its identity (readers go by its "Name"). Every change is
// saved to the file at once, whatever becomes of the sheet; an edit the user cancels changes
// nothing. A file that is there but cannot be read is said to be so, with the reason, and a
// change is saved over it only on the person's yes, the damaged file kept beside it
// ("QuillshadeDictLocal.cfs.damaged-DATE"); on no, nothing is saved.

#include <dialogs/UnreadableUserFile.h>
#include <host/HostCalls.h>
#include <platform/PropertySheet.h>

class CPropPageDictionaries : public CPropertyPage {
 public:
  CPropPageDictionaries();
  ~CPropPageDictionaries() override;

  // The dictionary file every new page works on; the plug-in sets it at start.
  static void SetDictionaryFile(const CString& path);
  static CString GetDictionaryFile();

  // This page's file (the one set at start unless changed before the page is shown).
  CString m_strDictionaryFile;

  // The message shown when the file could not be saved.
  static CString CannotSaveText(const CString& path);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadList();
  bool SaveList();
  void UpdateButtons();
  HWND List() const;
  int Selected() const;
  void AddEntry(ASConstCab dictionary, int number);
  void OnCreateNew();
  void OnEdit();
  void OnDelete();

  ASCab m_pFileCab = nullptr;  // the loaded file, owned
  CUnreadableUserFile m_unreadable{"dictionary file"};
};
