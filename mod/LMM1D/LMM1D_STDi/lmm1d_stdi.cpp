// The pricing record LMM1D_STDi: its method table in menu order, the
// consistency check, and the inputs, grid and records its methods share.
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

// Supplies the steps a swaption method runs in order: read the inputs, turn dates into period
// indices, build the work records, then simulate and load path rows. Lmm1dWork carries the records
// between these steps, so build must succeed before the simulation or a row load. Failures come
// back as nonzero codes, and the tables at the end register the methods.
int LMM1D_STDi_ChkMix(Option *opt, Model *mod) { return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL); }

Lmm1dInputs lmm1d_inputs(const void *Opt, const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const StdiInputs s = stdi_inputs(Opt);
  const double t0 = kLmm1dCurrentDate(mod);
  Lmm1dInputs in;
  in.nfactors = kLmm1dNumberOfFactors(mod);
  in.L0 = kLmm1dFlatInitialRate(mod);
  in.sigma = kLmm1dFlatVolatility(mod);
  // Both dates become times from t0: with t0 = 1, T = 3 and S = 8, o is 2 and l is 7.
  in.o = s.T - t0;
  in.l = s.S - t0;
  in.delta = s.delta;
  in.K = s.X;
  in.N = s.N;
  in.payoff = kStdiPayoff(opt);
  return in;
}

int lmm1d_index(double date, double delta, Lmm1dIndexRule rule, int *index) {
  *index = 0;
  // The negated comparison also refuses a NaN tenor, which delta <= 0.0 would let through.
  if (!(delta > 0.0) || !std::isfinite(delta)) {
    Fprintf(2, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  const double q = date / delta;
  // Negated again so that NaN is refused; the small negative allowance admits a date equal to t0
  // up to rounding.
  if (!(q >= -1e-9) || !(q <= RATE_MAX_PERIODS)) {
    Fprintf(2, "The dates must lie between the current date and %.0f reset periods after it!\n",
            RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  if (rule == LMM1D_NEAREST) {
    *index = kova_iround(q);
  } else {
    // For q = 2.9999999999999996 (0.3 / 0.1), up is 3 and the gap is below 3e-9, giving 3; for q =
    // 2.5 the gap is 0.5, giving 2.
    const double up = std::floor(q) + 1.0;
    *index = static_cast<int>(up - q <= 1e-9 * up ? up : std::floor(q));
  }
  // A q of -5e-10 passes the range test but floors to -1.
  if (*index < 0) *index = 0;
  return 0;
}

int lmm1d_grid(const Lmm1dInputs &in, Lmm1dIndexRule rule, int *n, int *m) {
  if (int err = lmm1d_index(in.l, in.delta, rule, n)) return err;
  if (int err = lmm1d_index(in.o, in.delta, rule, m)) return err;
  // Truncating l = 1.2 and o = 1.0 with delta = 0.5 gives n = m = 2, hence a refusal although l
  // exceeds o.
  if (*n - *m < 1) {
    Fprintf(2, "The swap needs a whole reset period after the option maturity!\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Also runs after a build that stopped early, when some pointers are still null.
Lmm1dWork::~Lmm1dWork() {
  freeLibor(&L);
  freeLibor(&state);
  freeVolatility(&V);
  freeSwaption(&S);
  kova_mat_free(&paths);
}

int Lmm1dWork::build(const Lmm1dInputs &in, int n, int a, int b) {
  if (n < 1) {
    Fprintf(2, "The swap needs at least one reset period before the contract maturity!\n");
    return COMPUTATION_FAILED;
  }
  // These two report failure by status, the later allocations by a null pointer.
  if (mallocLibor(&L, n, in.delta, in.L0) != 0 || mallocLibor(&state, n, in.delta, in.L0) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  mallocVolatility(&V, in.nfactors, in.sigma);
  mallocSwaption(&S, a * in.delta, b * in.delta, 0.0, in.K, in.delta);
  paths = kova_mat_new();
  if (V == nullptr || S == nullptr || paths == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

void Lmm1dWork::set_swaption(int a, int b) const {
  S->T_option = a * S->tenor;
  S->T_swap = b * S->tenor;
}

void Lmm1dWork::load(int r) const {
  // Widened before the multiplication because row times columns can exceed int where long is
  // wider. The row must hold at least state->n entries.
  const double *row = paths->array + static_cast<long>(r) * paths->n;
  for (int k = 0; k < state->n; k++) state->rate->array[k] = row[k];
}

int lmm1d_rand_init(int gen, int nfactors, long npaths) {
  return kova_rand_init(gen, nfactors, npaths);
}

int lmm1d_simulation_range(double sigma, int periods, double delta) {
  // With sigma 0.5 over 20 periods of 0.5 the variance is 0.25 * 10 = 2.5, refused; sigma 0.2
  // gives 0.4, accepted. A NaN fails the comparison and is refused too.
  const double span = periods * delta, variance = sigma * sigma * span;
  if (variance <= LMM1D_MAX_TOTAL_VARIANCE) return 0;
  Fprintf(2,
          "Flat Volatility Libor Rates %g over the %g simulated years gives a total variance "
          "sigma^2 t of %g: the LIBOR Monte Carlo resolves at most %g (a lower volatility, or "
          "AP_Swaption_LMM for a European swaption)\n",
          sigma, span, variance, LMM1D_MAX_TOTAL_VARIANCE);
  return COMPUTATION_FAILED;
}

int lmm1d_simulate(Lmm1dWork &work, int end, int gen, long npaths, int nsteps, int save_all,
                   int spot) {
  if (int err = lmm1d_simulation_range(work.V->level, end, work.L->tenor)) return err;
  // The upper bound keeps the cast of npaths to int below from losing value.
  if (npaths < 1 || npaths > INT_MAX || nsteps < 1) {
    Fprintf(2,
            "The path count must lie between 1 and %d, the sub-steps per period be at least 1!\n",
            INT_MAX);
    return COMPUTATION_FAILED;
  }
  const int r = Sim_Libor_Glasserman(0, end, work.L, work.V,
                                     {.gen = gen,
                                      .npaths = static_cast<int>(npaths),
                                      .nsteps = nsteps,
                                      .save_all = save_all,
                                      .draw_mode = 0},
                                     work.paths, nullptr, spot);
  return lmm1d_sim_status(r);
}

int lmm1d_sim_status(int r) {
  // The simulator signals success with 1, whereas callers here treat 0 as success.
  if (r == 1) return 0;
  return r == MEMORY_ALLOCATION_FAILURE ? MEMORY_ALLOCATION_FAILURE : COMPUTATION_FAILED;
}

// The closing null marks the end, as the array carries no count; add new methods before it.
PricingMethod *LMM1D_STDi_methods[] = {&LMM1D_STDi_MC_GZ,
                                       &LMM1D_STDi_AP_Swaption_LMM,
                                       &LMM1D_STDi_MC_PED,
                                       &LMM1D_STDi_MC_Andersen_BermudanSwaption,
                                       &LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption,
                                       &LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption,
                                       &LMM1D_STDi_MC_Schoenmakers_BermudanSwaption,
                                       nullptr};

DynamicTest *LMM1D_STDi_tests[] = {nullptr};

Pricing LMM1D_STDi_pricing = {"LMM1D_STDi", LMM1D_STDi_methods, LMM1D_STDi_tests,
                              LMM1D_STDi_ChkMix};
