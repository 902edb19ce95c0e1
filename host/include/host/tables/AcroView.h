#pragma once
// The calls of the "AcroView" table, in record order (see host/HostTableList.h).

#include <host/BatchTypes.h>
#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- AcroView: alerts, the application, view documents ----
// An alert's message is host-encoded text, or big-endian UTF-16 when it begins with FE FF.
// AVDocSummarizeAnnots writes the annotation summary of pages startPage..endPage (0-based,
// -1 for the first or last page) to outputPath (UTF-8), or beside the document when it is
// null or empty; the path written goes to writtenPath (may be null).
#define QS_CALLS_AcroView(X, T)                                                                    \
  X(T, RAISES, void, AVAlertNote, (const char* message), (message))                                \
  X(T, RAISES, ASBool, AVAlertConfirm, (const char* message), (message))                           \
  X(T, NORAISE, ASInt32, AVAppGetPreference, (AVPrefsType preference), (preference))               \
  X(T, RAISES, ASAtom, AVAppGetName, (), ())                                                       \
  X(T, NORAISE, void, AVAppGetLanguage, (char* buffer, ASSize_t bufferSize), (buffer, bufferSize)) \
  X(T, NORAISE, void, AVAppGetVersion, (ASInt16 * major, ASInt16 * minor), (major, minor))         \
  X(T, NORAISE, AVDoc, AVAppGetActiveDoc, (), ())                                                  \
  X(T, RAISES, PDDoc, AVDocGetPDDoc, (AVDoc doc), (doc))                                           \
  X(T, RAISES, AVDoc, AVDocOpenFromPDDoc, (PDDoc doc, ASConstText title), (doc, title))            \
  X(T, RAISES, ASBool, AVDocClose, (AVDoc doc, ASBool noSave), (doc, noSave))                      \
  X(T, NORAISE, ASProgressMonitor, AVAppGetDocProgressMonitor, (void** clientData), (clientData))  \
  X(T, RAISES, void, AVDocSummarizeAnnots,                                                         \
    (PDDoc doc, const char* outputPath, ASInt32 startPage, ASInt32 endPage, ASText writtenPath),   \
    (doc, outputPath, startPage, endPage, writtenPath))                                            \
  X(T, NORAISE, ASCancelProc, AVAppGetCancelProc, (void** cancelProcClientData),                   \
    (cancelProcClientData))                                                                        \
  /* The batch framework: command handlers, commands and their cabinets, cursors. */               \
  X(T, RAISES, void, AVAppRegisterCommandHandler, (ASAtom name, AVCommandHandler handler),         \
    (name, handler))                                                                               \
  X(T, RAISES, AVCommand, AVAppFindGlobalCommandByName, (ASAtom name), (name))                     \
  X(T, RAISES, void, AVAppRegisterGlobalCommand, (AVCommand cmd), (cmd))                           \
  X(T, RAISES, AVCommand, AVCommandNew, (ASAtom name), (name))                                     \
  X(T, NORAISE, void, AVCommandDestroy, (AVCommand cmd), (cmd))                                    \
  X(T, RAISES, ASAtom, AVCommandGetName, (AVCommand cmd), (cmd))                                   \
  X(T, RAISES, AVCommandStatus, AVCommandGetStatus, (AVCommand cmd), (cmd))                        \
  X(T, RAISES, ASCab, AVCommandGetCab, (AVCommand cmd, const char* key, ASBool create),            \
    (cmd, key, create))                                                                            \
  X(T, RAISES, void, AVCommandPutCab, (AVCommand cmd, const char* key, ASCab cab),                 \
    (cmd, key, cab))                                                                               \
  X(T, RAISES, AVCommandStatus, AVCommandSetParams, (AVCommand cmd, ASCab params), (cmd, params))  \
  X(T, RAISES, void, AVCommandGetParams, (AVCommand cmd, ASCab params), (cmd, params))             \
  X(T, RAISES, void, AVCommandGetProps, (AVCommand cmd, ASCab props), (cmd, props))                \
  X(T, RAISES, PDDoc, AVCommandGetPDDoc, (AVCommand cmd), (cmd))                                   \
  X(T, RAISES, AVDoc, AVCommandGetAVDoc, (AVCommand cmd), (cmd))                                   \
  X(T, RAISES, ASProgressMonitor, AVCommandGetProgressMonitor, (AVCommand cmd), (cmd))             \
  X(T, RAISES, ASCancelProc, AVCommandGetCancelProc, (AVCommand cmd, void** clientData),           \
    (cmd, clientData))                                                                             \
  X(T, RAISES, AVCommandReportProc, AVCommandGetReportProc, (AVCommand cmd), (cmd))                \
  X(T, NORAISE, AVCursor, AVSysGetCursor, (), ())                                                  \
  X(T, NORAISE, void, AVSysSetCursor, (AVCursor cursor), (cursor))                                 \
  X(T, NORAISE, AVCursor, AVSysGetStandardCursor, (ASInt32 cursorID), (cursorID))
