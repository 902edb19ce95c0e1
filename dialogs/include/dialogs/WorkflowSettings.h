#pragma once
// The folders and options of the "Review and Redact" workflow, kept in the profile section
// "RedactingWorkflow": strings as profile strings, flags as the integers 0 or 1; a missing
// value reads as the default.

#include <platform/Strings.h>

struct WorkflowSettings {
  CString InputFolder;
  CString OutputFolder;
  CString SkipFolder;
  bool PerformMarkup = false;
  CString Dictionary;
  bool RemoveMarkup = false;
  bool RemoveHighlightAfter = false;
  bool RemoveCrossoutAfter = false;
  bool RemoveUnderlineAfter = false;
  bool RemoveRectangleAfter = false;
  bool AutoSetTool = true;
  bool AutoShowComments = false;

  void Load();
  // False when the profile refused a value (the others are written all the same).
  bool Save() const;
  // The three folders name existing folders apart from each other (FolderProblem), and
  // mark-up on opening has a dictionary.
  bool IsValid() const;
  // Why the folders cannot work together: the output or "Skip" folder is the input folder or
  // lies inside it (its documents would come back each round, one folder deeper), or the
  // input folder lies inside one of them. Empty when they are apart (or not all given).
  CString FolderProblem() const;

  bool operator==(const WorkflowSettings&) const = default;
};

inline constexpr const char* kWorkflowProfileSection = "RedactingWorkflow";
