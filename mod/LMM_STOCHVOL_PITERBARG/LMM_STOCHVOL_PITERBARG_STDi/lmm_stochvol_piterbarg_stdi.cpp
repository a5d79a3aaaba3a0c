// The pricing record LMM_STOCHVOL_PITERBARG_STDi: its method table in menu
// order, its date check, and the pricer that the methods and the exported
// entry points share.
#include "mod/LMM_STOCHVOL_PITERBARG/LMM_STOCHVOL_PITERBARG_STDi/lmm_stochvol_piterbarg_stdi.h"
#include "common/param_binder.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/libor_fourier/lmm_piterbarg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

// The largest volatility the Fourier pricing of the approximation resolves:
// above it (100, that is 10 000 % a year) the integral loses the option's
// value and returns about 0 where the price tends to its upper bound.
constexpr double kMaxVolatility = 100.0;

// The least and the greatest value of g(s) = (a s + b) e^(-c s) + d over
// 0 <= s <= H.
void function_range(const double v[4], double H, double *lo, double *hi) {
  const double a = v[0], b = v[1], c = v[2], d = v[3];
  auto g = [&](double s) { return (a * s + b) * std::exp(-c * s) + d; };
  *lo = std::fmin(g(0.0), g(H));
  *hi = std::fmax(g(0.0), g(H));
  // The one turning point of (a s + b) e^(-c s): s = 1/c - b/a.
  if (a != 0.0 && c != 0.0) {
    const double s = 1.0 / c - b / a;
    if (s > 0.0 && s < H) {
      *lo = std::fmin(*lo, g(s));
      *hi = std::fmax(*hi, g(s));
    }
  }
}

}  // namespace

int lmm_pit_volatility_range(const double vol[4], double H) {
  if (!(H >= 0.0)) return 0;  // the dates' own checks refuse it
  double lo = 0.0, hi = 0.0;
  function_range(vol, H, &lo, &hi);
  if (lo >= 0.0 && hi <= kMaxVolatility) return 0;
  Fprintf(2,
          "The volatility (a s + b) exp(-c s) + d with a = %g, b = %g, c = %g, d = %g ranges from "
          "%g to %g over the times s to a reset date, 0 to %g: it must lie between 0 and %g!\n",
          vol[0], vol[1], vol[2], vol[3], lo, hi, H, kMaxVolatility);
  return COMPUTATION_FAILED;
}

int LMM_STOCHVOL_PITERBARG_STDi_ChkMix(Option *opt, Model *mod) {
  int bad = rate_stdi_chkmix(opt, mod, RATE_CHK_SWAPTIONS | RATE_CHK_CAPS_FLOORS);
  const VAR *p = mod->ModelParams;
  const double vol[4] = {kLmmPitVolA(p), kLmmPitVolB(p),
                         kLmmPitVolC(p), kLmmPitVolD(p)};
  const double H =
      kStdiContractMaturity(opt->OptionParams) - kLmmPitCurrentDate(p);
  if (lmm_pit_volatility_range(vol, H) != 0) bad++;
  return bad;
}

namespace {

// The structure of one computation with its two parameter matrices.
struct PitWork {
  KovaMat *skews = nullptr, *vols = nullptr;
  LmmPiterbarg *model = nullptr;
  PitWork() = default;
  PitWork(const PitWork &) = delete;
  PitWork &operator=(const PitWork &) = delete;
  ~PitWork() {
    FreeLmmPiterbarg(&model);
    kova_mat_free(&skews);
    kova_mat_free(&vols);
  }
};

}  // namespace

