#pragma once
// The calls of the "PDFEditWrite" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- PDFEditWrite: editing the content model and writing it back ----
#define QS_CALLS_PDFEditWrite(X, T)                                                                \
  X(T, RAISES, void, PDEAcquire, (PDEObject object), (object))                                     \
  X(T, NORAISE, void, PDERelease, (PDEObject object), (object))                                    \
  X(T, RAISES, PDEContent, PDEContentCreate, (), ())                                               \
  X(T, RAISES, void, PDEContentAddElem,                                                            \
    (PDEContent content, ASInt32 addAfterIndex, PDEElement element),                               \
    (content, addAfterIndex, element))                                                             \
  X(T, RAISES, void, PDEContentRemoveElem, (PDEContent content, ASInt32 index), (content, index))  \
  X(T, RAISES, void, PDEElementSetMatrix, (PDEElement element, const ASFixedMatrix* matrix),       \
    (element, matrix))                                                                             \
  X(T, RAISES, PDEElement, PDEElementCopy, (PDEElement element, ASUns32 flags), (element, flags))  \
  X(T, RAISES, void, PDEClipRemoveElems, (PDEClip clip, ASInt32 index, ASInt32 count),             \
    (clip, index, count))                                                                          \
  X(T, RAISES, void, PDETextSetMatrix,                                                             \
    (PDEText text, PDETextFlags flags, ASInt32 index, const ASFixedMatrix* matrix),                \
    (text, flags, index, matrix))                                                                  \
  X(T, RAISES, void, PDETextSplitRunAt, (PDEText text, ASInt32 charIndex), (text, charIndex))      \
  X(T, RAISES, void, PDETextRemoveChars,                                                           \
    (PDEText text, PDETextFlags flags, ASInt32 index, ASInt32 count), (text, flags, index, count)) \
  X(T, RAISES, void, PDETextReplaceChars,                                                          \
    (PDEText text, PDETextFlags flags, ASInt32 index, const ASUns8* bytes, ASInt32 length),        \
    (text, flags, index, bytes, length))                                                           \
  X(T, RAISES, void, PDETextRunSetGState,                                                          \
    (PDEText text, ASInt32 run, const PDEGraphicState* state, ASUns32 stateSize),                  \
    (text, run, state, stateSize))                                                                 \
  X(T, RAISES, void, PDEGroupSetContent, (PDEGroup group, PDEContent content), (group, content))   \
  X(T, RAISES, void, PDEContentToCosObj,                                                           \
    (PDEContent content, PDEContentToCosObjFlags flags, CosDoc doc, CosObj * stream,               \
     CosObj * resources),                                                                          \
    (content, flags, doc, stream, resources))                                                      \
  X(T, RAISES, PDEForm, PDEFormCreateFromCosObj,                                                   \
    (const CosObj* stream, const CosObj* resources, const ASFixedMatrix* matrix),                  \
    (stream, resources, matrix))                                                                   \
  X(T, RAISES, PDEImage, PDEImageCreateFromImage,                                                  \
    (PDEImage model, const ASUns8* samples, ASInt32 length), (model, samples, length))             \
  X(T, RAISES, PDEColorSpace, PDEColorSpaceCreateFromName, (ASAtom name), (name))                  \
  X(T, RAISES, PDEExtGState, PDEExtGStateNew, (CosDoc doc), (doc))                                 \
  X(T, RAISES, void, PDEExtGStateSetOpacityFill, (PDEExtGState state, ASFixed opacity),            \
    (state, opacity))                                                                              \
  X(T, RAISES, void, PDEExtGStateSetOpacityStroke, (PDEExtGState state, ASFixed opacity),          \
    (state, opacity))                                                                              \
  X(T, RAISES, PDEPath, PDEPathCreate, (), ())                                                     \
  X(T, RAISES, void, PDEPathSetPaintOp, (PDEPath path, ASInt32 op), (path, op))                    \
  X(T, RAISES, void, PDEPathSetData, (PDEPath path, const ASFixed* data, ASInt32 dataSize),        \
    (path, data, dataSize))                                                                        \
  X(T, RAISES, void, PDEPathAddSegment,                                                            \
    (PDEPath path, ASInt32 segType, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, ASFixed x3,    \
     ASFixed y3),                                                                                  \
    (path, segType, x1, y1, x2, y2, x3, y3))                                                       \
  X(T, RAISES, void, PDEElementSetGState,                                                          \
    (PDEElement element, const PDEGraphicState* state, ASUns32 stateSize),                         \
    (element, state, stateSize))                                                                   \
  X(T, RAISES, PDEContainer, PDEContainerCreate,                                                   \
    (ASAtom tag, const CosObj* dict, ASBool isInline), (tag, dict, isInline))                      \
  X(T, RAISES, void, PDEContainerSetContent, (PDEContainer container, PDEContent content),         \
    (container, content))                                                                          \
  X(T, RAISES, PDEText, PDETextCreate, (), ())                                                     \
  X(T, RAISES, void, PDETextAdd,                                                                   \
    (PDEText text, PDETextFlags flags, ASInt32 index, const ASUns8* bytes, ASInt32 length,         \
     PDEFont font, const PDEGraphicState* gstate, ASUns32 gstateSize, const PDETextState* tstate,  \
     ASUns32 tstateSize, const ASFixedMatrix* textMatrix, const ASFixedMatrix* strokeMatrix),      \
    (text, flags, index, bytes, length, font, gstate, gstateSize, tstate, tstateSize, textMatrix,  \
     strokeMatrix))                                                                                \
  X(T, RAISES, PDEFont, PDEFontCreate,                                                             \
    (const PDEFontAttrs* attrs, ASUns32 attrsSize, ASInt32 firstChar, ASInt32 lastChar,            \
     const ASInt16* widths, const char* const* encoding, ASAtom encodingBaseName, ASStm fontStm,   \
     ASInt32 len1, ASInt32 len2, ASInt32 len3),                                                    \
    (attrs, attrsSize, firstChar, lastChar, widths, encoding, encodingBaseName, fontStm, len1,     \
     len2, len3))                                                                                  \
  X(T, RAISES, PDEFont, PDEFontCreateFromSysFontAndEncoding,                                       \
    (PDSysFont sysFont, PDSysEncoding encoding, ASAtom useThisName, ASUns32 createFlags),          \
    (sysFont, encoding, useThisName, createFlags))                                                 \
  X(T, RAISES, void, PDEFontEmbedNow, (PDEFont font, CosDoc doc), (font, doc))                     \
  X(T, RAISES, void, PDEFontSubsetNow, (PDEFont font, CosDoc doc), (font, doc))                    \
  X(T, RAISES, PDEImage, PDEImageCreate,                                                           \
    (const PDEImageAttrs* attrs, ASUns32 attrsSize, const ASFixedMatrix* matrix, ASUns32 flags,    \
     PDEColorSpace colorSpace, const PDEColorValueRec* colorValue, const PDEFilterArray* filters,  \
     ASStm dataStm, const ASUns8* data, ASUns32 length),                                           \
    (attrs, attrsSize, matrix, flags, colorSpace, colorValue, filters, dataStm, data, length))     \
  X(T, RAISES, void, PDEImageSetSMask, (PDEImage image, PDEImage sMask), (image, sMask))           \
  X(T, RAISES, void, PDEElementSetClip, (PDEElement element, PDEClip clip), (element, clip))       \
  X(T, RAISES, void, PDEImageSetExplicitMask, (PDEImage image, PDEImage mask), (image, mask))      \
  X(T, RAISES, PDEClip, PDEClipCreate, (), ())                                                     \
  X(T, RAISES, void, PDEClipAddElem, (PDEClip clip, ASInt32 addAfterIndex, PDEElement element),    \
    (clip, addAfterIndex, element))                                                                \
  X(T, RAISES, ASInt32, PDEElementRedactPatternCells,                                              \
    (PDEElement element, const ASFixedMatrix* toPage, PDERectCoveredProc covered,                  \
     void* clientData),                                                                            \
    (element, toPage, covered, clientData))                                                        \
  X(T, RAISES, void, PDEContainerSetDict,                                                          \
    (PDEContainer container, const CosObj* dict, ASBool isInline), (container, dict, isInline))    \
  X(T, RAISES, PDEImage, PDEImageCreateWithCosObj, (PDEImage model, CosObj image), (model, image))
