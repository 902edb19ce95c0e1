#pragma once
// The host's open and choose-folder dialogs with their file-filter records, the system's
// multi-file open dialog, printing a document view's pages and minimising the host's
// window. Plain host calls without an exception frame: a host error reaches the caller's
// guarded block. No function shows a message.
//
// Filter texts are the framework's form: pairs of a description and a pattern list, every
// piece followed by '|', the whole ending in "||"; patterns separated by ';'
// ("PDF Document (*.pdf)|*.pdf|All Files (*.*)|*.*||").

#include <host/HostCalls.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The host's open dialog, starting in `startFolder` (empty: the host's choice), offering
// the filters of `filter` (null or empty: every file), one file or several. The output is
// emptied, then holds the chosen paths; true when it holds at least one.
bool OpenFilesDialog(const CStringW& title, CStringArrayW& paths, const char16_t* filter,
                     const CStringW& startFolder, bool severalFiles);
// OpenFilesDialog allowing several files; the first chosen path becomes `path`.
bool OpenFileDialog(const CStringW& title, CStringW& path, const char16_t* filter,
                    const CStringW& startFolder);
// OpenFileDialog offering PDF documents and all files.
bool OpenPdfFileDialog(const CStringW& title, CStringW& path, const CStringW& startFolder);

// The host's file-filter records of a filter text: one per description and pattern pair (a
// lone last piece ignored); each pattern, "*." removed, fills one file description's
// extension (at most 32 bytes, blanks kept). Null, with `count` 0, for no pairs. Free with
// FreeFileFilters.
AVFileFilter* ParseFileFilters(const char16_t* filter, ASUns16& count);
// Destroys the records and the list; the caller's pointer becomes null.
void FreeFileFilters(AVFileFilter*& filters, ASUns16 count);

// The host's choose-folder dialog starting in `folder`; when the user chose, `folder`
// becomes the chosen folder. The narrow twin's texts are in the host encoding.
bool ChooseFolderDialogA(const CString& title, CString& folder);
bool ChooseFolderDialogW(const CStringW& title, CStringW& folder);

// The system's open dialog (several files, existing ones only) with a narrow filter text,
// starting in `startFolder`: the output is emptied, then holds every chosen path; true when
// the user confirmed. False at once for a null filter.
bool BrowseForFiles(CStringArray& paths, const char* defaultExtension, const char* filter,
                    const CString& startFolder);
// BrowseForFiles offering PDF documents and all files.
bool BrowseForPdfFiles(CStringArray& paths, const CString& startFolder);

// Prints the view's pages from the first to `lastPage` (0-based) without asking, with the
// host's cancel dialog. Nothing for null.
void PrintDocumentPages(AVDoc doc, ASInt32 lastPage);

// Minimises the host's main window; nothing when there is none.
void MinimizeHostWindow();
