#pragma once
// Link annotations made and dressed by the toolkit: creating a link over a rectangle of a
// page, giving it an action, applying a look (CLinkProperties) and reading it back, the
// link's one-line comma form, and the look's stored form in host cabinets.
//
// The wrapper itself (CLinkAnnot: attach, validity, border style) lives with the page
// model, which draws its tooltip buttons with it; the operations here take the wrapper.
// Every operation answers false (or its stated default) for a link that is not valid,
// without asking the host anything more.

#include <docmodel/LinkAnnot.h>
#include <docmodel/LinkProperties.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>

class CAcrobatPage;

// ---- Creating and acting ----

// With the check: nothing when a "Link" of the page covers the rectangle by 95 % or more.
// Else a new "Link" over the rectangle, dated now and added at the end of the page's
// annotations. False when the host refuses (a link made before the failure stays).
bool CreateLinkAnnot(CLinkAnnot& link, PDPage page, const ASFixedRect& rect, bool check);
// The link's action; false on a host error.
bool SetLinkAction(const CLinkAnnot& link, PDAction action);
// Removes the link's action (and destination); false on a host error.
bool RemoveLinkAction(const CLinkAnnot& link);
// The action the host reports; a null action when the link is not valid.
PDAction GetLinkAction(const CLinkAnnot& link);
// The PD document of the annotation's Cos document; null when not valid or on a host error.
PDDoc GetLinkDocument(const CLinkAnnot& link);
// The annotation's title (/T) as the text's bytes.
bool SetLinkTitle(const CLinkAnnot& link, const CString& title);

// ---- The look ----

// "H": 'I' /I, 'O' /O, 'P' /P, any other letter /N.
bool SetLinkHighlightMode(const CLinkAnnot& link, int mode);
// Flags, colour, highlight mode, border style and width.
bool ApplyLinkAppearance(CLinkAnnot& link, const CLinkProperties& properties);
// The appearance; with change text colour also the page text inside the link's rectangle
// in the text colour.
bool ApplyLinkProperties(CLinkAnnot& link, CAcrobatPage& page, const CLinkProperties& properties);
// The same through a page wrapper that borrows the host page.
bool ApplyLinkPropertiesOnPage(CLinkAnnot& link, PDPage page, const CLinkProperties& properties);
// From "H"; 'I' when missing or another name.
int GetLinkHighlightMode(const CLinkAnnot& link);
// From "BS" "S"; 'S' when missing or another name (unlike the record's default 'U').
int GetLinkBorderStyle(const CLinkAnnot& link);
// The record's defaults, then the link's flags, colour (black when it has none), highlight
// mode, border width and style. False (with the defaults) when not valid.
bool GetLinkProperties(const CLinkAnnot& link, CLinkProperties& properties);

// ---- Comma form ----
//
// The action's one-line text that may follow the eleven look fields is neither written nor
// read here yet: LinkToString stops after the look, and CreateLinkFromString leaves fields
// past the twelfth alone (the link is made without an action).

// "H,S,width,flags,colour,left,right,top,bottom,text colour,change" (colours as Windows
// colour values). The page number a stored link starts with is the caller's.
bool LinkToString(const CLinkAnnot& link, CStringW& out);
// A link from "page,H,S,width,flags,colour,left,right,top,bottom[,text colour,change]" with
// the page counted from firstPage; at least ten fields and a page of the document. A bad
// number reads as 0. pageIndex gets the zero-based page (-1 when the text is refused).
bool CreateLinkFromString(PDDoc doc, int firstPage, const CStringW& text, CLinkAnnot& link,
                          int& pageIndex);

// ---- Stored form ----
//
// Keys: "HighlightMode" (letter code, default 'I'), "BorderStyle" (letter code, default
// 'S'), "BorderWidth" (0), "Color" and "TextColor" (colour sub-cabinets), "Flags" (0),
// "ChangeTextColor" (false). A missing key reads as its default; an entry of the wrong kind
// fails the load and leaves the record as it was.

bool SaveLinkPropertiesToCabinet(const CLinkProperties& properties, ASCab cab);
bool SaveLinkPropertiesToSubCabinet(const CLinkProperties& properties, const char* key,
                                    ASCab parent);
bool LoadLinkPropertiesFromCabinet(CLinkProperties& properties, ASConstCab cab);
bool LoadLinkPropertiesFromSubCabinet(CLinkProperties& properties, const char* key,
                                      ASConstCab parent);
