#pragma once
// The host function tables, declared once. Every other form of a table is generated from
// these lists: the records (HostTables.h), the host's registration (host/src) and the
// plug-in's call wrappers (HostCalls.h).
//
// QS_HOST_TABLE_LIST(X) names each table with the version the host offers by default.
// QS_CALLS_<table>(X, T) lists the table's calls in record order, one entry per call:
//   X(T, raises, result, name, (parameters), (arguments))
// where `raises` is RAISES when the call can raise a host error and NORAISE when it cannot.
// Append new calls at the end of a table: the order is the record layout.

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

#define QS_HOST_TABLE_LIST(X) \
  X(Core, 0x60000)            \
  X(AcroSupport, 0x80000)     \
  X(ASExtra, 0x60000)         \
  X(Cos, 0x60000)             \
  X(PDModel, 0x60000)         \
  X(PDFEditWrite, 0x60000)    \
  X(PDFEditRead, 0x60000)     \
  X(PDSysFont, 0x60000)       \
  X(PagePDEContent, 0x60000)  \
  X(AcroView, 0x60000)        \
  X(PDSWrite, 0x60000)        \
  X(PDSRead, 0x60000)         \
  X(Win, 0x60000)             \
  X(PDMetadata, 0x60000)      \
  X(Forms, 0x10002)

struct HFTHeader;
using HFT = const HFTHeader*;

// ---- Core: errors, atoms, callbacks, the extension manager ----
#define QS_CALLS_Core(X, T)                                                                   \
  X(T, RAISES, void, ASRaise, (ASErrorCode error), (error))                                   \
  X(T, NORAISE, ASErrorCode, ASGetExceptionErrorCode, (), ())                                 \
  X(T, RAISES, ASAtom, ASAtomFromString, (const char* text), (text))                          \
  X(T, NORAISE, ASBool, ASAtomExistsForString, (const char* text), (text))                    \
  X(T, RAISES, const char*, ASAtomGetString, (ASAtom atom), (atom))                           \
  X(T, RAISES, ASCallback, ASCallbackCreate, (ExtensionID extension, ASProc proc),            \
    (extension, proc))                                                                        \
  X(T, NORAISE, void, ASCallbackDestroy, (ASCallback callback), (callback))                   \
  X(T, NORAISE, HFT, ASExtensionMgrGetHFT, (ASAtom name, ASVersion version), (name, version))

// ---- AcroSupport: table versions, memory, error strings, fixed point, files, streams ----
#define QS_CALLS_AcroSupport(X, T)                                                            \
  X(T, NORAISE, ASVersion, HFTGetVersion, (HFT table), (table))                               \
  X(T, NORAISE, void*, ASmalloc, (ASSize_t size), (size))                                     \
  X(T, NORAISE, void*, ASrealloc, (void* block, ASSize_t size), (block, size))                \
  X(T, NORAISE, void, ASfree, (void* block), (block))                                         \
  X(T, RAISES, ASErrorCode, ASRegisterErrorString, (ASInt32 severity, const char* text),      \
    (severity, text))                                                                         \
  X(T, NORAISE, const char*, ASGetErrorString, (ASErrorCode error, char* buffer,              \
    ASSize_t bufferSize), (error, buffer, bufferSize))                                        \
  X(T, NORAISE, ASFixed, ASFixedMul, (ASFixed a, ASFixed b), (a, b))                          \
  X(T, NORAISE, ASFixed, ASFixedDiv, (ASFixed a, ASFixed b), (a, b))                          \
  X(T, NORAISE, ASReal, ASFixedToFloat, (ASFixed value), (value))                             \
  X(T, NORAISE, ASFixed, ASFloatToFixed, (double value), (value))                             \
  X(T, NORAISE, void, ASFixedMatrixConcat, (ASFixedMatrix* result, const ASFixedMatrix* m1,   \
    const ASFixedMatrix* m2), (result, m1, m2))                                               \
  X(T, NORAISE, ASBool, ASFixedMatrixInvert, (ASFixedMatrix* result, const ASFixedMatrix* m), \
    (result, m))                                                                              \
  X(T, NORAISE, void, ASFixedMatrixTransform, (ASFixedPoint* result, const ASFixedMatrix* m,  \
    const ASFixedPoint* p), (result, m, p))                                                   \
  X(T, NORAISE, void, ASFixedMatrixTransformRect, (ASFixedRect* result,                       \
    const ASFixedMatrix* m, const ASFixedRect* r), (result, m, r))                            \
  X(T, NORAISE, ASFileSys, ASGetDefaultFileSys, (), ())                                       \
  X(T, RAISES, ASPathName, ASFileSysCreatePathName, (ASFileSys fileSys, ASAtom pathType,      \
    const void* pathSpec, const void* mustBeZero), (fileSys, pathType, pathSpec, mustBeZero)) \
  X(T, NORAISE, void, ASFileSysReleasePath, (ASFileSys fileSys, ASPathName path),             \
    (fileSys, path))                                                                          \
  X(T, RAISES, char*, ASFileSysDisplayStringFromPath, (ASFileSys fileSys, ASPathName path),   \
    (fileSys, path))                                                                          \
  X(T, NORAISE, ASErrorCode, ASFileSysOpenFile, (ASFileSys fileSys, ASPathName path,          \
    ASUns16 mode, ASFile* file), (fileSys, path, mode, file))                                 \
  X(T, NORAISE, ASErrorCode, ASFileClose, (ASFile file), (file))                              \
  X(T, NORAISE, ASErrorCode, ASFileSysRemoveFile, (ASFileSys fileSys, ASPathName path),       \
    (fileSys, path))                                                                          \
  X(T, RAISES, ASPathName, ASFileSysGetTempPathName, (ASFileSys fileSys,                      \
    ASPathName sibling), (fileSys, sibling))                                                  \
  X(T, RAISES, ASStm, ASFileStmRdOpen, (ASFile file, ASUns32 bufferSize), (file, bufferSize)) \
  X(T, RAISES, ASStm, ASFileStmWrOpen, (ASFile file, ASUns32 bufferSize), (file, bufferSize)) \
  X(T, RAISES, ASStm, ASMemStmRdOpen, (const char* data, ASUns32 length), (data, length))     \
  X(T, RAISES, ASInt32, ASStmRead, (char* buffer, ASInt32 itemSize, ASInt32 itemCount,        \
    ASStm stream), (buffer, itemSize, itemCount, stream))                                     \
  X(T, RAISES, ASInt32, ASStmWrite, (const char* buffer, ASInt32 itemSize,                    \
    ASInt32 itemCount, ASStm stream), (buffer, itemSize, itemCount, stream))                  \
  X(T, RAISES, ASInt32, ASStmClose, (ASStm stream), (stream))                                 \
  X(T, NORAISE, ASFileSys, ASGetDefaultUnicodeFileSys, (), ())                                \
  X(T, RAISES, ASFileSys, ASFileSysGetFileSysByPathName, (ASAtom pathType,                    \
    const void* pathSpec), (pathType, pathSpec))                                              \
  X(T, NORAISE, ASErrorCode, ASFileSysGetItemProps, (ASFileSys fileSys, ASPathName path,      \
    ASFileSysItemProps props), (fileSys, path, props))                                        \
  X(T, RAISES, ASPathName, ASFileSysAcquireParent, (ASFileSys fileSys, ASPathName path),      \
    (fileSys, path))                                                                          \
  X(T, RAISES, void, ASFileSysCreateFolder, (ASFileSys fileSys, ASPathName path,              \
    ASBool createAncestors), (fileSys, path, createAncestors))                                \
  X(T, NORAISE, ASErrorCode, ASFileSysGetPathAsASText, (ASFileSys fileSys, ASPathName path,   \
    ASText text), (fileSys, path, text))                                                      \
  X(T, NORAISE, ASErrorCode, ASFileSysDisplayASTextFromPath, (ASFileSys fileSys,              \
    ASPathName path, ASPathName relativeTo, ASText text), (fileSys, path, relativeTo, text))  \
  X(T, RAISES, ASPathName, ASFileAcquirePathName, (ASFile file), (file))

