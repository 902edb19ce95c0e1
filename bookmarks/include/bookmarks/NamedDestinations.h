#pragma once
// The document's named destinations in its "Dests" name tree.

#include <host/HostCalls.h>
#include <host/NavTypes.h>
#include <platform/Strings.h>

// The destination of the name (a PDFDocEncoding key); false when the tree does not hold it
// or the host raised.
bool LookupNamedDestination(PDDoc doc, const CString& name, PDViewDest& dest);
// An array, or a dictionary's "D", as a view destination; false otherwise.
bool DestinationFromDestsValue(CosObj value, PDViewDest& dest);
