#pragma once
// The settings of a folder job: the input folders and which of their files are taken, what is
// done with each file (bookmarks, cover page, portfolio, report), how the outputs are secured
// and named, and where they go. The record is data: the job that runs over the folders reads
// it.

#include <host/HostTypes.h>
#include <jobs/FileNaming.h>
#include <jobs/SecuritySettings.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

class CFolderJobSettings {
 public:
  // The values a cabinet without the keys reads as.
  CFolderJobSettings() = default;

  // The cabinet form: "SecuritySettings" and "FilenameSettings" sub-cabinets, then the job's
  // own keys. The cabinet is not emptied first. False for a null cabinet, when a part cannot
  // be stored (a password that cannot be protected) or when the host raised.
  bool SaveToCab(ASCab cab) const;
  // False for a null cabinet, without a "SecuritySettings" or "FilenameSettings" sub-cabinet
  // (nothing of the job's own keys is read then), or when the host raised; every other
  // missing key reads as its default. Both lists are replaced.
  bool LoadFromCab(ASConstCab cab);

  bool CreatePortfolio = false;
  CStringArrayW InputFolders;
  bool PDFOnly = false;
  bool AddBookmarks = false;
  bool TransferBookmarks = false;
  bool CreateReportFile = true;
  CSecuritySettings SecuritySettings;
  CFileNameSettings FilenameSettings;
  ASInt32 MinMaxLength = 4;
  bool CreateCoverPage = true;
  bool ProcessSubfolders = false;
  // Extension to description of the kinds of file the job takes.
  CMapStringToStringW AllowedFileExtensions;
  ASInt32 PostProcessing = 0;
  CStringW DestinationFolder;
};
