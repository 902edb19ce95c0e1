#pragma once
// One page of a host document, owned (released on close) or borrowed, with the getters and
// setters every page operation needs and the conversion of rectangles between the page's
// user space and view coordinates (from the crop-box corner that is top left after the
// page's rotation, the vertical axis downward).
//
// The object is not copied: callers create one on the stack, fill it with
// CAcrobatDoc::AcquirePage and let the destructor release the page.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include <docmodel/ColorValue.h>
#include <host/CosTypes.h>
#include <host/HostCalls.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Gdi.h>
#include <platform/Strings.h>

class CPathObject;
class CLinkProperties;
class CAcrobatElement;
class CTextLineMeter;
class CPageTextWithElements;
struct CElementLocation;
struct CImpositionPage;
using ElementVisitor = bool (*)(CElementLocation& location, PDEElement element, int type,
                                void* clientData);
using TaggedContainerProc = bool (*)(CElementLocation& location, PDEElement element, int index,
                                     void* clientData);

// One text run of the page's content, as the page-text operations list them.
struct CPageElementItem {
  PDEElement element = nullptr;  // the text element
  ASInt32 elementType = 0;       // 1 (text)
  ASFixedRect box{};             // the run's box in user space, normalised
  ASFixedMatrix matrix{};        // the walk's matrix at the element
  ASInt32 runIndex = 0;
  ASInt32 elementNumber = 0;  // the text element's number in walk order, from 0 each build
};
struct CPageImageMoments;

class CAcrobatPage {
 public:
  CAcrobatPage();
  virtual ~CAcrobatPage();

  CAcrobatPage(const CAcrobatPage&) = delete;
  CAcrobatPage& operator=(const CAcrobatPage&) = delete;

  // Closes what is held, then owns the page handle.
  void AttachPage(PDPage page);
  // Closes what is held, then borrows the page handle (not released on close).
  void AttachPageUnowned(PDPage page);
  // Forgets the page without any host call.
  void Detach();
  // Releases the content and an owned page; the object is empty afterwards, whatever the
  // host did.
  void Close();

  // The page's editable content, acquired once for the plug-in (acquiring is not counted:
  // the first release, by whichever operation, releases it).
  bool AcquireContent();
  // Sets a changed content into the page first; false when nothing is acquired.
  bool ReleaseContent();
  // Makes the content part of the page: acquire, set, notify, release.
  bool CommitContent();

  bool GetCropBox(ASFixedRect& box) const;
  bool GetMediaBox(ASFixedRect& box) const;
  // Call only while a page is held.
  ASInt16 GetRotation() const;
  void SetRotation(ASInt32 degrees) const;
  // Zero-based; -1 without a page.
  int GetPageNumber() const;
  PDDoc GetDocument() const;
  CosDoc GetCosDoc() const;
  // -1 without a page.
  int GetAnnotCount() const;
  // Call only while a page is held.
  PDAnnot GetAnnot(int index) const;
  // Adds the annotation after the last one.
  bool AddAnnot(PDAnnot annot) const;
  bool RemoveAnnot(int index) const;
  // The index on this page of the pop-up of the annotation at `index` (-1 when the pop-up
  // is not on the page); false when the annotation has no "Popup".
  bool GetPopupAnnotIndex(int index, int& popupIndex) const;

  bool UserRectToViewRect(const ASFixedRect& user, ASFixedRect& view) const;
  bool ViewRectToUserRect(const ASFixedRect& view, ASFixedRect& user) const;
  bool ViewPointToUserPoint(const ASFixedPoint& view, ASFixedPoint& user) const;

  // The page's private dictionary: an entry with an empty value under the key, and the test
  // for a key.
  bool SetPrivateMark(const char* key) const;
  bool HasPrivateKey(const char* key) const;

  // True when the page has a transition (false without a page).
  bool HasTransition() const;

