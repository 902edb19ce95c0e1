#pragma once
// Saving with parameters, copying a document to a file, and the conversion handlers that
// turn other files into PDF documents and PDF documents into other files.

#include <host/BatchTypes.h>
#include <host/HostTypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>
#include <host/ViewTypes.h>

// ---- Saving with parameters (PDDocSaveWithParams) ----
// Cleared, with `size` set to sizeof (144 bytes). A null `fileSys` is the default one. A
// `major` of 0 keeps the document's version; otherwise the file's header names
// major.minor and the document keeps that version for later saves.
struct PDDocSaveParamsRec {
  ASSize_t size;
  PDSaveFlags saveFlags;
  ASPathName newPath;
  ASFileSys fileSys;
  ASProgressMonitor mon;
  void* monClientData;
  ASCancelProc cancelProc;
  void* cancelProcClientData;
  ASInt16 major;
  ASInt16 minor;
  char reserved[144 - 8 * sizeof(void*) - 2 * sizeof(ASInt16) - 4];
};
static_assert(sizeof(PDDocSaveParamsRec) == 144);
using PDDocSaveParams = PDDocSaveParamsRec*;

// ---- Copying a document to a file (PDDocCopyToFile) ----
// Cleared, with `size` set to sizeof (64 bytes). The copy holds the document as it is now,
// unsaved changes included, when `saveChanges` is set, else the file it was opened from or
// last saved to. The document stays with its own file and its changes.
struct PDDocCopyParamsRec {
  ASSize_t size;
  ASPathName newPath;
  ASFileSys fileSys;
  ASProgressMonitor progMon;
  void* progMonClientData;
  ASCancelProc cancelProc;
  void* cancelProcClientData;
  ASBool saveChanges;
};
static_assert(sizeof(PDDocCopyParamsRec) == 64);
using PDDocCopyParams = PDDocCopyParamsRec*;

// ---- Conversion handlers ----
// A conversion's answer.
using AVConversionStatus = ASInt32;
enum : AVConversionStatus {
  kAVConversionFailed = 0,
  kAVConversionSuccess = 1,
  kAVConversionCancelled = 2,
  kAVConversionSuccessAsync = 3,
};
using AVConversionFlags = ASUns32;

// What a conversion reports to: all optional; cleared, with `size` set to sizeof (56
// bytes). A handler that cannot convert says why through `reportProc` when one is given.
struct AVStatusMonitorProcsRec {
  ASSize_t size;
  ASProgressMonitor progMon;
  void* progMonClientData;
  ASCancelProc cancelProc;
  void* cancelProcClientData;
  AVCommandReportProc reportProc;
  void* reportProcClientData;
};
static_assert(sizeof(AVStatusMonitorProcsRec) == 56);
using AVStatusMonitorProcs = AVStatusMonitorProcsRec*;

struct AVConversionToPDFHandlerRec;
struct AVConversionFromPDFHandlerRec;
using AVConversionToPDFHandler = AVConversionToPDFHandlerRec*;
using AVConversionFromPDFHandler = AVConversionFromPDFHandlerRec*;

// Converts the file to a new PDF document, handed to `outDoc` (the caller's to close).
using AVConversionConvertToPDFProc = AVConversionStatus (*)(ASCab settings, AVConversionFlags flags,
                                                            ASPathName inPath, ASFileSys inFileSys,
                                                            PDDoc* outDoc,
                                                            AVStatusMonitorProcs statusMonitor,
                                                            void* clientData);
// Writes the document as a file of the handler's kind to the path.
using AVConversionConvertFromPDFProc = AVConversionStatus (*)(
    ASCab settings, AVConversionFlags flags, PDDoc inDoc, ASPathName outPath, ASFileSys outFileSys,
    AVStatusMonitorProcs statusMonitor, void* clientData);

// A handler's file kinds are the file descriptions of `convFilter` (extensions without a
// dot); `uniqueID` names it ("com.quillshade.text-to-pdf"). A handler that cannot convert
// while the caller waits has `canDoSync` off.
struct AVConversionToPDFHandlerRec {
  ASSize_t size;
  AVFileFilterRec convFilter;
  char uniqueID[256];
  ASBool canDoSync;
  AVConversionConvertToPDFProc convert;
  void* clientData;
};

struct AVConversionFromPDFHandlerRec {
  ASSize_t size;
  AVFileFilterRec convFilter;
  char uniqueID[256];
  ASBool canDoSync;
  AVConversionConvertFromPDFProc convert;
  void* clientData;
};

// Enumeration procedures: answer true to go on with the next handler.
using AVConversionToPDFEnumProc = ASBool (*)(AVConversionToPDFHandler handler, void* data);
using AVConversionFromPDFEnumProc = ASBool (*)(AVConversionFromPDFHandler handler, void* data);
