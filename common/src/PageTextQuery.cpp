/*
 * Stores the settings of a text search over pages in a host cabinet and reads them back. Both
 * methods name the same keys with the same types, so a setting must be added or renamed in both.
 * They return false for a null cabinet or a host error that is not fatal, and RethrowIfFatal gets
 * each error first.
 */
#include <common/PageTextQuery.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

bool CPageTextQuery::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // Drops whatever the cabinet held, so it must not be shared with other settings. A host error
    // further down leaves it partly filled.
    ASCabMakeEmpty(cab);
    ASCabPutBool(cab, "IncludePagesBeforeFirstMatch", IncludePagesBeforeFirstMatch);
    ASCabPutBool(cab, "CombineIntoOneDocumentBasedOnText", CombineIntoOneDocumentBasedOnText);
    ASCabPutBool(cab, "ExcludeSeparatorPages", ExcludeSeparatorPages);
    ASCabPutBool(cab, "PrevBreakPage", PrevBreakPage);
    ASCabPutBool(cab, "UseRegExp", UseRegExp);
    ASCabPutBool(cab, "AllowDuplicateSplitPages", AllowDuplicateSplitPages);
    ASCabPutBool(cab, "MatchCase", MatchCase);
    ASCabPutBool(cab, "WholeWords", WholeWords);
    CabPutText("Pattern", cab, Pattern);
    ASCabPutBool(cab, "UseAreaFilter", UseAreaFilter);
    // The area edges are fixed-point numbers in memory but doubles in the cabinet; LoadFromCab
    // converts them back.
    ASCabPutDouble(cab, "AreaLeft", static_cast<double>(ASFixedToFloat(Area.left)));
    ASCabPutDouble(cab, "AreaRight", static_cast<double>(ASFixedToFloat(Area.right)));
    ASCabPutDouble(cab, "AreaTop", static_cast<double>(ASFixedToFloat(Area.top)));
    ASCabPutDouble(cab, "AreaBottom", static_cast<double>(ASFixedToFloat(Area.bottom)));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Missing keys take the defaults given here, where only IncludePagesBeforeFirstMatch starts as
// true. After a host error the fields already read keep their new values.
bool CPageTextQuery::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    IncludePagesBeforeFirstMatch = ASCabGetBool(cab, "IncludePagesBeforeFirstMatch", true);
    CombineIntoOneDocumentBasedOnText =
        ASCabGetBool(cab, "CombineIntoOneDocumentBasedOnText", false);
    ExcludeSeparatorPages = ASCabGetBool(cab, "ExcludeSeparatorPages", false);
    PrevBreakPage = ASCabGetBool(cab, "PrevBreakPage", false);
    UseRegExp = ASCabGetBool(cab, "UseRegExp", false);
    AllowDuplicateSplitPages = ASCabGetBool(cab, "AllowDuplicateSplitPages", false);
    MatchCase = ASCabGetBool(cab, "MatchCase", false);
    WholeWords = ASCabGetBool(cab, "WholeWords", false);
    // Cleared first, so the old pattern is gone even if reading the new one raises a host error.
    Pattern.clear();
    CabGetText(Pattern, "Pattern", cab, u"");
    UseAreaFilter = ASCabGetBool(cab, "UseAreaFilter", false);
    Area.left = ASFloatToFixed(ASCabGetDouble(cab, "AreaLeft", 0.0));
    Area.right = ASFloatToFixed(ASCabGetDouble(cab, "AreaRight", 0.0));
    Area.top = ASFloatToFixed(ASCabGetDouble(cab, "AreaTop", 0.0));
    Area.bottom = ASFloatToFixed(ASCabGetDouble(cab, "AreaBottom", 0.0));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}
