#pragma once
// The host's PDF document model ("PDModel"): documents, pages, annotations and the values
// that name parts of a document.

#include <host/CosTypes.h>
#include <host/HostTypes.h>

// A PDF document and one of its pages: host objects with reference counts. A document
// from PDDocOpen or PDDocCreate holds one reference, given back with PDDocClose or
// PDDocRelease; PDDocAcquirePage gives a page with one reference, given back with
// PDPageRelease. A page holds a reference on its document.
using PDDoc = struct PDDocRec*;
using PDPage = struct PDPageRec*;

// Parts of a document named by their PDF object: 8-byte values like CosObj (equal when
// they name the same object; the zero value names nothing and is not valid).
#define QS_PD_OBJECT_VALUE(Name)                             \
  struct Name {                                              \
    ASUns32 docWord;                                         \
    ASUns32 objWord;                                         \
  };                                                         \
  constexpr bool operator==(Name a, Name b) {                \
    return a.docWord == b.docWord && a.objWord == b.objWord; \
  }                                                          \
  constexpr bool operator!=(Name a, Name b) { return !(a == b); }
QS_PD_OBJECT_VALUE(PDAnnot)      // an annotation dictionary
QS_PD_OBJECT_VALUE(PDAction)     // an action dictionary
QS_PD_OBJECT_VALUE(PDBookmark)   // an outline item, or the outline root
QS_PD_OBJECT_VALUE(PDTrans)      // a page transition dictionary
QS_PD_OBJECT_VALUE(PDNameTree)   // the root of a name tree
QS_PD_OBJECT_VALUE(PDNumTree)    // the root of a number tree
QS_PD_OBJECT_VALUE(PDPageLabel)  // a page-label dictionary
QS_PD_OBJECT_VALUE(PDFileSpec)   // a file specification: a string or a dictionary
#undef QS_PD_OBJECT_VALUE

// Document flags (PDDocGetFlags, PDDocSetFlags, PDDocClearFlags).
using PDDocFlags = ASUns32;
enum : PDDocFlags {
  PDDocNeedsSave = 0x01,         // changed since it was opened or last saved
  PDDocRequiresFullSave = 0x02,  // asked for a full save (every save here is one)
  PDDocIsModified = 0x04,        // an object of the document was changed
  PDDocWasRepaired = 0x08,       // the file was damaged and repaired when it was opened
  PDDocIsEncrypted = 0x10,       // the file uses the standard security handler
};

// Page positions of the page-tree edits (PDDocInsertPages, PDDocCreatePage, PDDocMovePage):
// a page goes after the page of the number given, or before the first or after the last.
constexpr ASInt32 PDBeforeFirstPage = -1;
constexpr ASInt32 PDLastPage = -2;

// Insert flags of PDDocInsertPages: the pages (with their annotations) are inserted; the
// source's bookmarks and article threads are not.
using PDInsertFlags = ASUns16;
enum : PDInsertFlags { PDInsertBookmarks = 0x0001, PDInsertThreads = 0x0002, PDInsertAll = 0x1000 };

// How the document opens (the catalog's /PageMode).
using PDPageMode = ASInt32;
enum : PDPageMode {
  PDDontCare = 0,  // leaves the entry as it is
  PDUseNone = 1,
  PDUseThumbs = 2,
  PDUseBookmarks = 3,  // "UseOutlines"
  PDFullScreen = 4,
  PDUseOC = 6,
  PDUseAttachments = 7,
};

// Save flags of PDDocSave. Every save writes the whole file, drops every object that is
// no longer referenced and replaces the target only once it was written completely; a
// save without PDSaveFull (an incremental save) is carried out as a full save.
using PDSaveFlags = ASUns16;
enum : PDSaveFlags {
  PDSaveIncremental = 0x00,
  PDSaveFull = 0x01,
  PDSaveCopy = 0x02,            // write a copy: the document stays with its own file
  PDSaveLinearized = 0x04,      // write for fast web view
  PDSaveCollectGarbage = 0x20,  // drop unreferenced objects (always done)
};

