#pragma once
// The toolkit's handle on one PDF action of one host document. It owns neither: destroying
// it leaves the host action alone, and copies are plain copies of the two handles.
//
// Bookmarks, links, merged and split documents and external references make, read and
// change their actions through it: creating actions of every kind the toolkit writes,
// reading their parts, changing them in place, converting some kinds into others, writing
// and reading their text forms (the one-line form, the comma form, the XML form) and
// describing them for people.
//
// Destination numbers are host fixed-point values: a rectangle is left, top, right, bottom;
// kUndefinedCoordinate marks a coordinate that is not given (a null object in a destination
// array); a zoom of 0, 0x7FFFFFFF or 0x80000000 is the viewer's current zoom.
//
// Queries that say "guarded" catch host errors and answer false or an empty result; the
// setters and the create operations let a host error rise to the caller's guarded block.

#include <cstdint>
#include <map>
#include <vector>

#include <host/HostCalls.h>
#include <host/NavTypes.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

namespace tinyxml2 {
class XMLElement;
}

// ---- Kinds, fit types and view modes ----

// Action kind codes, taken from the action's subtype (GetActionType).
enum ActionKind : ASUns32 {
  kActionOther = 0,
  kActionGoTo = 1,
  kActionGoToR = 2,
  kActionLaunch = 3,
  kActionThread = 4,
  kActionSound = 5,
  kActionMovie = 6,
  kActionURI = 7,
  kActionHide = 8,
  kActionImportData = 9,
  kActionJavaScript = 10,
  kActionNamed = 11,
  kActionGoToE = 12,
  kActionResetForm = 13,
  kActionTooltip = 14,  // only in parsed action texts
};

constexpr ASFixed kUndefinedCoordinate = static_cast<ASFixed>(0x80000000u);
constexpr ASFixed kFixedOne = 0x10000;

// The subtype of kinds 1 to 12; "GoTo" for every other code.
const char* ActionKindToSubtype(ASUns32 kind);
// The kind of a subtype name; 0 for names that are no kind.
ASUns32 ActionSubtypeToKind(const char* subtype);
// A zoom that stands for the viewer's current zoom (0, 0x7FFFFFFF, 0x80000000).
bool IsInheritZoom(ASFixed zoom);
// The fit type and zoom of a view mode (0 inherit zoom, 1 fit page, 2 fit width, 3 fit
// visible, 4 actual size, 6 custom).
void ViewModeToFitType(int viewMode, ASAtom& fitType, ASFixed& zoom);

// ---- One element of the one-line form ----

class CActionParseResult {
 public:
  CActionParseResult();
  virtual ~CActionParseResult() = default;
  // Kind 0, page -1, view mode 0, rectangle 0, zoom 1.0, fit "XYZ", texts empty, new
  // window 0.
  void Reset();

  // The comma form of the element; false (the output untouched) for kinds without one.
  bool ToCommaText(CStringW& out) const;
  bool ToCommaTextA(CString& out) const;
  // A title and one detail text for people; false for kinds it does not describe.
  bool DescribeShort(CStringW& title, CStringW& detail) const;
  bool DescribeShortA(CString& title, CString& detail) const;
  // The title and one line (the two-part details joined by a line feed).
  bool DescribeShort(CString& title, CStringArray& lines) const;

  ASUns32 Kind = 0;
  ASInt32 Page = -1;
  ASInt32 ViewMode = 0;
  ASFixedRect Rect{0, 0, 0, 0};
  ASFixed Zoom = kFixedOne;
  ASAtom FitType = ASAtomNull;
  CStringW URL;
  CStringW File;
  CStringW NamedDest;
  CStringW Reserved;
  CStringW MenuItem;
  CStringW Script;  // the tooltip text for kind 14
  CStringW Attachment;
  ASUns32 NewWindow = 0;  // 0 not given, 1 yes, 2 no
};
using CActionParseResultArray = std::vector<CActionParseResult>;

class CAcrobatAction;

// Reads every element of a one-line action text; true when at least one was produced. The
// action gives only the document whose page labels "plabel:" looks up.
bool ParseActionText(CAcrobatAction& action, const CStringW& text, CActionParseResultArray& out,
                     char16_t separator);