int lmm_pit_price(const LmmPitInputs &in, double *price) {
  const LmmPitProduct product = in.product;
  const int curve_key = in.curve_key, side = in.side, averaging = in.averaging;
  char *curve_file = in.curve_file;
  const double flat_rate = in.flat_rate, speed = in.speed, var_vol = in.var_vol, T0 = in.T0,
               TN = in.TN, delta = in.delta, K = in.K, N = in.N;
  const double *skew = in.skew;
  const double *vol = in.vol;
  if (side != 1 && side != -1) {
    Fprintf(0, "LIBOR stochastic volatility: the side must be +1 or -1 (%d given)\n", side);
    return COMPUTATION_FAILED;
  }
  if (averaging != 0 && averaging != 1) {
    Fprintf(0, "LIBOR stochastic volatility: the averaging key must be 0 or 1 (%d given)\n",
            averaging);
    return COMPUTATION_FAILED;
  }
  if (curve_key != 0 && curve_file == nullptr) return UNABLE_TO_OPEN_FILE;
  if (int err = lmm_pit_volatility_range(vol, TN)) return err;
  PitWork w;
  w.skews = kova_mat_create_from_ptr(4, 1, skew);
  w.vols = kova_mat_create_from_ptr(4, 1, vol);
  int status = 0;
  w.model = SetLmmPiterbarg(curve_key != 0 ? 1 : 0, curve_file, 1, w.skews, w.vols, flat_rate,
                            delta, TN, speed, var_vol, &status);
  if (w.model == nullptr) return status != 0 ? status : COMPUTATION_FAILED;
  // Beyond its last maturity a curve file is extended linearly in price,
  // which reaches 0 some way out: no price comes from such a curve.
  if (!(BondPrice(w.model->zc, TN) > 0.0)) {
    Fprintf(0,
            "LIBOR stochastic volatility: the curve's zero-coupon price at %g is not positive "
            "(beyond the curve file's last maturity)\n",
            TN);
    return COMPUTATION_FAILED;
  }
  *price = product == LMMPIT_SWAPTION ? cf_lmm_stochvol_piterbarg_swpt(w.model, side, averaging, T0,
                                                                       TN, delta, K, N, &status)
                                      : cf_lmm_stochvol_piterbarg_capfloor(
                                            w.model, side, averaging, T0, TN, delta, K, N, &status);
  if (status != 0) return status;
  return quorvel_finite({*price});
}

int func_quorvel_swaption(const LmmPitInputs &in, double *result) {
  LmmPitInputs product = in;
  product.product = LMMPIT_SWAPTION;
  return quorvel_guard([&] { return lmm_pit_price(product, result); });
}

int func_quorvel_capfloor(const LmmPitInputs &in, double *result) {
  LmmPitInputs product = in;
  product.product = LMMPIT_CAPFLOOR;
  return quorvel_guard([&] { return lmm_pit_price(product, result); });
}

int lmm_pit_compute(LmmPitProduct product, void *Opt, void *Mod, PricingMethod *met) {
  const VAR *p = static_cast<const VAR *>(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const NumFunc_1 *payoff = kStdiPayoff(Opt);
  // Only the payoff tells the side: the call is the receiver swaption or the
  // floor.
  const int side = (payoff != nullptr && payoff->Compute == Call) ? -1 : 1;
  const double t0 = kLmmPitCurrentDate(p);
  const double T0 = (product == LMMPIT_SWAPTION ? in.T : in.F) - t0;
  const LmmPitInputs pit{product,
                         kLmmPitInitialYieldCurve(p),
                         LMM_STOCHVOL_PITERBARG_GetCurve(p),
                         side,
                         kLmmPitAveraging(met->Par),
                         LMM_STOCHVOL_PITERBARG_GetYield(p),
                         kLmmPitVarSpeed(p),
                         kLmmPitVarVolatility(p),
                         {kLmmPitSkewA(p), kLmmPitSkewB(p),
                          kLmmPitSkewC(p), kLmmPitSkewD(p)},
                         {kLmmPitVolA(p), kLmmPitVolB(p),
                          kLmmPitVolC(p), kLmmPitVolD(p)},
                         T0,
                         in.S - t0,
                         in.delta,
                         in.X,
                         in.N};
  double &price = kResPrice(met->Res);
  return quorvel_guard([&] { return lmm_pit_price(pit, &price); });
}

PricingMethod *LMM_STOCHVOL_PITERBARG_STDi_methods[] = {
    &LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit,
    &LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit, nullptr};

DynamicTest *LMM_STOCHVOL_PITERBARG_STDi_tests[] = {nullptr};

Pricing LMM_STOCHVOL_PITERBARG_STDi_pricing = {
    "LMM_STOCHVOL_PITERBARG_STDi", LMM_STOCHVOL_PITERBARG_STDi_methods,
    LMM_STOCHVOL_PITERBARG_STDi_tests, LMM_STOCHVOL_PITERBARG_STDi_ChkMix};
