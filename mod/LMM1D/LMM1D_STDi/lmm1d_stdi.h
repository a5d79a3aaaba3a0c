// The pricing LMM1D_STDi: European and Bermudan payer and receiver swaptions
// under the flat LIBOR market model, and what its methods share: the model's
// and the option's inputs, the tenor grid built from the option's dates, the
// LIBOR records of one computation and the simulated path layout.
//
// Dates are taken from the model's current date t0: the option maturity is
// o = To - t0, the contract maturity l = Tc - t0. The tenor is the option's
// "Reset Period" delta; rate L_i covers [i delta, (i + 1) delta].
#ifndef QUORVEL_MOD_LMM1D_LMM1D_STDI_LMM1D_STDI_H
#define QUORVEL_MOD_LMM1D_LMM1D_STDI_LMM1D_STDI_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/lmm/libor.h"
#include "common/math/lmm/libor_simulation.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "mod/LMM1D/lmm1d.h"

extern Pricing LMM1D_STDi_pricing;
extern PricingMethod *LMM1D_STDi_methods[];
extern DynamicTest *LMM1D_STDi_tests[];
int LMM1D_STDi_ChkMix(Option *opt, Model *mod);

// The result of every method, "Price", and after it the standard error of
// the Monte Carlo methods that average independent paths.
enum Lmm1dResult { LMM1D_PRICE = 0, LMM1D_NRES };
inline constexpr QuorvelVarList lmm1d_results = quorvel_list({quorvel_result("Price")});
enum Lmm1dMcResult { LMM1D_ERROR_PRICE = LMM1D_NRES, LMM1D_MC_NRES };
inline constexpr QuorvelVarList lmm1d_price_error_results =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
inline constexpr auto kLmm1dPrice = quorvel_param<double>(lmm1d_results, LMM1D_PRICE, "Price");
inline constexpr auto kLmm1dErrorPrice =
    quorvel_param<double>(lmm1d_price_error_results, LMM1D_ERROR_PRICE, "Error Price");
static_assert(quorvel_slot_fits<double>(lmm1d_price_error_results.v, lmm1d_price_error_results.n,
                                        LMM1D_PRICE, "Price"));

// The inputs of a computation.
struct Lmm1dInputs {
  int nfactors;
  double L0, sigma;         // flat initial rate, flat volatility
  double o, l;              // option and contract maturity from t0
  double delta;             // tenor
  double K;                 // the option's "Strike"
  double N;                 // nominal
  const NumFunc_1 *payoff;  // its side decides payer (Put) or receiver
};
Lmm1dInputs lmm1d_inputs(const void *Opt, const void *Mod);

// How a method turns a date into a period index.
enum Lmm1dIndexRule {
  LMM1D_TRUNCATE,  // truncation of date / delta
  LMM1D_NEAREST,   // nearest integer, halves to even
};
// The period index of date under the rule, into *index. A quotient within
// 1e-9 (relative) below an integer counts as that integer, so that 0.7 / 0.1
// is 7 periods. Refuses with a message (COMPUTATION_FAILED) a tenor that is
// not positive and a quotient that is negative, not finite or above the
// largest period count.
int lmm1d_index(double date, double delta, Lmm1dIndexRule rule, int *index);

// The grid of a swaption: n, the period index of the contract maturity (the
// number of rates), and m, that of the option maturity, by the rule. Refuses
// with a message (COMPUTATION_FAILED) what lmm1d_index refuses and a swap
// without a whole period after the option maturity (n - m < 1).
int lmm1d_grid(const Lmm1dInputs &in, Lmm1dIndexRule rule, int *n, int *m);

// The option checks: 0 for the European payer and receiver swaptions, or for
// the Bermudan ones; 1 for any other option.
inline constexpr QuorvelAccepts lmm1d_chk_european =
    quorvel_accepts({"PayerSwaption", "ReceiverSwaption"});
inline constexpr QuorvelAccepts lmm1d_chk_bermudan =
    quorvel_accepts({"PayerBermudanSwaption", "ReceiverBermudanSwaption"});

