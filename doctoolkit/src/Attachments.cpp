// Attaching files to a document, reading the records of the files it carries and removing
// them (see doctoolkit/Attachments.h). Writing them out is in AttachmentsExtract.cpp.
#include <common/HostValues.h>
#include <doctoolkit/Attachments.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/NorrMD5.h>
#include <common/PdfDate.h>
#include <common/TextDigest.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <doctoolkit/Portfolio.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Keeps a PDF document's attached files, which lie in two places: the "EmbeddedFiles" name tree
// and the file attachment annotations on the pages. Attaching goes from a path to an embedded
// stream, then to a file specification dictionary that is put into the tree under a key not yet in
// use. Reading takes the tree's entries first and the pages' annotations after them, filling a
// CEmbeddedFileInfo from the dictionary, its collection item and its stream. The object number
// kept in such a record is what finds the same object again later.
const ASAtom& EmbeddedFilesAtom() {
  static const ASAtom atom = ASAtomFromString("EmbeddedFiles");
  return atom;
}

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

bool IsDict(CosObj obj) { return CosObjGetType(obj) == CosDict; }

// The entry of a dictionary; the null object when the dictionary does not hold it.
CosObj Get(CosObj dict, const char* key) {
  // Any other type, the null object included, gives null instead of reaching CosDictGet, so
  // lookups can be chained: an annotation without "FS" gives null here, and EmbeddedStream of that
  // null is null again.
  if (!IsDict(dict) && CosObjGetType(dict) != CosStream) return CosNewNull();
  return CosDictGet(dict, Atom(key));
}

// The embedded file stream of a file specification ("EF" "F"); null when there is none.
CosObj EmbeddedStream(CosObj filespec) {
  const CosObj ef = Get(filespec, "EF");
  if (!IsDict(ef)) return CosNewNull();
  const CosObj stream = CosDictGet(ef, Atom("F"));
  return CosObjGetType(stream) == CosStream ? stream : CosNewNull();
}

// A description given as a text or a string-table number (1 to 65535 cast to a pointer).
CString DescriptionText(const char* description) {
  const auto value = reinterpret_cast<std::uintptr_t>(description);
  // The range is tested before the pointer is used as text, since such a value is no address: 1234
  // loads string 1234 and reads no memory at 1234. Zero is the null pointer and gives an empty
  // text below.
  if (value >= 1 && value <= 65535) return LoadResourceText(static_cast<std::uint32_t>(value));
  return description != nullptr ? CString(description) : CString();
}

// The name's PDFDocEncoding bytes: the form of the tree's keys.
bool PdfDocKey(const char* name, std::string& key) {
  ASInt32 length = 0;
  HostMemory<char> converted(ConvertToPDFDocEncoding(name, false, length));
  if (!converted || length < 0) return false;
  // Copied by length, not up to a terminator, because a name without a PDFDocEncoding form comes
  // as UTF-16, which can hold zero bytes.
  key.assign(converted.get(), static_cast<size_t>(length));
  return true;
}