// ---- ASExtra: host text, cabinets ----
#define QS_CALLS_ASExtra(X, T)                                                                \
  X(T, NORAISE, ASHostEncoding, ASScriptToHostEncoding, (ASScript script), (script))          \
  X(T, RAISES, ASText, ASTextNew, (), ())                                                     \
  X(T, NORAISE, void, ASTextDestroy, (ASText text), (text))                                   \
  X(T, RAISES, ASText, ASTextDup, (ASConstText text), (text))                                 \
  X(T, RAISES, void, ASTextCopy, (ASText to, ASConstText from), (to, from))                   \
  X(T, RAISES, void, ASTextMakeEmpty, (ASText text), (text))                                  \
  X(T, RAISES, ASBool, ASTextIsEmpty, (ASConstText text), (text))                             \
  X(T, RAISES, ASInt32, ASTextCmp, (ASConstText a, ASConstText b), (a, b))                    \
  X(T, RAISES, ASText, ASTextFromPDText, (const char* pdText), (pdText))                      \
  X(T, RAISES, ASText, ASTextFromSizedPDText, (const char* pdText, ASInt32 length),           \
    (pdText, length))                                                                         \
  X(T, RAISES, ASText, ASTextFromUnicode, (const ASUTF16Val* text, ASUnicodeFormat format),   \
    (text, format))                                                                           \
  X(T, RAISES, ASText, ASTextFromEncoded, (const char* text, ASHostEncoding encoding),        \
    (text, encoding))                                                                         \
  X(T, RAISES, void, ASTextSetPDText, (ASText text, const char* pdText), (text, pdText))      \
  X(T, RAISES, void, ASTextSetSizedPDText, (ASText text, const char* pdText,                  \
    ASInt32 length), (text, pdText, length))                                                  \
  X(T, RAISES, void, ASTextSetUnicode, (ASText text, const ASUTF16Val* unicode,               \
    ASUnicodeFormat format), (text, unicode, format))                                         \
  X(T, RAISES, void, ASTextSetSizedUnicode, (ASText text, const ASUTF16Val* unicode,          \
    ASUnicodeFormat format, ASInt32 byteLength), (text, unicode, format, byteLength))         \
  X(T, RAISES, void, ASTextSetEncoded, (ASText text, const char* encoded,                     \
    ASHostEncoding encoding), (text, encoded, encoding))                                      \
  X(T, RAISES, char*, ASTextGetPDTextCopy, (ASConstText text, ASInt32* length),               \
    (text, length))                                                                           \
  X(T, RAISES, char*, ASTextGetScriptTextCopy, (ASConstText text, ASScript script),           \
    (text, script))                                                                           \
  X(T, RAISES, ASHostEncoding, ASTextGetBestEncoding, (ASConstText text,                      \
    ASHostEncoding preferred), (text, preferred))                                             \
  X(T, RAISES, const char*, ASTextGetEncoded, (ASConstText text, ASHostEncoding encoding),    \
    (text, encoding))                                                                         \
  X(T, RAISES, char*, ASTextGetEncodedCopy, (ASConstText text, ASHostEncoding encoding),      \
    (text, encoding))                                                                         \
  X(T, RAISES, const ASUTF16Val*, ASTextGetUnicode, (ASConstText text), (text))               \
  X(T, RAISES, ASUTF16Val*, ASTextGetUnicodeCopy, (ASConstText text, ASUnicodeFormat format), \
    (text, format))                                                                           \
  X(T, RAISES, ASCab, ASCabNew, (), ())                                                       \
  X(T, NORAISE, void, ASCabDestroy, (ASCab cab), (cab))                                       \
  X(T, RAISES, ASCab, ASCabDup, (ASConstCab cab), (cab))                                      \
  X(T, RAISES, void, ASCabMakeEmpty, (ASCab cab), (cab))                                      \
  X(T, RAISES, ASTArraySize, ASCabNumEntries, (ASConstCab cab), (cab))                        \
  X(T, RAISES, ASBool, ASCabKnown, (ASConstCab cab, const char* key), (cab, key))             \
  X(T, RAISES, ASCabValueType, ASCabGetType, (ASConstCab cab, const char* key), (cab, key))   \
  X(T, RAISES, void, ASCabRemove, (ASCab cab, const char* key), (cab, key))                   \
  X(T, RAISES, ASInt32, ASCabGetInt, (ASConstCab cab, const char* key, ASInt32 defValue),     \
    (cab, key, defValue))                                                                     \
  X(T, RAISES, void, ASCabPutInt, (ASCab cab, const char* key, ASInt32 value),                \
    (cab, key, value))                                                                        \
  X(T, RAISES, double, ASCabGetDouble, (ASConstCab cab, const char* key, double defValue),    \
    (cab, key, defValue))                                                                     \
  X(T, RAISES, void, ASCabPutDouble, (ASCab cab, const char* key, double value),              \
    (cab, key, value))                                                                        \
  X(T, RAISES, ASBool, ASCabGetBool, (ASConstCab cab, const char* key, ASBool defValue),      \
    (cab, key, defValue))                                                                     \
  X(T, RAISES, void, ASCabPutBool, (ASCab cab, const char* key, ASBool value),                \
    (cab, key, value))                                                                        \
  X(T, RAISES, ASAtom, ASCabGetAtom, (ASConstCab cab, const char* key, ASAtom defValue),      \
    (cab, key, defValue))                                                                     \
  X(T, RAISES, void, ASCabPutAtom, (ASCab cab, const char* key, ASAtom value),                \
    (cab, key, value))                                                                        \
  X(T, RAISES, ASText, ASCabGetText, (ASConstCab cab, const char* key), (cab, key))           \
  X(T, RAISES, void, ASCabPutText, (ASCab cab, const char* key, ASText value),                \
    (cab, key, value))                                                                        \
  X(T, RAISES, const char*, ASCabGetString, (ASConstCab cab, const char* key), (cab, key))    \
  X(T, RAISES, void, ASCabPutString, (ASCab cab, const char* key, char* value),               \
    (cab, key, value))                                                                        \
  X(T, RAISES, ASCab, ASCabGetCab, (ASConstCab cab, const char* key), (cab, key))             \
  X(T, RAISES, void, ASCabPutCab, (ASCab cab, const char* key, ASCab value),                  \
    (cab, key, value))                                                                        \
  X(T, RAISES, void, ASCabPutNull, (ASCab cab, const char* key), (cab, key))                  \
  X(T, RAISES, void, ASCabMunge, (ASCab cab, ASConstCab keyCab, ASInt32 action),              \
    (cab, keyCab, action))                                                                    \
  X(T, RAISES, void, ASCabEnum, (ASConstCab cab,                                              \
    ASBool (*proc)(const char* key, ASCabValueType type, void* clientData),                   \
    void* clientData), (cab, proc, clientData))                                               \
  X(T, RAISES, ASCab, ASCabReadFromStream, (ASStm stream), (stream))                          \
  X(T, RAISES, void, ASCabWriteToStream, (ASConstCab cab, ASStm stream), (cab, stream))