  // ---- Drawing (PathObjects.cpp). Each returns false only without a page; host errors
  // raise through to the caller. ----
  // A filled rectangle over the crop box, before every element; commits the content.
  bool FillBackground(const CColorValue& color);
  // Draws the shape after the last element; commits the content.
  bool DrawPath(CPathObject& shape);
  // A container named `containerName` (tag number `tag`) holding one stroked polyline; the
  // width is rounded to whole points, the opacity (fixed) applied below 0.9999.
  bool DrawPolyline(const CString& containerName, const CColorValue& color, double lineWidth,
                    const std::vector<ASFixedPoint>& points, ASInt32 tag, ASFixed opacity);
  bool DrawDashedPolyline(const CString& containerName, const CColorValue& color, double lineWidth,
                          const std::vector<ASFixedPoint>& points, ASInt32 tag, ASFixed opacity,
                          const CDWordArray& dashPattern, ASInt32 dashPhase);
  bool DrawPolyCurve(const CString& containerName, const CColorValue& color, double lineWidth,
                     const std::vector<ASFixedPoint>& points, ASInt32 tag, ASFixed opacity);

  // ---- Text (PageTextHelpers.cpp) ----
  // Gives the characters whose centres lie in one of the user-space areas the colour (fill
  // and stroke); true when a text run touched an area. The content stays acquired with
  // ContentChanged set, written back when the page releases it. False on a host error.
  bool SetTextColorInAreas(const std::vector<ASFixedRect>& areas, const CColorValue& color);
  bool SetTextColorInRect(const ASFixedRect& rect, const CColorValue& color);
  // Every character of every text element becomes a run of its own; commits the content.
  // True when the page has text. A host error during the walk raises through to the
  // caller (the content stays acquired until the page releases it).
  bool SplitTextIntoCharacterRuns();

  // ---- Content walks (ContentWalks.cpp): the page-level walks of ContentWalks.h ----
  bool EnumElements(ElementVisitor visitor, void* clientData);
  bool EnumElementsNoForms(ElementVisitor visitor, void* clientData);
  bool DeleteElementsWhere(ElementVisitor visitor, void* clientData);
  bool EditElements(ElementVisitor visitor, void* clientData);
  bool EditElementsKeepContent(ElementVisitor visitor, void* clientData);
  // False only when the content cannot be acquired.
  bool EnumTaggedContainers(ASAtom tag, TaggedContainerProc proc, void* clientData);
  bool RemoveTaggedContainersWhere(ASAtom tag, TaggedContainerProc proc, void* clientData);
  int GetElementCount();
  bool GetElement(int index, CAcrobatElement& out);
  bool GetElementCopy(int index, CAcrobatElement& out);
  bool AddElement(int index, CAcrobatElement& element);
  bool RemoveElement(int index);
  bool RemoveAllElements();

  // ---- Page text (PageText.cpp) ----
  // Fills TextRunItems with the runs of the content (those meeting the area, given in view
  // coordinates, when there is one), sorted into reading order for the page's rotation with
  // `sort`. False when the content cannot be walked.
  bool BuildTextRunList(bool sort, const ASFixedRect* viewArea = nullptr);
  // The runs' text joined with blanks and line breaks by their geometry. With
  // `includeAnnots`, the subjects and contents of the annotations (in the area when one is
  // used, free text included) follow on a new line.
  bool GetContentText(bool sort, const ASFixedRect& viewArea, bool useArea, CString& text,
                      bool includeAnnots = false);
  bool GetContentTextWithElements(bool sort, const ASFixedRect& viewArea, bool useArea,
                                  CPageTextWithElements& out);
  // The raw (font-encoded) text of every run, a line feed where a run starts below the one
  // before it in the same element.
  bool GetRawContentText(CString& text);
  // Finds the pattern in the unsorted content text and writes every run that a match
  // touches again from its own decoded text (a ligature glyph becomes its letters, a glyph
  // its font cannot show again comes from a replacement font). Always false.
  bool RewriteRunsMatching(const CString& pattern);
  // The text of the host word finder's words (all, or those overlapping the area by half),
  // each followed by a blank or a line feed as its attributes say. With `includeAnnots`,
  // the subjects and contents of the annotations other than free text follow on a new line:
  // those meeting the area (each area in turn; per area, in that area's entry) when areas are
  // used.
  bool GetPageTextW(PDWordFinder finder, const ASFixedRect& viewArea, bool useArea, CStringW& text,
                    bool includeAnnots = false);
  bool GetPageText(PDWordFinder finder, const ASFixedRect& viewArea, bool useArea, CString& text,
                   bool includeAnnots = false);
  bool GetPageTextInAreasW(PDWordFinder finder, const std::vector<ASFixedRect>& viewAreas,
                           bool useArea, CStringW& text, bool includeAnnots = false);
  bool GetPageTextInAreas(PDWordFinder finder, const std::vector<ASFixedRect>& viewAreas,
                          bool useArea, CString& text, bool includeAnnots = false);
  bool GetPageTextPerArea(PDWordFinder finder, const std::vector<ASFixedRect>& viewAreas,
                          CStringArray& texts, bool includeAnnots = false);
  // `quads`: x1, y1, ... x4, y4 per quadrilateral (user space, fixed); false unless whole.
  bool GetPageTextInQuads(PDWordFinder finder, const std::vector<ASFixed>& quads, CStringW& text);
  // True when the word finder finds a word with a quadrilateral on the page, or else an
  // annotation other than free text has a subject or contents.
  bool HasText(PDWordFinder finder);
  // True when the page has content elements and none is an image; `box` is set undefined
  // once the content is acquired.
  bool HasContentWithoutImages(ASFixedRect& box);
  // True when the page is empty or nothing but image XObjects whose stream is smaller than
  // `maxRatio` times their decoded data.
  bool IsImageOnlyPage(double maxRatio);