CosObj NewString(CosDoc cosDoc, const std::string& bytes) {
  return CosNewString(cosDoc, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
}

// Raw byte order of two keys, as name trees keep them.
int CompareKeys(CosObj a, CosObj b) {
  ASTArraySize la = 0, lb = 0;
  const char* pa = CosStringValue(a, &la);
  // Copied before the second CosStringValue call, so the comparison does not depend on the first
  // pointer staying valid through it. A string without a value counts as empty.
  const std::string first(pa != nullptr ? pa : "", pa != nullptr ? static_cast<size_t>(la) : 0);
  const char* pb = CosStringValue(b, &lb);
  const std::string second(pb != nullptr ? pb : "", pb != nullptr ? static_cast<size_t>(lb) : 0);
  // Bytes compare as unsigned values and a prefix comes before the longer key, so "Doc" sorts
  // before "Doc1" and byte 0xE9 after "z".
  return first.compare(second);
}

// Writes key and value into the root node's "Names" array: in place of an equal key, else
// at the key's sorted position (a tree's keys are sorted; a key added at the end would not
// be found by readers that search them). A root with kids goes through the host.
void PutDirect(PDNameTree tree, CosDoc cosDoc, CosObj key, CosObj value) {
  const CosObj root = PDNameTreeGetCosObj(tree);
  const CosObj names = CosDictGet(root, Atom("Names"));
  // Without a "Names" array the root is either a tree with kids, whose ordering and limits the
  // host has to keep, or an empty tree, which gets its first pair here.
  if (CosObjGetType(names) != CosArray) {
    if (CosObjGetType(CosDictGet(root, Atom("Kids"))) == CosArray) {
      PDNameTreePut(tree, key, value);
      return;
    }
    const CosObj array = CosNewArray(cosDoc, false, 2);
    CosArrayInsert(array, 0, key);
    CosArrayInsert(array, 1, value);
    CosDictPut(root, Atom("Names"), array);
    return;
  }
  const ASTArraySize length = CosArrayLength(names);
  // The array alternates key and value, so an insertion position has to be even. With 5 elements
  // the default is 4, which keeps the new pair aligned and leaves the unpaired last element behind
  // it.
  ASTArraySize at = length - length % 2;
  for (ASTArraySize i = 0; i + 1 < length; i += 2) {
    const CosObj existing = CosArrayGet(names, i);
    if (CosStringsEqual(existing, key)) {
      CosArrayPut(names, i + 1, value);
      return;
    }
    // The first larger key marks the place, and the search can stop there because an equal key
    // would have come earlier in a sorted array. Keys that are not strings are stepped over.
    if (CosObjGetType(existing) == CosString && CompareKeys(existing, key) > 0) {
      at = i;
      break;
    }
  }
  // The value goes in first and the key then pushes it one place on. Putting b into [a, 1, c, 3]
  // finds position 2, gives [a, 1, v, c, 3] and then [a, 1, b, v, c, 3].
  CosArrayInsert(names, at, value);
  CosArrayInsert(names, at, key);
}

// The document's "EmbeddedFiles" tree, made when it has none; an invalid tree when neither
// works.
PDNameTree EmbeddedFilesTree(PDDoc doc, bool create) {
  PDNameTree tree = PDDocGetNameTree(doc, EmbeddedFilesAtom());
  // Only the attaching functions pass create, so listing, finding or removing files does not add a
  // tree to a document that has none.
  if (create && !PDNameTreeIsValid(tree)) tree = PDDocCreateNameTree(doc, EmbeddedFilesAtom());
  return tree;
}

// With direct set, the pair is written into the root's own array by PutDirect; otherwise the host
// places it. Both ways need a valid tree, which the callers check first.
void Insert(PDNameTree tree, CosDoc cosDoc, CosObj key, CosObj value, bool direct) {
  if (direct) {
    PutDirect(tree, cosDoc, key, value);
  } else {
    PDNameTreePut(tree, key, value);
  }
}

// The properties of a "CI" dictionary.
void ReadCollectionItem(CosObj dict, CEmbeddedFileInfo& info) {
  const CosObj ci = Get(dict, "CI");
  // The callback runs once for each entry and adds it to info.Properties, so a file without a "CI"
  // dictionary simply gains no properties here.
  if (IsDict(ci)) CosObjEnum(ci, AddCosEntryToFileInfoProc, &info);
}

// The name from the first of the keys that gives one.
CString FirstKeyText(CosObj dict, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    CString text = GetCosKeyText(dict, key);
    if (!text.empty()) return text;
  }
  return CString();
}

struct TreeReadState {
  std::vector<CEmbeddedFileInfo>* files;
};

