/*
 * Keeps the workflow settings in one section of the application profile and judges whether they
 * can be used. Load and Save share their entry names, so a name changed in one must be changed in
 * the other. IsValid first requires the three folders to exist, then has FolderProblem compare
 * their resolved paths.
 */
#include <dialogs/AppProfile.h>
#include <dialogs/WorkflowSettings.h>

#include <common/HostPaths.h>

#include <climits>
#include <cstdlib>

namespace {

bool GetFlag(const char* entry, bool defaultValue) {
  return GetAppProfileInt(kWorkflowProfileSection, entry, defaultValue ? 1 : 0) != 0;
}

bool PutFlag(const char* entry, bool value) {
  return WriteAppProfileInt(kWorkflowProfileSection, entry, value ? 1 : 0);
}

CString GetText(const char* entry) {
  return GetAppProfileString(kWorkflowProfileSection, entry, CString());
}

bool PutText(const char* entry, const CString& value) {
  return WriteAppProfileString(kWorkflowProfileSection, entry, value);
}

// The folder as the file system resolves it, ending in "/"; empty when it does not resolve.
CString Resolved(const CString& folder) {
  if (folder.empty()) return {};
  char resolved[PATH_MAX];
  // Resolving links and ".." makes two spellings of one folder compare equal. A folder that does
  // not exist fails here and gives the empty string.
  if (realpath(folder.c_str(), resolved) == nullptr) return {};
  CString path = resolved;
  // The closing slash makes Within compare whole names: "/w/in/" is no prefix of "/w/input/". The
  // root already ends in one.
  if (path.back() != '/') path += '/';
  return path;
}

// Equal folders count as within each other. Empty paths are excluded because an empty outer path
// would be a prefix of everything.
bool Within(const CString& inner, const CString& outer) {
  return !inner.empty() && !outer.empty() && inner.compare(0, outer.size(), outer) == 0;
}

}  // namespace

void WorkflowSettings::Load() {
  // A fresh object supplies the fallback for each flag; the texts fall back to empty.
  const WorkflowSettings defaults;
  InputFolder = GetText("InputFolder");
  OutputFolder = GetText("OutputFolder");
  SkipFolder = GetText("SkipFolder");
  PerformMarkup = GetFlag("PerformMarkup", defaults.PerformMarkup);
  Dictionary = GetText("Dictionary");
  RemoveMarkup = GetFlag("RemoveMarkup", defaults.RemoveMarkup);
  RemoveHighlightAfter = GetFlag("RemoveHighlightAfter", defaults.RemoveHighlightAfter);
  RemoveCrossoutAfter = GetFlag("RemoveCrossoutAfter", defaults.RemoveCrossoutAfter);
  RemoveUnderlineAfter = GetFlag("RemoveUnderlineAfter", defaults.RemoveUnderlineAfter);
  RemoveRectangleAfter = GetFlag("RemoveRectangleAfter", defaults.RemoveRectangleAfter);
  AutoSetTool = GetFlag("AutoSetTool", defaults.AutoSetTool);
  AutoShowComments = GetFlag("AutoShowComments", defaults.AutoShowComments);
}

bool WorkflowSettings::Save() const {
  bool ok = PutText("InputFolder", InputFolder);
  // With &= the remaining entries are still written after one fails, which && would skip.
  ok &= PutText("OutputFolder", OutputFolder);
  ok &= PutText("SkipFolder", SkipFolder);
  ok &= PutFlag("PerformMarkup", PerformMarkup);
  ok &= PutText("Dictionary", Dictionary);
  ok &= PutFlag("RemoveMarkup", RemoveMarkup);
  ok &= PutFlag("RemoveHighlightAfter", RemoveHighlightAfter);
  ok &= PutFlag("RemoveCrossoutAfter", RemoveCrossoutAfter);
  ok &= PutFlag("RemoveUnderlineAfter", RemoveUnderlineAfter);
  ok &= PutFlag("RemoveRectangleAfter", RemoveRectangleAfter);
  ok &= PutFlag("AutoSetTool", AutoSetTool);
  ok &= PutFlag("AutoShowComments", AutoShowComments);
  return ok;
}

bool WorkflowSettings::IsValid() const {
  for (const CString* folder : {&InputFolder, &OutputFolder, &SkipFolder})
    if (folder->empty() || !HostFolderExists(*folder)) return false;
  if (!FolderProblem().empty()) return false;
  // The dictionary is needed only when markup is to be performed.
  return !PerformMarkup || !Dictionary.empty();
}

CString WorkflowSettings::FolderProblem() const {
  const CString input = Resolved(InputFolder);
  const struct {
    const CString* folder;
    const char* what;
  } others[] = {{&OutputFolder, "output folder"}, {&SkipFolder, "\"Skip\" folder"}};
  for (const auto& other : others) {
    const CString path = Resolved(*other.folder);
    // With input "/w/in/", an output of "/w/in/" or "/w/in/done/" stops here, while "/w/" is
    // caught by the next test. A folder that does not resolve matches neither.
    if (Within(path, input))
      return "The " + CString(other.what) + " must not be the input folder or lie inside it.";
    if (Within(input, path))
      return "The input folder must not lie inside the " + CString(other.what) + ".";
  }
  return {};
}
