#pragma once
// The application object: the plug-in's paths and the table of named patterns, laid out once
// at start. The shipped files sit beside the plug-in file and are named after it (its
// extension replaced): for Quillshade.api, QuillshadeCODES.CFS (exemption codes),
// QuillshadeDICT.CFS (dictionaries), QuillshadeManual.PDF and Quillshade_REGEXP.TXT (the
// built-in patterns). The per-user files live in $XDG_DATA_HOME/Korvane/Quillshade; the
// shipped codes and dictionaries are copied there on first run and never overwritten.

#include <platform/Containers.h>

class CQuillshadeApp {
 public:
  // Lays out the paths for the plug-in file at `modulePath`, creates the per-user folder,
  // seeds the per-user code and dictionary files, and loads the pattern file into
  // m_mapRegExp (and the engine's built-in pattern map). Problems that leave the plug-in
  // without something it needs (no pattern file, say) are collected in GetStartupProblems.
  // Always true.
  bool InitInstance(const CString& modulePath);
  bool ExitInstance();

  const CStringArray& GetStartupProblems() const { return m_startupProblems; }

  CString m_strModulePath;
  CString m_strUserFolder;
  CString m_strSettingsFile;
  CString m_strCodesFile;
  CString m_strDictionaryFile;
  CString m_strDefaultCodesFile;
  CString m_strDefaultDictionaryFile;
  CString m_strManualFile;
  CString m_strPatternFile;
  CString m_strHelpFile;
  CMapStringToString m_mapRegExp;

 private:
  CStringArray m_startupProblems;
};

extern CQuillshadeApp theApp;

// A path beside the plug-in file named after it: the file's extension (if any) replaced by
// `suffix`; folder names are never touched.
CString DerivedPluginPath(const CString& modulePath, const char* suffix);
// The path of the file this code was loaded from (the plug-in, or the program it is linked
// into); empty when it cannot be told.
CString PlugInModulePath();
// True for a plug-in file: a name ending in ".api" in any letter case.
bool IsPlugInFile(const CString& path);
