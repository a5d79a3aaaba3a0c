// The pricing COPULA_STDNDc: CDO tranches under the factor-copula model.
//
// Every method reports, per tranche, the fair running spread in basis points
// ("Price(bp)" = 10000 D_leg / P_leg), the protection leg "D_leg" and the
// premium leg "P_leg" of a unit running spread, as vectors with one entry
// per tranche. The analytic methods share one driver: quorvel_interf_price_cdo
// turns the option's and the model's parameters into plain inputs, and
// price_cdo builds the portfolio, the copula and the discount curve, runs the
// loss computation of a method code and writes the legs.
#ifndef QUORVEL_MOD_COPULA_COPULA_STDNDC_COPULA_STDNDC_H
#define QUORVEL_MOD_COPULA_COPULA_STDNDC_COPULA_STDNDC_H

#include <cstddef>
#include <vector>

#include "common/catalogue.h"
#include "common/math/cdo/cdo.h"
#include "common/math/cdo/cdo_tranches.h"
#include "common/math/cdo/copula.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

extern Pricing COPULA_STDNDc_pricing;
extern PricingMethod *COPULA_STDNDc_methods[];
extern DynamicTest *COPULA_STDNDc_tests[];

// The model and the option are always consistent: returns 0.
int COPULA_STDNDc_ChkMix(Option *opt, Model *mod);
// The check of every method: its counts (subdivisions, simulations) at
// least 1, each refused value named; the number refused.
int COPULA_STDNDc_check_counts(int mode, Planning *p, PricingMethod *met);
// Shared method initialiser: on the first call sets the parameter defaults
// of the method and creates the three result vectors with one zero entry per
// tranche of the option's "Tranches". Returns 0.
int COPULA_STDNDc_Init(PricingMethod *met, Option *opt);

// Positions of the three results of every method.
enum CopulaStdndcResult { COPULA_RES_PRICE = 0, COPULA_RES_DLEG = 1, COPULA_RES_PLEG = 2 };
inline constexpr QuorvelVarList COPULA_STDNDC_RESULTS =
    quorvel_list({quorvel_storage_var("Price(bp)", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("D_leg", QUORVEL_VECTORTYPE),
                  quorvel_storage_var("P_leg", QUORVEL_VECTORTYPE)});
inline constexpr auto kCopulaResPrice =
    quorvel_param<KovaVect *>(COPULA_STDNDC_RESULTS, COPULA_RES_PRICE, "Price(bp)");
inline constexpr auto kCopulaResDleg =
    quorvel_param<KovaVect *>(COPULA_STDNDC_RESULTS, COPULA_RES_DLEG, "D_leg");
inline constexpr auto kCopulaResPleg =
    quorvel_param<KovaVect *>(COPULA_STDNDC_RESULTS, COPULA_RES_PLEG, "P_leg");

// The parameters of the Laurent-Gregory method.
enum CopulaLgParam { COPULA_LG_SUBDIVISIONS = 0 };
inline constexpr QuorvelVarList COPULA_LG_PARAMS =
    quorvel_list({quorvel_int_var("N subdvisions", QUORVEL_INTEGERTYPE, 4)});

// The parameters of the Stein method.
enum CopulaSteinParam { COPULA_STEIN_SUBDIVISIONS = 0, COPULA_STEIN_GENERATOR = 1 };
inline constexpr QuorvelVarList COPULA_STEIN_PARAMS =
    quorvel_list({quorvel_int_var("N subdvisions", QUORVEL_INTEGERTYPE, 4),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0)});
inline constexpr auto kCopulaSteinSubdivisions =
    quorvel_param<int>(COPULA_STEIN_PARAMS, COPULA_STEIN_SUBDIVISIONS, "N subdvisions");
inline constexpr auto kCopulaSteinGenerator =
    quorvel_param<int>(COPULA_STEIN_PARAMS, COPULA_STEIN_GENERATOR, "RandomGenerator");
// The parameters of the Hull-White method.
enum CopulaHwParam { COPULA_HW_SUBDIVISIONS = 0 };
inline constexpr QuorvelVarList COPULA_HW_PARAMS =
    quorvel_list({quorvel_int_var("N subdvisions", QUORVEL_INTEGERTYPE, 4)});
