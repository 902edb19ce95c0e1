#pragma once
// The "Review and Redact" workflow's document work, handed to the wizard (CDlgWorkflow) as
// its step callbacks: taking the next PDF document of the input folder (locked by renaming
// it to its lock name, so that a second worker on the same folder never takes it too),
// redacting and removing markup with the current settings on the workflow's document,
// and moving the finished document into the output or "Skip" folder under its path relative
// to the input folder (documents of the same name in different sub-folders stay apart).
// Host user-interface thread only.

#include <dialogs/DlgWorkflow.h>
#include <platform/Strings.h>

// Shows the wizard, making it when there is none (a hidden one comes back in its step).
void ShowWorkflowDialog();
// The wizard now (null when there is none).
CDlgWorkflow* GetWorkflowDialog();
// Unload: the wizard goes, undoing its document's lock.
void CloseWorkflowDialog();
// The wizard and its setup dialog, offered by template name to front ends that show a dialog
// on its own.
void RegisterWorkflowDialogs();
void UnregisterWorkflowDialogs();

// A document's lock name: its path with the last four characters (".pdf") replaced by
// ".lck", in the same folder.
CString WorkflowLockName(const CString& path);
// The name a locked file goes back to: only the final ".lck" of its file name becomes
// ".pdf" (a folder "cases.lck" or a file "a.lck.lck" keep the rest of their names).
CString WorkflowUnlockedName(const CString& lockPath);
// Where a locked document goes in `folder`: its path relative to the input folder (just its
// file name when it lies outside), unlocked.
CString WorkflowTargetPath(const CString& folder, const CString& inputFolder,
                           const CString& lockPath);

// The step callbacks. Each step but the first works on the workflow's document, named by its
// lock path: the window of that file, whichever document is active (the person may look at
// another meanwhile); none open answers false.
// Undoes the locks whose owner is gone (reported), then locks and opens the first PDF
// document of the input folder (sub-folders included, links never followed: see
// WorkflowInput.h) that can be locked and is a regular file within the size limit, checked on
// the locked file; it opens beside the documents the person has open, which stay as they are.
// What is passed over is reported once. One that fails to open is moved to the skip folder
// (or, when that fails, renamed back), reported in a host alert, and the next one is tried.
WorkflowOpenResult WorkflowOpenNextDocument(const CString& inputFolder, const CString& skipFolder);
// The redaction pass over all pages of the document with the current settings.
bool WorkflowRedact(const CString& lockPath);
// Saves the document when it has changes (one without moves as it is, byte for byte), closes
// it and moves its file into the folder (a file of that name is kept: the document takes the
// first free "NAME_n.pdf"; a link on the way refuses the move). When the move fails the reason
// is reported, the document opened again from its lock name and false is answered.
bool WorkflowMoveDocument(const CString& lockPath, const CString& folder,
                          const CString& inputFolder);
// Dictionary mark-up of the document's text; a pass that failed is reported. Always true.
bool WorkflowMarkup(const CString& lockPath, const CString& dictionary);
// Removes the kinds of markup named from the document.
bool WorkflowRemoveMarkup(const CString& lockPath, bool highlight, bool crossout, bool underline,
                          bool rectangle);
// Closes the lock file's document without saving and renames the file back; false when the
// rename failed.
bool WorkflowRestoreInputFile(const CString& lockPath);