// Permission requests (PDDocPermRequest): the kind of object asked about ...
using PDPermReqObj = ASInt32;
enum : PDPermReqObj {
  PDPermReqObjDoc = 1,
  PDPermReqObjPage = 2,
  PDPermReqObjLink = 3,
  PDPermReqObjBookmark = 4,
  PDPermReqObjAnnot = 6,
  PDPermReqObjForm = 7,
};
// ... the operation ...
using PDPermReqOpr = ASInt32;
enum : PDPermReqOpr {
  PDPermReqOprCreate = 2,  // insert (pages), create (annotations, fields, bookmarks)
  PDPermReqOprDelete = 3,
  PDPermReqOprModify = 4,
  PDPermReqOprCopy = 5,        // copy text and graphics out of the document
  PDPermReqOprAccessible = 6,  // extract text for accessibility
  PDPermReqOprFillIn = 7,      // fill in form fields
  PDPermReqOprSecure = 9,      // change the security settings
  PDPermReqOprPrintHigh = 10,
  PDPermReqOprPrintLow = 11,
  PDPermReqOprExtract = 21,  // extract pages into another document
};
// ... and the answer: 0 when granted.
using PDPermReqStatus = ASInt32;
enum : PDPermReqStatus {
  PDPermReqGranted = 0,
  PDPermReqDenied = 1,
  PDPermReqUnknownObject = 2,
  PDPermReqUnknownOperation = 3,
};

// Permission bits of PDDocGetPermissions: the bits of the standard security handler's P
// value (print 0x4, modify 0x8, copy 0x10, annotations 0x20, fill in forms 0x100,
// accessibility 0x200, assemble 0x400, high-quality print 0x800). 0xFFFFFFFF grants all.
using PDPerms = ASUns32;
constexpr PDPerms pdPermAll = 0xFFFFFFFFu;

// A colour of an annotation: a colour-space code (0 gray, 1 RGB, 2 CMYK) and up to four
// components in 0.0 ... 1.0.
using PDColorSpace = ASInt16;
enum : PDColorSpace { PDDeviceGray = 0, PDDeviceRGB = 1, PDDeviceCMYK = 2 };
struct PDColorValueRec {
  PDColorSpace space;
  ASFixed value[4];
};
using PDColorValue = PDColorValueRec*;

// Annotation flags (PDAnnotGetFlags), the bits of the PDF annotation flags.
using PDAnnotFlags = ASUns32;
enum : PDAnnotFlags {
  pdAnnotInvisible = 0x01,
  pdAnnotHidden = 0x02,
  pdAnnotPrint = 0x04,
  pdAnnotNoZoom = 0x08,
  pdAnnotNoRotate = 0x10,
  pdAnnotNoView = 0x20,
  pdAnnotReadOnly = 0x40,
  pdAnnotLock = 0x80,
};

// PDPageAddAnnot's index: the new annotation goes after the annotation at this index;
// -1 puts it first, -2 after the last.
constexpr ASInt32 PDAnnotAddFirst = -1;
constexpr ASInt32 PDAnnotAddLast = -2;

// The border of a link or widget annotation (/Border): corner radii, width and dash pattern
// in points; dashArrayLen 0 draws a solid border.
constexpr ASInt32 kPDLinkAnnotMaxDashes = 10;
struct PDLinkAnnotBorder {
  ASInt32 hCornerRadius;
  ASInt32 vCornerRadius;
  ASInt32 width;
  ASInt32 dashArrayLen;
  ASFixed dashArray[kPDLinkAnnotMaxDashes];
};
// Drawing a page (PDPageDrawContentsToWindow, PDPageDrawContentsToWindowEx): the display
// context is a device context of the platform (HDC); the matrix maps user space to its
// device pixels. The cancel procedure, when given, is asked before drawing; true cancels.
using PDPageCancelProc = ASBool (*)(void* clientData);

// PDPageEnumRendererText: the page's text as the renderer reads it, `length` UTF-16 units with
// one box each (user space).
using PDPageRendererTextProc = ASBool (*)(const ASUTF16Val* text, ASInt32 length,
                                          const ASFixedRect* boxes, void* clientData);
constexpr ASInt32 pdRendererTextContent = 0;
constexpr ASInt32 pdRendererTextAppearances = 1;