ASBool EmbeddedFileEnumProc(CosObj /*key*/, CosObj value, void* clientData) {
  auto* state = static_cast<TreeReadState*>(clientData);
  CEmbeddedFileInfo info;
  // Each entry starts from a fresh record, so nothing carries over from the one before. An entry
  // that cannot be read is left out and the enumeration goes on.
  if (ReadFilespec(value, info)) state->files->push_back(info);
  return true;
}

}  // namespace

// ---- Attaching ----

bool CosStringsEqual(CosObj a, CosObj b) {
  if (CosObjGetType(a) != CosString || CosObjGetType(b) != CosString) return false;
  return CompareKeys(a, b) == 0;
}

// False also means that the name could not be converted to a key. That ends the search for a free
// name in AttachFile, whose own conversion of the same name then refuses the file.
bool EmbeddedFileNameExists(PDNameTree tree, const char* name) {
  if (name == nullptr) return false;
  std::string key;
  if (!PdfDocKey(name, key)) return false;
  const CosObj found = PDNameTreeGet(tree, key.data(), static_cast<ASInt32>(key.size()));
  return !IsNull(found);
}

bool AttachFile(CAcrobatDoc& doc, const CString& name, const char* description, CosObj stream,
                bool direct) {
  if (doc.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    const PDNameTree tree = EmbeddedFilesTree(doc.HostDoc, true);
    if (!PDNameTreeIsValid(tree)) return false;
    const CosDoc cosDoc = PDDocGetCosDoc(doc.HostDoc);
    const CosObj ef = CosNewDict(cosDoc, true, 1);
    CosDictPut(ef, Atom("F"), stream);
    // Made as an indirect object, so that it has an object number. ReadFilespec records that
    // number and FindEmbeddedFileObject compares it to find the specification again.
    const CosObj spec = CosNewDict(cosDoc, true, 4);
    CosDictPut(spec, Atom("Type"), CosNewName(cosDoc, false, Atom("Filespec")));
    CosDictPut(spec, Atom("EF"), ef);
    CString key = name;
    // Each try is built from the original name, not from the previous try, so counters do not pile
    // up: the base name gets " (1)." and then " (2).", never both. The dot before the extension
    // comes from the counter text.
    for (int n = 1; EmbeddedFileNameExists(tree, key.c_str()); ++n) {
      char counter[16];
      std::snprintf(counter, sizeof counter, " (%d).", n);
      key = GetFileBaseNameA(name) + counter + GetFileExtensionA(name);
    }
    // The key and "F" are the same text string, stored as the lookups read it.
    std::string keyBytes;
    if (!PdfDocKey(key.c_str(), keyBytes)) return false;
    const CosObj keyString = NewString(cosDoc, keyBytes);
    // A second string object with the same bytes, because a direct Cos object can belong to only
    // one container and keyString goes into the tree.
    CosDictPut(spec, Atom("F"), NewString(cosDoc, keyBytes));
    std::string desc;
    // A description that cannot be converted is left out, and the file is attached without it.
    if (description != nullptr && PdfDocKey(DescriptionText(description).c_str(), desc))
      CosDictPut(spec, Atom("Desc"), NewString(cosDoc, desc));
    // The tree entry is written last, so a name that fails to convert returns before the tree has
    // gained an entry.
    Insert(tree, cosDoc, keyString, spec, direct);
    return true;
  });
}

