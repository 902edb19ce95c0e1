// The split job's settings: the profile search and the cabinet forms.
#include <doctoolkit/SplitJobSettings.h>

#include <algorithm>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/TextSearchRules.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// A damaged cabinet's profile count reads no further than this.
constexpr ASInt32 kMaxProfiles = 10000;

// Serves both the constructor and LoadOutputOptions, so new settings and a cabinet without this
// entry get the same text. It holds comments only, so running it as it stands does nothing.
constexpr char16_t kDefaultPreprocessingScript[] =
    u"/* This script is going to be executed on the input document prior to splitting */\n"
    u"/* Please enter Acrobat JavaScript code below */\n";

// Fills a new cabinet and stores it under the key; the fill's answer.
template <typename Fill>
bool PutSubCabinet(ASCab cab, const char* key, Fill fill) {
  // The owner frees the new cabinet if the fill or the put raises.
  CabinetOwner sub(ASCabNew());
  const bool filled = fill(sub.get());
  // Stored even when the fill answered false, so the parent keeps what was written and the caller
  // learns of the failure from the result.
  ASCabPutCab(cab, key, sub.get());
  // The parent cabinet owns sub from here on; without the release it would be destroyed twice.
  sub.release();
  return filled;
}

// The cabinet under the key, null when there is none (or the entry is no cabinet).
ASConstCab SubCabinet(ASConstCab cab, const char* key) {
  if (ASCabGetType(cab, key) != kASValueCabinet) return nullptr;
  // The cabinet returned still belongs to cab: callers must not destroy it or use it after cab is
  // gone.
  return ASCabGetCab(cab, key);
}

}  // namespace

CSplitJobSettings::CSplitJobSettings() : PreprocessingScript(kDefaultPreprocessingScript) {}

// The text is set only when a profile matches; otherwise it keeps the caller's value.
bool CSplitJobSettings::FindMatchingProfile(PDDoc doc, CStringW& text) const {
  if (doc == nullptr || Profiles.empty()) return false;
  // The search appends to each rule's results: it runs on copies whose results start empty,
  // so that what an earlier document found never counts for this one.
  std::vector<CTextSearchRule> rules(Profiles);
  for (CTextSearchRule& rule : rules) rule.Results.clear();
  CAcrobatDoc wrapped(doc, true);
  if (!SearchTextWithProgress(wrapped, rules, false)) return false;
  // The order of Profiles decides: if rules 1 and 2 both have results, the description of rule 1
  // is returned.
  for (const CTextSearchRule& rule : rules) {
    if (!rule.Results.empty()) {
      text = rule.Description;
      return true;
    }
  }
  return false;
}

