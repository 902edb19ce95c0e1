// The page's private dictionary ("KORVANE") and the redacted-page marker.
#include <docmodel/PagePrivateData.h>

#include <common/HostErrors.h>

#include <host/HostCalls.h>
#include <host/HostError.h>

#include <docmodel/AcrobatPage.h>

namespace {

constexpr const char* kPrivateDictKey = "KORVANE";

}  // namespace

bool WritePagePrivateString(PDPage page, const char* key, const CStringW& value) {
  try {
    CosObj pageDict = PDPageGetCosObj(page);
    CosDoc doc = CosObjGetDoc(pageDict);
    const ASAtom privateKey = ASAtomFromString(kPrivateDictKey);
    if (!CosDictKnown(pageDict, privateKey)) {
      CosDictPut(pageDict, privateKey, CosNewDict(doc, true, 2));
    }
    CosObj privateDict = CosDictGet(pageDict, privateKey);
    // The units in little-endian order, two bytes each.
    CString bytes;
    bytes.reserve(value.size() * 2);
    for (char16_t unit : value) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    CosObj string = CosNewString(doc, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
    CosDictPut(privateDict, ASAtomFromString(key), string);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool ReadPagePrivateString(PDPage page, const char* key, CStringW& value) {
  value.clear();
  try {
    CosObj pageDict = PDPageGetCosObj(page);
    const ASAtom privateKey = ASAtomFromString(kPrivateDictKey);
    if (!CosDictKnown(pageDict, privateKey)) return false;
    CosObj privateDict = CosDictGet(pageDict, privateKey);
    const ASAtom entryKey = ASAtomFromString(key);
    if (!CosDictKnown(privateDict, entryKey)) return false;
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(CosDictGet(privateDict, entryKey), &length);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (ASTArraySize i = 0; i + 1 < length; i += 2) {
      value.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    value.clear();
    return false;
  }
}

bool CAcrobatPage::SetPrivateMark(const char* key) const {
  return WritePagePrivateString(HostPage, key, CStringW());
}

bool CAcrobatPage::HasPrivateKey(const char* key) const {
  CStringW value;
  return ReadPagePrivateString(HostPage, key, value);
}
