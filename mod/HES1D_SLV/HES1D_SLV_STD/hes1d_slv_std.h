// The pricing HES1D_SLV_STD: European calls and puts under the Heston
// stochastic-local-volatility model by particle Monte Carlo, and the
// estimate of the leverage from the particles that its methods share.
#ifndef QUORVEL_MOD_HES1D_SLV_HES1D_SLV_STD_HES1D_SLV_STD_H
#define QUORVEL_MOD_HES1D_SLV_HES1D_SLV_STD_HES1D_SLV_STD_H

#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_rng.h"
#include "mod/HES1D_SLV/hes1d_slv.h"
#include "opt/STD/STD.h"

extern Pricing HES1D_SLV_STD_pricing;
extern PricingMethod *HES1D_SLV_STD_methods[];
extern DynamicTest *HES1D_SLV_STD_tests[];
int HES1D_SLV_STD_ChkMix(Option *opt, Model *mod);

// Number of particles K for N requested and B >= 1 bins: N rounded up to a
// multiple of B, plus one, so that K - 1 = B m with m = ceil(N / B)
// particles per bin (written to *per_bin).
long slv_particle_count(long N, int B, long *per_bin);

// Smallest bin expectation of the variance: a bin whose variances are all 0
// would otherwise give an infinite leverage.
inline constexpr double kSlvVarianceFloor = 1e-10;

// E[V | S] on B bins of the particles sorted by spot, and the leverage it
// gives. The particle of smallest spot belongs to no bin's average.
class SlvLeverage {
 public:
  // K = B m + 1 particles' spots and variances (negative variances count as
  // 0).
  void build(const double *spot, const double *var, long K, int B, long m);
  // sigma_LV(t, S) / sqrt(E_j) for the bin j holding S.
  double leverage(int lv_type, double t, double S) const;
  const std::vector<double> &bounds() const { return b_; }
  const std::vector<double> &expectations() const { return E_; }

 private:
  std::vector<long> order_;
  std::vector<double> b_, E_;
};

// What a run of either method needs besides its generator.
struct Hes1dSlvRun {
  Hes1dSlvInputs m;  // S0 of the run in m.S0
  double T;
  NumFunc_1 *payoff;
  long N;  // requested particles
  int M;   // time steps
  int B;   // bins
  // When not null, receives the standard error of the run's price: the
  // spread of the particles' discounted payoffs over sqrt(K).
  double *error = nullptr;
};

// One run each: the discounted mean payoff of the K particles. Euler steps
// with full truncation (draws: K x M normals for the spot, then K x M for
// the variance, row by row) or the exact variance step with the log-spot
// conditioned on it (per particle a normal then a non-central chi-square).
double MCGuyonLabordere(const Hes1dSlvRun &run, KovaRng *rng);
double MCVDStoepGrzelakOosterlee(const Hes1dSlvRun &run, KovaRng *rng);

// Price with S0 and the delta (P(1.1 S0) - P(0.9 S0)) / (0.2 S0) from two
// more runs on the same stream of a generator seeded with 0. Returns 0, or
// an error index after a message for inputs the method cannot take ("N
// bins" < 1, fewer particles than bins, no time step, sizes over the memory
// budget, an unknown generator). error, when not null, receives the
// standard error of the price.
int hes1d_slv_price_delta(double (*worker)(const Hes1dSlvRun &, KovaRng *), Hes1dSlvRun run,
                          int generator, double *price, double *delta, double *error = nullptr);

// Positions of the parameters both methods share.
enum Hes1dSlvMcParam {
  HES1D_SLV_MC_ITERATIONS = 0,
  HES1D_SLV_MC_STEPS = 1,
  HES1D_SLV_MC_GENERATOR = 2,
  HES1D_SLV_MC_BINS = 3
};
// Their list, with the method's default count of particles, and slots.
constexpr QuorvelVarList hes1d_slv_mc_params(long paths) {
  return quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, paths),
                       quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                       quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                       quorvel_int_var("N bins", QUORVEL_INTEGERTYPE, 20)});
}
inline constexpr auto kHes1dSlvMcIterations =
    quorvel_param<long>(hes1d_slv_mc_params(1), HES1D_SLV_MC_ITERATIONS, "N iterations");
inline constexpr auto kHes1dSlvMcSteps =
    quorvel_param<long>(hes1d_slv_mc_params(1), HES1D_SLV_MC_STEPS, "TimeStepNumber");
inline constexpr auto kHes1dSlvMcGenerator =
    quorvel_param<int>(hes1d_slv_mc_params(1), HES1D_SLV_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kHes1dSlvMcBins =
    quorvel_param<int>(hes1d_slv_mc_params(1), HES1D_SLV_MC_BINS, "N bins");
inline constexpr long kSlvMaxSteps = 1000000;
inline constexpr long kSlvMaxParticles = 100000000;

// A compute function of either method: reads the option, the model and the
// method's parameters, runs hes1d_slv_price_delta with the worker and
// writes "Price", "Delta" and "Error Price".
int hes1d_slv_compute(double (*worker)(const Hes1dSlvRun &, KovaRng *), void *Opt, void *Mod,
                      PricingMethod *met);

// The results of both methods: "Price", "Delta", "Error Price".
enum Hes1dSlvResult { HES1D_SLV_ERROR_PRICE = RES_PRICE_DELTA_N, HES1D_SLV_NRES };
inline constexpr QuorvelVarList kHes1dSlvResults =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")}));
inline constexpr auto kHes1dSlvErrorPrice =
    quorvel_param<double>(kHes1dSlvResults, HES1D_SLV_ERROR_PRICE, "Error Price");

extern PricingMethod HES1D_SLV_STD_MC_GuyonLabordere;
extern PricingMethod HES1D_SLV_STD_MC_VDStoepGrzelakOosterlee;

#endif