// The integer prefix of a number of a braced view in 16.16 fixed point; "NULL" and values
// below -32767 are undefined, values above 32767 0x7FFFFFFF.
ASFixed ParseFixedOrNull(const CString& text);

// The named destination an action (or a destination string) names; guarded. False for an
// explicit destination.
bool GetActionNamedDestination(PDAction action, CString& name);
bool GetActionNamedDestinationW(PDAction action, CStringW& name);
// The page number at the start of a "GoToR" destination array; guarded.
bool GetRemoteDestinationPage(PDAction action, ASInt32& page);

// A new view destination to the page of the document, its numbers the ones given; an
// undefined coordinate is a null object in the array.
PDViewDest CreateViewDestination(PDDoc doc, ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                                 ASFixed zoom);
// The device-independent path of `path` relative to `base`; its file name when the two are
// the same path. Guarded; true when the result is not empty.
bool MakeRelativeDIPath(const CStringW& path, ASPathName base, CStringW& out);
// The file text resolved against the folder of `folderPath`.
void ResolveFileAgainstFolder(CStringW& out, const CStringW& file, const CStringW& folderPath);
// A copy of the action in its own Cos document (indirect objects copied with the flag).
PDAction DuplicateAction(PDAction action, bool copyIndirect);
// A copy of the action dictionary in the target document, its entries copied deeply.
PDAction CopyActionToDocument(CosDoc target, PDAction action);

// Appends "Page: n" and the lines of the fit type; always true.
bool DescribeViewDestination(ASInt32 page, const ASFixedRect& rect, ASAtom fitType, ASFixed zoom,
                             CStringArray& lines);

// The number assigned to "this.pageNum" in a script (the text after "this.pageNum", then
// after the next "=", read as a decimal integer); false when there is none.
bool ParsePageNumScript(const char* script, ASInt32& page);

class CAcrobatAction {
 public:
  CAcrobatAction() = default;
  CAcrobatAction(PDAction action, PDDoc doc) : HostAction(action), HostDoc(doc) {}
  virtual ~CAcrobatAction() = default;

  // ---- Lifecycle and plain queries ----
  bool IsValid() const;
  // Destroys the host action (when a document is set and the action valid) and clears the
  // document.
  void Destroy();
  ASAtom GetSubtype() const;
  ASUns32 GetActionType() const;
  // The document set, else the PD document of the action's Cos document (stored; null
  // when the host raises).
  PDDoc GetDocument();
  CosDoc GetCosDoc() const;
  // The value under the key; the null object when missing or the action is no dictionary.
  CosObj GetEntry(const char* key) const;
  // A value as text: integers "%d", reals "%f", booleans "Yes"/"No", names, strings (host
  // encoding); containers give an empty text. False for a missing value.
  bool GetEntryText(const char* key, CString& out) const;
  bool SetDictEntry(const char* key, CosObj value);

  // ---- Destinations (guarded) ----
  // "GoTo" (resolved in the document), "GoToR" and "GoToE" destinations.
  bool GetDestination(ASInt32& page, ASAtom& fitType, ASFixedRect& rect, ASFixed& zoom);
  // The zero-based destination page: "GoTo" resolved in the document, "GoToR" as stored,
  // "JavaScript" from "this.pageNum = n" in its script; -1 and true for other kinds.
  bool GetDestinationPageAndRect(ASInt32& page, ASFixedRect& rect);
  bool GetDestinationPage(ASInt32& page);
  bool GetDestinationPageLabel(CStringW& label);

  // ---- Files, addresses and scripts ----
  bool GetFileSpecText(CStringW& out) const;
  bool GetFileSpecTextA(CString& out) const;
  // The full path of a "GoToR" or "Launch" target ("No action specified.", "Destination
  // file is not specified." as messages).
  bool GetTargetFilePath(CStringW& path, CStringW& message);
  bool ResolveTargetFilePath(CStringW& path, const CStringW& baseFolder);
  bool GetDocumentPath(CStringW& out);
  // The URI; a document's base URI is put in front of a relative one only.
  bool GetURI(CStringW& out);
  bool GetURIRaw(CString& out) const;
  bool GetURIRaw(CStringW& out) const;
  bool GetScript(CStringW& out, bool cleanUp) const;
  // 0 when "NewWindow" is no boolean, 1 true, 2 false.
  bool GetNewWindow(ASUns32& choice) const;
  bool GetNextActions(std::vector<PDAction>& actions) const;
  bool ToURL(const CStringW& baseFile, CStringW& out);
  bool HasAbsoluteFileSpec() const;
  bool GetEmbeddedTargetName(CStringW& out) const;
  bool GetEmbeddedTargetXml(CString& out) const;

