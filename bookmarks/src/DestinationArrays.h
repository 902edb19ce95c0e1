#pragma once
// Explicit destination arrays written straight into a Cos document, for the destination
// and named-destination code of this folder: [page /Fit], [page /XYZ left top zoom],
// [page /FitH top], [page /FitV left], [page /FitR left bottom right top] (and the B forms).
// An undefined coordinate (0x80000000) is written as the null object, never as -32768;
// the zoom is always a number. Host errors raise to the caller's guarded block.

#include <bookmarks/AcrobatAction.h>
#include <host/HostCalls.h>
#include <host/NavTypes.h>

// One of the eight fit names of an explicit destination.
bool IsKnownFitType(ASAtom fit);

// A new direct destination array to the page of the document (its page object); a page
// outside the document raises.
PDViewDest NewDestinationArray(PDDoc doc, ASInt32 page, ASAtom fit, const ASFixedRect& rect,
                               ASFixed zoom);
// A new direct destination array in the Cos document to the page number of another
// document (element 0 an integer).
CosObj NewRemoteDestinationArray(CosDoc doc, ASInt32 page, ASAtom fit, const ASFixedRect& rect,
                                 ASFixed zoom);