bool AttachCollectionItem(CAcrobatDoc& doc, const CStringW& name, const char16_t* description,
                          CosObj stream, bool direct, const CMapStringToStringW& fields) {
  if (doc.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    const PDNameTree tree = EmbeddedFilesTree(doc.HostDoc, true);
    if (!PDNameTreeIsValid(tree)) return false;
    const CosDoc cosDoc = PDDocGetCosDoc(doc.HostDoc);
    const CosObj ef = CosNewDict(cosDoc, true, 1);
    CosDictPut(ef, Atom("F"), stream);
    const CosObj spec = CosNewDict(cosDoc, true, 6);
    CosDictPut(spec, Atom("Type"), CosNewName(cosDoc, false, Atom("Filespec")));
    CosDictPut(spec, Atom("EF"), ef);
    CString key = "Doc";
    // The key is independent of the file's name, which is kept in "F" and "UF". The first item
    // gets "Doc", the next "Doc1", then "Doc2"; two items may therefore carry the same file name
    // and still have separate entries.
    for (int n = 1; EmbeddedFileNameExists(tree, key.c_str()); ++n) key = "Doc" + std::to_string(n);
    // "F" in the form the other names of this system's files take (PDFDocEncoding, or
    // UTF-16 where a character has no code there); "UF" always UTF-16.
    std::string narrow;
    if (!PdfDocKey(qs::platform::Utf16ToUtf8(name).c_str(), narrow)) return false;
    CosDictPut(spec, Atom("F"), NewString(cosDoc, narrow));
    CosDictPut(spec, Atom("UF"), MakeCosTextString(cosDoc, name));
    if (description != nullptr) {
      const CosObj desc = MakeCosTextString(cosDoc, CStringW(description));
      // A text that gives a null object leaves "Desc" out, so the dictionary has no entry without
      // content.
      if (!IsNull(desc)) CosDictPut(spec, Atom("Desc"), desc);
    }
    if (!fields.empty()) {
      const CosObj ci = CosNewDict(cosDoc, true, static_cast<ASTArraySize>(fields.size()));
      for (const auto& [field, value] : fields) {
        const CString fieldName = qs::platform::Utf16ToUtf8(field);
        // A field without a name has no usable dictionary key and is passed over; the other fields
        // are still written. Values are stored as text strings, whatever they stand for.
        if (fieldName.empty()) continue;
        CosDictPut(ci, Atom(fieldName.c_str()), MakeCosTextString(cosDoc, value));
      }
      CosDictPut(spec, Atom("CI"), ci);
    }
    Insert(tree, cosDoc, NewString(cosDoc, key), spec, direct);
    return true;
  });
}

bool AttachCollectionItem(CAcrobatDoc& doc, const CStringW& name, const char16_t* description,
                          CosObj stream, bool direct) {
  return AttachCollectionItem(doc, name, description, stream, direct, CMapStringToStringW());
}

// A document whose permissions forbid changing it is not changed: the attaching is refused.
bool AttachFileFromPath(CAcrobatDoc& doc, const CString& path, const char* description) {
  if (doc.HostDoc == nullptr) return false;
  // Permission and the file's existence are checked before the stream is created, so a refusal
  // adds nothing to the document. AttachFile asks for no permission itself.
  if (doc.RequestDocPermission(PDPermReqOprModify) != 0) return false;
  if (!FileExistsA(path)) return false;
  const CosObj stream = CreateEmbeddedFileStreamA(PDDocGetCosDoc(doc.HostDoc), path);
  if (IsCosNull(stream)) return false;
  return AttachFile(doc, GetFileNameA(path), description, stream, false);
}

bool AttachItemFromPath(CAcrobatDoc& doc, const CStringW& path, const char16_t* description,
                        const CMapStringToStringW& fields) {
  if (doc.HostDoc == nullptr) return false;
  if (doc.RequestDocPermission(PDPermReqOprModify) != 0) return false;
  if (!FileExists(path)) return false;
  const CosObj stream = CreateEmbeddedFileStream(PDDocGetCosDoc(doc.HostDoc), path);
  if (IsCosNull(stream)) return false;
  // Only the file's name is stored, not the folder it came from. The pair goes through the host's
  // own tree insertion, since direct is false.
  return AttachCollectionItem(doc, GetFileName(path), description, stream, false, fields);
}

bool AttachItemFromPath(CAcrobatDoc& doc, const CStringW& path, const char16_t* description) {
  return AttachItemFromPath(doc, path, description, CMapStringToStringW());
}

// ---- Removing ----

