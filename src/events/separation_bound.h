// Whether two trajectories can come within a distance over one time piece, decided from a
// Bezier curve of their separation vector (bezier.h): the curve lies in the convex hull of
// its control points, so a hull that stays farther from the origin than the distance, in
// its axis-aligned box or in a capsule about its chord, shows that the curve does too.
// Pieces that neither test decides are halved (de Casteljau) down to 1/4096 of the piece.
// Reference: G. Farin, "Curves and Surfaces for CAGD", 5th ed., ch. 4.
#pragma once

#include "src/elements/ephemeris/bezier.h"

namespace orv {

// Halvings before a piece that no test decides counts as reaching.
inline constexpr int kSeparationDepth = 12;

// False when the curve q (km) provably stays farther than `reach` (km) from the origin over
// [0, 1]; true when that cannot be shown (a value that is not a number counts as reaching).
bool separation_may_reach(const Bezier<7>& q, double reach, int depth = 0);

}  // namespace orv
