// The pricing LMM_STOCHVOL_PITERBARG_STDi: European swaptions, caps and floors
// under the LIBOR market model with skew and stochastic volatility, by
// averaging the skew and the volatility and one Fourier integral.
#ifndef QUORVEL_MOD_LMM_STOCHVOL_PITERBARG_LMM_STOCHVOL_PITERBARG_STDI_LMM_STOCHVOL_PITERBARG_STDI_H
#define QUORVEL_MOD_LMM_STOCHVOL_PITERBARG_LMM_STOCHVOL_PITERBARG_STDI_LMM_STOCHVOL_PITERBARG_STDI_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/LMM_STOCHVOL_PITERBARG/lmm_stochvol_piterbarg.h"

extern Pricing LMM_STOCHVOL_PITERBARG_STDi_pricing;
extern PricingMethod *LMM_STOCHVOL_PITERBARG_STDi_methods[];
extern DynamicTest *LMM_STOCHVOL_PITERBARG_STDi_tests[];
int LMM_STOCHVOL_PITERBARG_STDi_ChkMix(Option *opt, Model *mod);

// Positions of the methods' parameter.
enum LmmPitMethodParam { LMMPIT_AVERAGING = 0, LMMPIT_METHOD_NPAR = 1 };
inline constexpr QuorvelVarList lmm_pit_method_params =
    quorvel_list({quorvel_enum_var("Averaging Vol", &QuorvelEnumAveraging, 0)});
static_assert(lmm_pit_method_params.n == LMMPIT_METHOD_NPAR);
inline constexpr auto kLmmPitAveraging =
    quorvel_param<int>(lmm_pit_method_params, LMMPIT_AVERAGING, "Averaging Vol");

// Which product the shared pricer values.
enum LmmPitProduct { LMMPIT_SWAPTION = 0, LMMPIT_CAPFLOOR = 1 };

// lmm_pit_price writes to *price the price of the product of in: a
// swaption (side +1 payer, -1 receiver) or a cap or floor (side +1 cap, -1
// floor) from T0 to TN with reset period delta, strike K and nominal N: the
// curve (key 0 flat at flat_rate, key 1 the file), the
// variance's speed and volatility, the skew and volatility parameters a, b,
// c, d, and the averaging key (0 averaged volatility, 1 time-dependent).
// Returns 0 or an error index (a side other than +1 or -1, an averaging key
// other than 0 or 1, a curve or tenor the kit refuses).
struct LmmPitInputs {
  LmmPitProduct product = LMMPIT_SWAPTION;
  int curve_key = 0;
  char *curve_file = nullptr;
  int side = 1, averaging = 0;
  double flat_rate = 0, speed = 0, var_vol = 0;
  double skew[4] = {}, vol[4] = {};
  double T0 = 0, TN = 0, delta = 0, K = 0, N = 0;
};
int lmm_pit_price(const LmmPitInputs &in, double *price);

// 0 when every forward rate's volatility (a s + b) exp(-c s) + d, vol =
// {a, b, c, d}, lies between 0 and the largest the pricing resolves (100)
// at every time s to its reset from 0 to H; otherwise COMPUTATION_FAILED
// after a message.
int lmm_pit_volatility_range(const double vol[4], double H);

// Entry points for callers outside the catalogue: the same prices from plain
// values (in.product is set by the entry), stored at *result. Each returns 0
// or an error index.
int func_quorvel_swaption(const LmmPitInputs &in, double *result);
int func_quorvel_capfloor(const LmmPitInputs &in, double *result);

// The catalogue methods' computation on the option and model lists.
int lmm_pit_compute(LmmPitProduct product, void *Opt, void *Mod, PricingMethod *met);

// The method records, in menu order.
extern PricingMethod LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit;
extern PricingMethod LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit;

#endif
