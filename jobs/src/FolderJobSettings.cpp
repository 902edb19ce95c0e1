// The cabinet form of the folder job's settings.
#include <jobs/FolderJobSettings.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// Fills a new cabinet and stores it under the key; the fill's answer.
template <typename Fill>
bool PutSubCabinet(ASCab cab, const char* key, Fill fill) {
  // Ownership passes to the parent with the put, so the release has to come after it. Until then
  // the owner keeps the cabinet, also when the fill throws.
  CabinetOwner sub(ASCabNew());
  const bool filled = fill(sub.get());
  ASCabPutCab(cab, key, sub.get());
  sub.release();
  return filled;
}

// The cabinet under the key, null when there is none (or the entry is no cabinet).
ASConstCab SubCabinet(ASConstCab cab, const char* key) {
  // A missing key and an entry of another type both give null, which LoadFromCab below treats as a
  // failed load. The returned cabinet stays the property of its parent.
  if (ASCabGetType(cab, key) != kASValueCabinet) return nullptr;
  return ASCabGetCab(cab, key);
}

}  // namespace

bool CFolderJobSettings::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // The two nested settings come first, and the || stops at the first failure: if the security
    // settings fail, neither the file naming nor any of the plain fields is written. The nested
    // cabinet that failed is already stored by then.
    if (!PutSubCabinet(cab, "SecuritySettings",
                       [this](ASCab sub) { return SecuritySettings.SaveToCab(sub); }) ||
        !PutSubCabinet(cab, "FilenameSettings",
                       [this](ASCab sub) { return FilenameSettings.SaveToCab(sub); }))
      return false;
    CabPutTextArray("InputFolders", cab, InputFolders);
    ASCabPutBool(cab, "PDFOnly", PDFOnly);
    ASCabPutBool(cab, "AddBookmarks", AddBookmarks);
    ASCabPutBool(cab, "CreateReportFile", CreateReportFile);
    ASCabPutInt(cab, "MinMaxLength", MinMaxLength);
    ASCabPutBool(cab, "CreatePortfolio", CreatePortfolio);
    ASCabPutBool(cab, "TransferBookmarks", TransferBookmarks);
    ASCabPutBool(cab, "ProcessSubfolders", ProcessSubfolders);
    CabPutText("DestinationFolder", cab, DestinationFolder);
    ASCabPutInt(cab, "PostProcessing", PostProcessing);
    ASCabPutBool(cab, "CreateCoverPage", CreateCoverPage);
    CabPutTextMap("AllowedFileExtensions", cab, AllowedFileExtensions);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CFolderJobSettings::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    // Both nested cabinets are required. A cabinet lacking either one is refused before any of the
    // plain fields is read.
    const ASConstCab security = SubCabinet(cab, "SecuritySettings");
    if (security == nullptr) return false;
    SecuritySettings.LoadFromCab(security);
    const ASConstCab naming = SubCabinet(cab, "FilenameSettings");
    if (naming == nullptr) return false;
    FilenameSettings.LoadFromCab(naming);
    PDFOnly = ASCabGetBool(cab, "PDFOnly", false);
    AddBookmarks = ASCabGetBool(cab, "AddBookmarks", false);
    // The report file and, further down, the cover page count as wanted when their key is missing;
    // the other switches fall back to off.
    CreateReportFile = ASCabGetBool(cab, "CreateReportFile", true);
    MinMaxLength = ASCabGetInt(cab, "MinMaxLength", 4);
    CreatePortfolio = ASCabGetBool(cab, "CreatePortfolio", false);
    TransferBookmarks = ASCabGetBool(cab, "TransferBookmarks", false);
    CreateCoverPage = ASCabGetBool(cab, "CreateCoverPage", true);
    ProcessSubfolders = ASCabGetBool(cab, "ProcessSubfolders", false);
    CabGetText(DestinationFolder, "DestinationFolder", cab, u"");
    PostProcessing = ASCabGetInt(cab, "PostProcessing", 0);
    // The input folders and the extension map must be read with the counterparts of the helpers
    // that SaveToCab used, under the same keys.
    CabGetTextArray("InputFolders", cab, InputFolders);
    CabGetTextMap("AllowedFileExtensions", cab, AllowedFileExtensions);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}
