#pragma once
// Link annotations made and dressed by the toolkit: creating a link over a rectangle of a
// page, giving it an action, applying a look (CLinkProperties) and reading it back, the
// link's one-line comma form, and the look's stored form in host cabinets.
//
// The wrapper itself (CLinkAnnot: attach, validity, border style) and the look record
// (CLinkProperties: defaults, visible border) live with the page model, which draws its
// tooltip buttons with them. The other operations of the two are here, as free functions
// named after the operation, taking the wrapper or the record first: CLinkAnnot's Create,
// SetAction, ..., CreateFromString, and CLinkProperties' SaveToCabinet, ...,
// LoadFromSubCabinet. Every link operation answers false (or its stated default) for a
// link that is not valid, without asking the host anything more.

#include <docmodel/FixedGeometry.h>
#include <docmodel/LinkAnnot.h>
#include <docmodel/LinkProperties.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>

class CAcrobatPage;

// ---- Creating and acting ----

// With the check: nothing when a "Link" of the page covers the rectangle by 95 % or more.
// Else a new "Link" over the rectangle, dated now and added at the end of the page's
// annotations. False when the host refuses (a link made before the failure stays).
bool Create(CLinkAnnot& link, PDPage page, const ASFixedRect& rect, bool check);
// The link's action; false on a host error.
bool SetAction(const CLinkAnnot& link, PDAction action);
// Removes the link's action (and destination); false on a host error.
bool RemoveAction(const CLinkAnnot& link);
// The action the host reports (the null action when the link has none); false when the
// link is not valid or on a host error.
bool GetAction(const CLinkAnnot& link, PDAction& action);
// The PD document of the annotation's Cos document; null when not valid or on a host error.
PDDoc GetDocument(const CLinkAnnot& link);
// The annotation's title (/T) as the text's bytes.
bool SetTitle(const CLinkAnnot& link, const CString& title);

// ---- The look ----

// "H": 'I' /I, 'O' /O, 'P' /P, any other letter /N.
bool SetHighlightMode(const CLinkAnnot& link, int mode);
// Flags, colour, highlight mode, border style and width.
bool ApplyAppearance(CLinkAnnot& link, const CLinkProperties& properties);
// The appearance; with change text colour also the page text inside the link's rectangle
// in the text colour.
bool ApplyProperties(CLinkAnnot& link, CAcrobatPage& page, const CLinkProperties& properties);
// The same through a page wrapper that borrows the host page.
bool ApplyPropertiesOnPage(CLinkAnnot& link, PDPage page, const CLinkProperties& properties);
// From "H"; 'I' when missing or another name.
int GetHighlightMode(const CLinkAnnot& link);
// From "BS" "S"; 'S' when missing or another name (unlike the record's default 'U').
int GetBorderStyle(const CLinkAnnot& link);
// The record's defaults, then the link's flags, colour (black when it has none), highlight
// mode, border width and style. False (with the defaults) when not valid.
bool GetProperties(const CLinkAnnot& link, CLinkProperties& properties);

// ---- Comma form ----

// "H,S,width,flags,colour,left,right,top,bottom,text colour,change" (colours as Windows
// colour values), then, when the link has a valid action, "," and the action field
// (LinkActionFieldText). The page number a stored link starts with is the caller's.
bool ToString(const CLinkAnnot& link, CStringW& out);
// A link from "page,H,S,width,flags,colour,left,right,top,bottom[,text colour,change
// [,action field...]]" with the page counted from firstPage; at least ten fields and a
// page of the document. A bad number reads as 0. The non-empty fields from the thirteenth
// on, joined with ",", are the action field (SetActionFromFieldText). pageIndex gets the
// zero-based page (-1 when the text is refused).
bool CreateFromString(PDDoc doc, int firstPage, const CStringW& text, CLinkAnnot& link,
                      int& pageIndex);

// The action field of the comma form: the action's one-line text written with the
// separator ",", and back: an action made in the document from that text and given to the
// link; false when the action cannot be written or made.
bool LinkActionFieldText(PDAction action, PDDoc doc, CStringW& text);
bool SetActionFromFieldText(CLinkAnnot& link, PDDoc doc, const CStringW& text);

// ---- Stored form ----
//
// Keys: "HighlightMode" (letter code, default 'I'), "BorderStyle" (letter code, default
// 'S'), "BorderWidth" (0), "Color" and "TextColor" (colour sub-cabinets), "Flags" (0),
// "ChangeTextColor" (false). A missing key reads as its default; an entry of the wrong kind
// fails the load and leaves the record as it was.

bool SaveToCabinet(const CLinkProperties& properties, ASCab cab);
bool SaveToSubCabinet(const CLinkProperties& properties, const char* key, ASCab parent);
bool LoadFromCabinet(CLinkProperties& properties, ASConstCab cab);
bool LoadFromSubCabinet(CLinkProperties& properties, const char* key, ASConstCab parent);

// ---- Plane geometry ----

// The Euclidean distance of the two points.
double PointDistance(const CDoublePoint& a, const CDoublePoint& b);
// Where segment A (a1 to a2) meets segment B (b1 to b2): 0 when one segment's line leaves
// both ends of the other on one side (beyond a tolerance of 1e-12), 2 when they are
// parallel, else 1 with the crossing point of their lines in `out`.
int IntersectSegments(const CDoublePoint& a1, const CDoublePoint& a2, const CDoublePoint& b1,
                      const CDoublePoint& b2, CDoublePoint& out);
