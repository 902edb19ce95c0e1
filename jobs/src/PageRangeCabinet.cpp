// The cabinet forms of the page-range records.
#include <jobs/PageRanges.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/StringUtils.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// Upper limits on the counts a load accepts. A stored count of exactly 100 attributes or 10000
// ranges still loads; one more makes the load return false before a single entry is read.
constexpr ASInt32 kMaxAttributes = 100;
constexpr ASInt32 kMaxRanges = 10000;

// Fills a new cabinet and stores it under the key.
template <typename Fill>
void PutSubCabinet(ASCab cab, const char* key, Fill fill) {
  // The owner holds the new cabinet while it is filled, so an exception from fill or from the put
  // does not leak it. Release comes only after the parent has taken the cabinet, otherwise it
  // would be destroyed twice.
  CabinetOwner sub(ASCabNew());
  fill(sub.get());
  ASCabPutCab(cab, key, sub.get());
  sub.release();
}

// The cabinet under the key, null when there is none (or the entry is no cabinet).
ASConstCab SubCabinet(ASConstCab cab, const char* key) {
  if (ASCabGetType(cab, key) != kASValueCabinet) return nullptr;
  return ASCabGetCab(cab, key);
}

// The format needs exactly one "%u", which is why the index is narrowed to unsigned:
// NumberKey("Range%u", 3) gives "Range3". Saving and loading must use the same format and both
// count from 0.
CString NumberKey(const char* format, size_t index) {
  return FormatText(format, static_cast<unsigned>(index));
}

}  // namespace

// ---- CPageRangeCriteria ----

bool CPageRangeCriteria::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // Emptying first keeps entries of an earlier save, such as a longer attribute list, from
    // surviving beside the new ones.
    ASCabMakeEmpty(cab);
    ASCabPutBool(cab, "Enable", Enable);
    ASCabPutBool(cab, "ExcludeLastPage", ExcludeLastPage);
    ASCabPutInt(cab, "Target", Target);
    // The count is stored even when it is 0, while the sub-cabinet is written only for a list with
    // entries. LoadFromCab mirrors this: it asks for the sub-cabinet only when the count is above
    // 0.
    ASCabPutInt(cab, "NumAttributes", static_cast<ASInt32>(PageAttributeArray.size()));
    if (!PageAttributeArray.empty()) {
      PutSubCabinet(cab, "PageAttributeArray", [this](ASCab items) {
        for (size_t i = 0; i < PageAttributeArray.size(); ++i) {
          ASCabPutInt(items, NumberKey("%u", i).c_str(),
                      static_cast<ASInt32>(PageAttributeArray[i]));
        }
      });
    }
    // In both lambdas the save call stands before "&& saved", so the second query is still written
    // when the first one fails, and one failure is enough to make the result false.
    bool saved = true;
    PutSubCabinet(cab, "FirstPageQuery",
                  [&](ASCab sub) { saved = FirstPageQuery.SaveToCab(sub) && saved; });
    PutSubCabinet(cab, "LastPageQuery",
                  [&](ASCab sub) { saved = LastPageQuery.SaveToCab(sub) && saved; });
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Members are overwritten one after another, so a false result can leave the object partly loaded.
// Missing plain entries take their defaults, but both query sub-cabinets must be present.
bool CPageRangeCriteria::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    Enable = ASCabGetBool(cab, "Enable", false);
    ExcludeLastPage = ASCabGetBool(cab, "ExcludeLastPage", false);
    Target = ASCabGetInt(cab, "Target", 0);
    PageAttributeArray.clear();
    const ASInt32 count = ASCabGetInt(cab, "NumAttributes", 0);
    // Tested before the loop so that a damaged count cannot drive it. A zero or negative count
    // simply leaves the list empty.
    if (count > kMaxAttributes) return false;
    if (count > 0) {
      ASConstCab items = SubCabinet(cab, "PageAttributeArray");
      if (items == nullptr) return false;
      for (ASInt32 i = 0; i < count; ++i) {
        // A missing number reads as 0 and is still appended, so the list keeps the stored length.
        // The cast back to unsigned undoes the one made when saving.
        const ASInt32 kind = ASCabGetInt(items, NumberKey("%u", static_cast<size_t>(i)).c_str(), 0);
        PageAttributeArray.push_back(static_cast<std::uint32_t>(kind));
      }
    }
    ASConstCab first = SubCabinet(cab, "FirstPageQuery");
    ASConstCab last = SubCabinet(cab, "LastPageQuery");
    if (first == nullptr || last == nullptr) return false;
    return FirstPageQuery.LoadFromCab(first) && LastPageQuery.LoadFromCab(last);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// ---- CRangeOfPages ----