  // ---- Feature counts (PageFeatures.cpp) ----
  // 53 counters (see PageFeatures.h); false when the content cannot be acquired or the host
  // raised while counting.
  bool CountFeatures(CDWordArray& counts);

  // ---- Markup annotations (MarkupAnnots.cpp). Rectangles are user space (left, top,
  // right, bottom); quadrilateral values are x1 y1 ... x4 y4. Texts are written as PDF
  // text strings in UTF-16; flags are 4 (print). Host errors raise through to the caller,
  // except in AddTooltipButton. Each successful creation sets LastCreatedAnnot. ----
  // The common creator; false without a page.
  bool AddMarkupAnnot(ASAtom subtype, const CStringW& author, const CStringW& subject,
                      const CStringW& contents, const CColorValue& color, double borderWidth,
                      const ASFixedRect& rect, const std::vector<ASFixed>& quadPoints);
  // Quadrilateral values from the rectangle by the page rotation; with skipping, false
  // (and nothing made) when an annotation of the subtype already encloses the rectangle.
  bool AddMarkupAnnotForRect(ASAtom subtype, const CStringW& author, const CStringW& subject,
                             const CStringW& contents, const CColorValue& color, double borderWidth,
                             const ASFixedRect& rect, bool skipWhenEnclosed);
  // False unless there are exactly 8 values; the rectangle is their bounding box.
  bool AddMarkupAnnotForQuad(const CString& subtype, const CColorValue& color,
                             const std::vector<ASFixed>& quadPoints);
  // A quadrilateral 2h wide around the line, lengthened by h/2 at both ends; false for a
  // line shorter than 1.
  bool AddMarkupAnnotAlongLine(const CString& subtype, const CColorValue& color, double x1,
                               double y1, double x2, double y2, double halfThickness);
  // Highlights along the straight runs of the polyline; false with fewer than 2 points.
  bool AddHighlightAlongPolyline(const CColorValue& color, double strokeWidth,
                                 const std::vector<ASFixedPoint>& points);
  bool AddHighlightAnnot(const CColorValue& color, const ASFixedRect& rect, const CStringW& author,
                         const CStringW& subject, const CStringW& contents);
  bool AddFreeTextAnnot(const CStringW& author, const CStringW& subject, const CStringW& contents,
                        const CColorValue& color, const ASFixedRect& rect);
  bool AddTypewriterAnnot(const CStringW& author, const CStringW& subject, const CStringW& contents,
                          const CColorValue& color, const ASFixedRect& rect);
  void AddTextAnnot(const CStringW& author, const CStringW& subject, const CStringW& contents,
                    const CColorValue& color, const ASFixedRect& rect);
  // A circle of the radius (at least 1) about the centre, with opacity "CA".
  bool AddCircleAnnot(const CColorValue& color, double radius, const ASFixedPoint& centre,
                      ASInt32 unused, ASFixed opacity);
  // An ink stroke through the points (one opaque point: a circle).
  bool AddInkAnnot(const CColorValue& color, double width, const std::vector<ASFixedPoint>& points,
                   ASInt32 undoTag, ASFixed opacity);
  // A copy of an annotation of any page, moved by (dx, dy), after the last of this page.
  bool CopyAnnotWithOffset(PDAnnot source, ASFixed dx, ASFixed dy);
  // A push-button widget that only shows a tooltip, registered in the form's fields.
  bool AddTooltipButton(const ASFixedRect& rect, const CStringW& tooltip,
                        const CLinkProperties& look, bool skipWhenCovered);
  bool AddTooltip(const ASFixedRect& rect, const CStringW& tooltip);

