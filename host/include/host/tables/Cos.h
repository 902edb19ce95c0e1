#pragma once
// The calls of the "Cos" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- Cos: PDF objects and their documents ----
// Dictionary and array reads give the null object for a missing entry; puts replace.
// Strings are raw bytes (zero bytes included). CosStringValue's pointer stays valid until
// the object is read again with it or its document closes.
#define QS_CALLS_Cos(X, T)                                                                        \
  X(T, NORAISE, CosObj, CosNewNull, (), ())                                                       \
  X(T, RAISES, CosType, CosObjGetType, (CosObj obj), (obj))                                       \
  X(T, RAISES, ASBool, CosObjIsIndirect, (CosObj obj), (obj))                                     \
  X(T, RAISES, ASUns32, CosObjGetID, (CosObj obj), (obj))                                         \
  X(T, RAISES, ASUns16, CosObjGetGeneration, (CosObj obj), (obj))                                 \
  X(T, RAISES, CosDoc, CosObjGetDoc, (CosObj obj), (obj))                                         \
  X(T, NORAISE, ASBool, CosObjEqual, (CosObj a, CosObj b), (a, b))                                \
  X(T, RAISES, ASBool, CosObjEnum, (CosObj obj, CosObjEnumProc proc, void* clientData),           \
    (obj, proc, clientData))                                                                      \
  X(T, RAISES, CosObj, CosObjCopy, (CosObj obj, CosDoc toDoc, ASBool copyIndirect),               \
    (obj, toDoc, copyIndirect))                                                                   \
  X(T, RAISES, CosObj, CosNewInteger, (CosDoc doc, ASBool indirect, ASInt32 value),               \
    (doc, indirect, value))                                                                       \
  X(T, RAISES, CosObj, CosNewFixed, (CosDoc doc, ASBool indirect, ASFixed value),                 \
    (doc, indirect, value))                                                                       \
  X(T, RAISES, CosObj, CosNewReal, (CosDoc doc, ASBool indirect, double value),                   \
    (doc, indirect, value))                                                                       \
  X(T, RAISES, CosObj, CosNewBoolean, (CosDoc doc, ASBool indirect, ASBool value),                \
    (doc, indirect, value))                                                                       \
  X(T, RAISES, CosObj, CosNewName, (CosDoc doc, ASBool indirect, ASAtom name),                    \
    (doc, indirect, name))                                                                        \
  X(T, RAISES, CosObj, CosNewString,                                                              \
    (CosDoc doc, ASBool indirect, const char* bytes, ASTArraySize length),                        \
    (doc, indirect, bytes, length))                                                               \
  X(T, RAISES, CosObj, CosNewDict, (CosDoc doc, ASBool indirect, ASTArraySize capacity),          \
    (doc, indirect, capacity))                                                                    \
  X(T, RAISES, CosObj, CosNewArray, (CosDoc doc, ASBool indirect, ASTArraySize capacity),         \
    (doc, indirect, capacity))                                                                    \
  X(T, RAISES, CosObj, CosNewStream,                                                              \
    (CosDoc doc, ASBool indirect, ASStm source, ASInt32 sourceStart, ASBool sourceIsEncoded,      \
     CosObj attributes, CosObj encodeParms, ASInt32 sourceLength),                                \
    (doc, indirect, source, sourceStart, sourceIsEncoded, attributes, encodeParms, sourceLength)) \
  X(T, RAISES, ASInt32, CosIntegerValue, (CosObj obj), (obj))                                     \
  X(T, RAISES, ASFixed, CosFixedValue, (CosObj obj), (obj))                                       \
  X(T, RAISES, double, CosRealValue, (CosObj obj), (obj))                                         \
  X(T, RAISES, ASBool, CosBooleanValue, (CosObj obj), (obj))                                      \
  X(T, RAISES, ASAtom, CosNameValue, (CosObj obj), (obj))                                         \
  X(T, RAISES, const char*, CosStringValue, (CosObj obj, ASTArraySize * length), (obj, length))   \
  X(T, RAISES, char*, CosCopyStringValue, (CosObj obj, ASTArraySize * length), (obj, length))     \
  X(T, RAISES, CosObj, CosDictGet, (CosObj dict, ASAtom key), (dict, key))                        \
  X(T, RAISES, void, CosDictPut, (CosObj dict, ASAtom key, CosObj value), (dict, key, value))     \
  X(T, RAISES, void, CosDictRemove, (CosObj dict, ASAtom key), (dict, key))                       \
  X(T, RAISES, ASBool, CosDictKnown, (CosObj dict, ASAtom key), (dict, key))                      \
  X(T, RAISES, ASTArraySize, CosArrayLength, (CosObj array), (array))                             \
  X(T, RAISES, CosObj, CosArrayGet, (CosObj array, ASTArraySize index), (array, index))           \
  X(T, RAISES, void, CosArrayPut, (CosObj array, ASTArraySize index, CosObj value),               \
    (array, index, value))                                                                        \
  X(T, RAISES, void, CosArrayInsert, (CosObj array, ASTArraySize index, CosObj value),            \
    (array, index, value))                                                                        \
  X(T, RAISES, void, CosArrayRemoveNth, (CosObj array, ASTArraySize index), (array, index))       \
  X(T, RAISES, CosObj, CosStreamDict, (CosObj stream), (stream))                                  \
  X(T, RAISES, ASInt32, CosStreamLength, (CosObj stream), (stream))                               \
  X(T, RAISES, ASStm, CosStreamOpenStm, (CosObj stream, CosStreamOpenMode mode), (stream, mode))  \
  X(T, RAISES, CosObj, CosDocGetRoot, (CosDoc doc), (doc))                                        \
  X(T, RAISES, CosObj, CosDocGetInfoDict, (CosDoc doc), (doc))                                    \
  X(T, RAISES, void, CosDocSetDirty, (CosDoc doc, ASBool dirty), (doc, dirty))                    \
  X(T, RAISES, CosObj, CosDocGetObjByID, (CosDoc doc, ASUns32 objNum), (doc, objNum))
