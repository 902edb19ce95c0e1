/*
 * Works out, from the module path and the user's data folder, where the plug-in's files are, and
 * prepares them at start-up. InitInstance fills the paths in theApp, seeds the per-user files from
 * the shipped ones and hands the results to the dictionary, exemption code and pattern code.
 * Problems are gathered and logged at the end instead of stopping the start. It has to run before
 * the settings are loaded, as they are read from the path it sets.
 */
#include <shell/QuillshadeApp.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>

#include <common/DebugLog.h>
#include <common/FileOps.h>
#include <common/KeyValueFile.h>
#include <dialogs/ExemptionCode.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/PatternMatchingSettings.h>
#include <platform/UserFolders.h>

CQuillshadeApp theApp;

namespace {

// Makes the folder and every missing folder above it, each readable by the user only (a
// fresh account has no ~/.local/share yet).
bool MakeFolder(const CString& path) {
  // The search starts at 1 to skip the leading slash: for "/home/u/x" it makes "/home" and
  // "/home/u", and the last line makes the whole path. A folder that is already there counts as
  // made.
  for (size_t slash = path.find('/', 1); slash != CString::npos; slash = path.find('/', slash + 1))
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Copies the shipped file to the per-user one when that does not exist yet.
void SeedUserFile(const CString& shipped, const CString& user, CStringArray& problems) {
  // An existing user file is never replaced, so the user's changes survive a new start.
  if (FileExistsA(user)) return;
  if (!FileExistsA(shipped)) {
    problems.push_back("The shipped file " + shipped + " is missing.");
    return;
  }
  int error = 0;
  if (!CopyFileLongPathA(shipped, user, false, error)) {
    problems.push_back("Can't copy " + shipped + " to " + user + ".");
  }
}

}  // namespace

CString DerivedPluginPath(const CString& modulePath, const char* suffix) {
  const size_t slash = modulePath.find_last_of('/');
  const size_t dot = modulePath.find_last_of('.');
  // A dot counts only inside the file name and not as its first character. "/p/Quill.api" with
  // "DICT.CFS" gives "/p/QuillDICT.CFS"; "/p.d/Quill" keeps its whole path before the suffix.
  const bool hasExtension = dot != CString::npos && (slash == CString::npos || dot > slash + 1);
  return (hasExtension ? modulePath.substr(0, dot) : modulePath) + suffix;
}

CString PlugInModulePath() {
  Dl_info info{};
  // Looks up the module that holds this very function, which is the plug-in and not the host
  // program.
  if (dladdr(reinterpret_cast<void*>(&PlugInModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return CString();
  }
  return info.dli_fname;
}

bool IsPlugInFile(const CString& path) {
  if (path.size() < 4) return false;
  CString extension = path.substr(path.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".api";
}

bool CQuillshadeApp::InitInstance(const CString& modulePath) {
  m_startupProblems.clear();
  m_strModulePath = modulePath;
  const CString dataFolder = qs::platform::UserDataFolder();
  m_strUserFolder = dataFolder + "/Korvane/Quillshade";
  m_strSettingsFile = m_strUserFolder + "/Quillshade.cfs";
  if (!dataFolder.empty()) {
    // The folder must exist before the files are seeded into it below.
    if (!MakeFolder(m_strUserFolder))
      m_startupProblems.push_back("The folder " + m_strUserFolder + " can't be made.");
  }
  m_strCodesFile = m_strUserFolder + "/QuillshadeCodesLocal.cfs";
  m_strDictionaryFile = m_strUserFolder + "/QuillshadeDictLocal.cfs";
  m_strDefaultCodesFile = DerivedPluginPath(modulePath, "CODES.CFS");
  m_strDefaultDictionaryFile = DerivedPluginPath(modulePath, "DICT.CFS");
  SeedUserFile(m_strDefaultCodesFile, m_strCodesFile, m_startupProblems);
  SeedUserFile(m_strDefaultDictionaryFile, m_strDictionaryFile, m_startupProblems);
  SetUserDictionaryFile(m_strDictionaryFile);
  SetExemptionCodesFile(m_strCodesFile);
  m_strManualFile = DerivedPluginPath(modulePath, "Manual.PDF");
  m_strHelpFile = DerivedPluginPath(modulePath, ".CHM");
  m_strPatternFile = DerivedPluginPath(modulePath, "_REGEXP.TXT");
  m_mapRegExp.clear();
  if (!LoadKeyValueFile(m_mapRegExp, m_strPatternFile)) {
    m_startupProblems.push_back("The pattern file " + m_strPatternFile +
                                " is missing or unreadable: the built-in text patterns are "
                                "not available.");
  }
  SetBuiltInPatterns(m_mapRegExp);
  SetBuiltInPatternsFile(m_strPatternFile);
  for (const CString& problem : m_startupProblems) WriteLogLine(problem);
  return true;
}

bool CQuillshadeApp::ExitInstance() {
  CloseDebugLog(m_strModulePath.c_str());
  return true;
}
