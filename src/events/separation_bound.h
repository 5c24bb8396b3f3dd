// Whether two trajectories can come within a distance over one time piece, decided from a
// Bezier curve of their separation vector (bezier.h): the curve lies in the convex hull of
// its control points, so a hull that stays farther from the origin than the distance, in
// its axis-aligned box or in a capsule about its chord, shows that the curve does too.
// Pieces that neither test decides are halved (de Casteljau) down to 1/4096 of the piece.
// Reference: G. Farin, "Curves and Surfaces for CAGD", 5th ed., ch. 4.
#pragma once

#include <array>
#include <cstddef>

#include "src/elements/ephemeris/bezier.h"

namespace orv {

// Halvings before a piece that no test decides counts as reaching.
inline constexpr int kSeparationDepth = 12;

// False when the curve q (km; cubic or of degree 7) provably stays farther than `reach`
// (km) from the origin over [0, 1]; true when that cannot be shown (a value that is not a
// number counts as reaching).
template <std::size_t M>
bool separation_may_reach(const std::array<Point3, M>& q, double reach, int depth = 0);

extern template bool separation_may_reach<4>(const std::array<Point3, 4>&, double, int);
extern template bool separation_may_reach<8>(const std::array<Point3, 8>&, double, int);

// The two trajectories of one time piece: q the interpolated separation (cubic, km), ca and
// cb the two estimated interpolation errors over the piece (degree 7, km), residual the sum
// of the residuals those estimates leave (km). False when the trajectories' separation
// provably stays farther than `reach`: q against the reach widened by the largest
// difference of the two error curves' control points and the residual, then the estimated
// separation q + ca - cb against the reach widened by the residual.
bool estimated_separation_may_reach(const Bezier<3>& q, const Bezier<7>& ca, const Bezier<7>& cb, double residual,
                                    double reach);

}  // namespace orv