// The records of one computation, released when it goes out of scope: the
// initial state (n rates L0), a work state of the same size, the volatility,
// a swaption record and the path matrix.
struct Lmm1dWork {
  Libor *L = nullptr;
  Libor *state = nullptr;
  Volatility *V = nullptr;
  Swaption *S = nullptr;
  KovaMat *paths = nullptr;
  Lmm1dWork() = default;
  Lmm1dWork(const Lmm1dWork &) = delete;
  Lmm1dWork &operator=(const Lmm1dWork &) = delete;
  ~Lmm1dWork();
  // Builds the records for n rates; the swaption runs from period a to
  // period b of the grid. Returns 0 or an error index.
  int build(const Lmm1dInputs &in, int n, int a, int b);
  // Moves the swaption to the dates of periods a to b.
  void set_swaption(int a, int b) const;
  // Loads row r of the path matrix into the work state.
  void load(int r) const;
  // The deflated payoff of the swaption on the work state.
  double payoff(const Lmm1dInputs &in, int spot) const {
    return Swaption_Payoff_Discounted(state, S, in.payoff, spot);
  }
};

// The row of the state of path p after k periods in a path matrix that keeps
// every period of a simulation over E periods: the shared initial row for
// k = 0, else p E + k.
inline int lmm1d_row(int p, int E, int k) { return k == 0 ? 0 : p * E + k; }

// Prepares the generator for the factor count and the path count: its status
// (0 when it can be drawn from).
int lmm1d_rand_init(int gen, int nfactors, long npaths);

// The largest total variance sigma^2 t of a LIBOR over the simulated span
// that the Monte Carlo discretisation resolves. Beyond it the simulated
// rates lose their mean: the swaption prices fall as the volatility rises
// (at 1e6 they are 0, where the swaption tends to its upper bound).
constexpr double LMM1D_MAX_TOTAL_VARIANCE = 2.0;

// 0 when the flat volatility sigma over the span of periods reset periods
// of length delta stays within LMM1D_MAX_TOTAL_VARIANCE; otherwise
// COMPUTATION_FAILED after a message naming the volatility, the span and
// the range.
int lmm1d_simulation_range(double sigma, int periods, double delta);

// The error index of a result of Sim_Libor_Glasserman: 0 for 1,
// MEMORY_ALLOCATION_FAILURE as it is, COMPUTATION_FAILED for a refusal.
int lmm1d_sim_status(int r);