// Tables whose calls come with the services that fill them.
// ---- Cos: PDF objects and their documents ----
// Dictionary and array reads give the null object for a missing entry; puts replace.
// Strings are raw bytes (zero bytes included). CosStringValue's pointer stays valid until
// the object is read again with it or its document closes.
#define QS_CALLS_Cos(X, T)                                                                    \
  X(T, NORAISE, CosObj, CosNewNull, (), ())                                                   \
  X(T, RAISES, CosType, CosObjGetType, (CosObj obj), (obj))                                   \
  X(T, RAISES, ASBool, CosObjIsIndirect, (CosObj obj), (obj))                                 \
  X(T, RAISES, ASUns32, CosObjGetID, (CosObj obj), (obj))                                     \
  X(T, RAISES, ASUns16, CosObjGetGeneration, (CosObj obj), (obj))                             \
  X(T, RAISES, CosDoc, CosObjGetDoc, (CosObj obj), (obj))                                     \
  X(T, NORAISE, ASBool, CosObjEqual, (CosObj a, CosObj b), (a, b))                            \
  X(T, RAISES, ASBool, CosObjEnum, (CosObj obj, CosObjEnumProc proc, void* clientData),       \
    (obj, proc, clientData))                                                                  \
  X(T, RAISES, CosObj, CosObjCopy, (CosObj obj, CosDoc toDoc, ASBool copyIndirect),           \
    (obj, toDoc, copyIndirect))                                                               \
  X(T, RAISES, CosObj, CosNewInteger, (CosDoc doc, ASBool indirect, ASInt32 value),           \
    (doc, indirect, value))                                                                   \
  X(T, RAISES, CosObj, CosNewFixed, (CosDoc doc, ASBool indirect, ASFixed value),             \
    (doc, indirect, value))                                                                   \
  X(T, RAISES, CosObj, CosNewReal, (CosDoc doc, ASBool indirect, double value),               \
    (doc, indirect, value))                                                                   \
  X(T, RAISES, CosObj, CosNewBoolean, (CosDoc doc, ASBool indirect, ASBool value),            \
    (doc, indirect, value))                                                                   \
  X(T, RAISES, CosObj, CosNewName, (CosDoc doc, ASBool indirect, ASAtom name),                \
    (doc, indirect, name))                                                                    \
  X(T, RAISES, CosObj, CosNewString, (CosDoc doc, ASBool indirect, const char* bytes,         \
    ASTArraySize length), (doc, indirect, bytes, length))                                     \
  X(T, RAISES, CosObj, CosNewDict, (CosDoc doc, ASBool indirect, ASTArraySize capacity),      \
    (doc, indirect, capacity))                                                                \
  X(T, RAISES, CosObj, CosNewArray, (CosDoc doc, ASBool indirect, ASTArraySize capacity),     \
    (doc, indirect, capacity))                                                                \
  X(T, RAISES, CosObj, CosNewStream, (CosDoc doc, ASBool indirect, ASStm source,              \
    ASInt32 sourceStart, ASBool sourceIsEncoded, CosObj attributes, CosObj encodeParms,       \
    ASInt32 sourceLength), (doc, indirect, source, sourceStart, sourceIsEncoded, attributes,  \
    encodeParms, sourceLength))                                                               \
  X(T, RAISES, ASInt32, CosIntegerValue, (CosObj obj), (obj))                                 \
  X(T, RAISES, ASFixed, CosFixedValue, (CosObj obj), (obj))                                   \
  X(T, RAISES, double, CosRealValue, (CosObj obj), (obj))                                     \
  X(T, RAISES, ASBool, CosBooleanValue, (CosObj obj), (obj))                                  \
  X(T, RAISES, ASAtom, CosNameValue, (CosObj obj), (obj))                                     \
  X(T, RAISES, const char*, CosStringValue, (CosObj obj, ASTArraySize* length),               \
    (obj, length))                                                                            \
  X(T, RAISES, char*, CosCopyStringValue, (CosObj obj, ASTArraySize* length), (obj, length))  \
  X(T, RAISES, CosObj, CosDictGet, (CosObj dict, ASAtom key), (dict, key))                    \
  X(T, RAISES, void, CosDictPut, (CosObj dict, ASAtom key, CosObj value), (dict, key, value)) \
  X(T, RAISES, void, CosDictRemove, (CosObj dict, ASAtom key), (dict, key))                   \
  X(T, RAISES, ASBool, CosDictKnown, (CosObj dict, ASAtom key), (dict, key))                  \
  X(T, RAISES, ASTArraySize, CosArrayLength, (CosObj array), (array))                         \
  X(T, RAISES, CosObj, CosArrayGet, (CosObj array, ASTArraySize index), (array, index))       \
  X(T, RAISES, void, CosArrayPut, (CosObj array, ASTArraySize index, CosObj value),           \
    (array, index, value))                                                                    \
  X(T, RAISES, void, CosArrayInsert, (CosObj array, ASTArraySize index, CosObj value),        \
    (array, index, value))                                                                    \
  X(T, RAISES, void, CosArrayRemoveNth, (CosObj array, ASTArraySize index), (array, index))   \
  X(T, RAISES, CosObj, CosStreamDict, (CosObj stream), (stream))                              \
  X(T, RAISES, ASInt32, CosStreamLength, (CosObj stream), (stream))                           \
  X(T, RAISES, ASStm, CosStreamOpenStm, (CosObj stream, CosStreamOpenMode mode),              \
    (stream, mode))                                                                           \
  X(T, RAISES, CosObj, CosDocGetRoot, (CosDoc doc), (doc))                                    \
  X(T, RAISES, CosObj, CosDocGetInfoDict, (CosDoc doc), (doc))
