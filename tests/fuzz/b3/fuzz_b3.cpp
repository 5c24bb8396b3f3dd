// Fuzz harness of the B3 observation file loader (libobs).
//
// Input: the content of a B3 file. The loader either refuses it, leaving the store empty,
// or stores every card; each stored observation must then read back with finite values, a
// known type and angles inside the ranges the card format allows. The store is emptied
// after every input.
#include <cmath>
#include <cstdint>
#include <vector>

#include "saalengine/dllmain.h"
#include "saalengine/obs.h"
#include "tests/fuzz/common/fuzz_support.h"

namespace {

void check_observation(int64_t key) {
  char cls[SAAL_TEXT_LEN + 1], type_char[SAAL_TEXT_LEN + 1];
  int sat = 0, sen = 0, track = 0, astat = 0, site = 0, spadoc = 0;
  double t = 0, el = 0, az = 0, range = 0, rr = 0, elr = 0, azr = 0, ra = 0, pos[3], vel[3];
  double ext[OBS_EXT_ARRAY_SIZE];
  FUZZ_CHECK(ObsGetAllFields(key, cls, &sat, &sen, &t, &el, &az, &range, &rr, &elr, &azr, &ra,
                             type_char, &track, &astat, &site, &spadoc, pos, vel, ext) == 0,
             "stored key %lld cannot be read", static_cast<long long>(key));
  for (int i = 0; i < OBS_EXT_ARRAY_SIZE; ++i)
    FUZZ_CHECK(std::isfinite(ext[i]), "key %lld: extended position %d is %g",
               static_cast<long long>(key), i, ext[i]);
  const int type = ObsTypeCToI(type_char[0]);
  FUZZ_CHECK(type >= 0 && type != 7 && type == static_cast<int>(ext[10]),
             "key %lld: observation type '%c', extended %g", static_cast<long long>(key),
             type_char[0], ext[10]);
  FUZZ_CHECK(sat >= 0 && sat <= 339999 && sen >= 1 && sen <= 999,
             "key %lld: satellite %d, sensor %d", static_cast<long long>(key), sat, sen);
  const bool angles = type != 0 && type != 6;
  if (angles) {
    FUZZ_CHECK(el >= -90.0 && el <= 90.0 && az >= 0.0 && az < 360.0,
               "key %lld: type %d angles %.17g, %.17g", static_cast<long long>(key), type, el, az);
  }
  FUZZ_CHECK(range >= 0.0, "key %lld: range %.17g", static_cast<long long>(key), range);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file("b3");
  const int rc = ObsLoadFile(file.write(data, size).c_str());
  const int count = ObsGetCount();
  if (rc != 0) {
    FUZZ_CHECK(count == 0, "a refused file left %d observations in the store", count);
    return 0;
  }
  std::vector<int64_t> keys(static_cast<std::size_t>(count) + 1);
  const int got = ObsGetLoadedKeys(OBS_ORDER_TIME_SAT, count + 1, keys.data());
  FUZZ_CHECK(got == count, "%d keys for %d observations", got, count);
  for (int i = 0; i < got; ++i) check_observation(keys[static_cast<std::size_t>(i)]);
  ObsRemoveAll();
  return 0;
}