  // ---- Annotation queries and removal (AnnotQueries.cpp). Annotations that are not valid
  // are skipped; removals walk from the last index to the first. ----
  // Removes the annotations whose subtype touches or overlaps the area by at least the ratio.
  bool RemoveAnnotsOverArea(const ASFixedRect& area, double minimumRatio, const CString& subtype,
                            bool allSubtypes, int& removed);
  // Removes the content elements and the annotations that do not meet the area.
  bool RemoveOutsideArea(const ASFixedRect& area);
  // Removes every top-level element (the content stays acquired) and every annotation.
  bool RemoveAllContentAndAnnots();
  // "Subj" and "Contents" of the annotations, joined with "\r\n"; the area is in view
  // coordinates.
  bool GetAnnotsText(CString& out, const ASFixedRect& area, bool useArea, bool skipFreeText);
  bool GetAnnotSubjectsAndContents(CString& out, const ASFixedRect& area, bool useArea,
                                   const std::vector<ASAtom>& subtypes);
  // False when a "Link" covers more than 0.95 of the rectangle.
  bool IsFreeOfLinksOverRect(const ASFixedRect& rect) const;
  // True when any annotation covers at least 0.95 of the rectangle.
  bool HasAnnotOverRect(const ASFixedRect& rect) const;
  // Colour mode 0: every annotation of the subtype; 1: only those in the colour; other:
  // those in the colour as asked, the others the opposite.
  bool SetAnnotVisibilityAndLock(ASAtom subtype, const CColorValue& color, int colorMode,
                                 bool visible, bool locked, bool changeVisibility, bool changeLock);

  // ---- Annotation transforms (AnnotTransforms.cpp): the rectangle and every "QuadPoints"
  // value of the annotation at the index; false for an invalid annotation or when the host
  // raised (values already rewritten stay rewritten). The loops: false without a page. ----
  bool MoveAnnot(int index, double dx, double dy);
  bool ScaleAnnot(int index, double sx, double sy);
  bool TransformAnnot(int index, const ASFixedMatrix& matrix);
  bool MoveAnnots(double dx, double dy);
  bool ScaleAnnots(double sx, double sy);
  bool TransformAnnots(const ASFixedMatrix& matrix);

  // ---- Page boxes, duration and transition (PageBoxes.cpp): false (or the host's null
  // value) without a page; host errors raise through to the caller. ----
  // False when the page has no such box.
  bool GetArtBox(ASFixedRect& box) const;
  bool GetBleedBox(ASFixedRect& box) const;
  bool GetTrimBox(ASFixedRect& box) const;
  bool SetArtBox(const ASFixedRect& box) const;
  bool SetBleedBox(const ASFixedRect& box) const;
  bool SetTrimBox(const ASFixedRect& box) const;
  bool SetMediaBox(const ASFixedRect& box) const;
  bool SetCropBox(const ASFixedRect& box) const;
  // Media, crop, trim, art and bleed box, in that order, all to the rectangle.
  bool SetAllBoxes(const ASFixedRect& box) const;
  // The host's bounding box of what the page draws.
  bool GetBBox(ASFixedRect& box) const;
  ASFixed GetDuration() const;
  bool SetDuration(ASFixed seconds) const;
  PDTrans GetTransition() const;
  bool SetTransition(PDTrans transition) const;
  // Wider than tall as the page is shown (the crop box turned by the rotation).
  bool IsLandscape() const;
  // A user-space point in view coordinates (see UserRectToViewRect).
  bool UserPointToViewPoint(const ASFixedPoint& user, ASFixedPoint& view) const;
  // The union of the boxes of every element (form contents included, each through the
  // matrices that place it), and with the flag of every valid annotation's rectangle; the
  // rectangle is written only when a box was found.
  bool GetContentBBox(ASFixedRect& box, bool includeAnnots);

