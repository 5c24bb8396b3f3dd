// Element sets and helpers of the TLE record tests.
#pragma once

#include <string>
#include <utility>

#include "src/elements/tle.h"

namespace orv::test {

// The ISS set of 2008-09-20 (type 0, near Earth).
inline const std::pair<std::string, std::string> kIss{
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"};
// SL-6 R/B(2), its last set: SGP4 gives up about 490 min after the epoch.
inline const std::pair<std::string, std::string> kDecaying{
    "1 22312U 93002D   06094.46235912  .99999999  81888-5  49949-3 0  3953",
    "2 22312  62.1486  77.4698 0308723 267.9229  88.7392 15.95744531 98783"};
// MOLNIYA 2-14 (12 h resonant, deep space).
inline const std::pair<std::string, std::string> kMolniya{
    "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
    "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"};

// A loaded TLE from lines (the test fails when the lines are refused).
TLE load(const std::pair<std::string, std::string>& lines, const char* name = nullptr);

// True when the key is known to the element-set store / to SGP4.
bool in_tle_store(int64_t key);
bool in_sgp4(int64_t key);

double distance(const CartesianVector& a, const CartesianVector& b);

}  // namespace orv::test
