/*
 * Sizes the arrays of one regression run, putting their total to the memory budget before the
 * first is resized.
 */
#include "common/math/mc_regression/longstaff_schwartz_bridge.h"

int ls_bridge_allocate(LsBridgeWorkspace &ws, const LsBridgeRun &run) {
  const long long f = run.factors;
  const int alloc = quorvel_guard([&] {
    // Doubles per path: D basis values, fp and pay, and f each for w, x and z; D = 4 and f = 2
    // give 12.
    quorvel_reserve(
        quorvel_size_bytes(quorvel_size_product({run.N, run.D + 2 + 3 * f}), sizeof(double)));
    const std::size_t N = static_cast<std::size_t>(run.N);
    ws.fp.resize(N);
    ws.w.resize(N * f);
    ws.x.resize(N * f);
    ws.z.resize(N * f);
    ws.pay.resize(N);
    ws.basis.resize(N * run.D);
    return 0;
  });
  if (alloc != 0) return alloc;
  ws.A = kova_mat_create_from_zero(run.D, run.D);
  ws.b = kova_vect_create_from_zero(run.D);
  return ws.A == nullptr || ws.b == nullptr ? MEMORY_ALLOCATION_FAILURE : 0;
}