// The parameters of the Monte Carlo method.
enum CopulaMcParam { COPULA_MC_SIMULATIONS = 0, COPULA_MC_CONTROL = 1 };
inline constexpr QuorvelVarList COPULA_MC_PARAMS =
    quorvel_list({quorvel_int_var("N simulations", QUORVEL_INTEGERTYPE, 10000),
                  quorvel_enum_var("Use control variate", &QuorvelEnumBool, 0)});
inline constexpr auto kCopulaMcControl =
    quorvel_param<int>(COPULA_MC_PARAMS, COPULA_MC_CONTROL, "Use control variate");
// The parameters of the saddle-point method.
enum CopulaSaddleParam { COPULA_SADDLE_SUBDIVISIONS = 0 };
inline constexpr QuorvelVarList COPULA_SADDLE_PARAMS =
    quorvel_list({quorvel_int_var("N subdivisions", QUORVEL_INTEGERTYPE, 4)});

// Method codes of price_cdo (the loss computation that runs).
enum CdoMethodCode {
  CDO_LG_HOMOGENEOUS = 0,     // number of defaults by the name-by-name recursion
  CDO_LG_NONHOMOGENEOUS = 1,  // loss distribution by Fourier inversion
  CDO_HW_HOMOGENEOUS = 2,     // number of defaults by the recursion on the odds
  CDO_HW_NONHOMOGENEOUS = 3,  // loss distribution adding one name at a time
  CDO_SADDLEPOINT = 6,        // saddle-point approximation of the equity tranches
  CDO_MONTE_CARLO = 7,        // simulation of the default times
  CDO_MONTE_CARLO_CV = 8,     // simulation with the homogenised portfolio as control
};

// The number of loss-grid steps between no loss and the largest loss, which
// follows the method's own integer parameters.
constexpr int CDO_LOSS_GRID_STEPS = 100;

// Keys of the model's enumerations.
enum CopulaKey {
  COPULA_GAUSSIAN = 1,
  COPULA_CLAYTON = 2,
  COPULA_NIG = 3,
  COPULA_STUDENT = 4,
  COPULA_DOUBLE_T = 5
};
enum CopulaRecoveryKey { COPULA_RECOVERY_CONSTANT = 1, COPULA_RECOVERY_UNIFORM = 2 };
enum CopulaIntensityKey { COPULA_INTENSITY_FILE = 0, COPULA_INTENSITY_HOMOGENEOUS = 1 };

// The plain inputs of one pricing.
struct CdoPricingInputs {
  int n = 0;                             // number of names
  std::vector<double> nominals;          // one per name
  std::vector<double> intensities;       // one per name
  std::vector<double> curve_t, curve_r;  // integrated rate R(t) at the curve points
  std::vector<double> dates;             // payment dates k / f, k = 1..D
  int m = 0;                             // number of tranches
  const double *tranches = nullptr;      // the m + 1 attachment points (the option's)
  std::vector<int> method_params;        // the method's parameters, then the loss-grid steps
  int homogeneous = 0;                   // 1: nominals, intensities and recovery homogeneous
  int recovery_key = 0;                  // key of "Recovery type"
  std::vector<double> recovery;          // [R] or [a, b]
  int copula_key = 0;                    // key of "Copula"
  std::vector<double> copula_params;     // the member's "Copula Parameters"
};

// The recovery arguments of the "Recovery type" parameter: [R] for the
// constant recovery, [a, b] for the uniform one, empty for any other key.
std::vector<double> get_t_recovery_arg(const VAR *recovery_type);

// Reads the option's and the model's parameters into in and resizes the
// method's three result vectors to one entry per tranche. Returns 0, or an
// error index after a message naming the refused input: a nominal or
// intensity file that cannot be read or holds fewer than n usable values, a
// maturity shorter than one coupon period, a tranche vector that is not
// increasing, copula or recovery parameters outside their model, a method
// parameter below 1. Generator 0 is reset at the end.
int quorvel_interf_price_cdo(const VAR *opt, const VAR *mod, PricingMethod *met,
                             CdoPricingInputs *in);

// Prices the in.m tranches of the CDO on the in.n names of in for the method
// code and writes spreads (basis points), default legs and payment legs (m
// entries each). Returns 0, MEMORY_ALLOCATION_FAILURE when the working storage does
// not fit the memory budget, COMPUTATION_FAILED when the copula cannot be
// built or its probabilities fail, or UNTREATED_CASE after "Unknown method"
// for a code without a loss computation.
int price_cdo(const CdoPricingInputs &in, int code, double *spreads, double *dlegs, double *plegs);