bool RemoveEmbeddedFile(CAcrobatDoc& doc, const char* name) {
  if (name == nullptr || doc.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    const PDNameTree tree = EmbeddedFilesTree(doc.HostDoc, false);
    if (!PDNameTreeIsValid(tree)) return false;
    std::string key;
    if (!PdfDocKey(name, key)) return false;
    PDNameTreeRemove(tree, key.data(), static_cast<ASInt32>(key.size()));
    return true;
  });
}

bool RemoveLinkAndFileAttachmentAnnots(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  return GuardedHostCall([&] {
    const ASAtom link = Atom("Link"), attachment = Atom("FileAttachment");
    const int count = doc.GetPageCount();
    for (int i = 0; i < count; ++i) {
      PageOwner page(PDDocAcquirePage(doc.HostDoc, i));
      // Counted down because removing an annotation moves the later ones forward. With three
      // annotations, removing number 1 turns number 2 into number 1, which has already been looked
      // at; counting up would skip it.
      for (ASInt32 k = PDPageGetNumAnnots(page.get()) - 1; k >= 0; --k) {
        const PDAnnot annot = PDPageGetAnnot(page.get(), k);
        if (!PDAnnotIsValid(annot)) continue;
        const ASAtom subtype = PDAnnotGetSubtype(annot);
        if (subtype == link || subtype == attachment) PDPageRemoveAnnot(page.get(), k);
      }
    }
    return true;
  });
}

// ---- Reading ----

CString GetCosNameOrStringText(CosObj object) {
  switch (CosObjGetType(object)) {
    case CosName:
      return ASAtomGetString(CosNameValue(object));
    case CosString: {
      ASTArraySize length = 0;
      const char* bytes = CosStringValue(object, &length);
      return bytes != nullptr ? CString(bytes, static_cast<size_t>(length)) : CString();
    }
    default:
      return CString();
  }
}

// A missing key, a value of another type and a host error that is not fatal all give an empty
// text, so one unreadable entry does not cost the rest of the record. FirstKeyText relies on this
// to go on to its next key.
CString GetCosKeyText(CosObj dict, const char* key) {
  try {
    const CosObj value = Get(dict, key);
    if (CosObjGetType(value) == CosName) return ASAtomGetString(CosNameValue(value));
    CString text;
    if (CosObjGetType(value) == CosString) GetCosStringHostText(value, text);
    return text;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CString();
  }
}

CStringW GetCosKeyTextW(CosObj dict, const char* key) {
  try {
    const CosObj value = Get(dict, key);
    if (CosObjGetType(value) == CosName)
      return qs::platform::Utf8ToUtf16(ASAtomGetString(CosNameValue(value)));
    CStringW text;
    if (CosObjGetType(value) == CosString) GetCosStringText(value, text);
    return text;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CStringW();
  }
}