bool CRangeOfPages::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabMakeEmpty(cab);
    ASCabPutInt(cab, "StartPage", StartPage);
    ASCabPutInt(cab, "NumPages", NumPages);
    ASCabPutInt(cab, "Options", Options);
    CabPutString("Watermark", cab, Watermark.c_str());
    CabPutString("SubTitle", cab, SubTitle.c_str());
    // The resolved fields are saved next to the request they were worked out from, because
    // LoadFromCab reads them back and does not call Resolve.
    ASCabPutInt(cab, "FirstPage", FirstPage);
    ASCabPutInt(cab, "LastPage", LastPage);
    ASCabPutInt(cab, "NumActualPages", NumActualPages);
    ASCabPutInt(cab, "Step", Step);
    ASCabPutInt(cab, "TransparencyLevel", TransparencyLevel);
    ASCabPutInt(cab, "WatermarkFontSize", WatermarkFontSize);
    ASCabPutBool(cab, "WatermarkBehindText", WatermarkBehindText);
    ASCabPutBool(cab, "PadToEvenNumberOfPages", PadToEvenNumberOfPages);
    bool saved = true;
    PutSubCabinet(cab, "Query", [&](ASCab sub) { saved = Query.SaveToCab(sub); });
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CRangeOfPages::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    StartPage = ASCabGetInt(cab, "StartPage", 0);
    NumPages = ASCabGetInt(cab, "NumPages", 0);
    Options = ASCabGetInt(cab, "Options", 0);
    CabGetString(Watermark, "Watermark", cab, "");
    CabGetString(SubTitle, "SubTitle", cab, "");
    FirstPage = ASCabGetInt(cab, "FirstPage", 0);
    LastPage = ASCabGetInt(cab, "LastPage", 0);
    NumActualPages = ASCabGetInt(cab, "NumActualPages", 0);
    Step = ASCabGetInt(cab, "Step", 0);
    // These four fallbacks are the values of SetDefaults, so a cabinet without the entries loads
    // like a new range. Keep the two places in step.
    TransparencyLevel = ASCabGetInt(cab, "TransparencyLevel", 50);
    WatermarkFontSize = ASCabGetInt(cab, "WatermarkFontSize", 45);
    WatermarkBehindText = ASCabGetBool(cab, "WatermarkBehindText", true);
    PadToEvenNumberOfPages = ASCabGetBool(cab, "PadToEvenNumberOfPages", false);
    ASConstCab query = SubCabinet(cab, "Query");
    // The query is required even when it is not enabled. By this point the other members have
    // already been replaced.
    if (query == nullptr) return false;
    return Query.LoadFromCab(query);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CRangeOfPages::SaveToCabKey(ASCab cab, const char* key) const {
  if (cab == nullptr || key == nullptr) return false;
  try {
    bool saved = true;
    PutSubCabinet(cab, key, [&](ASCab sub) { saved = SaveToCab(sub); });
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CRangeOfPages::LoadFromCabKey(ASConstCab cab, const char* key) {
  // Clearing comes before the argument checks, so even a call with a null key resets the page
  // numbers and options. An absent key is a failure here, unlike in
  // CGroupOfPageRanges::LoadFromCabKey.
  Clear();
  if (cab == nullptr || key == nullptr) return false;
  try {
    ASConstCab sub = SubCabinet(cab, key);
    return sub != nullptr && LoadFromCab(sub);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// ---- CGroupOfPageRanges ----

bool CGroupOfPageRanges::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabMakeEmpty(cab);
    CabPutString("Filename", cab, Filename.c_str());
    CabPutString("Title", cab, Title.c_str());
    ASCabPutInt(cab, "NumRanges", static_cast<ASInt32>(Ranges.size()));
    for (size_t i = 0; i < Ranges.size(); ++i) {
      // The first range that fails ends the save and leaves the cabinet with the entries written
      // so far, so the caller should not use it after a false result.
      if (!Ranges[i].SaveToCabKey(cab, NumberKey("Range%u", i).c_str())) return false;
    }
    CabPutStringMap("Properties", cab, Properties);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CGroupOfPageRanges::LoadFromCab(ASConstCab cab) {
  Clear();
  if (cab == nullptr) return false;
  try {
    CabGetString(Filename, "Filename", cab, "");
    CabGetString(Title, "Title", cab, "");
    const ASInt32 count = ASCabGetInt(cab, "NumRanges", 0);
    if (count > kMaxRanges) return false;
    for (ASInt32 i = 0; i < count; ++i) {
      ASConstCab sub = SubCabinet(cab, NumberKey("Range%u", static_cast<size_t>(i)).c_str());
      if (sub == nullptr) return false;
      // A new object for each entry keeps values of one range out of the next. It is appended only
      // once loaded, so after a failure the group holds the ranges before the bad one.
      CRangeOfPages range;
      if (!range.LoadFromCab(sub)) return false;
      Ranges.push_back(range);
    }
    // Clear does not touch the properties, so they are emptied here; a cabinet without the entry
    // then gives an empty map.
    Properties.clear();
    if (ASCabKnown(cab, "Properties")) CabGetStringMap("Properties", cab, Properties);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CGroupOfPageRanges::SaveToCabKey(ASCab cab, const char* key) const {
  if (cab == nullptr || key == nullptr) return false;
  try {
    bool saved = true;
    PutSubCabinet(cab, key, [&](ASCab sub) { saved = SaveToCab(sub); });
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CGroupOfPageRanges::LoadFromCabKey(ASConstCab cab, const char* key) {
  Clear();
  if (cab == nullptr || key == nullptr) return false;
  try {
    ASConstCab sub = SubCabinet(cab, key);
    // No entry under the key means an empty group and counts as success; only an entry that is
    // there and cannot be read is a failure.
    if (sub == nullptr) return true;
    return LoadFromCab(sub);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