// The time grid of the analytic methods: the start 0 (a point of its own,
// spacing 0), then every payment period, from 0 to the first date and
// between consecutive dates, split into k equal steps; kD + 1 points for D
// dates. The losses of the first period are thereby discounted and accrued
// within it, as those of every other period. Null when k < 1 or there is no
// date.
loss_grid *cdo_time_grid(const loss_grid *dates, int k);

// Per time grid point, a distribution: n + 1 probabilities of the number of
// defaults, or one probability mass per loss-grid point.
using CdoDistribution = std::vector<std::vector<double>>;

// Laurent-Gregory loss builders; the "1" variants are for the two-factor
// Student copula (factor pair (a, b) at index a + b c).
CdoDistribution lg_numdef(const CDO *cdo, const copula *cop, const loss_grid *t,
                          const cond_prob *cp);
CdoDistribution lg_numdef1(const CDO *cdo, const copula *cop, const loss_grid *t,
                           const cond_prob *cp);
CdoDistribution lg_losses(const CDO *cdo, const copula *cop, const loss_grid *t, const loss_grid *L,
                          const cond_prob *cp);
CdoDistribution lg_losses1(const CDO *cdo, const copula *cop, const loss_grid *t,
                           const loss_grid *L, const cond_prob *cp);

// Steps of the loss grid from no loss to top for the Fourier builders: the
// given steps when every name's loss given default lies on that grid (a
// constant recovery and nominals that are whole multiples of the step);
// otherwise a grid refined up to 20 times, within twice the work of the
// given grid, so that the loss laws placed on it keep their spread.
int lg_loss_steps(const CDO *cdo, double top, int steps);

// A factor point of the quadrature: its column in the conditional
// probabilities and its weight. One-factor copula: point v with weight w_v.
// Two-factor copula: the pair of normal point a and mixing point b at index
// a + b c, with weight w_a w_(c+b).
struct FactorPoint {
  int index;
  double weight;
};
std::vector<FactorPoint> cdo_factor_grid(const copula *cop, bool two_factor);

// Reads the inputs of a compute function (quorvel_interf_price_cdo) inside
// the compute guard: 0 or an error index.
int cdo_prepare_inputs(void *Opt, void *Mod, PricingMethod *met, CdoPricingInputs *in);

// Mass of a name's loss law at a loss-grid point.
struct GridMass {
  int point;
  double mass;
};
// The loss given default of name c placed on the loss grid L (steps of h
// from 0): a loss between two grid points is split between them in
// proportion to its distance from each, which keeps its mean. A constant
// recovery gives one loss, a uniform recovery on [a, b] spreads the split
// over the losses between N (1 - b) and N (1 - a). Empty for another
// recovery law.
std::vector<GridMass> cdo_grid_loss_law(const company *c, const loss_grid *L);

// Hull-White loss builders; the "1" variants are for the two-factor Student
// copula. They write no file: a pricing leaves the working directory as it
// found it.
CdoDistribution hw_numdef(const CDO *cdo, const copula *cop, const loss_grid *t,
                          const cond_prob *cp);
CdoDistribution hw_numdef1(const CDO *cdo, const copula *cop, const loss_grid *t,
                           const cond_prob *cp);
CdoDistribution hw_losses_h(const CDO *cdo, const copula *cop, const loss_grid *t,
                            const loss_grid *L, const cond_prob *cp);
CdoDistribution hw_losses_h1(const CDO *cdo, const copula *cop, const loss_grid *t,
                             const loss_grid *L, const cond_prob *cp);
// Bucketing builders for names with unequal losses: per date, buckets of the
// loss grid with a probability and a mean loss each; the recoveries are
// drawn from the names' samplers. Nothing in the pricing calls them.
CdoDistribution hw_losses_nh(const CDO *cdo, const copula *cop, int n_dates, const loss_grid *L,
                             const cond_prob *cp);
CdoDistribution hw_losses_nh1(const CDO *cdo, const copula *cop, int n_dates, const loss_grid *L,
                              const cond_prob *cp);
CdoDistribution hw_losses_nh2(const CDO *cdo, const copula *cop, int n_dates, const loss_grid *L,
                              const cond_prob *cp);

