// European call on the SABR forward by an Euler scheme for the forward,
// truncated at 0, with exact lognormal steps of the volatility.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/SABR1D/SABR1D_STD/sabr1d_std.h"

namespace {

// Advances N paths together through M equal time steps, keeping one forward and one volatility per
// path, then turns the final forwards into call payoffs and summarises them as a price with its
// bounds. The inputs are vetted before anything is allocated, and the simulation runs inside a
// guard that returns an error code. The method record reaches it through sabr_mc_price.
constexpr char kHelp[] = "mc_truncatedeulersabr";

}  // namespace

int MCTruncatedEulerSabr(const SabrInputs &in, long N, int M, int generator, SabrMcResults *out) {
  // A step of a path: two normals, a power and an exponential.
  if (int err = sabr_refuse(in, N, M, generator, "MC_TruncatedEuler_Sabr", 1.0)) return err;
  kova_rand_init(generator, 1, N);
  return quorvel_guard([&]() -> int {
    // Four doubles per path: F, sig, Z1 and Z2. Memory does not grow with M because the paths are
    // overwritten at each step.
    quorvel_reserve(quorvel_bytes(N, 4 * sizeof(double)));
    std::vector<double> F(N, in.F0), sig(N, in.sigma0), Z1(N), Z2(N);
    KovaRng *rng = kova_rng_create(generator);
    if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
    kova_rng_sseed(rng, 0);
    const double dt = in.T / M, sdt = std::sqrt(dt), alpha = in.alpha, rho = in.rho;
    // Scales the part of the forward's noise independent of the volatility's. With rho = -0.9 and
    // dt = 0.01, dW2 has variance 0.0081 + 0.0019 = 0.01 = dt.
    const double beta = in.beta, orth = std::sqrt((1.0 - rho * rho) * dt);
    for (int k = 0; k < M; k++) {
      kova_rng_normal_fill(Z1.data(), N, rng);
      kova_rng_normal_fill(Z2.data(), N, rng);
      for (long j = 0; j < N; j++) {
        const double dW1 = sdt * Z1[j];
        // Subtracting alpha^2 dt / 2 keeps the volatility's mean unchanged over the step.
        const double sig_new = sig[j] * std::exp(alpha * dW1 - alpha * alpha * dt / 2.0);
        const double dW2 = rho * dW1 + orth * Z2[j];
        // 0 absorbs (also for beta = 0, where 0^beta would be 1).
        if (F[j] > 0.0) F[j] = std::max(F[j] + sig[j] * std::pow(F[j], beta) * dW2, 0.0);
        // Stored only after the forward has moved, since the Euler step uses the volatility at the
        // start of the step.
        sig[j] = sig_new;
      }
    }
    kova_rng_free(&rng);
    // The payoffs overwrite the forwards, undiscounted at this point.
    for (long j = 0; j < N; j++) F[j] = std::max(F[j] - in.K, 0.0);
    *out = sabr_mc_results(F.data(), N);
    return quorvel_finite({out->price, out->inf, out->sup});
  });
}

int CALC_SABR1D_STD_MC_TruncatedEuler_Sabr(void *Opt, void *Mod, PricingMethod *met) {
  return sabr_mc_price(Opt, Mod, met, MCTruncatedEulerSabr);
}

PricingMethod SABR1D_STD_MC_TruncatedEuler_Sabr =
    quorvel_method("MC_TruncatedEuler_Sabr", kSabrMcParams, CALC_SABR1D_STD_MC_TruncatedEuler_Sabr,
                   kSabrMcResults, quorvel_chk_accepts<sabr1d_std_call_euro_only>, CHK_mc,
                   quorvel_method_init_help<kSabrMcParams, kHelp>);