  // ---- Setters ----
  bool SetDestination(ASInt32 page, ASAtom fitType, const ASFixedRect& rect, ASFixed zoom);
  bool SetRemoteDestination(PDViewDest dest, ASInt32 page);
  bool SetNamedDestination(const CString& name, bool unicode);
  bool SetNamedDestination(const CStringW& name);
  bool SetNamedDestination(ASConstText name);
  bool SetURI(const CString& text);
  bool SetScript(ASConstText script);
  bool SetScript(const CStringW& script);
  bool SetNewWindow(ASUns32 choice);
  bool SetFileSpecText(const CStringW& text);
  bool SetFileSpecText(const CString& text);
  bool SetEmbeddedTargetName(const CStringW& name);
  bool SetEmbeddedTargetFromXml(const CString& xml);
  bool SetEmbeddedTargetFromXmlGoToE(const CString& xml);

  // ---- Creation ----
  bool CreateOfKind(PDDoc doc, ASUns32 kind);
  bool CreateGoTo(PDDoc doc, ASInt32 page, ASAtom fitType, const ASFixedRect& rect, ASFixed zoom);
  bool CreateGoToNamed(PDDoc doc, const CString& name);
  bool CreateGoToRemoteNamed(const CString& filePath, PDDoc doc, const CString& name);
  bool CreateGoToRemotePage(const CString& filePath, PDDoc doc, PDViewDest dest, ASInt32 page);
  bool CreateGoToRemoteRelative(const CString& targetPath, const CString& basePath, PDDoc doc,
                                PDViewDest dest, ASInt32 page);
  bool CreateGoToRemoteByPaths(PDDoc doc, const CString& targetPath, const CString& basePath,
                               ASInt32 page, ASAtom fitType, const ASFixedRect& rect, ASFixed zoom);
  bool CreateGoToRemoteFromDocument(PDDoc doc, const CString& targetPath, ASInt32 page,
                                    ASAtom fitType, const ASFixedRect& rect, ASFixed zoom);
  bool CreateGoToRemoteInDocFolder(PDDoc doc, const CStringW& filePath, ASInt32 page,
                                   ASAtom fitType, const ASFixedRect& rect, ASFixed zoom);
  bool CreateGoToRemoteNamedInDocFolder(PDDoc doc, const CStringW& filePath, const CStringW& name);
  bool CreateGoToRemoteNamedDIPath(PDDoc doc, const CString& path, const CString& name);
  bool CreateLaunch(PDDoc doc, const CStringW& path);
  bool CreateLaunch(PDDoc doc, ASConstText path);
  bool CreateURI(PDDoc doc, ASConstText text);
  bool CreateURI(PDDoc doc, const CString& text);
  bool CreateJavaScript(PDDoc doc, const CStringW& script);
  bool CreateJavaScript(PDDoc doc, ASConstText script);
  bool CreateNamed(PDDoc doc, const CStringW& menuItem);
  bool CreateNamed(PDDoc doc, ASConstText menuItem);
  bool CreateNamed(PDDoc doc, const CString& menuItem);
  bool CreateGoToEmbedded(PDDoc doc, const CStringW& target);
  bool CreateGoToEmbedded(PDDoc doc, const CActionParseResult& element);

  // ---- Relative file paths ----
  bool SetFileRelative(const CStringW& path);
  bool MakeFileSpecRelative(ASPathName base);
  bool RemapFileByTable(const CMapStringToStringW& table);

  // ---- Conversions (the new action replaces the held one, which is not destroyed) ----
  bool ConvertToURI();
  bool ConvertURIToScript(bool newWindow);
  bool ConvertURIToLaunch();
  bool ConvertOpenDocScript();