// The keys written here are the ones LoadOutputOptions asks for, letter by letter. A key changed
// on one side only, such as DeletFirstPage, raises no error: the option just comes back with its
// default.
bool CSplitJobSettings::SaveOutputOptions(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // Removes everything the cabinet held, so the caller must pass one used for these options
    // alone. A false answer after this point leaves it partly filled.
    ASCabMakeEmpty(cab);
    ASCabPutBool(cab, "AllowDuplicateSplitPages", AllowDuplicateSplitPages);
    ASCabPutBool(cab, "ExcludePages", ExcludePages);
    // A failure here ends the save at once, whereas the sub-cabinets further down are all
    // attempted before the result is returned.
    if (!ExcludePageRanges.SaveToCabKey(cab, "ExcludePageRanges")) return false;
    ASCabPutBool(cab, "Linearize", Linearize);
    ASCabPutBool(cab, "RemovePageLabels", RemovePageLabels);
    ASCabPutBool(cab, "TransferBookmarks", TransferBookmarks);
    ASCabPutBool(cab, "UpdateLinks", UpdateLinks);
    ASCabPutBool(cab, "CreateHTMLIndex", CreateHTMLIndex);
    ASCabPutBool(cab, "CreateCoverPage", CreateCoverPage);
    ASCabPutBool(cab, "PreserveFileVersion", PreserveFileVersion);
    ASCabPutBool(cab, "OpenOutputDocumentsInViewer", OpenOutputDocumentsInViewer);
    ASCabPutInt(cab, "EqualPagesNumber", EqualPagesNumber);
    ASCabPutInt(cab, "StartBookmarkLevel", StartBookmarkLevel);
    ASCabPutInt(cab, "EndBookmarkLevel", EndBookmarkLevel);
    ASCabPutInt(cab, "SeparatorType", SeparatorType);
    ASCabPutInt(cab, "BlankImageThreshold", BlankImageThreshold);
    ASCabPutInt(cab, "MaxAllowedFileSize", MaxAllowedFileSize);
    ASCabPutInt(cab, "HTMLIndexNaming", HTMLIndexNaming);
    ASCabPutBool(cab, "ExtractNPagesPerDocument", ExtractNPagesPerDocument);
    ASCabPutInt(cab, "MaxPagesPerDocument", MaxPagesPerDocument);
    ASCabPutBool(cab, "PadToEvenNumberOfPages", PadToEvenNumberOfPages);
    ASCabPutBool(cab, "DeletFirstPage", DeletFirstPage);
    ASCabPutBool(cab, "DeleteLastPage", DeleteLastPage);
    CabPutString("JavaScriptCode", cab, JavaScriptCode.c_str());
    ASCabPutBool(cab, "ExecuteCode", ExecuteCode);
    CabPutString("WSHCode", cab, WSHCode.c_str());
    CabPutString("WSHLanguage", cab, WSHLanguage.c_str());
    ASCabPutBool(cab, "ExecuteWHS", ExecuteWHS);
    ASCabPutBool(cab, "DeleteNonLocalBookmarks", DeleteNonLocalBookmarks);
    CabPutString("CoverDocumentPath", cab, CoverDocumentPath.c_str());
    CabPutString("AppendDocumentPath", cab, AppendDocumentPath.c_str());
    ASCabPutBool(cab, "InsertCoverDocument", InsertCoverDocument);
    ASCabPutBool(cab, "AppendDocument", AppendDocument);
    ASCabPutBool(cab, "ApplyPreprocessingScript", ApplyPreprocessingScript);
    CabPutText("PreprocessingScript", cab, PreprocessingScript);
    ASCabPutBool(cab, "UseDocumentSpecificSettings", UseDocumentSpecificSettings);
    bool saved = PutSubCabinet(cab, "Profiles", [this](ASCab list) {
      // Three profiles are stored as Count 3 with Item0, Item1 and Item2. Count is written first,
      // so it may exceed the items present when a rule fails to save.
      ASCabPutInt(list, "Count", static_cast<ASInt32>(Profiles.size()));
      for (size_t i = 0; i < Profiles.size(); ++i) {
        const CString key = FormatText("Item%u", static_cast<unsigned>(i));
        if (!SaveTextSearchRule(Profiles[i], key.c_str(), list)) return false;
      }
      return true;
    });
    // The call stands before && saved, so the query is written even when the profiles failed;
    // turning the operands round would skip it.
    saved = PutSubCabinet(cab, "SeparatorQuery",
                          [this](ASCab sub) { return SeparatorQuery.SaveToCab(sub); }) &&
            saved;
    saved = PutSubCabinet(cab, "TextChangeQuery",
                          [this](ASCab sub) { return TextChangeQuery.SaveToCab(sub); }) &&
            saved;
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// A key that is absent sets its option to the default given here, so earlier values of these
// options do not survive a load. A host error part way leaves the options read up to then in
// place.
bool CSplitJobSettings::LoadOutputOptions(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    AllowDuplicateSplitPages = ASCabGetBool(cab, "AllowDuplicateSplitPages", false);
    ExcludePages = ASCabGetBool(cab, "ExcludePages", false);
    // A damaged group keeps the ranges read before the damage; the options read on.
    ExcludePageRanges.LoadFromCabKey(cab, "ExcludePageRanges");
    Linearize = ASCabGetBool(cab, "Linearize", false);
    RemovePageLabels = ASCabGetBool(cab, "RemovePageLabels", false);
    TransferBookmarks = ASCabGetBool(cab, "TransferBookmarks", false);
    UpdateLinks = ASCabGetBool(cab, "UpdateLinks", false);
    CreateHTMLIndex = ASCabGetBool(cab, "CreateHTMLIndex", false);
    CreateCoverPage = ASCabGetBool(cab, "CreateCoverPage", false);
    PreserveFileVersion = ASCabGetBool(cab, "PreserveFileVersion", false);
    OpenOutputDocumentsInViewer = ASCabGetBool(cab, "OpenOutputDocumentsInViewer", false);
    EqualPagesNumber = ASCabGetInt(cab, "EqualPagesNumber", 1);
    StartBookmarkLevel = ASCabGetInt(cab, "StartBookmarkLevel", 1);
    EndBookmarkLevel = ASCabGetInt(cab, "EndBookmarkLevel", 1);
    SeparatorType = ASCabGetInt(cab, "SeparatorType", 0);
    BlankImageThreshold = ASCabGetInt(cab, "BlankImageThreshold", 40);
    MaxAllowedFileSize = ASCabGetInt(cab, "MaxAllowedFileSize", 2000000);
    HTMLIndexNaming = ASCabGetInt(cab, "HTMLIndexNaming", 0);
    ExtractNPagesPerDocument = ASCabGetBool(cab, "ExtractNPagesPerDocument", false);
    MaxPagesPerDocument = ASCabGetInt(cab, "MaxPagesPerDocument", 1);
    PadToEvenNumberOfPages = ASCabGetBool(cab, "PadToEvenNumberOfPages", false);
    DeletFirstPage = ASCabGetBool(cab, "DeletFirstPage", false);
    DeleteLastPage = ASCabGetBool(cab, "DeleteLastPage", false);
    CabGetString(JavaScriptCode, "JavaScriptCode", cab, "");
    ExecuteCode = ASCabGetBool(cab, "ExecuteCode", false);
    CabGetString(WSHCode, "WSHCode", cab, "");
    CabGetString(WSHLanguage, "WSHLanguage", cab, "VBScript");
    ExecuteWHS = ASCabGetBool(cab, "ExecuteWHS", false);
    // The one switch here that is on when its key is absent; the other booleans fall back to
    // false.
    DeleteNonLocalBookmarks = ASCabGetBool(cab, "DeleteNonLocalBookmarks", true);
    CabGetString(CoverDocumentPath, "CoverDocumentPath", cab, "");
    CabGetString(AppendDocumentPath, "AppendDocumentPath", cab, "");
    InsertCoverDocument = ASCabGetBool(cab, "InsertCoverDocument", false);
    AppendDocument = ASCabGetBool(cab, "AppendDocument", false);
    ApplyPreprocessingScript = ASCabGetBool(cab, "ApplyPreprocessingScript", false);
    CabGetText(PreprocessingScript, "PreprocessingScript", cab, kDefaultPreprocessingScript);
    UseDocumentSpecificSettings = ASCabGetBool(cab, "UseDocumentSpecificSettings", false);
    // Emptied even when the cabinet has no profiles, so loading twice does not add the same rules
    // again.
    Profiles.clear();
    if (const ASConstCab list = SubCabinet(cab, "Profiles")) {
      // A stored count of 50000 is cut to 10000, and a negative one makes the loop run zero times.
      const ASInt32 count = std::min(ASCabGetInt(list, "Count", 0), kMaxProfiles);
      for (ASInt32 i = 0; i < count; ++i) {
        CTextSearchRule rule;  // with its defaults
        // The index is never negative, so %d gives the same keys as the %u used for saving.
        const CString key = FormatText("Item%d", i);
        // An item that does not load is passed over and the later ones close up: if Item1 of three
        // fails, Item0 and Item2 become profiles 0 and 1.
        if (LoadTextSearchRule(rule, key.c_str(), list)) Profiles.push_back(rule);
      }
    }
    // Unlike the plain options, a query whose cabinet is absent is not reset but keeps its current
    // value.
    if (const ASConstCab sub = SubCabinet(cab, "SeparatorQuery")) SeparatorQuery.LoadFromCab(sub);
    if (const ASConstCab sub = SubCabinet(cab, "TextChangeQuery")) TextChangeQuery.LoadFromCab(sub);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Writes three groups, each in a sub-cabinet of its own, which lets SaveOutputOptions empty its
// cabinet without touching the other two.
bool CSplitJobSettings::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabMakeEmpty(cab);
    // The && chain stops at the first group that fails. That group is already stored by then, but
    // those after it are missing, and LoadFromCab answers false for such a cabinet.
    return PutSubCabinet(cab, "SecuritySettings",
                         [this](ASCab sub) { return SecuritySettings.SaveToCab(sub); }) &&
           PutSubCabinet(cab, "FilenameSettings",
                         [this](ASCab sub) { return FilenameSettings.SaveToCab(sub); }) &&
           PutSubCabinet(cab, "OutputSettings",
                         [this](ASCab sub) { return SaveOutputOptions(sub); });
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Reads the groups in the order they were saved and stops at the first one missing; groups read
// before that have already changed this object, so false does not mean unchanged.
bool CSplitJobSettings::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    const ASConstCab security = SubCabinet(cab, "SecuritySettings");
    if (security == nullptr) return false;
    SecuritySettings.LoadFromCab(security);
    const ASConstCab naming = SubCabinet(cab, "FilenameSettings");
    if (naming == nullptr) return false;
    FilenameSettings.LoadFromCab(naming);
    const ASConstCab output = SubCabinet(cab, "OutputSettings");
    if (output == nullptr) return false;
    // The output options come last, and their answer becomes the result of the whole load.
    return LoadOutputOptions(output);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