// ---- PDModel: documents, pages, annotations, document structure ----
#define QS_CALLS_PDModel(X, T)                                                                \
  X(T, RAISES, PDDoc, PDDocOpen, (ASPathName path, ASFileSys fileSys, const char* password,   \
    ASBool doRepair), (path, fileSys, password, doRepair))                                    \
  X(T, RAISES, PDDoc, PDDocCreate, (), ())                                                    \
  X(T, RAISES, void, PDDocClose, (PDDoc doc), (doc))                                          \
  X(T, RAISES, void, PDDocAcquire, (PDDoc doc), (doc))                                        \
  X(T, RAISES, void, PDDocRelease, (PDDoc doc), (doc))                                        \
  X(T, RAISES, void, PDDocSave, (PDDoc doc, PDSaveFlags flags, ASPathName path,               \
    ASFileSys fileSys), (doc, flags, path, fileSys))                                          \
  X(T, RAISES, ASFile, PDDocGetFile, (PDDoc doc), (doc))                                      \
  X(T, RAISES, CosDoc, PDDocGetCosDoc, (PDDoc doc), (doc))                                    \
  X(T, RAISES, PDDoc, PDDocFromCosDoc, (CosDoc doc), (doc))                                   \
  X(T, RAISES, PDDocFlags, PDDocGetFlags, (PDDoc doc), (doc))                                 \
  X(T, RAISES, void, PDDocSetFlags, (PDDoc doc, PDDocFlags flags), (doc, flags))              \
  X(T, RAISES, void, PDDocClearFlags, (PDDoc doc, PDDocFlags flags), (doc, flags))            \
  X(T, RAISES, ASInt32, PDDocGetNumPages, (PDDoc doc), (doc))                                 \
  X(T, RAISES, PDPage, PDDocAcquirePage, (PDDoc doc, ASInt32 pageNum), (doc, pageNum))        \
  X(T, RAISES, ASInt32, PDDocGetInfo, (PDDoc doc, const char* key, char* buffer,              \
    ASInt32 bufferSize), (doc, key, buffer, bufferSize))                                      \
  X(T, RAISES, void, PDDocSetInfo, (PDDoc doc, const char* key, const char* value,            \
    ASInt32 length), (doc, key, value, length))                                               \
  X(T, RAISES, ASBool, PDDocGetInfoASText, (PDDoc doc, const char* key, ASText value),        \
    (doc, key, value))                                                                        \
  X(T, RAISES, void, PDDocSetInfoAsASText, (PDDoc doc, const char* key, ASConstText value),   \
    (doc, key, value))                                                                        \
  X(T, RAISES, ASInt32, PDDocGetID, (PDDoc doc, ASInt32 element, ASUns8* buffer,              \
    ASInt32 bufferSize), (doc, element, buffer, bufferSize))                                  \
  X(T, RAISES, PDPerms, PDDocGetPermissions, (PDDoc doc), (doc))                              \
  X(T, RAISES, ASBool, PDDocGetSecurityPermissions, (PDDoc doc, ASUns32* permissions),        \
    (doc, permissions))                                                                       \
  X(T, RAISES, PDPermReqStatus, PDDocPermRequest, (PDDoc doc, PDPermReqObj object,            \
    PDPermReqOpr operation, void* authData), (doc, object, operation, authData))              \
  X(T, RAISES, ASBool, PDDocGetLabelForPageNum, (PDDoc doc, ASInt32 pageNum, ASText label),   \
    (doc, pageNum, label))                                                                    \
  X(T, RAISES, PDPageLabel, PDDocGetPageLabel, (PDDoc doc, ASInt32 pageNum,                   \
    ASInt32* firstPage, ASInt32* lastPage), (doc, pageNum, firstPage, lastPage))              \
  X(T, RAISES, ASBool, PDPageLabelIsValid, (PDPageLabel label), (label))                      \
  X(T, RAISES, CosObj, PDPageLabelGetCosObj, (PDPageLabel label), (label))                    \
  X(T, RAISES, PDBookmark, PDDocGetBookmarkRoot, (PDDoc doc), (doc))                          \
  X(T, RAISES, ASBool, PDBookmarkIsValid, (PDBookmark bookmark), (bookmark))                  \
  X(T, RAISES, ASBool, PDBookmarkHasChildren, (PDBookmark bookmark), (bookmark))              \
  X(T, RAISES, CosObj, PDBookmarkGetCosObj, (PDBookmark bookmark), (bookmark))                \
  X(T, RAISES, ASBool, PDDocHasAcroForm, (PDDoc doc), (doc))                                  \
  X(T, RAISES, PDNameTree, PDDocGetNameTree, (PDDoc doc, ASAtom name), (doc, name))           \
  X(T, RAISES, PDNameTree, PDDocCreateNameTree, (PDDoc doc, ASAtom name), (doc, name))        \
  X(T, RAISES, void, PDDocRemoveNameTree, (PDDoc doc, ASAtom name), (doc, name))              \
  X(T, RAISES, PDNameTree, PDNameTreeNew, (PDDoc doc), (doc))                                 \
  X(T, RAISES, PDNameTree, PDNameTreeFromCosObj, (CosObj obj), (obj))                         \
  X(T, RAISES, ASBool, PDNameTreeIsValid, (PDNameTree tree), (tree))                          \
  X(T, RAISES, CosObj, PDNameTreeGetCosObj, (PDNameTree tree), (tree))                        \
  X(T, RAISES, CosObj, PDNameTreeGet, (PDNameTree tree, const char* key, ASInt32 length),     \
    (tree, key, length))                                                                      \
  X(T, RAISES, void, PDNameTreePut, (PDNameTree tree, CosObj key, CosObj value),              \
    (tree, key, value))                                                                       \
  X(T, RAISES, ASBool, PDNameTreeRemove, (PDNameTree tree, const char* key, ASInt32 length),  \
    (tree, key, length))                                                                      \
  X(T, RAISES, ASBool, PDNameTreeEnum, (PDNameTree tree, CosObjEnumProc proc,                 \
    void* clientData), (tree, proc, clientData))                                              \
  X(T, RAISES, void, PDNameTreeNotifyNameRemoved, (PDNameTree tree, CosObj key), (tree, key)) \
  X(T, RAISES, PDNumTree, PDNumTreeNew, (PDDoc doc), (doc))                                   \
  X(T, RAISES, PDNumTree, PDNumTreeFromCosObj, (CosObj obj), (obj))                           \
  X(T, RAISES, ASBool, PDNumTreeIsValid, (PDNumTree tree), (tree))                            \
  X(T, RAISES, CosObj, PDNumTreeGetCosObj, (PDNumTree tree), (tree))                          \
  X(T, RAISES, CosObj, PDNumTreeGet, (PDNumTree tree, ASInt32 key), (tree, key))              \
  X(T, RAISES, void, PDNumTreePut, (PDNumTree tree, ASInt32 key, CosObj value),               \
    (tree, key, value))                                                                       \
  X(T, RAISES, ASBool, PDNumTreeRemove, (PDNumTree tree, ASInt32 key), (tree, key))           \
  X(T, RAISES, ASBool, PDNumTreeEnum, (PDNumTree tree, CosObjEnumProc proc,                   \
    void* clientData), (tree, proc, clientData))                                              \
  X(T, RAISES, ASUns32, PDXlateToHostEx, (const char* pdText, ASUns32 length, char* hostText, \
    ASUns32 hostSize), (pdText, length, hostText, hostSize))                                  \
  X(T, RAISES, ASUns32, PDXlateToPDFDocEncEx, (ASBool useUnicode, const char* hostText,       \
    ASUns32 length, char* pdText, ASUns32 pdSize), (useUnicode, hostText, length, pdText,     \
    pdSize))                                                                                  \
  X(T, RAISES, void, PDPageAcquire, (PDPage page), (page))                                    \
  X(T, RAISES, void, PDPageRelease, (PDPage page), (page))                                    \
  X(T, RAISES, PDDoc, PDPageGetDoc, (PDPage page), (page))                                    \
  X(T, RAISES, CosObj, PDPageGetCosObj, (PDPage page), (page))                                \
  X(T, RAISES, ASInt32, PDPageGetNumber, (PDPage page), (page))                               \
  X(T, RAISES, ASBool, PDPageGetMediaBox, (PDPage page, ASFixedRect* box), (page, box))       \
  X(T, RAISES, void, PDPageGetCropBox, (PDPage page, ASFixedRect* box), (page, box))          \
  X(T, RAISES, ASBool, PDPageGetBox, (PDPage page, ASAtom boxName, ASFixedRect* box),         \
    (page, boxName, box))                                                                     \
  X(T, RAISES, void, PDPageSetMediaBox, (PDPage page, ASFixedRect box), (page, box))          \
  X(T, RAISES, void, PDPageSetCropBox, (PDPage page, ASFixedRect box), (page, box))           \
  X(T, RAISES, void, PDPageSetBox, (PDPage page, ASAtom boxName, ASFixedRect box),            \
    (page, boxName, box))                                                                     \
  X(T, RAISES, ASInt32, PDPageGetRotate, (PDPage page), (page))                               \
  X(T, RAISES, void, PDPageSetRotate, (PDPage page, ASInt32 angle), (page, angle))            \
  X(T, RAISES, void, PDPageGetDefaultMatrix, (PDPage page, ASFixedMatrix* matrix),            \
    (page, matrix))                                                                           \
  X(T, RAISES, ASFixed, PDPageGetDuration, (PDPage page), (page))                             \
  X(T, RAISES, void, PDPageSetDuration, (PDPage page, ASFixed seconds), (page, seconds))      \
  X(T, RAISES, PDTrans, PDPageGetTransition, (PDPage page), (page))                           \
  X(T, RAISES, void, PDPageSetTransition, (PDPage page, PDTrans trans), (page, trans))        \
  X(T, NORAISE, PDTrans, PDTransNull, (), ())                                                 \
  X(T, RAISES, ASBool, PDTransIsValid, (PDTrans trans), (trans))                              \
  X(T, NORAISE, ASBool, PDTransEqual, (PDTrans a, PDTrans b), (a, b))                         \
  X(T, RAISES, CosObj, PDTransGetCosObj, (PDTrans trans), (trans))                            \
  X(T, RAISES, ASInt32, PDPageGetNumAnnots, (PDPage page), (page))                            \
  X(T, RAISES, PDAnnot, PDPageGetAnnot, (PDPage page, ASInt32 index), (page, index))          \
  X(T, RAISES, PDAnnot, PDPageCreateAnnot, (PDPage page, ASAtom subtype,                      \
    const ASFixedRect* rect), (page, subtype, rect))                                          \
  X(T, RAISES, void, PDPageAddAnnot, (PDPage page, ASInt32 addAfter, PDAnnot annot),          \
    (page, addAfter, annot))                                                                  \
  X(T, RAISES, void, PDPageRemoveAnnot, (PDPage page, ASInt32 index), (page, index))          \
  X(T, RAISES, ASInt32, PDPageGetAnnotIndex, (PDPage page, PDAnnot annot), (page, annot))     \
  X(T, RAISES, ASBool, PDAnnotIsValid, (PDAnnot annot), (annot))                              \
  X(T, NORAISE, ASBool, PDAnnotEqual, (PDAnnot a, PDAnnot b), (a, b))                         \
  X(T, RAISES, CosObj, PDAnnotGetCosObj, (PDAnnot annot), (annot))                            \
  X(T, RAISES, PDAnnot, PDAnnotFromCosObj, (CosObj obj), (obj))                               \
  X(T, RAISES, ASAtom, PDAnnotGetSubtype, (PDAnnot annot), (annot))                           \
  X(T, RAISES, void, PDAnnotGetRect, (PDAnnot annot, ASFixedRect* rect), (annot, rect))       \
  X(T, RAISES, void, PDAnnotSetRect, (PDAnnot annot, const ASFixedRect* rect), (annot, rect)) \
  X(T, RAISES, ASBool, PDAnnotGetColor, (PDAnnot annot, PDColorValue color), (annot, color))  \
  X(T, RAISES, void, PDAnnotSetColor, (PDAnnot annot, const PDColorValueRec* color),          \
    (annot, color))                                                                           \
  X(T, RAISES, PDAnnotFlags, PDAnnotGetFlags, (PDAnnot annot), (annot))                       \
  X(T, RAISES, void, PDAnnotSetFlags, (PDAnnot annot, PDAnnotFlags flags), (annot, flags))    \
  X(T, RAISES, ASBool, PDAnnotGetDate, (PDAnnot annot, ASTimeRec* date), (annot, date))       \
  X(T, RAISES, void, PDAnnotSetDate, (PDAnnot annot, const ASTimeRec* date), (annot, date))   \
  X(T, RAISES, ASInt32, PDTextAnnotGetContents, (PDAnnot annot, char* buffer,                 \
    ASInt32 bufferSize), (annot, buffer, bufferSize))                                         \
  X(T, RAISES, void, PDTextAnnotSetContents, (PDAnnot annot, const char* bytes,               \
    ASInt32 length), (annot, bytes, length))                                                  \
  X(T, RAISES, PDAnnot, PDAnnotGetPopup, (PDAnnot annot), (annot))                            \
  X(T, RAISES, PDAction, PDLinkAnnotGetAction, (PDAnnot annot), (annot))                      \
  X(T, RAISES, void, PDLinkAnnotSetAction, (PDAnnot annot, PDAction action), (annot, action)) \
  X(T, RAISES, ASBool, PDActionIsValid, (PDAction action), (action))                          \
  X(T, RAISES, CosObj, PDActionGetCosObj, (PDAction action), (action))                        \
  X(T, RAISES, PDAction, PDActionFromCosObj, (CosObj obj), (obj))                           \
  X(T, RAISES, PDBookmark, PDBookmarkGetFirstChild, (PDBookmark bookmark), (bookmark))        \
  X(T, RAISES, PDBookmark, PDBookmarkGetNext, (PDBookmark bookmark), (bookmark))              \
  X(T, RAISES, PDBookmark, PDBookmarkGetParent, (PDBookmark bookmark), (bookmark))            \
  X(T, RAISES, ASInt32, PDBookmarkGetTitle, (PDBookmark bookmark, char* buffer,               \
    ASInt32 bufferSize), (bookmark, buffer, bufferSize))                                      \
  X(T, RAISES, PDAction, PDBookmarkGetAction, (PDBookmark bookmark), (bookmark))              \
  X(T, RAISES, PDViewDest, PDActionGetDest, (PDAction action), (action))                      \
  X(T, RAISES, PDViewDest, PDViewDestFromCosObj, (CosObj obj), (obj))                         \
  X(T, RAISES, ASBool, PDViewDestIsValid, (PDViewDest dest), (dest))                          \
  X(T, RAISES, CosObj, PDViewDestGetCosObj, (PDViewDest dest), (dest))                        \
  X(T, RAISES, PDViewDest, PDViewDestResolve, (PDViewDest dest, PDDoc doc), (dest, doc))      \
  X(T, RAISES, void, PDViewDestGetAttr, (PDViewDest dest, ASInt32* pageNum, ASAtom* fitType,  \
    ASFixedRect* destRect, ASFixed* zoom), (dest, pageNum, fitType, destRect, zoom))          \
  X(T, RAISES, ASInt32, PDDocFindPageNumForLabel, (PDDoc doc, ASConstText label),             \
    (doc, label))                                                                             \
  X(T, RAISES, void, PDPageNotifyContentsDidChange, (PDPage page), (page))                   \
  X(T, RAISES, ASAtom, PDActionGetSubtype, (PDAction action), (action))                       \
  X(T, RAISES, ASBool, PDPageHasTransparency, (PDPage page, ASBool includeAppearances),       \
    (page, includeAppearances))
