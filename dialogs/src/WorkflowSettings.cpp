#include <dialogs/AppProfile.h>
#include <dialogs/WorkflowSettings.h>

#include <common/HostPaths.h>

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

}  // namespace

void WorkflowSettings::Load() {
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
  return !PerformMarkup || !Dictionary.empty();
}
