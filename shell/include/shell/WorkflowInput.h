#pragma once
// The files of the "Review and Redact" workflow: what it takes from the input folder, the
// owner record of a lock, and the moves into the output and "Skip" folders. The folders are
// often shared, so nothing here follows a link or opens what is not a regular file, and no
// move replaces a file or leaves the folder it was asked to go into.

#include <cstdint>
#include <vector>

#include <platform/Containers.h>
#include <platform/Strings.h>

// What the input folder offers, walked without following links.
struct WorkflowInputScan {
  // Regular files named "*.pdf" (any case) in the folder and its sub-folders, of at most the
  // size given: the files of a folder in name order, then its sub-folders'. Hidden names are
  // left out.
  CStringArray documents;
  // Regular files named "*.lck": documents a run has locked.
  CStringArray locks;
  // What was passed over, each as "PATH (reason)": links (to a file or a folder, never
  // followed), "*.pdf" items that are no regular file (a pipe, a device, a socket) and
  // documents larger than `maxBytes`.
  std::vector<CString> passedOver;
};
WorkflowInputScan ScanWorkflowInput(const CString& inputFolder, std::uint64_t maxBytes);

// Why the locked file cannot be opened as a document, checked on the open file (never
// through a link, never waiting on a pipe): it is no regular file, or it is larger than
// `maxBytes`. Empty when it can be opened.
CString WorkflowLockedFileProblem(const CString& lockPath, std::uint64_t maxBytes);

// The owner record of a lock: a hidden file ".NAME.owner" beside it naming the process, its
// start and the machine.
CString WorkflowLockOwnerPath(const CString& lockPath);
// Records this process as the lock's owner (a record left by an earlier run is replaced;
// the count of takeovers it holds goes on in the new one).
bool WriteWorkflowLockOwner(const CString& lockPath);
void RemoveWorkflowLockOwner(const CString& lockPath);
// How many times the document's lock was undone because its holder was gone ("takeovers" in
// the owner record; 0 without one). A document whose holders die with it (a document that
// crashes the program that opens it) is counted here.
int WorkflowLockTakeovers(const CString& lockPath);
// After the lock was undone because its holder was gone: the record beside it keeps only the
// count, which the next lock of the document carries on.
bool RecordWorkflowLockTakeover(const CString& lockPath, int takeovers);
// Why the lock's owner is gone: its process no longer runs on this machine, or the lock is
// older than `staleHours` (0: never by age) and its owner cannot be asked. Empty when the
// owner may still be working on it.
CString WorkflowStaleLockReason(const CString& lockPath, int staleHours);

// Moves the file to `target`, a path below `root`: the folders between are made as needed,
// each a real folder (a link or a file on the way refuses the move), and an existing file
// keeps its name while the moved one takes the first free "NAME_n.EXT". `target` becomes the
// path written. False, with the reason in `problem`, when the file was not moved.
bool WorkflowMoveInto(const CString& from, const CString& root, CString& target, CString& problem);
