#pragma once
// Cos objects as XML: one <element> line per object (type, indirect flag, object number,
// value, the key it sits under, and the children of arrays, dictionaries and streams), the
// reading of such lines back into Cos objects, the merging of one dictionary into another,
// and the key hash of maps keyed by Cos objects.
//
// A stream's data is held as it is stored (encoded), in base-64, beside its dictionary with
// the filters kept; reading it back gives a stream with the same data and filters. An
// indirect object already written in the same dump is written again as a reference: an
// element with its type, indirect flag and number but no value and no children (so a form
// whose resources name the form itself is written once). A reader with an id map gives such
// a reference the object made for that number.

#include <cstdint>
#include <map>
#include <string>

#include <host/CosTypes.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

namespace tinyxml2 {
class XMLElement;
}

// The reader's map from the text of an "id" attribute to the object made for it.
using CXmlIdMap = std::map<std::string, CosObj>;

// ---- Writing: each line ends with CR LF ----
// The object (a dictionary entry under `key` when not null); the map of written objects is
// emptied before and after.
bool DumpCosObjectToXml(CosObj obj, CString& out, bool expand, const char* key);
// The entries of the dictionary under the keys, in order, appended; always true.
bool DumpCosObjectsToXml(CosObj dict, const CStringArray& keys, CString& out, bool expand);
bool AppendCosDictEntryXml(CosObj dict, const CString& key, CString& out, bool expand);
// False when the object is no dictionary, lacks the key, or its value is null.
bool CosDictEntryToXml(CosObj dict, const CString& key, CString& out, bool expand);
// One object and its children; a host error is shown in a note alert and leaves the out
// string empty. True when the out string is not empty. Without `expand`, indirect arrays
// and dictionaries are written without their children.
bool CosObjectToXml(CosObj obj, CString& out, bool expand, const char* key);
// The 30 annotation keys of an annotation's dictionary ("Subtype" ... "AP", "Kids").
bool AnnotToXml(PDAnnot annot, CString& out);
bool CosAnnotDictToXml(CosObj dict, CString& out);

// ---- Reading ----
// Reads an element as an entry of the dictionary (under its "key" attribute); false when
// the object is no dictionary, the key is empty, or the value reads as null.
bool ReadCosDictEntryFromXml(CosObj dict, const tinyxml2::XMLElement* element, CXmlIdMap* ids);
// The object an element describes, made in the document (the null object for what does not
// read). Scalars and strings are direct; arrays, dictionaries and streams are indirect
// when the element says so, and registered in the id map when one is given.
CosObj CosObjectFromXml(CosDoc doc, const tinyxml2::XMLElement* element, CXmlIdMap* ids);
// The first element of an XML text, read with an id map of its own; false when the text
// does not parse or has no element.
bool CosObjectFromXmlText(CosDoc doc, const CString& xml, CosObj& out);

// ---- Merging ----
// Puts the value under the key when the dictionary lacks it; merges arrays (appending) and
// dictionaries (recursively) of the same type; keeps a value of another kind. False for
// an array or dictionary meeting a value of another type.
bool MergeCosDictEntry(CosObj dict, ASAtom key, CosObj value);
// Every entry of the source, under its own name, merged into the target; true.
bool MergeCosDict(CosObj target, CosObj source);

// ---- Keys and base-64 ----
std::uint32_t HashCosObjKey(CosObj key);
bool EqualCosObjKeys(const CosObj* a, const CosObj* b);
bool EncodeBytesAsBase64(const CByteArray& bytes, CString& out);
bool DecodeBase64ToBytes(const CString& text, CByteArray& out);
