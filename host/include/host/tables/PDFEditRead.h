#pragma once
// The calls of the "PDFEditRead" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- PDFEditRead: the page content model's elements, text runs and characters, fonts,
// images (host/include/host/PDETypes.h). Borrowed results live as long as the object they
// were read from; indices out of range raise kASErrBadParameter.
#define QS_CALLS_PDFEditRead(X, T)                                                                 \
  X(T, RAISES, PDEType, PDEObjectGetType, (PDEObject object), (object))                            \
  X(T, RAISES, ASInt32, PDEContentGetNumElems, (PDEContent content), (content))                    \
  X(T, RAISES, PDEElement, PDEContentGetElem, (PDEContent content, ASInt32 index),                 \
    (content, index))                                                                              \
  X(T, RAISES, void, PDEElementGetBBox, (PDEElement element, ASFixedRect * box), (element, box))   \
  X(T, RAISES, void, PDEElementGetMatrix, (PDEElement element, ASFixedMatrix * matrix),            \
    (element, matrix))                                                                             \
  X(T, RAISES, void, PDEElementGetGState,                                                          \
    (PDEElement element, PDEGraphicState * state, ASUns32 stateSize), (element, state, stateSize)) \
  X(T, RAISES, PDEClip, PDEElementGetClip, (PDEElement element), (element))                        \
  X(T, RAISES, ASInt32, PDEClipGetNumElems, (PDEClip clip), (clip))                                \
  X(T, RAISES, ASBool, PDEElementIsAtPoint, (PDEElement element, ASFixedPoint point),              \
    (element, point))                                                                              \
  X(T, RAISES, ASBool, PDEElementIsAtRect, (PDEElement element, ASFixedRect rect),                 \
    (element, rect))                                                                               \
  X(T, RAISES, PDEContent, PDEFormGetContent, (PDEForm form), (form))                              \
  X(T, RAISES, CosObj, PDEFormGetCosObj, (PDEForm form), (form))                                   \
  X(T, RAISES, PDEContent, PDEContainerGetContent, (PDEContainer container), (container))          \
  X(T, RAISES, ASAtom, PDEContainerGetMCTag, (PDEContainer container), (container))                \
  X(T, RAISES, ASBool, PDEContainerGetDict,                                                        \
    (PDEContainer container, CosObj * dict, ASBool * isInline), (container, dict, isInline))       \
  X(T, RAISES, PDEContent, PDEGroupGetContent, (PDEGroup group), (group))                          \
  X(T, RAISES, ASInt32, PDETextGetNumRuns, (PDEText text), (text))                                 \
  X(T, RAISES, ASInt32, PDETextGetNumChars, (PDEText text), (text))                                \
  X(T, RAISES, ASInt32, PDETextRunGetNumChars, (PDEText text, ASInt32 run), (text, run))           \
  X(T, RAISES, ASInt32, PDETextRunGetCharOffset, (PDEText text, ASInt32 run), (text, run))         \
  X(T, RAISES, ASInt32, PDETextGetRunForChar, (PDEText text, ASInt32 charIndex),                   \
    (text, charIndex))                                                                             \
  X(T, RAISES, void, PDETextGetBBox,                                                               \
    (PDEText text, PDETextFlags flags, ASInt32 index, ASFixedRect * box),                          \
    (text, flags, index, box))                                                                     \
  X(T, RAISES, void, PDETextGetMatrix,                                                             \
    (PDEText text, PDETextFlags flags, ASInt32 index, ASFixedMatrix * matrix),                     \
    (text, flags, index, matrix))                                                                  \
  X(T, RAISES, ASInt32, PDETextGetText,                                                            \
    (PDEText text, PDETextFlags flags, ASInt32 index, ASUns8 * buffer),                            \
    (text, flags, index, buffer))                                                                  \
  X(T, RAISES, ASInt32, PDETextGetUnicode,                                                         \
    (PDEText text, PDETextFlags flags, ASInt32 index, ASUTF16Val * buffer, ASInt32 bufferSize),    \
    (text, flags, index, buffer, bufferSize))                                                      \
  X(T, RAISES, ASBool, PDETextIsGeometryEstimated,                                                 \
    (PDEText text, PDETextFlags flags, ASInt32 index), (text, flags, index))                       \
  X(T, RAISES, PDEFont, PDETextGetFont, (PDEText text, PDETextFlags flags, ASInt32 index),         \
    (text, flags, index))                                                                          \
  X(T, RAISES, void, PDETextGetTextState,                                                          \
    (PDEText text, PDETextFlags flags, ASInt32 index, PDETextState * state, ASUns32 stateSize),    \
    (text, flags, index, state, stateSize))                                                        \
  X(T, RAISES, void, PDETextGetGState,                                                             \
    (PDEText text, PDETextFlags flags, ASInt32 index, PDEGraphicState * state, ASUns32 stateSize), \
    (text, flags, index, state, stateSize))                                                        \
  X(T, RAISES, void, PDEFontGetAttrs, (PDEFont font, PDEFontAttrs * attrs, ASUns32 attrsSize),     \
    (font, attrs, attrsSize))                                                                      \
  X(T, RAISES, CosObj, PDEFontGetCosObj, (PDEFont font), (font))                                   \
  X(T, RAISES, void, PDEImageGetAttrs, (PDEImage image, PDEImageAttrs * attrs, ASUns32 attrsSize), \
    (image, attrs, attrsSize))                                                                     \
  X(T, RAISES, ASBool, PDEImageIsCosObj, (PDEImage image), (image))                                \
  X(T, RAISES, CosObj, PDEImageGetCosObj, (PDEImage image), (image))                               \
  X(T, RAISES, ASInt32, PDEImageGetDataLen, (PDEImage image), (image))                             \
  X(T, RAISES, void, PDEImageGetData, (PDEImage image, ASUns32 flags, ASUns8 * buffer),            \
    (image, flags, buffer))                                                                        \
  X(T, RAISES, ASInt32, PDEPathGetData, (PDEPath path, ASFixed * data, ASInt32 dataSize),          \
    (path, data, dataSize))                                                                        \
  X(T, RAISES, ASInt32, PDEPathGetPaintOp, (PDEPath path), (path))                                 \
  X(T, RAISES, ASAtom, PDEColorSpaceGetName, (PDEColorSpace space), (space))                       \
  X(T, RAISES, ASInt32, PDEColorSpaceGetNumComps, (PDEColorSpace space), (space))                  \
  X(T, RAISES, ASBool, PDEClipFlattenedEnumElems,                                                  \
    (PDEClip clip, PDEClipEnumProc proc, void* clientData), (clip, proc, clientData))              \
  X(T, RAISES, PDEImage, PDEImageGetSMask, (PDEImage image), (image))                              \
  X(T, RAISES, PDEColorSpace, PDEImageGetColorSpace, (PDEImage image), (image))                    \
  X(T, RAISES, PDEImage, PDEImageGetExplicitMask, (PDEImage image), (image))                       \
  X(T, RAISES, ASBool, PDEElementPaintsWithCellPattern, (PDEElement element), (element))           \
  X(T, RAISES, CosObj, PDEElementGetPattern, (PDEElement element, ASInt32 index), (element, index))