// ---- PDFEditWrite: editing the content model and writing it back ----
#define QS_CALLS_PDFEditWrite(X, T)                                                           \
  X(T, RAISES, void, PDEAcquire, (PDEObject object), (object))                                \
  X(T, NORAISE, void, PDERelease, (PDEObject object), (object))                               \
  X(T, RAISES, PDEContent, PDEContentCreate, (), ())                                          \
  X(T, RAISES, void, PDEContentAddElem, (PDEContent content, ASInt32 addAfterIndex,           \
    PDEElement element), (content, addAfterIndex, element))                                   \
  X(T, RAISES, void, PDEContentRemoveElem, (PDEContent content, ASInt32 index),               \
    (content, index))                                                                         \
  X(T, RAISES, void, PDEElementSetMatrix, (PDEElement element, const ASFixedMatrix* matrix),  \
    (element, matrix))                                                                        \
  X(T, RAISES, PDEElement, PDEElementCopy, (PDEElement element, ASUns32 flags),               \
    (element, flags))                                                                         \
  X(T, RAISES, void, PDEClipRemoveElems, (PDEClip clip, ASInt32 index, ASInt32 count),        \
    (clip, index, count))                                                                     \
  X(T, RAISES, void, PDETextSetMatrix, (PDEText text, PDETextFlags flags, ASInt32 index,      \
    const ASFixedMatrix* matrix), (text, flags, index, matrix))                               \
  X(T, RAISES, void, PDETextSplitRunAt, (PDEText text, ASInt32 charIndex),                    \
    (text, charIndex))                                                                        \
  X(T, RAISES, void, PDETextRemoveChars, (PDEText text, PDETextFlags flags, ASInt32 index,    \
    ASInt32 count), (text, flags, index, count))                                              \
  X(T, RAISES, void, PDETextReplaceChars, (PDEText text, PDETextFlags flags, ASInt32 index,   \
    const ASUns8* bytes, ASInt32 length), (text, flags, index, bytes, length))                \
  X(T, RAISES, void, PDETextRunSetGState, (PDEText text, ASInt32 run,                         \
    const PDEGraphicState* state, ASUns32 stateSize), (text, run, state, stateSize))          \
  X(T, RAISES, void, PDEGroupSetContent, (PDEGroup group, PDEContent content),                \
    (group, content))                                                                         \
  X(T, RAISES, void, PDEContentToCosObj, (PDEContent content, PDEContentToCosObjFlags flags,  \
    CosDoc doc, CosObj* stream, CosObj* resources), (content, flags, doc, stream, resources)) \
  X(T, RAISES, PDEForm, PDEFormCreateFromCosObj, (const CosObj* stream,                       \
    const CosObj* resources, const ASFixedMatrix* matrix), (stream, resources, matrix))         \
  X(T, RAISES, PDEImage, PDEImageCreateFromImage, (PDEImage model, const ASUns8* samples,     \
    ASInt32 length), (model, samples, length))                                                \
  X(T, RAISES, PDEColorSpace, PDEColorSpaceCreateFromName, (ASAtom name), (name))            \
  X(T, RAISES, PDEExtGState, PDEExtGStateNew, (CosDoc doc), (doc))                            \
  X(T, RAISES, void, PDEExtGStateSetOpacityFill, (PDEExtGState state, ASFixed opacity),       \
    (state, opacity))                                                                         \
  X(T, RAISES, void, PDEExtGStateSetOpacityStroke, (PDEExtGState state, ASFixed opacity),     \
    (state, opacity))                                                                         \
  X(T, RAISES, PDEPath, PDEPathCreate, (), ())                                                \
  X(T, RAISES, void, PDEPathSetPaintOp, (PDEPath path, ASInt32 op), (path, op))               \
  X(T, RAISES, void, PDEPathSetData, (PDEPath path, const ASFixed* data, ASInt32 dataSize),   \
    (path, data, dataSize))                                                                   \
  X(T, RAISES, void, PDEPathAddSegment, (PDEPath path, ASInt32 segType, ASFixed x1,           \
    ASFixed y1, ASFixed x2, ASFixed y2, ASFixed x3, ASFixed y3),                              \
    (path, segType, x1, y1, x2, y2, x3, y3))                                                  \
  X(T, RAISES, void, PDEElementSetGState, (PDEElement element, const PDEGraphicState* state,  \
    ASUns32 stateSize), (element, state, stateSize))                                          \
  X(T, RAISES, PDEContainer, PDEContainerCreate, (ASAtom tag, const CosObj* dict,            \
    ASBool isInline), (tag, dict, isInline))                                                  \
  X(T, RAISES, void, PDEContainerSetContent, (PDEContainer container, PDEContent content),    \
    (container, content))                                                                     \
  X(T, RAISES, PDEText, PDETextCreate, (), ())                                                \
  X(T, RAISES, void, PDETextAdd, (PDEText text, PDETextFlags flags, ASInt32 index,            \
    const ASUns8* bytes, ASInt32 length, PDEFont font, const PDEGraphicState* gstate,         \
    ASUns32 gstateSize, const PDETextState* tstate, ASUns32 tstateSize,                       \
    const ASFixedMatrix* textMatrix, const ASFixedMatrix* strokeMatrix),                      \
    (text, flags, index, bytes, length, font, gstate, gstateSize, tstate, tstateSize,         \
     textMatrix, strokeMatrix))                                                               \
  X(T, RAISES, PDEFont, PDEFontCreate, (const PDEFontAttrs* attrs, ASUns32 attrsSize,         \
    ASInt32 firstChar, ASInt32 lastChar, const ASInt16* widths, const char* const* encoding,  \
    ASAtom encodingBaseName, ASStm fontStm, ASInt32 len1, ASInt32 len2, ASInt32 len3),       \
    (attrs, attrsSize, firstChar, lastChar, widths, encoding, encodingBaseName, fontStm,      \
     len1, len2, len3))                                                                       \
  X(T, RAISES, PDEFont, PDEFontCreateFromSysFontAndEncoding, (PDSysFont sysFont,              \
    PDSysEncoding encoding, ASAtom useThisName, ASUns32 createFlags),                         \
    (sysFont, encoding, useThisName, createFlags))                                            \
  X(T, RAISES, void, PDEFontEmbedNow, (PDEFont font, CosDoc doc), (font, doc))                \
  X(T, RAISES, void, PDEFontSubsetNow, (PDEFont font, CosDoc doc), (font, doc))