  // ---- The one-line form ----
  bool ToStringW(CStringW& out, bool fullPath, bool explicitPage, char16_t separator);
  bool ToString(CString& out, bool fullPath, bool explicitPage, char separator);
  bool ParseText(const CStringW& text, CActionParseResult& element, char16_t separator);
  bool CreateFromText(PDDoc doc, const CStringW& text, char16_t separator);
  bool CreateFromString(PDDoc doc, const CString& text, char separator);

  // ---- The XML form ----
  bool ToXml(CString& out);
  // The subtype from the first child "S" (its text, or the name of a Cos-object element
  // keyed "S"); every "element" child becomes an entry; a "destination" child the
  // destination.
  bool CreateFromXmlElement(PDDoc doc, const tinyxml2::XMLElement* element);

  // ---- Descriptions ----
  bool Describe(CString& title, CStringArray& lines, bool fullPath);

  // ---- Fit changes (ActionFitChanges.cpp) ----
  // A new fit type for a "GoTo", "GoToR" or "GoToE" action (ChangeDestinationFitType). An
  // unknown fit name changes nothing. An explicit "GoTo" destination gets a new "GoTo"
  // action that this object then holds (`replaced` set; the caller stores it where the old
  // one was); "GoToR"/"GoToE" change in place. A "GoTo" to a named destination changes the
  // named destination in the "Dests" tree, only with `processNamedDest`, so every action
  // using the name follows; a "GoToR" to a named destination is left alone (false).
  bool ChangeFitType(const char* fitName, const ASFixedRect& rect, ASFixed zoom, bool adapt,
                     bool processNamedDest, bool& replaced);
  // ChangeFitType with the fit, zoom and rectangle of the options' view choice; false for a
  // choice outside 0 to 6, without touching the action.
  bool ApplyActionOptions(const class CActionOptions& options, bool& replaced);
  // Rewrites the destination array of a "GoToR" action for "Fit", "FitB", "XYZ", "FitH",
  // "FitBH", "FitV" or "FitBV" with the given rectangle (the old one with `keepRect`) and
  // zoom; any other fit ("FitR" included) gives false and changes nothing.
  bool ChangeRemoteFitType(const char* fitName, const ASFixedRect& rect, ASFixed zoom,
                           bool keepRect);

  PDAction HostAction{0, 0};
  PDDoc HostDoc = nullptr;

 private:
  bool WriteOne(CStringW& out, bool fullPath, bool explicitPage, char16_t separator, bool narrow);
  bool StoreNew(PDDoc doc, PDAction action);
  bool CreateRemoteWithSpec(PDDoc doc, PDFileSpec spec);
};

// ---- Checking an action: what is broken about it, as readable messages ----
// Nothing here performs the action: no launch, no script, no submission, no viewer run.

// What ValidateAction checks beyond a missing action and an unresolved "GoTo" destination.
enum : unsigned {
  kValidateRunInViewer = 0x01,      // accepted and ignored: checking never performs an action
  kValidateDestinationPage = 0x02,  // a "GoTo" page is inside the document
  kValidateTargetFile = 0x04,       // the file of a "GoToR" or "Launch" action exists
  kValidateLinksToPage = 0x08,      // the action leads to a page of the document
  kValidateProbeWebLink = 0x10,     // the web address of a "URI" action answers (CheckWebLink)
};

// Appends the action's problems to `messages`; true when `messages` is empty afterwards.
bool ValidateAction(CAcrobatAction& action, unsigned flags, CStringArrayW& messages);
// The same with the messages appended as narrow text.
bool ValidateActionA(CAcrobatAction& action, unsigned flags, CStringArray& messages);

// Probes an http or https address once (no redirect followed, the environment's proxy):
// true when the server answers 200; false with a message for any other answer or none.
// Any other address (ftp included) is not probed: true, `message` untouched.
bool CheckWebLink(const CStringW& address, CStringW& message);
// The same with the probe's time-outs in milliseconds (to connect, for the whole request).
bool CheckWebLink(const CStringW& address, CStringW& message, int connectTimeoutMs,
                  int totalTimeoutMs);