bool ComputeStreamMD5(CosObj stream, CString& digest) {
  digest.clear();
  if (CosObjGetType(stream) != CosStream) return false;
  try {
    // Opened with the stream's filters applied, so the digest is that of the file's decoded bytes
    // and not of the compressed data in the document.
    StreamOwner in(CosStreamOpenStm(stream, cosOpenFiltered));
    if (in) {
      CNorrMD5 md5;
      char block[1024];
      for (;;) {
        const ASInt32 n = ASStmRead(block, 1, sizeof block, in.get());
        md5.HashChunk(block, static_cast<size_t>(n > 0 ? n : 0));
        // A block that is not full ends the stream. 2500 bytes are read as 1024, 1024 and 452;
        // exactly 2048 bytes need a third read, which gives 0 and adds nothing to the digest.
        if (n < static_cast<ASInt32>(sizeof block)) break;
      }
      unsigned char bytes[16];
      if (md5.FinishDigest(bytes)) FormatDigestHex(bytes, digest, false);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // Cleared again so that a failed read leaves no partial result: the digest is filled exactly
    // when the function returns true.
    digest.clear();
  }
  return !digest.empty();
}

void ReadEmbeddedFileParams(CosObj stream, CEmbeddedFileInfo& info) {
  const CosObj dict = CosStreamDict(stream);
  info.CreationDate.clear();
  info.ModDate.clear();
  // The stream's length in the document stands in until "Params" gives a size. For a compressed
  // stream it differs from the size of the file itself, so an integer "Size" replaces it below. A
  // negative value becomes 0 before the cast, which would otherwise turn it into a huge number.
  info.Size = static_cast<std::uint64_t>(std::max<ASInt32>(0, CosStreamLength(stream)));
  const CosObj params = Get(dict, "Params");
  if (IsNull(params)) return;
  info.CreationDate = GetCosKeyText(params, "CreationDate");
  info.ModDate = GetCosKeyText(params, "ModDate");
  const CosObj size = Get(params, "Size");
  if (CosObjGetType(size) == CosInteger)
    info.Size = static_cast<std::uint64_t>(std::max<ASInt32>(0, CosIntegerValue(size)));
}

// Turns one entry of a collection item into text under its key. It returns true on every path that
// returns, so an entry with a host error that is not fatal is passed over and the enumeration
// continues.
ASBool AddCosEntryToFileInfoProc(CosObj key, CosObj value, void* clientData) {
  auto* info = static_cast<CEmbeddedFileInfo*>(clientData);
  if (info == nullptr) return true;
  try {
    const CString keyText = GetCosNameOrStringText(key);
    CString text;
    switch (CosObjGetType(value)) {
      case CosInteger:
        text = std::to_string(CosIntegerValue(value));
        break;
      case CosReal: {
        char number[64];
        // Six decimals are written whatever the value: 1.5 becomes "1.500000".
        std::snprintf(number, sizeof number, "%f", static_cast<double>(CosRealValue(value)));
        text = number;
        break;
      }
      case CosBoolean:
        text = CosBooleanValue(value) ? "yes" : "no";
        break;
      case CosName:
        text = ASAtomGetString(CosNameValue(value));
        break;
      case CosString: {
        CStringW wide;
        GetCosStringText(value, wide);
        text = qs::platform::Utf16ToUtf8(wide);
        break;
      }
      case CosDict: {
        // A sub-item: its prefix, then its data.
        CEmbeddedFileInfo sub;
        // The same callback reads the sub-item into a record of its own, so its keys do not mix
        // with the file's properties. A date in "D" is already formatted there, before the prefix
        // is put in front and hides its "D:" from the test below.
        CosObjEnum(value, AddCosEntryToFileInfoProc, &sub);
        text = qs::platform::Utf16ToUtf8(sub.GetProperty(u"P") + sub.GetProperty(u"D"));
        break;
      }
      default:
        break;
    }
    if (text.rfind("D:", 0) == 0) {
      CString formatted;
      // A text that begins like a PDF date but cannot be read as one keeps its original form.
      if (FormatPdfDateLongYear(text, formatted)) text = formatted;
    }
    if (!keyText.empty())
      info->Properties[qs::platform::Utf8ToUtf16(keyText)] = qs::platform::Utf8ToUtf16(text);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}

// An object that is no dictionary or has no embedded stream also gives true, with info left as it
// came. A true result therefore does not prove that a file was found.
bool ReadFilespec(CosObj filespec, CEmbeddedFileInfo& info) {
  return GuardedHostCall([&] {
    if (!IsDict(filespec)) return true;
    const CosObj stream = EmbeddedStream(filespec);
    if (IsNull(stream)) return true;
    info.ObjectNumber = static_cast<ASInt32>(CosObjGetID(filespec));
    // "UF" comes first because it holds the Unicode name; the older keys are tried in order only
    // when it gives no text.
    info.FileName = GetCosKeyTextW(filespec, "UF");
    if (info.FileName.empty())
      info.FileName =
          qs::platform::Utf8ToUtf16(FirstKeyText(filespec, {"F", "Dos", "Mac", "Unix"}));
    info.Description = GetCosKeyTextW(filespec, "Desc");
    ReadCollectionItem(filespec, info);
    ComputeStreamMD5(stream, info.MD5);
    ReadEmbeddedFileParams(stream, info);
    // Set after the collection item has been read, so it replaces a property of the same name from
    // there.
    info.Properties[u"Original Filename"] = GetFileBaseName(info.FileName);
    return true;
  });
}

// The annotation's own number is recorded, not that of its file specification, because
// FindEmbeddedFileObject compares the annotations on the pages. The description comes from
// "Contents" and the collection item from the annotation, while the name and stream come from
// "FS".
bool ReadFileAttachmentAnnot(CosObj annot, CEmbeddedFileInfo& info) {
  return GuardedHostCall([&] {
    if (!IsDict(annot)) return true;
    const CosObj fs = Get(annot, "FS");
    const CosObj stream = EmbeddedStream(fs);
    if (IsNull(stream)) return true;
    info.ObjectNumber = static_cast<ASInt32>(CosObjGetID(annot));
    info.FileName = qs::platform::Utf8ToUtf16(FirstKeyText(fs, {"F", "UF", "Dos", "Mac", "Unix"}));
    info.Description = qs::platform::Utf8ToUtf16(GetCosKeyText(annot, "Contents"));
    ComputeStreamMD5(stream, info.MD5);
    ReadCollectionItem(annot, info);
    ReadEmbeddedFileParams(stream, info);
    return true;
  });
}

bool ReadEmbeddedFileObject(CosObj object, CEmbeddedFileInfo& info) {
  bool hasFS = false, hasEF = false;
  if (!GuardedHostCall([&] {
        if (!IsDict(object)) return false;
        hasFS = !IsNull(Get(object, "FS"));
        hasEF = !IsNull(Get(object, "EF"));
        return true;
      }))
    return false;
  // "FS" marks an annotation that points to a file specification, "EF" a specification itself.
  // "FS" is tested first, so an object with both is read as an annotation.
  if (hasFS) return ReadFileAttachmentAnnot(object, info);
  if (hasEF) return ReadFilespec(object, info);
  return false;
}

namespace {

struct FindState {
  ASInt32 number;
  CosObj found;
};

ASBool FindFilespecProc(CosObj /*key*/, CosObj value, void* clientData) {
  auto* state = static_cast<FindState*>(clientData);
  // Only an indirect object has a number of its own, so that is tested before the numbers are
  // compared. Returning false ends the enumeration at the first match.
  if (CosObjIsIndirect(value) && static_cast<ASInt32>(CosObjGetID(value)) == state->number) {
    state->found = value;
    return false;
  }
  return true;
}

}  // namespace

CosObj FindEmbeddedFileObject(const CAcrobatDoc& doc, ASInt32 objectNumber) {
  FindState state{objectNumber, CosNewNull()};
  // Numbers of zero or less match nothing and are turned away before the tree and the pages are
  // searched.
  if (doc.HostDoc == nullptr || objectNumber <= 0) return state.found;
  try {
    const PDNameTree tree = EmbeddedFilesTree(doc.HostDoc, false);
    if (PDNameTreeIsValid(tree)) PDNameTreeEnum(tree, FindFilespecProc, &state);
    const int count = doc.GetPageCount();
    // The pages are searched only when the tree gave nothing, and the condition also ends the
    // search after the page with the match. Annotations of every subtype are compared here; what
    // the object holds is sorted out by ReadEmbeddedFileObject.
    for (int i = 0; i < count && IsNull(state.found); ++i) {
      PageOwner page(PDDocAcquirePage(doc.HostDoc, i));
      const ASInt32 annots = PDPageGetNumAnnots(page.get());
      for (ASInt32 k = 0; k < annots; ++k) {
        const CosObj annot = PDAnnotGetCosObj(PDPageGetAnnot(page.get(), k));
        if (CosObjIsIndirect(annot) && static_cast<ASInt32>(CosObjGetID(annot)) == objectNumber) {
          state.found = annot;
          break;
        }
      }
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CosNewNull();
  }
  return state.found;
}

bool ReadEmbeddedFileByObjectNumber(CAcrobatDoc& doc, ASInt32 objectNumber,
                                    CEmbeddedFileInfo& info) {
  if (doc.HostDoc == nullptr) return false;
  const CosObj object = FindEmbeddedFileObject(doc, objectNumber);
  if (IsCosNull(object)) return false;
  return ReadEmbeddedFileObject(object, info);
}

bool GetEmbeddedFiles(CAcrobatDoc& doc, std::vector<CEmbeddedFileInfo>& files) {
  files.clear();
  if (doc.HostDoc == nullptr) return false;
  std::vector<CEmbeddedFileInfo> gathered;
  const bool ok = GuardedHostCall([&] {
    const PDNameTree tree = EmbeddedFilesTree(doc.HostDoc, false);
    if (PDNameTreeIsValid(tree)) {
      TreeReadState state{&gathered};
      PDNameTreeEnum(tree, EmbeddedFileEnumProc, &state);
    }
    const ASAtom attachment = Atom("FileAttachment");
    const int count = doc.GetPageCount();
    for (int i = 0; i < count; ++i) {
      PageOwner page(PDDocAcquirePage(doc.HostDoc, i));
      const ASInt32 annots = PDPageGetNumAnnots(page.get());
      for (ASInt32 k = 0; k < annots; ++k) {
        const PDAnnot annot = PDPageGetAnnot(page.get(), k);
        if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != attachment) continue;
        CEmbeddedFileInfo info;
        // Added after the tree's files and in page order, so the list keeps a fixed order for an
        // unchanged document.
        if (ReadFileAttachmentAnnot(PDAnnotGetCosObj(annot), info)) gathered.push_back(info);
      }
    }
    return true;
  });
  // Run once over the whole list, after both sources have been gathered. The list is handed over
  // even when the gathering returned false, so the caller may get a partial list along with that
  // result.
  ApplySchemaFieldNames(doc, gathered);
  files = gathered;
  return ok;
}

// ---- Small document queries ----

std::int64_t GetDocFileSize(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return 0;
  try {
    const ASFile file = PDDocGetFile(doc.HostDoc);
    if (file == nullptr) return 0;
    // The path belongs to the host's memory and is released by its owner on every way out. A null
    // file system stands for the default one, which the query below uses as well.
    PathNameOwner path(ASFileAcquirePathName(file), nullptr);
    if (!path) return 0;
    ASFileSysItemPropsRec props{};
    // The host reads the record's size to know which layout it was given, so it has to be set
    // before the call.
    props.size = sizeof props;
    if (ASFileSysGetItemProps(ASGetDefaultFileSys(), path.get(), &props) != 0) return 0;
    return static_cast<std::int64_t>(props.fileSize);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return 0;
  }
}

PDDocFlags GetDocFlags(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return 0;
  // Not wrapped in a try block, unlike GetDocFileSize, so a host error raised here goes to the
  // caller.
  return PDDocGetFlags(doc.HostDoc);
}

bool GetTopLevelBookmarks(const CAcrobatDoc& doc, std::vector<PDBookmark>& bookmarks) {
  bookmarks.clear();
  if (doc.HostDoc == nullptr) return true;
  const PDBookmark root = doc.GetRootBookmark();
  // A document without bookmarks is not a failure: the list is empty and the result true.
  if (!PDBookmarkIsValid(root)) return true;
  // Follows the siblings of the root's first child and does not go down into their children, so
  // nested bookmarks are not in the list.
  for (PDBookmark child = PDBookmarkGetFirstChild(root); PDBookmarkIsValid(child);
       child = PDBookmarkGetNext(child))
    bookmarks.push_back(child);
  return true;
}
