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

#include <host/HostTypes.h>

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
  X(T, RAISES, ASInt32, ASStmClose, (ASStm stream), (stream))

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
#define QS_CALLS_Cos(X, T)
#define QS_CALLS_PDModel(X, T)
#define QS_CALLS_PDFEditWrite(X, T)
#define QS_CALLS_PDFEditRead(X, T)
#define QS_CALLS_PDSysFont(X, T)
#define QS_CALLS_PagePDEContent(X, T)
#define QS_CALLS_AcroView(X, T)
#define QS_CALLS_PDSWrite(X, T)
#define QS_CALLS_PDSRead(X, T)
#define QS_CALLS_Win(X, T)
#define QS_CALLS_PDMetadata(X, T)
#define QS_CALLS_Forms(X, T)