// ---- PDFEditRead: the page content model's elements, text runs and characters, fonts,
// images (host/include/host/PDETypes.h). Borrowed results live as long as the object they
// were read from; indices out of range raise kASErrBadParameter.
#define QS_CALLS_PDFEditRead(X, T)                                                            \
  X(T, RAISES, PDEType, PDEObjectGetType, (PDEObject object), (object))                       \
  X(T, RAISES, ASInt32, PDEContentGetNumElems, (PDEContent content), (content))               \
  X(T, RAISES, PDEElement, PDEContentGetElem, (PDEContent content, ASInt32 index),            \
    (content, index))                                                                         \
  X(T, RAISES, void, PDEElementGetBBox, (PDEElement element, ASFixedRect* box),               \
    (element, box))                                                                           \
  X(T, RAISES, void, PDEElementGetMatrix, (PDEElement element, ASFixedMatrix* matrix),        \
    (element, matrix))                                                                        \
  X(T, RAISES, void, PDEElementGetGState, (PDEElement element, PDEGraphicState* state,        \
    ASUns32 stateSize), (element, state, stateSize))                                          \
  X(T, RAISES, PDEClip, PDEElementGetClip, (PDEElement element), (element))                   \
  X(T, RAISES, ASInt32, PDEClipGetNumElems, (PDEClip clip), (clip))                           \
  X(T, RAISES, ASBool, PDEElementIsAtPoint, (PDEElement element, ASFixedPoint point),         \
    (element, point))                                                                         \
  X(T, RAISES, ASBool, PDEElementIsAtRect, (PDEElement element, ASFixedRect rect),            \
    (element, rect))                                                                          \
  X(T, RAISES, PDEContent, PDEFormGetContent, (PDEForm form), (form))                         \
  X(T, RAISES, CosObj, PDEFormGetCosObj, (PDEForm form), (form))                              \
  X(T, RAISES, PDEContent, PDEContainerGetContent, (PDEContainer container), (container))     \
  X(T, RAISES, ASAtom, PDEContainerGetMCTag, (PDEContainer container), (container))           \
  X(T, RAISES, ASBool, PDEContainerGetDict, (PDEContainer container, CosObj* dict,            \
    ASBool* isInline), (container, dict, isInline))                                           \
  X(T, RAISES, PDEContent, PDEGroupGetContent, (PDEGroup group), (group))                     \
  X(T, RAISES, ASInt32, PDETextGetNumRuns, (PDEText text), (text))                            \
  X(T, RAISES, ASInt32, PDETextGetNumChars, (PDEText text), (text))                           \
  X(T, RAISES, ASInt32, PDETextRunGetNumChars, (PDEText text, ASInt32 run), (text, run))      \
  X(T, RAISES, ASInt32, PDETextRunGetCharOffset, (PDEText text, ASInt32 run), (text, run))    \
  X(T, RAISES, ASInt32, PDETextGetRunForChar, (PDEText text, ASInt32 charIndex),              \
    (text, charIndex))                                                                        \
  X(T, RAISES, void, PDETextGetBBox, (PDEText text, PDETextFlags flags, ASInt32 index,        \
    ASFixedRect* box), (text, flags, index, box))                                             \
  X(T, RAISES, void, PDETextGetMatrix, (PDEText text, PDETextFlags flags, ASInt32 index,      \
    ASFixedMatrix* matrix), (text, flags, index, matrix))                                     \
  X(T, RAISES, ASInt32, PDETextGetText, (PDEText text, PDETextFlags flags, ASInt32 index,     \
    ASUns8* buffer), (text, flags, index, buffer))                                            \
  X(T, RAISES, ASInt32, PDETextGetUnicode, (PDEText text, PDETextFlags flags, ASInt32 index,  \
    ASUTF16Val* buffer, ASInt32 bufferSize), (text, flags, index, buffer, bufferSize))        \
  X(T, RAISES, ASBool, PDETextIsGeometryEstimated, (PDEText text, PDETextFlags flags,         \
    ASInt32 index), (text, flags, index))                                                     \
  X(T, RAISES, PDEFont, PDETextGetFont, (PDEText text, PDETextFlags flags, ASInt32 index),    \
    (text, flags, index))                                                                     \
  X(T, RAISES, void, PDETextGetTextState, (PDEText text, PDETextFlags flags, ASInt32 index,   \
    PDETextState* state, ASUns32 stateSize), (text, flags, index, state, stateSize))          \
  X(T, RAISES, void, PDETextGetGState, (PDEText text, PDETextFlags flags, ASInt32 index,      \
    PDEGraphicState* state, ASUns32 stateSize), (text, flags, index, state, stateSize))       \
  X(T, RAISES, void, PDEFontGetAttrs, (PDEFont font, PDEFontAttrs* attrs,                     \
    ASUns32 attrsSize), (font, attrs, attrsSize))                                             \
  X(T, RAISES, CosObj, PDEFontGetCosObj, (PDEFont font), (font))                              \
  X(T, RAISES, void, PDEImageGetAttrs, (PDEImage image, PDEImageAttrs* attrs,                 \
    ASUns32 attrsSize), (image, attrs, attrsSize))                                            \
  X(T, RAISES, ASBool, PDEImageIsCosObj, (PDEImage image), (image))                           \
  X(T, RAISES, CosObj, PDEImageGetCosObj, (PDEImage image), (image))                          \
  X(T, RAISES, ASInt32, PDEImageGetDataLen, (PDEImage image), (image))                        \
  X(T, RAISES, void, PDEImageGetData, (PDEImage image, ASUns32 flags, ASUns8* buffer),        \
    (image, flags, buffer))                                                                   \
  X(T, RAISES, ASInt32, PDEPathGetData, (PDEPath path, ASFixed* data, ASInt32 dataSize),      \
    (path, data, dataSize))                                                                   \
  X(T, RAISES, ASInt32, PDEPathGetPaintOp, (PDEPath path), (path))                           \
  X(T, RAISES, ASAtom, PDEColorSpaceGetName, (PDEColorSpace space), (space))                  \
  X(T, RAISES, ASInt32, PDEColorSpaceGetNumComps, (PDEColorSpace space), (space))
