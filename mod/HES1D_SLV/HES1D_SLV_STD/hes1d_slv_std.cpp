// The pricing record HES1D_SLV_STD, the mixing check, the binned estimate of
// the leverage and the price-and-delta driver of both methods.
#include "mod/HES1D_SLV/HES1D_SLV_STD/hes1d_slv_std.h"
#include "common/param_binder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/memory_budget.h"
#include "common/record_builder.h"
#include "kova/kova_rand.h"

// Returns 1 to refuse the pair and 0 to accept it; the simulations need a maturity later than the
// model's date.
int HES1D_SLV_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHes1dSlvCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

long slv_particle_count(long N, int B, long *per_bin) {
  // Ceiling division. With B = 20, N = 5000 gives m = 250 and K = 5001, while N = 5001 gives m =
  // 251 and K = 5021.
  const long m = N % B == 0 ? N / B : N / B + 1;
  *per_bin = m;
  return B * m + 1;
}

// Needs K = B m + 1 with m >= 1, as slv_particle_count gives. It sorts indices instead of
// particles, so the caller's arrays keep their order and each path stays at its own index.
void SlvLeverage::build(const double *spot, const double *var, long K, int B, long m) {
  order_.resize(K);
  std::iota(order_.begin(), order_.end(), 0L);
  std::sort(order_.begin(), order_.end(), [&](long x, long y) { return spot[x] < spot[y]; });
  b_.assign(B + 1, 0.0);
  E_.assign(B, 0.0);
  b_[0] = spot[order_[0]];
  b_[B] = spot[order_[K - 1]];
  // Interior boundaries are the spots at ranks m, 2m and so on, so bins hold equal counts of
  // particles, not equal widths of spot.
  for (int j = 1; j < B; j++) b_[j] = spot[order_[j * m]];
  for (int j = 0; j < B; j++) {
    double sum = 0.0;
    // With B = 2 and m = 2, bin 0 takes ranks 1 and 2 and bin 1 takes ranks 3 and 4; the last rank
    // read is B m = K - 1.
    for (long k = j * m + 1; k <= (j + 1) * m; k++) sum += std::max(var[order_[k]], 0.0);
    // The sum is divided by K / B, which is 250.05 for K = 5001 and B = 20, slightly more than the
    // m = 250 terms added.
    E_[j] = std::max(sum * B / static_cast<double>(K), kSlvVarianceFloor);
  }
}

// Call build first: it fills the boundaries and expectations read here.
double SlvLeverage::leverage(int lv_type, double t, double S) const {
  const int B = static_cast<int>(E_.size());
  // First boundary at or above S: S in (b_{j}, b_{j+1}] is bin j.
  const long i = std::lower_bound(b_.begin(), b_.end(), S) - b_.begin();
  // The clamp sends spots at or below the first boundary to bin 0 and those above the last to bin
  // B - 1. With boundaries 90, 100, 110, S = 100 gives i = 1 and bin 0, and S = 101 gives i = 2
  // and bin 1.
  const int j = static_cast<int>(std::clamp(i - 1, 0L, static_cast<long>(B - 1)));
  return quorvel_local_vol(lv_type, t, S) / std::sqrt(E_[j]);
}

// The run is taken by value, so the shifted spots and the error pointer set below do not reach the
// caller's copy.
int hes1d_slv_price_delta(double (*worker)(const Hes1dSlvRun &, KovaRng *), Hes1dSlvRun run,
                          int generator, double *price, double *delta, double *error) {
  // Tested before slv_particle_count, which divides by B.
  if (run.B < 1) {
    Fprintf(0, "\"N bins\" must be at least 1\n");
    return UNTREATED_CASE;
  }
  if (run.N < run.B || run.M < 1) {
    Fprintf(0, "At least one particle per bin and one time step are needed\n");
    return UNTREATED_CASE;
  }
  long m = 0;
  const long K = slv_particle_count(run.N, run.B, &m);
  // Spot and variance paths and, for the Euler method, two normal arrays.
  if (int err = quorvel_check_budget(quorvel_bytes(4LL * K * (run.M + 1), sizeof(double))))
    return err;
  if (int err = kova_rand_init(generator, 1, K)) return err;
  struct RngFree {
    void operator()(KovaRng *r) const { kova_rng_free(&r); }
  };
  std::unique_ptr<KovaRng, RngFree> rng(kova_rng_create(generator));
  if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
  // Seeded once, before the three runs, which then draw one after another from the same stream.
  // Reseeding between them or changing their order would change the numbers.
  kova_rng_sseed(rng.get(), 0);
  const double S0 = run.m.S0;
  // The workers allocate their arrays and can throw, so they run inside the guard.
  return quorvel_guard([&]() {
    double p_error = 0.0;
    run.error = &p_error;
    const double p = worker(run, rng.get());
    // Cleared so that the shifted runs do not overwrite the error of the central price.
    run.error = nullptr;
    // For S0 = 100 the runs start at 110 and 90, and the difference of their prices is divided by
    // 20.
    run.m.S0 = 1.1 * S0;
    const double up = worker(run, rng.get());
    run.m.S0 = 0.9 * S0;
    const double down = worker(run, rng.get());
    *price = p;
    *delta = (up - down) / (0.2 * S0);
    if (error != nullptr) *error = p_error;
    return quorvel_finite({*price, *delta, p_error});
  });
}

int hes1d_slv_compute(double (*worker)(const Hes1dSlvRun &, KovaRng *), void *Opt, void *Mod,
                      PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Hes1dSlvRun run{};
  run.m = hes1d_slv_model_inputs(Mod);
  run.T = kStdMaturity(opt) - run.m.t0;
  run.payoff = kStdPayoff(opt);
  run.N = kHes1dSlvMcIterations(met->Par);
  const long steps = kHes1dSlvMcSteps(met->Par);
  // The step count is checked while still a long, so the narrowing to int below cannot overflow.
  if (steps < 1 || steps > kSlvMaxSteps || run.N > kSlvMaxParticles) {
    Fprintf(0, "\"TimeStepNumber\" must be between 1 and %ld, \"N iterations\" at most %ld\n",
            kSlvMaxSteps, kSlvMaxParticles);
    return UNTREATED_CASE;
  }
  run.M = static_cast<int>(steps);
  run.B = kHes1dSlvMcBins(met->Par);
  double price = 0.0, delta = 0.0, error = 0.0;
  const int err = hes1d_slv_price_delta(worker, run, kHes1dSlvMcGenerator(met->Par),
                                        &price, &delta, &error);
  // On failure the method's results are left as they were.
  if (err != 0) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  kHes1dSlvErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod *HES1D_SLV_STD_methods[] = {&HES1D_SLV_STD_MC_GuyonLabordere,
                                          &HES1D_SLV_STD_MC_VDStoepGrzelakOosterlee, nullptr};

DynamicTest *HES1D_SLV_STD_tests[] = {nullptr};

Pricing HES1D_SLV_STD_pricing = {"HES1D_SLV_STD", HES1D_SLV_STD_methods, HES1D_SLV_STD_tests,
                                 HES1D_SLV_STD_ChkMix};