// Saddle-point method: saddle points [tranche][grid point][factor point] of
// the equity tranches [0, a_(j+1)] below the first name's largest loss, the
// approximations V[tranche][grid point] of E[(a_(j+1) - L(t))^+], and the
// m tranche legs from them.
using SaddlePoints = std::vector<std::vector<std::vector<double>>>;
SaddlePoints Uoptimal(const CDO *cdo, const copula *cop, const loss_grid *t, const cond_prob *cp);
std::vector<std::vector<double>> saddlepoint(const CDO *cdo, const copula *cop, const loss_grid *t,
                                             const cond_prob *cp, const SaddlePoints &u);
// Each returns the m legs, or an empty vector when its exact loss law cannot
// be built.
std::vector<double> default_leg_sadd(const CDO *cdo, const step_fun *R, const loss_grid *t,
                                     const std::vector<std::vector<double>> &V, const copula *cop);
std::vector<double> payment_leg_sadd(const CDO *cdo, const step_fun *R, const loss_grid *t,
                                     const std::vector<std::vector<double>> &V, const copula *cop);

// Monte Carlo legs: the mean over n_paths paths of a one-path function,
// which fills one value per tranche from the path's defaults (name indices
// and times, sorted by time, count returned by the path draw). 0, or -1
// after a message when the copula's distribution function fails.
using CdoOnePath = int (*)(const CDO *cdo, copula *cop, const step_fun *R, int *names,
                           double *times, double *legs);
int mc_generic_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, CdoOnePath one,
                   double *legs);
int mc_default_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                       double *legs);
int mc_payment_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                       double *legs);
int mc_default_vc_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                          double *legs);
int mc_payment_vc_one_leg(const CDO *cdo, copula *cop, const step_fun *R, int *names, double *times,
                          double *legs);
int mc_default_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs);
int mc_payment_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs);
int mc_default_vc_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs);
int mc_payment_vc_leg(const CDO *cdo, copula *cop, const step_fun *R, long n_paths, double *legs);

// Stein method. The portfolio size, the flat rate and the homogeneous
// intensity that the homogeneous approximation reads, passed along.
struct SteinPortfolio {
  double n;          // number of names
  double r;          // interest rate
  double intensity;  // the names' default intensity (homogeneous portfolio)
};
// Conditional default probabilities [factor point k, name i, time j], t_j =
// j T / (N D); factor pair (i, j) of the two-factor copula at index i c + j.
struct SteinTable {
  int Q = 0, n = 0, times = 0;
  std::vector<double> p;
  double &at(int k, int i, int j) { return p[(static_cast<std::size_t>(k) * n + i) * times + j]; }
  double at(int k, int i, int j) const {
    return p[(static_cast<std::size_t>(k) * n + i) * times + j];
  }
};
// E[(L(t) - K)^+] of the homogeneous portfolio with recovery R; *status is
// set to an error index when the copula's probabilities fail.
double esperance_homo(const SteinPortfolio &pf, const copula *cop, double R, double K, double t,
                      int *status);
// Its value at one factor point of conditional default probability q: a
// Gaussian approximation with its third-order correction when at least 10
// defaults and 10 survivors are expected, otherwise a Poisson approximation
// of the rarer of the two counts, with its first-order correction when
// correct is set.
double esperance_V(const SteinPortfolio &pf, double R, double K, bool correct, double q);
// Fills the table for the n names' intensities; 0 or an error index.
int for_pr_Hmat(const copula *cop, int N, int D, int n, const double *intensity, SteinTable *table,
                double T);
// Conditional E[(L(t_j) - K)^+] at factor point k (mean, variance and third
// cumulant of the conditional loss), and its factor average.
double esperance_aux(double K, int k, int j, int n, const double *nominal, const double *recovery,
                     const SteinTable &table);
double esperance(const copula *cop, int j, int n, const double *nominal, const double *recovery,
                 const SteinTable &table, double K);

// The fewest names the Stein method prices.
constexpr int COPULA_STEIN_MIN_NAMES = 10;

// Runs price_cdo on the prepared inputs with the method code and checks
// that every result is finite: the step every compute function but Stein's
// ends with.
int cdo_price_inputs(const CdoPricingInputs &in, int code, PricingMethod *met);

// The method records, in menu order.
extern PricingMethod COPULA_STDNDc_Stein;
extern PricingMethod COPULA_STDNDc_LaurentGregory;
extern PricingMethod COPULA_STDNDc_HullWhite;
extern PricingMethod COPULA_STDNDc_MonteCarlo;
extern PricingMethod COPULA_STDNDc_Saddlepoint;

#endif
