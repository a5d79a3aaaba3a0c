// Call on the realised variance RV = (1/T) sum X_k^2 of the daily
// log-returns X_k (252 a year) by inversion of the Laplace transform of RV
// along Re z = 1. The transform of one squared return comes from the
// daily characteristic function through the Gaussian mixture
//   E[exp(-z X^2/T)] = E_Y[Phi(i s Y)],  s = sqrt(2 z/T),  Y ~ N(0, 1),
// integrated over |Y| <= 5 by composite Simpson with 500 subintervals; RV
// sums 252 T independent returns. The put
//   E[(K_var - RV)^+] = (1/pi) int_0^100 Re(e^(K_var z) L(z)/z^2) du,
// z = 1 + i u, takes 400 Simpson subintervals, and the call follows by
// parity, call = E[RV] - K_var + put.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_quadrature.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

using cplx = std::complex<double>;

constexpr char kHelp[] = "ap_kellerressel";

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price in 10000 variance points")});
constexpr auto kResultPrice =
    quorvel_param<double>(kResults, RES_PRICE, "Price in 10000 variance points");

constexpr int kObservations = 252;
constexpr int kInnerSteps = 500;
constexpr int kOuterSteps = 400;
constexpr double kGaussRange = 5.0;
constexpr double kOuterRange = 100.0;

struct KrParams {
  Ts1dDailyLaw law;
  double T;
  int observations;
  double K_var;
};

// E[exp(-z X^2/T)] for one daily return X, z = 1 + i u.
cplx daily_squared_laplace(const KrParams &p, cplx z) {
  const cplx s = std::sqrt(2.0 * z / p.T);
  const double h = 2.0 * kGaussRange / kInnerSteps;
  cplx sum = 0.0;
  for (int k = 0; k <= kInnerSteps; k++) {
    const double y = -kGaussRange + k * h;
    const double w = (k == 0 || k == kInnerSteps) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
    const cplx Phi = std::exp(p.law.psi(cplx(0.0, 1.0) * s * y) / double(p.observations));
    sum += w * Phi * std::exp(-0.5 * y * y);
  }
  return sum * (h / 3.0) / 2.5066282746310002;
}

double P1TSL(double u, void *params) {
  const KrParams &p = *static_cast<const KrParams *>(params);
  const cplx z(1.0, u);
  const cplx L = std::pow(daily_squared_laplace(p, z), p.observations * p.T);
  return (std::exp(p.K_var * z) * L / (z * z)).real() / M_PI;
}

}  // namespace

int CALC_TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  if (int err = ts1d_vol_inputs(Opt, Mod, true, "AP_KELLERRESSEL", &in)) return err;
  KrParams p;
  p.law = ts1d_daily_law(in.m);
  p.T = in.T;
  p.observations = kObservations;
  p.K_var = in.K * in.K / 10000.0;
  const double m = p.law.mean(), v = p.law.variance();
  const double expected_rv = v + m * m / kObservations;
  KovaFunc F = {P1TSL, &p};
  const double put = kova_integration(&F, 0.0, kOuterRange, kOuterSteps, "simpson");
  const double y = std::exp(-in.m.r * in.T) * (expected_rv - p.K_var + put);
  const double price = y > 0.0 ? 100.0 * std::sqrt(y) : 0.0;
  kResultPrice(met->Res) = price;
  return quorvel_finite({put, price});
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL_accepts =
    quorvel_accepts({"CallRealVarEuro"});

PricingMethod TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL =
    quorvel_method("AP_KELLERRESSEL", quorvel_no_params, CALC_TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL,
                   kResults, quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL_accepts>,
                   CHK_ok, quorvel_method_init_help<quorvel_no_params, kHelp>);