// ---- PDSysFont: fonts installed on the system ----
// PDFindSysFont looks a font up by name (a Windows face name such as "Arial" or
// "Arial,Bold" maps to a metric-compatible face; see docs/fonts.md); null when none.
#define QS_CALLS_PDSysFont(X, T)                                                              \
  X(T, RAISES, PDSysFont, PDFindSysFont, (const PDEFontAttrs* attrs, ASUns32 attrsSize,       \
    ASUns32 flags), (attrs, attrsSize, flags))                                                \
  X(T, RAISES, void, PDSysFontGetAttrs, (PDSysFont font, PDEFontAttrs* attrs,                 \
    ASUns32 attrsSize), (font, attrs, attrsSize))                                             \
  X(T, RAISES, PDSysEncoding, PDSysEncodingCreateFromCMapName, (ASAtom cmapName), (cmapName))
// ---- PagePDEContent: a page's content model, one cached content object per page ----
// Acquire gives a reference to the page's cached content (parsed on first use, and again
// after its /Contents or /Resources were replaced); edits stay in the cache after a
// release. Set writes the content as a new /Contents stream with new /Resources.
#define QS_CALLS_PagePDEContent(X, T)                                                         \
  X(T, RAISES, PDEContent, PDPageAcquirePDEContent, (PDPage page, ExtensionID extension),     \
    (page, extension))                                                                        \
  X(T, RAISES, ASInt32, PDPageReleasePDEContent, (PDPage page, ExtensionID extension),        \
    (page, extension))                                                                        \
  X(T, RAISES, void, PDPageSetPDEContent, (PDPage page, ExtensionID extension),               \
    (page, extension))
