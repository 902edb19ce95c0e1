#pragma once
// One PDF document that the host holds open, owned (opened or created by the object and
// closed by it), borrowed, or borrowed with one acquired host reference (given back on
// close). Every subsystem works on a document through this class. Its members are the core:
// the wrappers over the host's document calls, opening, creating, attaching and saving, the
// messages and the catalog. The document toolkit's operation families (page expressions,
// form fields, ...) are free functions of doctoolkit/ that take the document.
//
// The object is not copied: callers create one for an operation or a batch step.

#include <cstdint>

#include <host/CosTypes.h>
#include <host/HostCalls.h>
#include <host/NavTypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

class CAcrobatPage;

// The PD document of the host's active view document; null when no view document is active.
PDDoc GetActiveHostDocument();

// The display path of the document's file (empty when the host gives none).
void GetHostDocFilePath(CString& out, PDDoc doc);
// Fills the caller's host text with the display path of the document's file; true when
// the host filled it.
bool GetHostDocFilePathText(PDDoc doc, ASText text);

class CAcrobatDoc {
 public:
  // Receives every message reported for the document, with MessageClientData.
  using MessageProc = void (*)(const CStringW& message, void* clientData);

  // Wraps a host document; with `keepOpen` the destructor leaves it alone.
  CAcrobatDoc(PDDoc doc, bool keepOpen);
  // Wraps the PD document of a view document, kept open (also when there is none).
  explicit CAcrobatDoc(AVDoc viewDoc);
  // With `useActive`, the active document of the host, kept open; otherwise empty.
  explicit CAcrobatDoc(bool useActive);
  virtual ~CAcrobatDoc();

  CAcrobatDoc(const CAcrobatDoc&) = delete;
  CAcrobatDoc& operator=(const CAcrobatDoc&) = delete;

  // Every member empty, except Name and Messages, which are left as they are.
  void Init();
  // Gives an acquired reference back, closes an owned document; then holds none. A host
  // error while giving the document back reaches the caller (the object is empty all the
  // same); the destructor, which cannot raise, drops it.
  void Close();

  // ---- Pages ----
  int GetPageCount() const;
  // Acquires the page into the page object (which then owns it); false without a document
  // or when the host refuses (the page object is then unchanged).
  bool AcquirePage(CAcrobatPage& page, int pageIndex) const;
  // Counts, over the pages from the first while below `maxPages`, those examined, those
  // with text (the host's word finder) and those with content but no image; false when no
  // document is held (PageText.cpp).
  bool GetPageContentStats(int maxPages, struct CPageContentStats& stats);
  bool GetPageLabel(int pageIndex, CStringW& label) const;
  bool HasPageLabel(int pageIndex) const;

  // ---- File path and names (call only while a document is held) ----
  void GetFilePath(CString& path) const;
  void GetFilePathW(CStringW& path) const;
  void GetFileName(CString& name, bool withExtension) const;
  // Name when set, else the file path.
  void GetDocumentName(CString& name) const;

  // ---- Document information ----
  bool GetInfoString(const char* key, CString& value) const;
  bool SetInfoString(const char* key, const CString& value) const;

  // ---- Permission requests: the host's status (0 granted), -1 without a document ----
  ASInt32 RequestDocPermission(PDPermReqOpr operation) const;
  ASInt32 RequestPagePermission(PDPermReqOpr operation) const;
  ASInt32 RequestLinkPermission(PDPermReqOpr operation) const;
  ASInt32 RequestBookmarkPermission(PDPermReqOpr operation) const;
  ASInt32 RequestAnnotPermission(PDPermReqOpr operation) const;
  ASInt32 RequestFormPermission(PDPermReqOpr operation) const;

  // ---- Structure tests ----
  PDBookmark GetRootBookmark() const;
  bool HasBookmarks() const;
  bool HasUsageRights() const;
  bool IsFormDocument() const;
  // The first element of the file identifier as lower-case hexadecimal text.
  bool GetDocumentIdHex(CString& idHex) const;
  // The permission set (P) of the standard security handler; false without one.
  bool GetSecurityPermissions(ASUns32& permissions) const;

  // ---- Progress ----
  // ProgressMonitor when set, else the host's default document monitor (its client data
  // then goes into ProgressClientData).
  ASProgressMonitor GetProgressMonitor();
  void SetProgressMonitor(ASProgressMonitor monitor, void* clientData) {
    ProgressMonitor = monitor;
    ProgressClientData = clientData;
  }

  // ---- Opening, creating and attaching ----
  // Each first closes what the object holds (Close, whose errors reach the caller). A
  // document the host cannot open or create answers false; out-of-memory and cancel raise.
  bool CreateNew();
  bool Attach(PDDoc doc, bool keepOpen);
  bool Open(const CStringW& path);
  bool Open(const CString& path);
  bool OpenHostPath(ASPathName path);
  bool AttachViewDocument(AVDoc viewDoc);
  // Takes one host reference on a borrowed document (none needed for an owned one).
  bool AcquireReference();
  // Gives an acquired reference back.
  void ReleaseReference();

  // ---- Messages and saving ----
  void AddMessage(const CStringW& message);
  void AddMessage(const CString& message);
  // The text of a string-table entry (numbers 1 to 65535).
  void AddMessage(std::uint32_t stringNumber);
  bool SaveAs(const CStringW& path);
  bool SaveAs(const CString& path);

  // ---- Catalog ----
  // The catalog of the document's Cos document; the null object without a document.
  CosObj GetCatalog() const;

  // ---- The host's batch commands and document scripts (DocCommands.cpp) ----
  // A command's status as the host answers it: kAVCommandDone (2) when it ran, the dialog's
  // answer when a dialog shown first was not accepted, 4 (kAVCommandInError) when it failed
  // (no document, a command the host does not know, or the host raised); the host's message
  // of a failure goes to the document's messages.
  using CommandStatus = std::int16_t;
  CommandStatus RunJavaScriptCommand(const CStringW& script);
  // A narrow script, or, for a value from 1 to 65535, the string-table entry of that number.
  CommandStatus RunJavaScriptCommand(const char* script);
  // The summary of pages start..end (0-based, -1 for the first or last) to the path, or
  // beside the document when it is empty; with `showDialog` the command's dialog first.
  CommandStatus SummarizeComments(const CStringW& outputPath, bool showDialog, int startPage,
                                  int endPage);
  // Has the host's "ReduceFileSize" command make the document small when it is saved.
  CommandStatus ReduceFileSize();
  bool ExecuteScript(const char* script);
  bool ExecuteScriptW(const CStringW& script, CStringW& result);
  bool SyncAnnotScan();
  // Flattens the form fields of pages first..last into their content; false when the
  // document's form may not be changed or the host raised. True without a form.
  bool FlattenPagesByScript(int first, int last);
  bool FlattenAllPagesByScript();

  MessageProc MessageCallback;
  void* MessageClientData;
  void* ProgressClientData;
  PDDoc HostDoc;
  bool Acquired;
  bool Owned;
  CString Name;
  PDSaveFlags SaveFlags;
  ASProgressMonitor ProgressMonitor;
  bool KeepOpen;
  CStringArrayW Messages;

 private:
  ASInt32 RequestPermission(PDPermReqObj object, PDPermReqOpr operation) const;
};