// The parameters of the Longstaff-Schwartz regression methods, in order.
enum Lmm1dRegressionParam {
  LMM1D_REG_PATHS = 0,
  LMM1D_REG_GENERATOR,
  LMM1D_REG_BASIS,
  LMM1D_REG_DIMENSION,
  LMM1D_REG_STEPS,
  LMM1D_REG_MEASURE,
  LMM1D_REG_NPAR
};
inline constexpr QuorvelVarList lmm1d_regression_params =
    quorvel_list({quorvel_long_var("N Simulation", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Nbr discretisation step per periode", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("Martingale Measure", &QuorvelEnumAfd, 0)});
static_assert(lmm1d_regression_params.n == LMM1D_REG_NPAR);
inline constexpr auto kLmm1dRegPaths =
    quorvel_param<long>(lmm1d_regression_params, LMM1D_REG_PATHS, "N Simulation");
inline constexpr auto kLmm1dRegGenerator =
    quorvel_param<int>(lmm1d_regression_params, LMM1D_REG_GENERATOR, "RandomGenerator");
inline constexpr auto kLmm1dRegBasis =
    quorvel_param<int>(lmm1d_regression_params, LMM1D_REG_BASIS, "Basis");
inline constexpr auto kLmm1dRegDimension =
    quorvel_param<int>(lmm1d_regression_params, LMM1D_REG_DIMENSION, "Dimension Approximation");
inline constexpr auto kLmm1dRegSteps = quorvel_param<int>(lmm1d_regression_params, LMM1D_REG_STEPS,
                                                          "Nbr discretisation step per periode");
inline constexpr auto kLmm1dRegMeasure =
    quorvel_param<int>(lmm1d_regression_params, LMM1D_REG_MEASURE, "Martingale Measure");

// The settings of a Longstaff-Schwartz regression method, read from a list
// laid out as lmm1d_regression_params: the path count, the generator, the
// basis family and size, the sub-steps per period and the measure.
struct Lmm1dRegression {
  long P;
  int gen, family, dim, steps, spot;
};
inline Lmm1dRegression lmm1d_regression(const VAR *par) {
  return {kLmm1dRegPaths(par), kLmm1dRegGenerator(par), kLmm1dRegBasis(par),
          kLmm1dRegDimension(par), kLmm1dRegSteps(par), kLmm1dRegMeasure(par)};
}

// Simulates npaths paths from period 0 to period end into work.paths with
// the kit's arbitrage-free scheme (save_all as the kit takes it). Returns 0,
// MEMORY_ALLOCATION_FAILURE over the memory budget, COMPUTATION_FAILED when
// the kit refused the arguments (after its message).
int lmm1d_simulate(Lmm1dWork &work, int end, int gen, long npaths, int nsteps, int save_all,
                   int spot);

// The regression pass of the primal-dual methods, with the cumulative
// Brownian vector of a path as regressor. The grid: n = trunc(l / delta +
// 0.1) rates, the exercise dates T_m .. T_(N-1) with m, N the truncated
// option and contract maturities.
struct PrimalDualGrid {
  int n = 0, m = 0, N = 0;
};
// Refuses with a message (COMPUTATION_FAILED) what lmm1d_index refuses,
// fewer than two exercise dates and a first exercise date on the current
// date (its Brownian regressor would be 0 on every path).
int primal_dual_grid(const Lmm1dInputs &in, PrimalDualGrid *g);

// The fitted coefficients: beta of each exercise date but the last (row
// e - m of nb values) and, when asked for, gamma of each such date and
// factor (row (e - m) F + f); the lower bound of the fitting paths.
struct PrimalDualFit {
  int m = 0, N = 0, F = 0, nb = 0;
  std::vector<double> beta, gamma;
  double lower = 0.0;
  double lower_error = 0.0;  // the standard error of lower
  const double *beta_row(int e) const { return &beta[static_cast<size_t>(e - m) * nb]; }
  const double *gamma_row(int e, int f) const {
    return &gamma[(static_cast<size_t>(e - m) * F + f) * nb];
  }
};
// The basis combination with coefficients coef at the point x.
double basis_value(const KovaBasis *B, const double *coef, const double *x);
// Simulates sim.P paths from period 0 to N - 1 with sim.steps sub-steps, keeping
// every period and the Brownian vector at every period end, and fits from
// the last exercise date back: beta_e by least squares of the cash flow C on
// W(T_e); with_gamma, for each factor f, gamma_(e,f) of (C - beta_e(W(T_e)))
// (W_f(T_(e+1)) - W_f(T_e)) / delta; then C = Z_e where 0 < Z_e and
// beta_e(W(T_e)) < Z_e. fit->lower is the mean of C, fit->lower_error its
// standard error. Returns 0 or an error
// index (MEMORY_ALLOCATION_FAILURE over the budget, COMPUTATION_FAILED after
// a message when a regression fails).
// The simulation settings of a pass: generator, path count, sub-steps per
// period and measure.
struct Lmm1dPaths {
  int gen;
  long P;
  int steps;
  int spot;
};
int primal_dual_fit(Lmm1dWork &w, const Lmm1dInputs &in, const PrimalDualGrid &g, KovaBasis *B,
                    const Lmm1dPaths &sim, bool with_gamma, PrimalDualFit *fit);

// The exercise table of the threshold rule of MC_Andersen_BermudanSwaption:
// the nominal times the deflated payoff Z and the numeraire Nu of every path
// at every exercise date, the thresholds H and the kink dates D.
struct AndersenTable {
  int E = 0;
  long P = 0;
  int first = 0;  // the first date the estimate considers
  int kinks = 0;  // K': the kink dates are D[0] .. D[K']
  std::vector<double> Z, Nu, H;
  std::vector<int> D;
  double U = 0.0;  // the largest Z Nu of the table
  int kink = 0;    // the kink date whose threshold the search moves
  double z(int e, long p) const { return Z[static_cast<size_t>(e) * P + p]; }
  double nu(int e, long p) const { return Nu[static_cast<size_t>(e) * P + p]; }
};
// The kink dates of t->E exercise dates and t->kinks kinks K': 0, then
// E - 1 - (K' - i) q for i = 1 .. K' - 1 with q = (E - 1) / K' (integer
// division), then E - 1.
void andersen_kinks(AndersenTable *t);
// The price estimate of the rule: the thresholds between kink dates filled
// by linear interpolation, then the mean over the paths of the payoff taken
// at the first date from the first considered one where Z Nu exceeds the
// threshold (or either is not a number), or at the last date.
// error, when not null, receives the standard error of that mean.
double AmOption_Price_Andersen(AndersenTable *t, double *error = nullptr);

// The method records, in menu order.
extern PricingMethod LMM1D_STDi_MC_GZ;
extern PricingMethod LMM1D_STDi_AP_Swaption_LMM;
extern PricingMethod LMM1D_STDi_MC_PED;
extern PricingMethod LMM1D_STDi_MC_Andersen_BermudanSwaption;
extern PricingMethod LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption;
extern PricingMethod LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption;
extern PricingMethod LMM1D_STDi_MC_Schoenmakers_BermudanSwaption;

#endif
