#pragma once
// Shapes drawn into page content as host path elements (lines, rectangles, polylines,
// curves, and containers grouping them under a marked-content tag), the free functions
// that build one path element with its graphic state, and the reading of a path element
// back into segments and points.
//
// Widths, dash lengths and dash phases are whole points (see PointsToFixed); coordinates
// are fixed numbers in the user space of the content the shape is drawn into. Colours are
// drawn in their own device space (CColorValue::ToPDEColorSpec).

#include <memory>
#include <vector>

#include <docmodel/ColorValue.h>
#include <host/CosTypes.h>
#include <host/HostTypes.h>
#include <host/PDETypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The shape base: colours, width, fill and stroke flags, opacity and the Cos document in
// which opacity states and container dictionaries are made. Draws nothing itself.
class CPathObject {
 public:
  CPathObject();
  virtual ~CPathObject();
  CPathObject(const CPathObject&) = default;
  CPathObject& operator=(const CPathObject&) = default;

  // Adds the shape's element after the last element of the content; the base draws
  // nothing and returns false.
  virtual bool Draw(PDEContent content);

  CColorValue StrokeColor;  // RGB black
  CColorValue FillColor;    // RGB black
  ASInt32 LineWidth = 1;    // whole points
  bool Fill = true;         // rectangles: fill the area
  bool Stroke = false;      // rectangles: stroke the outline
  double Opacity = 1.0;     // polylines and curves: applied below 0.9999
  CosDoc Doc = nullptr;     // not owned
};

// A line from (X1, Y1) to (X2, Y2).
class CPathLine : public CPathObject {
 public:
  CPathLine(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2);
  CPathLine(double x1, double y1, double x2, double y2);
  bool Draw(PDEContent content) override;

  ASFixed X1, X2, Y1, Y2;
};

// A rectangle; Y is its bottom edge.
class CPathRectangle : public CPathObject {
 public:
  CPathRectangle();
  CPathRectangle(ASFixed x, ASFixed y, ASFixed width, ASFixed height);
  bool Draw(PDEContent content) override;

  ASFixed X = 0, Y = 0, Width = 0, Height = 0;
};

// A stroked polyline, solid or dashed.
class CPathPolyline : public CPathObject {
 public:
  bool Draw(PDEContent content) override;

  std::vector<ASFixedPoint> Points;
  CDWordArray DashPattern;  // whole points
  ASInt32 DashPhase = 0;    // whole points
};

// A stroked curve through a list of points (see CreatePolyCurvePathElement).
class CPathPolyCurve : public CPathObject {
 public:
  bool Draw(PDEContent content) override;

  std::vector<ASFixedPoint> Points;
};

// A marked-content container of shapes it owns. With a Cos document its property
// dictionary holds the tag number under "Tag".
class CPathContainer : public CPathObject {
 public:
  CPathContainer();
  ~CPathContainer() override;
  CPathContainer(const CPathContainer&) = delete;
  CPathContainer& operator=(const CPathContainer&) = delete;

  bool Draw(PDEContent content) override;
  // Takes the shape over; returns it.
  CPathObject* Add(std::unique_ptr<CPathObject> shape);
  // Destroys every child and empties the list.
  void RemoveAll();
  // Adds a filled, unstroked black rectangle (a module of a two-dimensional barcode); Y is
  // its bottom edge.
  void AddModuleRect(ASFixed x, ASFixed y, ASFixed width, ASFixed height);

  ASInt32 TagNumber = 0;
  std::vector<std::unique_ptr<CPathObject>> Children;
  CString TagName = "Container";
};

// One segment of a host path: its type (kPDEMoveTo ... kPDEClosePath) and up to three
// points. A rectangle's second point holds its width and height.
struct CPathElement {
  ASInt32 Type = kPDEClosePath;
  ASFixedPoint Points[3] = {{0, 0}, {0, 0}, {0, 0}};

  // The points a segment type uses: move and line 1, curve 3, the two short curves and the
  // rectangle 2, close 0 and any other type 0.
  static int GetPointCount(ASInt32 type);
};

// ---- Path element builders: each returns a new path element that the caller adds to a
// content and releases (PDERelease), or null. Host errors raise through. ----

PDEPath CreateRectPathElement(ASFixed x, ASFixed y, ASFixed width, ASFixed height,
                              ASInt32 lineWidth, bool stroke, bool fill,
                              const CColorValue& strokeColor, const CColorValue& fillColor);
PDEPath CreateLinePathElement(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, ASInt32 lineWidth,
                              const CColorValue& strokeColor, const CColorValue& fillColor);
PDEPath CreateDashedLinePathElement(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2,
                                    ASInt32 lineWidth, const CColorValue& strokeColor,
                                    const CColorValue& fillColor, const CDWordArray& dashPattern,
                                    ASInt32 dashPhase);
PDEPath CreateCurvePathElement(ASFixed x0, ASFixed y0, ASFixed x1, ASFixed y1, ASFixed x2,
                               ASFixed y2, ASFixed x3, ASFixed y3, ASInt32 lineWidth,
                               const CColorValue& strokeColor, const CColorValue& fillColor);
// Null for no points. One point gives a move to and a line to the same point; a point equal
// to the one before it is left out. An opacity below 0.9999 with a Cos document sets an
// ExtGState with both opacities.
PDEPath CreatePolylinePathElement(const ASFixedPoint* points, int count, ASInt32 lineWidth,
                                  const CColorValue& strokeColor, const CColorValue& fillColor,
                                  CosDoc doc, double opacity);
PDEPath CreateDashedPolylinePathElement(const ASFixedPoint* points, int count, ASInt32 lineWidth,
                                        const CColorValue& strokeColor,
                                        const CColorValue& fillColor, CosDoc doc, double opacity,
                                        const CDWordArray& dashPattern, ASInt32 dashPhase);
// Null for no points. The middle points closer than 1.0 (in both x and y) to the last point
// kept are dropped; the kept points become a chain of Bézier segments.
PDEPath CreatePolyCurvePathElement(const ASFixedPoint* points, int count, ASInt32 lineWidth,
                                   const CColorValue& strokeColor, const CColorValue& fillColor,
                                   CosDoc doc, double opacity);

// Fills a graphic state for a path: both colours in their own device spaces (new colour
// spaces, given back with ReleasePathGraphicState), the width w, a miter limit of 2w but
// at least 1.0 (at most the largest fixed number), flatness 1.0, round caps and joins.
void InitPathGraphicState(PDEGraphicState& state, ASFixed lineWidth, const CColorValue& strokeColor,
                          const CColorValue& fillColor);
// An empty pattern changes nothing; otherwise at most 11 dash values, the phase, butt caps.
void SetGraphicStateDash(PDEGraphicState& state, const CDWordArray& dashPattern, ASInt32 dashPhase);
// Releases the colour spaces and the ExtGState a state filled here holds; the state's
// handles become null.
void ReleasePathGraphicState(PDEGraphicState& state);

// ---- Reading paths back ----

// The path's segments in the element's page space (each point through the element's
// matrix; a rectangle's width and height through the matrix's linear part only); stops at
// an unknown segment type. True.
bool ReadPathElements(PDEPath path, std::vector<CPathElement>& out);
// The segments' points in order, and the colour of the element's stroke; true when at
// least one point was read.
bool GetPathPointsAndColor(PDEPath path, std::vector<ASFixedPoint>& points, CColorValue& color);
