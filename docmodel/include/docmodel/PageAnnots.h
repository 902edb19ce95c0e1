#pragma once
// Free functions over a page's annotations: quadrilateral values, removal by kind or
// object number, and the quadrilaterals of one annotation.

#include <set>
#include <vector>

#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

class CAcrobatPage;

// The eight coordinates of the four points, in order, as fixed numbers.
void SetQuadFromPoints(std::vector<ASFixed>& quad, double x1, double y1, double x2, double y2,
                       double x3, double y3, double x4, double y4);

// Removes, from the last annotation to the first, each whose object number is in the set,
// else whose "IT" is in the intent set, else whose subtype is in the subtype set. With
// removePopups, the pop-ups of the removed annotations go too. True.
bool RemovePageAnnotsByType(CAcrobatPage& page, const std::set<CStringW>& subtypes,
                            const std::set<CStringW>& intents, const std::set<ASInt32>& objNums,
                            bool removePopups);

// The "QuadPoints" of the annotation two at a time while a pair is complete; false when it
// has none, or when the host raised (the array then holds what was read).
bool GetAnnotQuadPoints(PDAnnot annot, std::vector<ASFixed>& out);
