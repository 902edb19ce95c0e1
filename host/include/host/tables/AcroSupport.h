#pragma once
// The calls of the "AcroSupport" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- AcroSupport: table versions, memory, error strings, fixed point, files, streams ----
#define QS_CALLS_AcroSupport(X, T)                                                                 \
  X(T, NORAISE, ASVersion, HFTGetVersion, (HFT table), (table))                                    \
  X(T, NORAISE, void*, ASmalloc, (ASSize_t size), (size))                                          \
  X(T, NORAISE, void*, ASrealloc, (void* block, ASSize_t size), (block, size))                     \
  X(T, NORAISE, void, ASfree, (void* block), (block))                                              \
  X(T, RAISES, ASErrorCode, ASRegisterErrorString, (ASInt32 severity, const char* text),           \
    (severity, text))                                                                              \
  X(T, NORAISE, const char*, ASGetErrorString,                                                     \
    (ASErrorCode error, char* buffer, ASSize_t bufferSize), (error, buffer, bufferSize))           \
  X(T, NORAISE, ASFixed, ASFixedMul, (ASFixed a, ASFixed b), (a, b))                               \
  X(T, NORAISE, ASFixed, ASFixedDiv, (ASFixed a, ASFixed b), (a, b))                               \
  X(T, NORAISE, ASReal, ASFixedToFloat, (ASFixed value), (value))                                  \
  X(T, NORAISE, ASFixed, ASFloatToFixed, (double value), (value))                                  \
  X(T, NORAISE, void, ASFixedMatrixConcat,                                                         \
    (ASFixedMatrix * result, const ASFixedMatrix* m1, const ASFixedMatrix* m2), (result, m1, m2))  \
  X(T, NORAISE, ASBool, ASFixedMatrixInvert, (ASFixedMatrix * result, const ASFixedMatrix* m),     \
    (result, m))                                                                                   \
  X(T, NORAISE, void, ASFixedMatrixTransform,                                                      \
    (ASFixedPoint * result, const ASFixedMatrix* m, const ASFixedPoint* p), (result, m, p))        \
  X(T, NORAISE, void, ASFixedMatrixTransformRect,                                                  \
    (ASFixedRect * result, const ASFixedMatrix* m, const ASFixedRect* r), (result, m, r))          \
  X(T, NORAISE, ASFileSys, ASGetDefaultFileSys, (), ())                                            \
  X(T, RAISES, ASPathName, ASFileSysCreatePathName,                                                \
    (ASFileSys fileSys, ASAtom pathType, const void* pathSpec, const void* mustBeZero),            \
    (fileSys, pathType, pathSpec, mustBeZero))                                                     \
  X(T, NORAISE, void, ASFileSysReleasePath, (ASFileSys fileSys, ASPathName path), (fileSys, path)) \
  X(T, RAISES, char*, ASFileSysDisplayStringFromPath, (ASFileSys fileSys, ASPathName path),        \
    (fileSys, path))                                                                               \
  X(T, NORAISE, ASErrorCode, ASFileSysOpenFile,                                                    \
    (ASFileSys fileSys, ASPathName path, ASUns16 mode, ASFile * file),                             \
    (fileSys, path, mode, file))                                                                   \
  X(T, NORAISE, ASErrorCode, ASFileClose, (ASFile file), (file))                                   \
  X(T, NORAISE, ASErrorCode, ASFileSysRemoveFile, (ASFileSys fileSys, ASPathName path),            \
    (fileSys, path))                                                                               \
  X(T, RAISES, ASPathName, ASFileSysGetTempPathName, (ASFileSys fileSys, ASPathName sibling),      \
    (fileSys, sibling))                                                                            \
  X(T, RAISES, ASStm, ASFileStmRdOpen, (ASFile file, ASUns32 bufferSize), (file, bufferSize))      \
  X(T, RAISES, ASStm, ASFileStmWrOpen, (ASFile file, ASUns32 bufferSize), (file, bufferSize))      \
  X(T, RAISES, ASStm, ASMemStmRdOpen, (const char* data, ASUns32 length), (data, length))          \
  X(T, RAISES, ASInt32, ASStmRead,                                                                 \
    (char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream),                             \
    (buffer, itemSize, itemCount, stream))                                                         \
  X(T, RAISES, ASInt32, ASStmWrite,                                                                \
    (const char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream),                       \
    (buffer, itemSize, itemCount, stream))                                                         \
  X(T, RAISES, ASInt32, ASStmClose, (ASStm stream), (stream))                                      \
  X(T, NORAISE, ASFileSys, ASGetDefaultUnicodeFileSys, (), ())                                     \
  X(T, RAISES, ASFileSys, ASFileSysGetFileSysByPathName, (ASAtom pathType, const void* pathSpec),  \
    (pathType, pathSpec))                                                                          \
  X(T, NORAISE, ASErrorCode, ASFileSysGetItemProps,                                                \
    (ASFileSys fileSys, ASPathName path, ASFileSysItemProps props), (fileSys, path, props))        \
  X(T, RAISES, ASPathName, ASFileSysAcquireParent, (ASFileSys fileSys, ASPathName path),           \
    (fileSys, path))                                                                               \
  X(T, RAISES, void, ASFileSysCreateFolder,                                                        \
    (ASFileSys fileSys, ASPathName path, ASBool createAncestors),                                  \
    (fileSys, path, createAncestors))                                                              \
  X(T, NORAISE, ASErrorCode, ASFileSysGetPathAsASText,                                             \
    (ASFileSys fileSys, ASPathName path, ASText text), (fileSys, path, text))                      \
  X(T, NORAISE, ASErrorCode, ASFileSysDisplayASTextFromPath,                                       \
    (ASFileSys fileSys, ASPathName path, ASPathName relativeTo, ASText text),                      \
    (fileSys, path, relativeTo, text))                                                             \
  X(T, RAISES, ASPathName, ASFileAcquirePathName, (ASFile file), (file))                           \
  X(T, RAISES, char*, ASFileSysDIPathFromPath,                                                     \
    (ASFileSys fileSys, ASPathName path, ASPathName relativeTo), (fileSys, path, relativeTo))
