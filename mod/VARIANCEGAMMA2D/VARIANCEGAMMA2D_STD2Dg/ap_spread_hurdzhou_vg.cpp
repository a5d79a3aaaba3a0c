// Spread option under the two-asset Variance Gamma model: the
// two-dimensional Fourier sum of Hurd and Zhou on a fixed 256 x 256 grid
// shifted into the strip where the payoff's transform exists. Each asset's
// log-price is its spot's, plus the martingale drift, plus a common and an
// own difference of gamma variables (shapes alpha lambda T and
// (1 - alpha) lambda T, rates a+ and a-).
#include <cmath>
#include <complex>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_complex.h"
#include "kova/kova_specfun.h"
#include "mod/VARIANCEGAMMA2D/VARIANCEGAMMA2D_STD2Dg/variancegamma2d_std2dg.h"
#include "common/method_accepts.h"

namespace {

using cplx = std::complex<double>;

enum Result { RES_PRICE_ = 0, RES_DELTA1 = 1, RES_DELTA2 = 2, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta1"), quorvel_result("Delta2")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE_, "Price");
constexpr auto kResultDelta1 = quorvel_param<double>(kResults, RES_DELTA1, "Delta1");
constexpr auto kResultDelta2 = quorvel_param<double>(kResults, RES_DELTA2, "Delta2");
static_assert(kResults.n == NRES);

cplx gamma(cplx z) {
  const dcomplex g = Ctgamma(Complex(z.real(), z.imag()));
  return {g.r, g.i};
}

constexpr int kGrid = 256;
constexpr double kStep = 0.3125;
constexpr double kLow = -40.0;
constexpr double kShift1 = -5.0;  // imaginary part of u1
constexpr double kShift2 = 3.0;   // imaginary part of u2
// The factor of the tiny strike that stands for a zero strike.
constexpr double kTinyStrike = 1e-5;
// Largest exponent of the damping factor priced: 7.8 at the defaults, 21.6
// for a zero strike; at 25 the price holds 1e-6 of the spot, at 31 it is
// off by 0.2.
constexpr double kMaxGrowth = 25.0;

// E[e^(i u (G+ - G-))] for gamma variables of shape t and rates a+, a-:
// (1 - i u/a+)^(-t) (1 + i u/a-)^(-t). Each factor has a positive real part
// on the grid's lines, so its principal power is the continuous one.
cplx gamma_difference_cf(cplx u, double t, double a_plus, double a_minus) {
  const cplx I(0.0, 1.0);
  return std::pow(1.0 - I * u / a_plus, -t) * std::pow(1.0 + I * u / a_minus, -t);
}

// The sum for strike 1.
void unit_strike(const Vg2dModelInputs &m, double T, double *price, double *delta1,
                 double *delta2) {
  const double S1 = m.S1, S2 = m.S2, r = m.r, a_minus = m.a_minus, a_plus = m.a_plus,
               alpha = m.alpha, lambda = m.lambda;
  const cplx I(0.0, 1.0);
  const double common = alpha * lambda * T, own = (1.0 - alpha) * lambda * T;
  // The payoff transform Gamma(i(u1 + u2) - 1) Gamma(-i u2) / Gamma(i u1 + 1)
  // and the common factor depend on i + j, the own factors on i and j alone:
  // all are tabulated.
  std::vector<cplx> g_sum(2 * kGrid - 1), g_u2(kGrid), g_u1(kGrid);
  for (int k = 0; k < 2 * kGrid - 1; k++) {
    const cplx w(2 * kLow + kStep * k, kShift1 + kShift2);
    g_sum[k] = gamma(I * w - 1.0) * gamma_difference_cf(w, common, a_plus, a_minus);
  }
  // Each log-price moves by the martingale drift (r + lambda log((1 - 1/a+)
  // (1 + 1/a-))) T besides its gamma differences, so that E[S_i(T)] is the
  // forward S_i e^(r T): E[exp(G+ - G-)] = ((1 - 1/a+)(1 + 1/a-))^(-shape).
  const double drift = (r + lambda * std::log((1.0 - 1.0 / a_plus) * (1.0 + 1.0 / a_minus))) * T;
  const double x1 = std::log(S1) + drift, x2 = std::log(S2) + drift;
  for (int k = 0; k < kGrid; k++) {
    const cplx u1(kLow + kStep * k, kShift1), u2(kLow + kStep * k, kShift2);
    g_u1[k] =
        gamma_difference_cf(u1, own, a_plus, a_minus) * std::exp(I * u1 * x1) / gamma(I * u1 + 1.0);
    g_u2[k] =
        gamma(-I * u2) * gamma_difference_cf(u2, own, a_plus, a_minus) * std::exp(I * u2 * x2);
  }
  cplx sum(0), sum1(0), sum2(0);
  for (int i = 0; i < kGrid; i++) {
    const cplx iu1 = I * cplx(kLow + kStep * i, kShift1);
    for (int j = 0; j < kGrid; j++) {
      const cplx iu2 = I * cplx(kLow + kStep * j, kShift2);
      const cplx term = g_sum[i + j] * g_u1[i] * g_u2[j];
      sum += term;
      sum1 += iu1 * term;
      sum2 += iu2 * term;
    }
  }
  // e^(-r T) step^2 / (2 pi)^2
  const double c = std::exp(-r * T) * kStep * kStep / (4 * M_PI * M_PI);
  *price = c * sum.real();
  *delta1 = c * sum1.real() / S1;
  *delta2 = c * sum2.real() / S2;
}

}  // namespace

int Spread_HurdZhou_vgAn(const Vg2dModelInputs &m, double k, double T, double *price,
                         double *delta1, double *delta2) {
  const double S1 = m.S1, S2 = m.S2, r = m.r, a_minus = m.a_minus, a_plus = m.a_plus,
               alpha = m.alpha, lambda = m.lambda;
  if (!(a_plus > -kShift1) || !(a_minus > kShift2)) {
    Fprintf(0, "AP_Spread_HurdZhou_vg needs a+ > 5 and a- > 3\n");
    return COMPUTATION_FAILED;
  }
  if (!(lambda > 0) || !(T > 0) || !(S1 > 0) || !(S2 > 0) || !(alpha >= 0 && alpha <= 1)) {
    Fprintf(
        0, "AP_Spread_HurdZhou_vg needs positive spots, lambda and maturity and alpha in [0, 1]\n");
    return COMPUTATION_FAILED;
  }
  double p = 0, d1 = 0, d2 = 0;
  if (k < 0) {
    // The exchanged call of strike -k, by parity.
    double c, c1, c2;
    Vg2dModelInputs swapped = m;
    swapped.S1 = S2;
    swapped.S2 = S1;
    const int status = Spread_HurdZhou_vgAn(swapped, -k, T, &c, &c1, &c2);
    if (status != 0) return status;
    p = c - S2 + S1 - std::exp(-r * T) * k;
    d1 = c2 + 1.0;
    d2 = c1 - 1.0;
  } else if (k != 1) {
    // Homogeneity: k times the unit strike on the spots divided by k; the
    // deltas are unchanged. A zero strike stands for a tiny one.
    const double kk = k == 0 ? kTinyStrike * (S1 + S2) : k;
    Vg2dModelInputs scaled = m;
    scaled.S1 = S1 / kk;
    scaled.S2 = S2 / kk;
    const int status = Spread_HurdZhou_vgAn(scaled, 1.0, T, &p, &d1, &d2);
    if (status != 0) return status;
    p *= kk;
  } else {
    // The damped transform carries exp(-kShift1 x1 - kShift2 x2), x_i the
    // log of S_i over the strike plus the drift; the sum's rounding and the
    // images of the grid's period grow with it (a first spot of 1e12 priced
    // the spread at 8e46).
    const double drift = (r + lambda * std::log((1.0 - 1.0 / a_plus) * (1.0 + 1.0 / a_minus))) * T;
    const double growth = -kShift1 * (std::log(S1) + drift) - kShift2 * (std::log(S2) + drift);
    if (!(growth <= kMaxGrowth)) {
      Fprintf(0,
              "AP_Spread_HurdZhou_vg: the spots over the strike (%g and %g) make the damping "
              "factor exp(%g); it must be at most exp(%g), so the first spot must not be that "
              "far above the strike, nor the second that far below it\n",
              S1, S2, growth, kMaxGrowth);
      return COMPUTATION_FAILED;
    }
    unit_strike(m, T, &p, &d1, &d2);
  }
  *price = p;
  if (delta1 != nullptr) *delta1 = d1;
  if (delta2 != nullptr) *delta2 = d2;
  return quorvel_finite({p, d1, d2});
}

int CALC_VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Vg2dModelInputs m = vg2d_model_inputs(Mod);
  const NumFunc_2 *payoff = kStd2dgPayoff(opt);
  const double K = kStd2dgPayoffStrike(payoff->Par);
  const double T = kStd2dgMaturity(opt) - m.t0;
  double *price = &kResultPrice(met->Res);
  double *delta1 = &kResultDelta1(met->Res);
  double *delta2 = &kResultDelta2(met->Res);
  return quorvel_guard([&] {
    if (payoff->Compute == CallSpread2d)
      return Spread_HurdZhou_vgAn(m, K, T, price, delta1, delta2);
    // The put spread (K - S1 + S2)^+ by parity on the call of the same
    // strike: P = C - S1 + S2 + K e^(-r T).
    double c, c1, c2;
    const int status = Spread_HurdZhou_vgAn(m, K, T, &c, &c1, &c2);
    if (status != 0) return status;
    *price = c - m.S1 + m.S2 + K * std::exp(-m.r * T);
    *delta1 = c1 - 1.0;
    *delta2 = c2 + 1.0;
    return 0;
  });
}

static constexpr QuorvelAccepts VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg_accepts = quorvel_accepts({"CallSpread2dEuro", "PutSpread2dEuro"});

PricingMethod VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg = quorvel_method(
    "AP_Spread_HurdZhou_vg", quorvel_no_params, CALC_VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg,
    kResults, quorvel_chk_accepts<VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