  // ---- Content copies and transforms (ContentTransforms.cpp). A form is moved, scaled
  // or turned through its own matrix only, never through its content: see
  // docs/content-transforms.md. ----
  // This page's contents and resources become copies of the source page's; commits.
  bool CopyContentsFrom(CAcrobatPage& source);
  // The copy moved so that the area's lower left corner lands on the source's media box
  // origin, with the source's annotations that then meet this page's media box; with
  // `adjustCropBox` this page's crop box gets the source's crop margins.
  bool CopyContentsAndAnnotsFrom(CAcrobatPage& source, const ASFixedRect& area, bool adjustCropBox);
  // Elements, clip steps, pattern matrices and annotations, moved, scaled or transformed;
  // each returns the content walk's result (false when the content cannot be acquired).
  bool TranslateContent(ASFixed dx, ASFixed dy, const ASFixedRect& unusedRect, bool unusedFlag);
  bool ScaleContent(double sx, double sy);
  bool TransformContent(const ASFixedMatrix& matrix);
  // The content turned by the angle about a corner of the crop box (1 left top, 2 right top,
  // 3 left bottom, 4 right bottom) or its centre (any other kind); commits. False without a
  // page or when the host raised.
  bool RotateContent(double degrees, int pivot);
  // Every dictionary of the resources' "Pattern" entry gets its "Matrix" followed by the
  // matrix (streams are left alone).
  bool TransformPatterns(const ASFixedMatrix& matrix);
  // The clip elements of the page's elements into the set (ContentTransforms.h); the number
  // of elements in it, 0 without a page or content.
  int CollectClipElements(std::unordered_map<PDEElement, ASInt32>& set);
  int CollectTopLevelClipElements(std::unordered_map<PDEElement, ASInt32>& set);

  // ---- Rendering (PageRendering.cpp). Each returns false without a page. ----
  // The area (user space) fitted into the device rectangle, its lower-left corner on the
  // rectangle's; and the same fitted at a rotation (degrees).
  bool DrawAreaToDC(HDC dc, const ASFixedRect& area, const ASFixedRect& device);
  bool DrawAreaToDCWithRotation(HDC dc, const ASFixedRect& area, const ASFixedRect& device,
                                int rotation);
  // The media box divided by the reduction, into a new 32-bit bitmap (white, clipped to the
  // crop box) that the caller deletes.
  bool RenderToBitmap(HBITMAP& bitmap, int reduction, int bitsPerPixel);
  // The area (user space) at `dpi` into a new bitmap in the screen's format (32 bits),
  // white under the page, that the caller deletes; false (no bitmap) for an area under one
  // point either way or when the bitmap cannot be made.
  bool RenderAreaToScreenBitmap(const ASFixedRect& area, double dpi, HBITMAP& bitmap);
  // The share of near-white pixels at an eighth of the page's size (1.0 without a page).
  bool GetWhitePixelShare(double& share);
  // Blank: nearly all pixels near-white, or nearly none.
  bool IsBlankWithinTolerance(double tolerance);
  bool IsBlank();
  bool ComputeImageMoments(CPageImageMoments& moments, int reduction, int bitsPerPixel);
  // Appends the element to the content, sets it into the page and notifies; false when
  // the host raised.
  bool AppendElementAndNotify(PDEElement element);
  // InsertImageWithNewSamples after the last element; the content stays acquired.
  bool AppendImageWithNewSamples(PDEImage oldImage, const ASUns8* samples, ASInt32 length);

