// The pricing COPULA_STDNDc: CDO tranches under the factor-copula model.
//
// Every method reports, per tranche, the fair running spread in basis points
// ("Price(bp)" = 10000 D_leg / P_leg), the protection leg "D_leg" and the
// premium leg "P_leg" of a unit running spread, as vectors with one entry
// per tranche. The analytic methods share one driver: quorvel_interf_price_cdo
// turns the option's and the model's parameters into plain inputs, and
// price_cdo builds the portfolio, the copula and the discount curve, runs the
// loss computation of a method code and writes the legs.
#ifndef QUORVEL_MOD_COPULA_STDNDC_H
#define QUORVEL_MOD_COPULA_STDNDC_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/cdo/cdo.h"
#include "common/math/cdo/copula.h"
#include "common/record_builder.h"

extern Pricing COPULA_STDNDc_pricing;
extern PricingMethod *COPULA_STDNDc_methods[];
extern DynamicTest *COPULA_STDNDc_tests[];

// The model and the option are always consistent: returns 0.
int COPULA_STDNDc_ChkMix(Option *opt, Model *mod);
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

// The parameters of the Laurent-Gregory method.
enum CopulaLgParam { COPULA_LG_SUBDIVISIONS = 0 };
inline constexpr QuorvelVarList COPULA_LG_PARAMS =
    quorvel_list({quorvel_int_var("N subdvisions", QUORVEL_INTEGERTYPE, 4)});

// Method codes of price_cdo (the loss computation that runs).
enum CdoMethodCode {
  CDO_LG_HOMOGENEOUS = 0,     // number of defaults by the name-by-name recursion
  CDO_LG_NONHOMOGENEOUS = 1,  // loss distribution by Fourier inversion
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

// Prices the m tranches of the CDO on the n names for the method code and
// writes spreads (basis points), default legs and payment legs (m entries
// each). Returns 0, MEMORY_ALLOCATION_FAILURE when the working storage does
// not fit the memory budget, COMPUTATION_FAILED when the copula cannot be
// built or its probabilities fail, or UNTREATED_CASE after "Unknown method"
// for a code without a loss computation.
int price_cdo(int n, const double *nominals, int n_dates, const double *dates, int n_points,
              const double *tranches, const double *intensities, int n_curve, const double *curve_t,
              const double *curve_r, int recovery_key, const double *recovery, int copula_key,
              const double *copula_params, int code, const int *method_params, double *spreads,
              double *dlegs, double *plegs);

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

// The method records, in menu order.
extern PricingMethod COPULA_STDNDc_LaurentGregory;

#endif
