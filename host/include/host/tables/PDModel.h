#pragma once
// The calls of the "PDModel" table, in record order (see host/HostTableList.h).

#include <host/ConversionTypes.h>
#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>
#include <host/SecurityTypes.h>
#include <host/TextSelectTypes.h>
#include <host/WordTypes.h>

// ---- PDModel: documents, pages, annotations, document structure ----
#define QS_CALLS_PDModel(X, T)                                                                     \
  X(T, RAISES, PDDoc, PDDocOpen,                                                                   \
    (ASPathName path, ASFileSys fileSys, const char* password, ASBool doRepair),                   \
    (path, fileSys, password, doRepair))                                                           \
  X(T, RAISES, PDDoc, PDDocCreate, (), ())                                                         \
  X(T, RAISES, void, PDDocClose, (PDDoc doc), (doc))                                               \
  X(T, RAISES, void, PDDocAcquire, (PDDoc doc), (doc))                                             \
  X(T, RAISES, void, PDDocRelease, (PDDoc doc), (doc))                                             \
  X(T, RAISES, void, PDDocSave,                                                                    \
    (PDDoc doc, PDSaveFlags flags, ASPathName path, ASFileSys fileSys),                            \
    (doc, flags, path, fileSys))                                                                   \
  X(T, RAISES, ASFile, PDDocGetFile, (PDDoc doc), (doc))                                           \
  X(T, RAISES, CosDoc, PDDocGetCosDoc, (PDDoc doc), (doc))                                         \
  X(T, RAISES, PDDoc, PDDocFromCosDoc, (CosDoc doc), (doc))                                        \
  X(T, RAISES, PDDocFlags, PDDocGetFlags, (PDDoc doc), (doc))                                      \
  X(T, RAISES, void, PDDocSetFlags, (PDDoc doc, PDDocFlags flags), (doc, flags))                   \
  X(T, RAISES, void, PDDocClearFlags, (PDDoc doc, PDDocFlags flags), (doc, flags))                 \
  X(T, RAISES, ASInt32, PDDocGetNumPages, (PDDoc doc), (doc))                                      \
  X(T, RAISES, PDPage, PDDocAcquirePage, (PDDoc doc, ASInt32 pageNum), (doc, pageNum))             \
  X(T, RAISES, ASInt32, PDDocGetInfo,                                                              \
    (PDDoc doc, const char* key, char* buffer, ASInt32 bufferSize),                                \
    (doc, key, buffer, bufferSize))                                                                \
  X(T, RAISES, void, PDDocSetInfo,                                                                 \
    (PDDoc doc, const char* key, const char* value, ASInt32 length), (doc, key, value, length))    \
  X(T, RAISES, ASBool, PDDocGetInfoASText, (PDDoc doc, const char* key, ASText value),             \
    (doc, key, value))                                                                             \
  X(T, RAISES, void, PDDocSetInfoAsASText, (PDDoc doc, const char* key, ASConstText value),        \
    (doc, key, value))                                                                             \
  X(T, RAISES, ASInt32, PDDocGetID,                                                                \
    (PDDoc doc, ASInt32 element, ASUns8 * buffer, ASInt32 bufferSize),                             \
    (doc, element, buffer, bufferSize))                                                            \
  X(T, RAISES, PDPerms, PDDocGetPermissions, (PDDoc doc), (doc))                                   \
  X(T, RAISES, ASBool, PDDocGetSecurityPermissions, (PDDoc doc, ASUns32 * permissions),            \
    (doc, permissions))                                                                            \
  X(T, RAISES, PDPermReqStatus, PDDocPermRequest,                                                  \
    (PDDoc doc, PDPermReqObj object, PDPermReqOpr operation, void* authData),                      \
    (doc, object, operation, authData))                                                            \
  X(T, RAISES, ASBool, PDDocGetLabelForPageNum, (PDDoc doc, ASInt32 pageNum, ASText label),        \
    (doc, pageNum, label))                                                                         \
  X(T, RAISES, PDPageLabel, PDDocGetPageLabel,                                                     \
    (PDDoc doc, ASInt32 pageNum, ASInt32 * firstPage, ASInt32 * lastPage),                         \
    (doc, pageNum, firstPage, lastPage))                                                           \
  X(T, RAISES, ASBool, PDPageLabelIsValid, (PDPageLabel label), (label))                           \
  X(T, RAISES, CosObj, PDPageLabelGetCosObj, (PDPageLabel label), (label))                         \
  X(T, RAISES, PDBookmark, PDDocGetBookmarkRoot, (PDDoc doc), (doc))                               \
  X(T, RAISES, ASBool, PDBookmarkIsValid, (PDBookmark bookmark), (bookmark))                       \
  X(T, RAISES, ASBool, PDBookmarkHasChildren, (PDBookmark bookmark), (bookmark))                   \
  X(T, RAISES, CosObj, PDBookmarkGetCosObj, (PDBookmark bookmark), (bookmark))                     \
  X(T, RAISES, ASBool, PDDocHasAcroForm, (PDDoc doc), (doc))                                       \
  X(T, RAISES, PDNameTree, PDDocGetNameTree, (PDDoc doc, ASAtom name), (doc, name))                \
  X(T, RAISES, PDNameTree, PDDocCreateNameTree, (PDDoc doc, ASAtom name), (doc, name))             \
  X(T, RAISES, void, PDDocRemoveNameTree, (PDDoc doc, ASAtom name), (doc, name))                   \
  X(T, RAISES, PDNameTree, PDNameTreeNew, (PDDoc doc), (doc))                                      \
  X(T, RAISES, PDNameTree, PDNameTreeFromCosObj, (CosObj obj), (obj))                              \
  X(T, RAISES, ASBool, PDNameTreeIsValid, (PDNameTree tree), (tree))                               \
  X(T, RAISES, CosObj, PDNameTreeGetCosObj, (PDNameTree tree), (tree))                             \
  X(T, RAISES, CosObj, PDNameTreeGet, (PDNameTree tree, const char* key, ASInt32 length),          \
    (tree, key, length))                                                                           \
  X(T, RAISES, void, PDNameTreePut, (PDNameTree tree, CosObj key, CosObj value),                   \
    (tree, key, value))                                                                            \
  X(T, RAISES, ASBool, PDNameTreeRemove, (PDNameTree tree, const char* key, ASInt32 length),       \
    (tree, key, length))                                                                           \
  X(T, RAISES, ASBool, PDNameTreeEnum, (PDNameTree tree, CosObjEnumProc proc, void* clientData),   \
    (tree, proc, clientData))                                                                      \
  X(T, RAISES, void, PDNameTreeNotifyNameRemoved, (PDNameTree tree, CosObj key), (tree, key))      \
  X(T, RAISES, PDNumTree, PDNumTreeNew, (PDDoc doc), (doc))                                        \
  X(T, RAISES, PDNumTree, PDNumTreeFromCosObj, (CosObj obj), (obj))                                \
  X(T, RAISES, ASBool, PDNumTreeIsValid, (PDNumTree tree), (tree))                                 \
  X(T, RAISES, CosObj, PDNumTreeGetCosObj, (PDNumTree tree), (tree))                               \
  X(T, RAISES, CosObj, PDNumTreeGet, (PDNumTree tree, ASInt32 key), (tree, key))                   \
  X(T, RAISES, void, PDNumTreePut, (PDNumTree tree, ASInt32 key, CosObj value),                    \
    (tree, key, value))                                                                            \
  X(T, RAISES, ASBool, PDNumTreeRemove, (PDNumTree tree, ASInt32 key), (tree, key))                \
  X(T, RAISES, ASBool, PDNumTreeEnum, (PDNumTree tree, CosObjEnumProc proc, void* clientData),     \
    (tree, proc, clientData))                                                                      \
  X(T, RAISES, ASUns32, PDXlateToHostEx,                                                           \
    (const char* pdText, ASUns32 length, char* hostText, ASUns32 hostSize),                        \
    (pdText, length, hostText, hostSize))                                                          \
  X(T, RAISES, ASUns32, PDXlateToPDFDocEncEx,                                                      \
    (ASBool useUnicode, const char* hostText, ASUns32 length, char* pdText, ASUns32 pdSize),       \
    (useUnicode, hostText, length, pdText, pdSize))                                                \
  X(T, RAISES, void, PDPageAcquire, (PDPage page), (page))                                         \
  X(T, RAISES, void, PDPageRelease, (PDPage page), (page))                                         \
  X(T, RAISES, PDDoc, PDPageGetDoc, (PDPage page), (page))                                         \
  X(T, RAISES, CosObj, PDPageGetCosObj, (PDPage page), (page))                                     \
  X(T, RAISES, ASInt32, PDPageGetNumber, (PDPage page), (page))                                    \
  X(T, RAISES, ASBool, PDPageGetMediaBox, (PDPage page, ASFixedRect * box), (page, box))           \
  X(T, RAISES, void, PDPageGetCropBox, (PDPage page, ASFixedRect * box), (page, box))              \
  X(T, RAISES, ASBool, PDPageGetBox, (PDPage page, ASAtom boxName, ASFixedRect * box),             \
    (page, boxName, box))                                                                          \
  X(T, RAISES, void, PDPageSetMediaBox, (PDPage page, ASFixedRect box), (page, box))               \
  X(T, RAISES, void, PDPageSetCropBox, (PDPage page, ASFixedRect box), (page, box))                \
  X(T, RAISES, void, PDPageSetBox, (PDPage page, ASAtom boxName, ASFixedRect box),                 \
    (page, boxName, box))                                                                          \
  X(T, RAISES, ASInt32, PDPageGetRotate, (PDPage page), (page))                                    \
  X(T, RAISES, void, PDPageSetRotate, (PDPage page, ASInt32 angle), (page, angle))                 \
  X(T, RAISES, void, PDPageGetDefaultMatrix, (PDPage page, ASFixedMatrix * matrix),                \
    (page, matrix))                                                                                \
  X(T, RAISES, ASFixed, PDPageGetDuration, (PDPage page), (page))                                  \
  X(T, RAISES, void, PDPageSetDuration, (PDPage page, ASFixed seconds), (page, seconds))           \
  X(T, RAISES, PDTrans, PDPageGetTransition, (PDPage page), (page))                                \
  X(T, RAISES, void, PDPageSetTransition, (PDPage page, PDTrans trans), (page, trans))             \
  X(T, NORAISE, PDTrans, PDTransNull, (), ())                                                      \
  X(T, RAISES, ASBool, PDTransIsValid, (PDTrans trans), (trans))                                   \
  X(T, NORAISE, ASBool, PDTransEqual, (PDTrans a, PDTrans b), (a, b))                              \
  X(T, RAISES, CosObj, PDTransGetCosObj, (PDTrans trans), (trans))                                 \
  X(T, RAISES, ASInt32, PDPageGetNumAnnots, (PDPage page), (page))                                 \
  X(T, RAISES, PDAnnot, PDPageGetAnnot, (PDPage page, ASInt32 index), (page, index))               \
  X(T, RAISES, PDAnnot, PDPageCreateAnnot, (PDPage page, ASAtom subtype, const ASFixedRect* rect), \
    (page, subtype, rect))                                                                         \
  X(T, RAISES, void, PDPageAddAnnot, (PDPage page, ASInt32 addAfter, PDAnnot annot),               \
    (page, addAfter, annot))                                                                       \
  X(T, RAISES, void, PDPageRemoveAnnot, (PDPage page, ASInt32 index), (page, index))               \
  X(T, RAISES, ASInt32, PDPageGetAnnotIndex, (PDPage page, PDAnnot annot), (page, annot))          \
  X(T, RAISES, ASBool, PDAnnotIsValid, (PDAnnot annot), (annot))                                   \
  X(T, NORAISE, ASBool, PDAnnotEqual, (PDAnnot a, PDAnnot b), (a, b))                              \
  X(T, RAISES, CosObj, PDAnnotGetCosObj, (PDAnnot annot), (annot))                                 \
  X(T, RAISES, PDAnnot, PDAnnotFromCosObj, (CosObj obj), (obj))                                    \
  X(T, RAISES, ASAtom, PDAnnotGetSubtype, (PDAnnot annot), (annot))                                \
  X(T, RAISES, void, PDAnnotGetRect, (PDAnnot annot, ASFixedRect * rect), (annot, rect))           \
  X(T, RAISES, void, PDAnnotSetRect, (PDAnnot annot, const ASFixedRect* rect), (annot, rect))      \
  X(T, RAISES, ASBool, PDAnnotGetColor, (PDAnnot annot, PDColorValue color), (annot, color))       \
  X(T, RAISES, void, PDAnnotSetColor, (PDAnnot annot, const PDColorValueRec* color),               \
    (annot, color))                                                                                \
  X(T, RAISES, PDAnnotFlags, PDAnnotGetFlags, (PDAnnot annot), (annot))                            \
  X(T, RAISES, void, PDAnnotSetFlags, (PDAnnot annot, PDAnnotFlags flags), (annot, flags))         \
  X(T, RAISES, ASBool, PDAnnotGetDate, (PDAnnot annot, ASTimeRec * date), (annot, date))           \
  X(T, RAISES, void, PDAnnotSetDate, (PDAnnot annot, const ASTimeRec* date), (annot, date))        \
  X(T, RAISES, ASInt32, PDTextAnnotGetContents, (PDAnnot annot, char* buffer, ASInt32 bufferSize), \
    (annot, buffer, bufferSize))                                                                   \
  X(T, RAISES, void, PDTextAnnotSetContents, (PDAnnot annot, const char* bytes, ASInt32 length),   \
    (annot, bytes, length))                                                                        \
  X(T, RAISES, PDAnnot, PDAnnotGetPopup, (PDAnnot annot), (annot))                                 \
  X(T, RAISES, PDAction, PDLinkAnnotGetAction, (PDAnnot annot), (annot))                           \
  X(T, RAISES, void, PDLinkAnnotSetAction, (PDAnnot annot, PDAction action), (annot, action))      \
  X(T, RAISES, ASBool, PDActionIsValid, (PDAction action), (action))                               \
  X(T, RAISES, CosObj, PDActionGetCosObj, (PDAction action), (action))                             \
  X(T, RAISES, PDAction, PDActionFromCosObj, (CosObj obj), (obj))                                  \
  X(T, RAISES, PDBookmark, PDBookmarkGetFirstChild, (PDBookmark bookmark), (bookmark))             \
  X(T, RAISES, PDBookmark, PDBookmarkGetNext, (PDBookmark bookmark), (bookmark))                   \
  X(T, RAISES, PDBookmark, PDBookmarkGetParent, (PDBookmark bookmark), (bookmark))                 \
  X(T, RAISES, ASInt32, PDBookmarkGetTitle,                                                        \
    (PDBookmark bookmark, char* buffer, ASInt32 bufferSize), (bookmark, buffer, bufferSize))       \
  X(T, RAISES, PDAction, PDBookmarkGetAction, (PDBookmark bookmark), (bookmark))                   \
  X(T, RAISES, PDViewDest, PDActionGetDest, (PDAction action), (action))                           \
  X(T, RAISES, PDViewDest, PDViewDestFromCosObj, (CosObj obj), (obj))                              \
  X(T, RAISES, ASBool, PDViewDestIsValid, (PDViewDest dest), (dest))                               \
  X(T, RAISES, CosObj, PDViewDestGetCosObj, (PDViewDest dest), (dest))                             \
  X(T, RAISES, PDViewDest, PDViewDestResolve, (PDViewDest dest, PDDoc doc), (dest, doc))           \
  X(T, RAISES, void, PDViewDestGetAttr,                                                            \
    (PDViewDest dest, ASInt32 * pageNum, ASAtom * fitType, ASFixedRect * destRect,                 \
     ASFixed * zoom),                                                                              \
    (dest, pageNum, fitType, destRect, zoom))                                                      \
  X(T, RAISES, ASInt32, PDDocFindPageNumForLabel, (PDDoc doc, ASConstText label), (doc, label))    \
  X(T, RAISES, void, PDPageNotifyContentsDidChange, (PDPage page), (page))                         \
  X(T, RAISES, ASAtom, PDActionGetSubtype, (PDAction action), (action))                            \
  X(T, RAISES, ASBool, PDPageHasTransparency, (PDPage page, ASBool includeAppearances),            \
    (page, includeAppearances))                                                                    \
  X(T, RAISES, void, PDLinkAnnotGetBorder, (PDAnnot annot, PDLinkAnnotBorder * border),            \
    (annot, border))                                                                               \
  X(T, RAISES, void, PDLinkAnnotSetBorder, (PDAnnot annot, const PDLinkAnnotBorder* border),       \
    (annot, border))                                                                               \
  X(T, RAISES, void, PDPageGetBBox, (PDPage page, ASFixedRect * box), (page, box))                 \
  X(T, RAISES, PDWordFinder, PDDocCreateWordFinder,                                                \
    (PDDoc doc, ASInt16 algVersion, PDWordFinderFlags flags, void* clientData),                    \
    (doc, algVersion, flags, clientData))                                                          \
  X(T, RAISES, PDWordFinder, PDDocCreateWordFinderUCS,                                             \
    (PDDoc doc, ASInt16 algVersion, PDWordFinderFlags flags, void* clientData),                    \
    (doc, algVersion, flags, clientData))                                                          \
  X(T, RAISES, void, PDWordFinderDestroy, (PDWordFinder finder), (finder))                         \
  X(T, RAISES, ASBool, PDWordFinderEnumWords,                                                      \
    (PDWordFinder finder, ASInt32 pageNum, PDWordProc proc, void* clientData),                     \
    (finder, pageNum, proc, clientData))                                                           \
  X(T, RAISES, ASInt32, PDWordFinderAcquireWordList,                                               \
    (PDWordFinder finder, ASInt32 pageNum, PDWord * *words), (finder, pageNum, words))             \
  X(T, RAISES, void, PDWordFinderReleaseWordList, (PDWordFinder finder, ASInt32 pageNum),          \
    (finder, pageNum))                                                                             \
  X(T, RAISES, PDWordAttr, PDWordGetAttr, (PDWord word), (word))                                   \
  X(T, RAISES, ASInt32, PDWordGetString, (PDWord word, char* buffer, ASInt32 bufferSize),          \
    (word, buffer, bufferSize))                                                                    \
  X(T, RAISES, void, PDWordGetASText, (PDWord word, ASUns32 flags, ASText text),                   \
    (word, flags, text))                                                                           \
  X(T, RAISES, ASInt16, PDWordGetNumQuads, (PDWord word), (word))                                  \
  X(T, RAISES, ASBool, PDWordGetNthQuad, (PDWord word, ASInt16 n, ASFixedQuad * quad),             \
    (word, n, quad))                                                                               \
  X(T, RAISES, ASUns8, PDWordGetLength, (PDWord word), (word))                                     \
  X(T, RAISES, ASBool, PDWordGetCharOffset,                                                        \
    (PDWord word, ASInt32 position, ASInt32 * textOffset, ASInt32 * length),                       \
    (word, position, textOffset, length))                                                          \
  X(T, RAISES, ASInt32, PDWordGetCharFlags, (PDWord word, PDWordCharFlags * flags, ASInt32 size),  \
    (word, flags, size))                                                                           \
  X(T, RAISES, ASBool, PDWordGetCharStep, (PDWord word, ASInt32 position, ASInt32 * step),         \
    (word, position, step))                                                                        \
  X(T, RAISES, ASBool, PDWordGetCharQuad, (PDWord word, ASInt32 position, ASFixedQuad * quad),     \
    (word, position, quad))                                                                        \
  X(T, RAISES, ASInt16, PDWordGetStyleTransitions,                                                 \
    (PDWord word, ASInt16 * positions, ASInt16 size), (word, positions, size))                     \
  X(T, RAISES, PDStyle, PDWordGetNthCharStyle,                                                     \
    (PDWordFinder finder, PDWord word, ASInt32 position), (finder, word, position))                \
  X(T, RAISES, ASFixed, PDStyleGetFontSize, (PDStyle style), (style))                              \
  X(T, RAISES, ASInt32, PDStyleGetFontName, (PDStyle style, char* buffer, ASInt32 bufferSize),     \
    (style, buffer, bufferSize))                                                                   \
  X(T, RAISES, void, PDPageDrawContentsToWindow,                                                   \
    (PDPage page, void* window, void* displayContext, ASBool isDPS, const ASFixedMatrix* matrix,   \
     const ASFixedRect* updateRect, PDPageCancelProc cancelProc, void* cancelData),                \
    (page, window, displayContext, isDPS, matrix, updateRect, cancelProc, cancelData))             \
  X(T, RAISES, void, PDPageDrawContentsToWindowEx,                                                 \
    (PDPage page, void* window, void* displayContext, ASBool isDPS, const ASFixedMatrix* matrix,   \
     ASUns32 flags, const ASFixedRect* updateRect, PDPageCancelProc cancelProc, void* cancelData), \
    (page, window, displayContext, isDPS, matrix, flags, updateRect, cancelProc, cancelData))      \
  X(T, RAISES, void, PDAnnotSetTitle, (PDAnnot annot, const char* bytes, ASInt32 length),          \
    (annot, bytes, length))                                                                        \
  X(T, RAISES, void, PDLinkAnnotRemoveAction, (PDAnnot annot), (annot))                            \
  X(T, RAISES, void, PDDocRemoveFileWhenClosed, (PDDoc doc, ASPathName path), (doc, path))         \
  X(T, RAISES, void, PDPageRemoveAnnots, (PDPage page, const ASInt32* indexes, ASInt32 count),     \
    (page, indexes, count))                                                                        \
  X(T, RAISES, PDPage, PDDocCreatePage, (PDDoc doc, ASInt32 afterPageNum, ASFixedRect mediaBox),   \
    (doc, afterPageNum, mediaBox))                                                                 \
  X(T, RAISES, void, PDDocDeletePages,                                                             \
    (PDDoc doc, ASInt32 firstPage, ASInt32 lastPage, ASProgressMonitor progMon,                    \
     void* progMonClientData),                                                                     \
    (doc, firstPage, lastPage, progMon, progMonClientData))                                        \
  X(T, RAISES, void, PDDocMovePage, (PDDoc doc, ASInt32 moveAfterThisPage, ASInt32 pageToMove),    \
    (doc, moveAfterThisPage, pageToMove))                                                          \
  X(T, RAISES, void, PDDocInsertPages,                                                             \
    (PDDoc doc, ASInt32 mergeAfterThisPage, PDDoc sourceDoc, ASInt32 startPage, ASInt32 numPages,  \
     ASUns16 insertFlags, ASProgressMonitor progMon, void* progMonClientData,                      \
     ASCancelProc cancelProc, void* cancelProcClientData),                                         \
    (doc, mergeAfterThisPage, sourceDoc, startPage, numPages, insertFlags, progMon,                \
     progMonClientData, cancelProc, cancelProcClientData))                                         \
  X(T, RAISES, void, PDDocReplacePages,                                                            \
    (PDDoc doc, ASInt32 startPage, PDDoc sourceDoc, ASInt32 sourceStartPage, ASInt32 numPages,     \
     ASBool mergeTextAnnots, ASProgressMonitor progMon, void* progMonClientData,                   \
     ASCancelProc cancelProc, void* cancelProcClientData),                                         \
    (doc, startPage, sourceDoc, sourceStartPage, numPages, mergeTextAnnots, progMon,               \
     progMonClientData, cancelProc, cancelProcClientData))                                         \
  X(T, RAISES, PDPageMode, PDDocGetPageMode, (PDDoc doc), (doc))                                   \
  X(T, RAISES, void, PDDocSetPageMode, (PDDoc doc, PDPageMode mode), (doc, mode))                  \
  X(T, RAISES, void, PDDocGetVersion, (PDDoc doc, ASInt16 * major, ASInt16 * minor),               \
    (doc, major, minor))                                                                           \
  X(T, RAISES, void, PDDocSetVersion, (PDDoc doc, ASInt16 major, ASInt16 minor),                   \
    (doc, major, minor))                                                                           \
  X(T, RAISES, void, PDBookmarkSetTitle, (PDBookmark bookmark, const char* title, ASInt32 length), \
    (bookmark, title, length))                                                                     \
  X(T, RAISES, void, PDBookmarkSetAction, (PDBookmark bookmark, PDAction action),                  \
    (bookmark, action))                                                                            \
  X(T, RAISES, void, PDBookmarkRemoveAction, (PDBookmark bookmark), (bookmark))                    \
  X(T, RAISES, PDBookmark, PDBookmarkAddNewChild, (PDBookmark parent, const char* initialText),    \
    (parent, initialText))                                                                         \
  X(T, RAISES, void, PDBookmarkAddChild, (PDBookmark parent, PDBookmark child), (parent, child))   \
  X(T, RAISES, void, PDBookmarkAddNext, (PDBookmark bookmark, PDBookmark next), (bookmark, next))  \
  X(T, RAISES, void, PDBookmarkAddPrev, (PDBookmark bookmark, PDBookmark prev), (bookmark, prev))  \
  X(T, RAISES, void, PDBookmarkUnlink, (PDBookmark bookmark), (bookmark))                          \
  X(T, RAISES, void, PDBookmarkDestroy, (PDBookmark bookmark), (bookmark))                         \
  X(T, RAISES, PDBookmark, PDBookmarkGetLastChild, (PDBookmark bookmark), (bookmark))              \
  X(T, RAISES, PDBookmark, PDBookmarkGetPrev, (PDBookmark bookmark), (bookmark))                   \
  X(T, RAISES, ASInt32, PDBookmarkGetIndent, (PDBookmark bookmark), (bookmark))                    \
  X(T, RAISES, ASBool, PDBookmarkIsOpen, (PDBookmark bookmark), (bookmark))                        \
  X(T, RAISES, void, PDBookmarkSetOpen, (PDBookmark bookmark, ASBool isOpen), (bookmark, isOpen))  \
  X(T, RAISES, ASInt32, PDBookmarkGetCount, (PDBookmark bookmark), (bookmark))                     \
  X(T, RAISES, ASBool, PDBookmarkGetColor, (PDBookmark bookmark, PDColorValue color),              \
    (bookmark, color))                                                                             \
  X(T, RAISES, void, PDBookmarkSetColor, (PDBookmark bookmark, const PDColorValueRec* color),      \
    (bookmark, color))                                                                             \
  X(T, RAISES, ASInt32, PDBookmarkGetFlags, (PDBookmark bookmark), (bookmark))                     \
  X(T, RAISES, void, PDBookmarkSetFlags, (PDBookmark bookmark, ASInt32 flags), (bookmark, flags))  \
  X(T, RAISES, PDBookmark, PDBookmarkGetByTitle,                                                   \
    (PDBookmark bookmark, const char* title, ASInt32 length, ASInt32 maxDepth),                    \
    (bookmark, title, length, maxDepth))                                                           \
  X(T, RAISES, PDBookmark, PDBookmarkFromCosObj, (CosObj obj), (obj))                              \
  X(T, NORAISE, ASBool, PDBookmarkEqual, (PDBookmark a, PDBookmark b), (a, b))                     \
  X(T, RAISES, PDAction, PDActionNew, (PDDoc doc, ASAtom type), (doc, type))                       \
  X(T, RAISES, PDAction, PDActionNewFromDest, (PDDoc doc, PDViewDest dest, PDDoc destDoc),         \
    (doc, dest, destDoc))                                                                          \
  X(T, RAISES, PDAction, PDActionNewFromFileSpec, (PDDoc doc, ASAtom type, PDFileSpec fileSpec),   \
    (doc, type, fileSpec))                                                                         \
  X(T, RAISES, void, PDActionDestroy, (PDAction action), (action))                                 \
  X(T, RAISES, PDFileSpec, PDActionGetFileSpec, (PDAction action), (action))                       \
  X(T, RAISES, PDViewDest, PDViewDestCreate,                                                       \
    (PDDoc doc, PDPage page, ASAtom fitType, const ASFixedRect* destRect, ASFixed zoom,            \
     ASInt32 pageNum),                                                                             \
    (doc, page, fitType, destRect, zoom, pageNum))                                                 \
  X(T, RAISES, void, PDViewDestDestroy, (PDViewDest dest), (dest))                                 \
  X(T, RAISES, PDFileSpec, PDFileSpecNewFromASPath,                                                \
    (PDDoc doc, ASFileSys fileSys, ASPathName path, ASPathName relativeTo),                        \
    (doc, fileSys, path, relativeTo))                                                              \
  X(T, RAISES, ASBool, PDFileSpecIsValid, (PDFileSpec fileSpec), (fileSpec))                       \
  X(T, RAISES, CosObj, PDFileSpecGetCosObj, (PDFileSpec fileSpec), (fileSpec))                     \
  X(T, RAISES, PDFileSpec, PDFileSpecFromCosObj, (CosObj obj), (obj))                              \
  X(T, RAISES, ASPathName, PDFileSpecAcquireASPath,                                                \
    (PDFileSpec fileSpec, ASFileSys fileSys, ASPathName relativeTo),                               \
    (fileSpec, fileSys, relativeTo))                                                               \
  X(T, RAISES, ASInt32, PDFileSpecGetDIPath,                                                       \
    (PDFileSpec fileSpec, char* buffer, ASInt32 bufferSize), (fileSpec, buffer, bufferSize))       \
  X(T, RAISES, void, PDDocSetNewCryptHandler, (PDDoc doc, ASAtom handler), (doc, handler))         \
  X(T, RAISES, ASAtom, PDDocGetNewCryptHandler, (PDDoc doc), (doc))                                \
  X(T, RAISES, void*, PDDocNewSecurityData, (PDDoc doc), (doc))                                    \
  X(T, RAISES, void, PDDocSetNewSecurityData, (PDDoc doc, void* data), (doc, data))                \
  /* Page labels: a new label (style D, R, r, A, a, or ASAtomNull or None for no number; the       \
     prefix a PDF text string, its length -1 when zero-terminated), set for the range that         \
     starts at a page, and the range that starts at a page removed. */                             \
  X(T, RAISES, PDPageLabel, PDPageLabelNew,                                                        \
    (PDDoc doc, ASAtom style, const char* prefix, ASInt32 prefixLength, ASInt32 startAt),          \
    (doc, style, prefix, prefixLength, startAt))                                                   \
  X(T, RAISES, void, PDDocSetPageLabel, (PDDoc doc, ASInt32 pageNum, PDPageLabel label),           \
    (doc, pageNum, label))                                                                         \
  X(T, RAISES, void, PDDocRemovePageLabel, (PDDoc doc, ASInt32 pageNum), (doc, pageNum))           \
  /* Saving with parameters (a PDF version) and copying to a file (host/ConversionTypes.h). */     \
  X(T, RAISES, void, PDDocSaveWithParams, (PDDoc doc, PDDocSaveParams params), (doc, params))      \
  X(T, RAISES, void, PDDocCopyToFile, (PDDoc doc, PDDocCopyParams params), (doc, params))          \
  /* Text selections (host/TextSelectTypes.h): the words of a page whose middles lie in the        \
     rectangle (none: a null selection), given back with PDTextSelectDestroy unless a view         \
     document took it over; its page, the bounding box of its words, its quadrilaterals. */        \
  X(T, RAISES, PDTextSelect, PDDocCreateTextSelectFromRect,                                        \
    (PDDoc doc, ASInt32 pageNum, const ASFixedRect* rect), (doc, pageNum, rect))                   \
  X(T, RAISES, void, PDTextSelectDestroy, (PDTextSelect selection), (selection))                   \
  X(T, RAISES, ASInt32, PDTextSelectGetPage, (PDTextSelect selection), (selection))                \
  X(T, RAISES, void, PDTextSelectGetBoundingRect, (PDTextSelect selection, ASFixedRect * rect),    \
    (selection, rect))                                                                             \
  X(T, RAISES, void, PDTextSelectEnumQuads,                                                        \
    (PDTextSelect selection, PDTextSelectEnumQuadProc proc, void* procObj),                        \
    (selection, proc, procObj))                                                                    \
  /* The page's text as the renderer's own text extraction reads it, a reading independent of      \
     the word finder's: `proc` gets it once, in UTF-16 units, with one box in user space for       \
     each unit (those of one character share it; a line end has the box of the character before    \
     it). Flags: pdRendererTextContent (the page's content), pdRendererTextAppearances (its        \
     annotations' appearances). Raises kPDErrDamaged when the renderer cannot read the page. */    \
  X(T, RAISES, void, PDPageEnumRendererText,                                                       \
    (PDPage page, ASInt32 flags, PDPageRendererTextProc proc, void* clientData),                   \
    (page, flags, proc, clientData))                                                               \
  /* The characters of a page (0-based) that the word finder reads as U+FFFD or as private-use     \
     characters, by font and reason (host/WordTypes.h): `proc` is called for each, in the order    \
     the page first shows them, and not at all when the page has none. Characters whose            \
     replacement text (/ActualText) the finder reads in their place are not among them. Raises     \
     as reading the page's words does. */                                                          \
  X(T, RAISES, void, PDWordFinderEnumUnreadableText,                                               \
    (PDWordFinder finder, ASInt32 pageNum, PDUnreadableTextProc proc, void* clientData),           \
    (finder, pageNum, proc, clientData))                                                           \
  /* What of a page (0-based) the word finder did not read, so that none of its words come from    \
     there: forms, and tiling patterns' cells, nested deeper than kPDEMaxFormDepth (host/          \
     PDETypes.h). `proc` gets each kind once, "forms nested deeper than 256" before "patterns      \
     nested deeper than 256", and is not called when the finder read all the page's content.       \
     Raises as reading the page's words does. */                                                   \
  X(T, RAISES, void, PDWordFinderEnumUnreadContent,                                                \
    (PDWordFinder finder, ASInt32 pageNum, PDUnreadContentProc proc, void* clientData),            \
    (finder, pageNum, proc, clientData))                                                           \
  /* Starts the renderer's reading of the page's text (flags as PDPageEnumRendererText) in a       \
     thread of its own, so that the caller can read the page otherwise meanwhile: the next         \
     PDPageEnumRendererText of the same page with the same flags takes that reading, when the      \
     page is still as it was (else it reads anew). One reading ahead is pending at most; an        \
     earlier one is dropped. Raises as PDPageEnumRendererText does for a page it cannot copy. */   \
  X(T, RAISES, void, PDPageReadRendererTextAhead, (PDPage page, ASInt32 flags), (page, flags))