  // ---- Drawing fixed things (PageDrawing.cpp). Host errors raise through to the caller,
  // except in InsertJpegImage. ----
  // White boxes over the margins of the crop box (each width in points as a fixed number;
  // none for a width of 0 or less), after the last element; commits.
  bool CoverMargins(const ASFixedRect& margins);
  // Two black lines from corner to corner of the crop box; commits.
  bool DrawCropBoxCross();
  // Printer's crop marks around the rectangle in a "CropMarks" container, each set mark
  // `offset` away from its corner and `length` long: 0 and 1 at the bottom left (left,
  // down), 2 and 3 top left (left, up), 4 and 5 top right (right, up), 6 and 7 bottom right
  // (right, down). Commits.
  bool DrawCropMarks(const ASFixedRect& rect, ASFixed offset, ASFixed length,
                     const std::array<ASUns8, 8>& marks);
  // The elements of the source page's content, moved by (dx, dy), after the last element
  // of this page's content; commits. False when either page has no handle.
  bool OverlayPageContent(CAcrobatPage& source, ASFixed dx, ASFixed dy);
  // The JPEG file as a 100 x 100 point image with its lower-left corner at (270, 72),
  // declared with the file's own size and components; false (nothing added) when the file
  // cannot be read, is no JPEG, or a host call failed.
  bool InsertJpegImage(const CString& path);
  // 14-point Arial lines at (x, y), each 14 points below the one before (an empty line
  // leaves its place blank), behind the existing content; the font is embedded. False when
  // the content cannot be acquired or the font cannot be made.
  bool AddUnicodeTextLines(ASFixed x, ASFixed y, const CStringArrayW& lines);

  // ---- Page placement, grids, Bates text, text lines and containers (PagePlacement.cpp).
  // A source page is drawn as a form element clipped to a rectangle; the placements
  // return false when either page has no handle and commit this page's content. ----
  // At the source's default matrix, clipped to its crop box.
  bool PlacePageAsForm(CAcrobatPage& source);
  // At `matrix` after the source's default matrix, clipped to the source crop box there.
  bool PlacePageAsFormWithMatrix(CAcrobatPage& source, const ASFixedMatrix& matrix);
  // The same matrix, clipped to `clip` (user space of this page).
  bool PlacePageAsFormClipped(CAcrobatPage& source, const ASFixedMatrix& matrix,
                              const ASFixedRect& clip);
  // The scales that fit the box into the target rectangle at this page's rotation; false
  // (both 1.0) without a page or for a box under one point.
  bool GetFitScale(const ASFixedRect& target, const ASFixedRect& box, double& sx, double& sy);
  // Places the source inside the placement's rectangle (alignment, rotation, fit, frame);
  // always false.
  bool PlacePageInRect(CAcrobatPage& source, const CImpositionPage& placement);
  // rows x columns copies of the source, scaled, from (x0, y0) with the gaps between them
  // (points), and crop marks `markLength` long standing 9 points away from the grid.
  bool PlacePageGrid(CAcrobatPage& source, double scale, double x0, double y0, double gapX,
                     double gapY, int rows, int columns, bool cropMarks, double markLength);
  // The text of the page's Bates-number form, or else of its first "BatesN" annotation's
  // appearance; true when not empty.
  bool GetBatesNumberText(CString& text);
  // 12-point Helvetica lines (narrow) or Arial lines (wide), 12 points apart, from (x, y);
  // commits. False when the content cannot be acquired or the drawing failed.
  bool AddTextLines(ASFixed x, ASFixed y, const CStringArray& lines);
  bool AddTextLinesW(ASFixed x, ASFixed y, const CStringArrayW& lines);
  // Measures lines as AddTextLines (a line WinAnsiEncoding holds) and AddTextLinesW (any
  // other) draw them.
  static CTextLineMeter TextLineMeter();
  // Removes the top-level containers whose tag is exactly `tag`; false for an empty tag.
  bool RemoveContainersByTag(const CString& tag);

  std::vector<CPageElementItem> TextRunItems;  // built by BuildTextRunList
  PDPage HostPage;
  PDEContent Content;  // meaningful only while ContentAcquired
  bool ContentAcquired;
  bool Borrowed;
  bool ContentChanged;       // releasing sets the content into the page first
  PDAnnot LastCreatedAnnot;  // the annotation the markup code created last
  ASFixedRect AreaFilter;    // user space; the page-text area filter
  bool AreaFilterOn;
};

// The frame header of a JPEG file: its size in samples, bits and number of components.
struct JpegImageInfo {
  int width = 0;
  int height = 0;
  int bitsPerComponent = 0;
  int components = 0;
};
// Reads the first frame header of the JPEG data; false when the data is no JPEG, ends
// before a frame header, or has a component count other than 1, 3 or 4.
bool ReadJpegImageInfo(const std::string& data, JpegImageInfo& info);
