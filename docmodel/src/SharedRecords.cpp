/*
 * Saves a document's four descriptive strings to a host cabinet and loads them back under the same
 * keys, and separately frees string maps that own their values.
 */
#include <docmodel/SharedRecords.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>

void CDocInfoRecord::Clear() {
  Title.clear();
  Author.clear();
  Subject.clear();
  Keywords.clear();
}

bool CDocInfoRecord::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // Emptying first keeps keys of an earlier save out; an error midway leaves the keys put so
    // far.
    ASCabMakeEmpty(cab);
    CabPutString("Title", cab, Title.c_str());
    CabPutString("Author", cab, Author.c_str());
    CabPutString("Subject", cab, Subject.c_str());
    CabPutString("Keywords", cab, Keywords.c_str());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CDocInfoRecord::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  // Reading goes into a local record, so a failed load leaves this one as it was.
  CDocInfoRecord read;
  try {
    CabGetString(read.Title, "Title", cab, "");
    CabGetString(read.Author, "Author", cab, "");
    CabGetString(read.Subject, "Subject", cab, "");
    CabGetString(read.Keywords, "Keywords", cab, "");
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  *this = std::move(read);
  return true;
}

void DestroyOwnedPtrMap(COwnedStringMap& map) {
  for (auto& [key, value] : map) delete value;
  map.clear();
}
