#pragma once
// The view that bookmark and link tools give many actions at once, kept in host cabinets:
// "ZoomFit" (integer), "CustomRect" (rectangle sub-cabinet of doubles "Left", "Right",
// "Top", "Bottom"), "CustomZoom" (double), "ProcessNamedDest" (boolean).

#include <host/HostCalls.h>
#include <host/HostTypes.h>

class CActionOptions {
 public:
  // The view choices of ZoomFit.
  enum : ASInt32 {
    kInheritZoom = 0,
    kFitPage = 1,
    kFitWidth = 2,
    kFitVisible = 3,
    kActualSize = 4,
    kCustomZoom = 5,
    kCustomRect = 6,
  };

  // Inherit zoom, an all-zero rectangle, zoom 1.0, named destinations processed.
  CActionOptions() = default;
  CActionOptions(ASInt32 zoomFit, const ASFixedRect& customRect, ASFixed customZoom,
                 bool processNamedDest)
      : ZoomFit(zoomFit),
        CustomRect(customRect),
        CustomZoom(customZoom),
        ProcessNamedDest(processNamedDest) {}

  // Writes the four keys; false without a cabinet or on a host error.
  bool Save(ASCab cab) const;
  // A new cabinet filled by Save, put under the key of the parent.
  bool SaveToCabinet(ASCab parent, const char* key) const;
  // The defaults, then the keys present: a missing "ZoomFit" reads 0, a missing
  // "CustomZoom" 0.0 (zoom 0, unlike a new record's 1.0), a missing "ProcessNamedDest" true.
  // False without a cabinet or on a host error.
  bool Load(ASConstCab cab);
  // Load of the sub-cabinet under the key; false when there is none.
  bool LoadFromCabinet(ASConstCab parent, const char* key);

  ASInt32 ZoomFit = kInheritZoom;
  ASFixedRect CustomRect{0, 0, 0, 0};
  ASFixed CustomZoom = 0x10000;
  bool ProcessNamedDest = true;
};