// ---- AcroView: alerts, the application, view documents ----
// An alert's message is host-encoded text, or big-endian UTF-16 when it begins with FE FF.
#define QS_CALLS_AcroView(X, T)                                                               \
  X(T, RAISES, void, AVAlertNote, (const char* message), (message))                           \
  X(T, RAISES, ASBool, AVAlertConfirm, (const char* message), (message))                      \
  X(T, NORAISE, ASInt32, AVAppGetPreference, (AVPrefsType preference), (preference))          \
  X(T, RAISES, ASAtom, AVAppGetName, (), ())                                                  \
  X(T, NORAISE, void, AVAppGetLanguage, (char* buffer, ASSize_t bufferSize),                  \
    (buffer, bufferSize))                                                                     \
  X(T, NORAISE, void, AVAppGetVersion, (ASInt16* major, ASInt16* minor), (major, minor))     \
  X(T, NORAISE, AVDoc, AVAppGetActiveDoc, (), ())                                             \
  X(T, RAISES, PDDoc, AVDocGetPDDoc, (AVDoc doc), (doc))                                      \
  X(T, RAISES, AVDoc, AVDocOpenFromPDDoc, (PDDoc doc, ASConstText title), (doc, title))       \
  X(T, RAISES, ASBool, AVDocClose, (AVDoc doc, ASBool noSave), (doc, noSave))                 \
  X(T, NORAISE, ASProgressMonitor, AVAppGetDocProgressMonitor, (void** clientData),           \
    (clientData))
#define QS_CALLS_PDSWrite(X, T)
#define QS_CALLS_PDSRead(X, T)
#define QS_CALLS_Win(X, T)
// ---- PDMetadata: the document's XMP metadata, as text ----
#define QS_CALLS_PDMetadata(X, T)                                                             \
  X(T, RAISES, ASText, PDDocGetXAPMetadata, (PDDoc doc), (doc))                               \
  X(T, RAISES, void, PDDocSetXAPMetadata, (PDDoc doc, ASConstText metadata), (doc, metadata))
// ---- Forms: the interactive form of a document ----
// A field is named by its dictionary. AFPDFieldGetName gives the fully qualified name in
// the host encoding (without a buffer: its length); AFPDFieldGetFlags gives the field flags
// (/Ff, inherited) for flag type 0 and the annotation flags (/F) for 1; AFPDFieldGetValue
// the value (/V, inherited).
#define QS_CALLS_Forms(X, T)                                                                  \
  X(T, RAISES, ASBool, IsPDDocAcroForm, (PDDoc doc), (doc))                                   \
  X(T, RAISES, AFPDField, AFPDDocGetPDFieldFromName, (PDDoc doc, const char* name),           \
    (doc, name))                                                                              \
  X(T, RAISES, AFPDField, AFPDFieldFromCosObj, (CosObj obj), (obj))                           \
  X(T, RAISES, ASBool, AFPDFieldIsValid, (AFPDField field), (field))                          \
  X(T, RAISES, CosObj, AFPDFieldGetCosObj, (AFPDField field), (field))                        \
  X(T, RAISES, ASInt32, AFPDFieldGetName, (AFPDField field, char* buffer,                    \
    ASInt32 bufferSize), (field, buffer, bufferSize))                                         \
  X(T, RAISES, ASBool, AFPDFieldIsTerminal, (AFPDField field), (field))                       \
  X(T, RAISES, ASBool, AFPDFieldIsAnnot, (AFPDField field), (field))                          \
  X(T, RAISES, ASUns32, AFPDFieldGetFlags, (AFPDField field, ASInt16 flagType),               \
    (field, flagType))                                                                        \
  X(T, RAISES, CosObj, AFPDFieldGetValue, (AFPDField field), (field))
