#pragma once
// One page of a host document, owned (released on close) or borrowed, with the getters and
// setters every page operation needs and the conversion of rectangles between the page's
// user space and view coordinates (from the crop-box corner that is top left after the
// page's rotation, the vertical axis downward).
//
// The object is not copied: callers create one on the stack, fill it with
// CAcrobatDoc::AcquirePage and let the destructor release the page.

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

  // ---- Feature counts (PageFeatures.cpp) ----
  // 53 counters (see PageFeatures.h); false when the content cannot be acquired or the host
  // raised while counting.
  bool CountFeatures(CDWordArray& counts);

  // ---- Rendering (PageRendering.cpp). Each returns false without a page. ----
  // The area (user space) fitted into the device rectangle, its lower-left corner on the
  // rectangle's; and the same fitted at a rotation (degrees).
  bool DrawAreaToDC(HDC dc, const ASFixedRect& area, const ASFixedRect& device);
  bool DrawAreaToDCWithRotation(HDC dc, const ASFixedRect& area, const ASFixedRect& device,
                                int rotation);
  // The media box divided by the reduction, into a new 32-bit bitmap (white, clipped to the
  // crop box) that the caller deletes.
  bool RenderToBitmap(HBITMAP& bitmap, int reduction, int bitsPerPixel);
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

  PDPage HostPage;
  PDEContent Content;  // meaningful only while ContentAcquired
  bool ContentAcquired;
  bool Borrowed;
  bool ContentChanged;       // releasing sets the content into the page first
  PDAnnot LastCreatedAnnot;  // the annotation the markup code created last
  ASFixedRect AreaFilter;    // user space; the page-text area filter
  bool AreaFilterOn;
};
