#pragma once
// The calls of the "ASExtra" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- ASExtra: host text, cabinets ----
#define QS_CALLS_ASExtra(X, T)                                                                     \
  X(T, NORAISE, ASHostEncoding, ASScriptToHostEncoding, (ASScript script), (script))               \
  X(T, RAISES, ASText, ASTextNew, (), ())                                                          \
  X(T, NORAISE, void, ASTextDestroy, (ASText text), (text))                                        \
  X(T, RAISES, ASText, ASTextDup, (ASConstText text), (text))                                      \
  X(T, RAISES, void, ASTextCopy, (ASText to, ASConstText from), (to, from))                        \
  X(T, RAISES, void, ASTextMakeEmpty, (ASText text), (text))                                       \
  X(T, RAISES, ASBool, ASTextIsEmpty, (ASConstText text), (text))                                  \
  X(T, RAISES, ASInt32, ASTextCmp, (ASConstText a, ASConstText b), (a, b))                         \
  X(T, RAISES, ASText, ASTextFromPDText, (const char* pdText), (pdText))                           \
  X(T, RAISES, ASText, ASTextFromSizedPDText, (const char* pdText, ASInt32 length),                \
    (pdText, length))                                                                              \
  X(T, RAISES, ASText, ASTextFromUnicode, (const ASUTF16Val* text, ASUnicodeFormat format),        \
    (text, format))                                                                                \
  X(T, RAISES, ASText, ASTextFromEncoded, (const char* text, ASHostEncoding encoding),             \
    (text, encoding))                                                                              \
  X(T, RAISES, void, ASTextSetPDText, (ASText text, const char* pdText), (text, pdText))           \
  X(T, RAISES, void, ASTextSetSizedPDText, (ASText text, const char* pdText, ASInt32 length),      \
    (text, pdText, length))                                                                        \
  X(T, RAISES, void, ASTextSetUnicode,                                                             \
    (ASText text, const ASUTF16Val* unicode, ASUnicodeFormat format), (text, unicode, format))     \
  X(T, RAISES, void, ASTextSetSizedUnicode,                                                        \
    (ASText text, const ASUTF16Val* unicode, ASUnicodeFormat format, ASInt32 byteLength),          \
    (text, unicode, format, byteLength))                                                           \
  X(T, RAISES, void, ASTextSetEncoded,                                                             \
    (ASText text, const char* encoded, ASHostEncoding encoding), (text, encoded, encoding))        \
  X(T, RAISES, char*, ASTextGetPDTextCopy, (ASConstText text, ASInt32 * length), (text, length))   \
  X(T, RAISES, char*, ASTextGetScriptTextCopy, (ASConstText text, ASScript script),                \
    (text, script))                                                                                \
  X(T, RAISES, ASHostEncoding, ASTextGetBestEncoding,                                              \
    (ASConstText text, ASHostEncoding preferred), (text, preferred))                               \
  X(T, RAISES, const char*, ASTextGetEncoded, (ASConstText text, ASHostEncoding encoding),         \
    (text, encoding))                                                                              \
  X(T, RAISES, char*, ASTextGetEncodedCopy, (ASConstText text, ASHostEncoding encoding),           \
    (text, encoding))                                                                              \
  X(T, RAISES, const ASUTF16Val*, ASTextGetUnicode, (ASConstText text), (text))                    \
  X(T, RAISES, ASUTF16Val*, ASTextGetUnicodeCopy, (ASConstText text, ASUnicodeFormat format),      \
    (text, format))                                                                                \
  X(T, RAISES, ASCab, ASCabNew, (), ())                                                            \
  X(T, NORAISE, void, ASCabDestroy, (ASCab cab), (cab))                                            \
  X(T, RAISES, ASCab, ASCabDup, (ASConstCab cab), (cab))                                           \
  X(T, RAISES, void, ASCabMakeEmpty, (ASCab cab), (cab))                                           \
  X(T, RAISES, ASTArraySize, ASCabNumEntries, (ASConstCab cab), (cab))                             \
  X(T, RAISES, ASBool, ASCabKnown, (ASConstCab cab, const char* key), (cab, key))                  \
  X(T, RAISES, ASCabValueType, ASCabGetType, (ASConstCab cab, const char* key), (cab, key))        \
  X(T, RAISES, void, ASCabRemove, (ASCab cab, const char* key), (cab, key))                        \
  X(T, RAISES, ASInt32, ASCabGetInt, (ASConstCab cab, const char* key, ASInt32 defValue),          \
    (cab, key, defValue))                                                                          \
  X(T, RAISES, void, ASCabPutInt, (ASCab cab, const char* key, ASInt32 value), (cab, key, value))  \
  X(T, RAISES, double, ASCabGetDouble, (ASConstCab cab, const char* key, double defValue),         \
    (cab, key, defValue))                                                                          \
  X(T, RAISES, void, ASCabPutDouble, (ASCab cab, const char* key, double value),                   \
    (cab, key, value))                                                                             \
  X(T, RAISES, ASBool, ASCabGetBool, (ASConstCab cab, const char* key, ASBool defValue),           \
    (cab, key, defValue))                                                                          \
  X(T, RAISES, void, ASCabPutBool, (ASCab cab, const char* key, ASBool value), (cab, key, value))  \
  X(T, RAISES, ASAtom, ASCabGetAtom, (ASConstCab cab, const char* key, ASAtom defValue),           \
    (cab, key, defValue))                                                                          \
  X(T, RAISES, void, ASCabPutAtom, (ASCab cab, const char* key, ASAtom value), (cab, key, value))  \
  X(T, RAISES, ASText, ASCabGetText, (ASConstCab cab, const char* key), (cab, key))                \
  X(T, RAISES, void, ASCabPutText, (ASCab cab, const char* key, ASText value), (cab, key, value))  \
  X(T, RAISES, const char*, ASCabGetString, (ASConstCab cab, const char* key), (cab, key))         \
  X(T, RAISES, void, ASCabPutString, (ASCab cab, const char* key, char* value), (cab, key, value)) \
  X(T, RAISES, ASCab, ASCabGetCab, (ASConstCab cab, const char* key), (cab, key))                  \
  X(T, RAISES, void, ASCabPutCab, (ASCab cab, const char* key, ASCab value), (cab, key, value))    \
  X(T, RAISES, void, ASCabPutNull, (ASCab cab, const char* key), (cab, key))                       \
  X(T, RAISES, void, ASCabMunge, (ASCab cab, ASConstCab keyCab, ASInt32 action),                   \
    (cab, keyCab, action))                                                                         \
  X(T, RAISES, void, ASCabEnum,                                                                    \
    (ASConstCab cab, ASBool(*proc)(const char* key, ASCabValueType type, void* clientData),        \
     void* clientData),                                                                            \
    (cab, proc, clientData))                                                                       \
  X(T, RAISES, ASCab, ASCabReadFromStream, (ASStm stream), (stream))                               \
  X(T, RAISES, void, ASCabWriteToStream, (ASConstCab cab, ASStm stream), (cab, stream))            \
  /* Typed pointers lent to a cabinet (never freed by it, never written to a cabinet file)         \
   and paths of the default file system. */                                                        \
  X(T, RAISES, void, ASCabPutPointer, (ASCab cab, const char* key, const char* type, void* value), \
    (cab, key, type, value))                                                                       \
  X(T, RAISES, void*, ASCabGetPointer, (ASConstCab cab, const char* key, const char* type),        \
    (cab, key, type))                                                                              \
  X(T, RAISES, void, ASCabPutPathName,                                                             \
    (ASCab cab, const char* key, ASFileSys fileSys, ASPathName path), (cab, key, fileSys, path))   \
  X(T, RAISES, ASPathName, ASCabGetPathNameCopy,                                                   \
    (ASConstCab cab, const char* key, ASFileSys* fileSys), (cab, key, fileSys))
