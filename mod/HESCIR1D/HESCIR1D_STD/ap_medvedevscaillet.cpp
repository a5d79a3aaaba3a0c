// European and American put by the short-maturity expansion of the value of
// a strategy that exercises when the spot first falls to a level below the
// spot. A level B is measured on the scale of the moneyness,
// x = ln(K/B)/(y0 sqrt(T)), and the value of its strategy is a polynomial of
// degree five in sqrt(T) whose coefficients hold the normal distribution
// function and density at theta0 = ln(K/S)/(y0 sqrt(T)) and, through the
// iterated integrals of the normal distribution function, at x. The American
// put is the best strategy found by a search that moves the level downward
// from the spot; the European put is the strategy whose level is out of reach.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/HESCIR1D/HESCIR1D_STD/hescir1d_std.h"

namespace {

// The scaled level that stands for "never exercised".
constexpr double kUnreachableLevel = 10000.0;
// The search's step sizes, coarse to fine, and its cap of moves per step.
constexpr double kSteps[] = {1.0, 0.1, 0.01, 0.001};
constexpr int kMaxMoves = 1001;
// Relative spot bump of the delta.
constexpr double kDeltaBump = 0.0001;

// Local coefficients of the factors at (y0, r0): the volatility Y = sqrt(V)
// has dY = muY(Y) dt + sigY dW_V, the rate dr = mur(r) dt + sr(r) dW_r;
// muY1, muY2 are derivatives of muY, mur1 of mur and sr1, sr2 of sr.
struct ExpansionCoefficients {
  double r0, theta0, sigY, muY, muY1, muY2, mur, mur1, sr, sr1, sr2;
};

// Value P(x) of the strategy that exercises at the scaled level x. The
// correlations come from m: rho_vol is the spot's with the volatility
// factor, rho_rate with the short rate, rho_rv that of the rate with the
// volatility factor.
void price_barrier_put(double *out, double x, double K, double T, double y0,
                       const Hescir1dInputs &m, const ExpansionCoefficients &cf) {
  const double rho_vol = m.rho_SV, rho_rate = m.rho_Sr, rho_rv = m.rho_rV;
  const double Nx = cdf_nor(x), nx = kova_normal_density(x);
  // n! times the n-fold integral of the normal distribution function at x.
  const double x2 = x * x, x3 = x2 * x, x4 = x3 * x;
  const double H1 = x * Nx + nx;
  const double H2 = (x2 + 1.0) * Nx + x * nx;
  const double H3 = (x3 + 3.0 * x) * Nx + (x2 + 2.0) * nx;
  const double H4 = (x4 + 6.0 * x2 + 3.0) * Nx + (x3 + 5.0 * x) * nx;
  const double H5 = (x4 * x + 10.0 * x3 + 15.0 * x) * Nx + (x4 + 9.0 * x2 + 8.0) * nx;
  const double theta = cf.theta0, y = y0, r = cf.r0, sigY = cf.sigY;
  const double rhoY = rho_vol, rhoR = rho_rate, rhoYR = rho_rv;
  const double muY0 = cf.muY, muY1 = cf.muY1, muY2 = cf.muY2, mur0 = cf.mur, mur1 = cf.mur1;
  const double sr0 = cf.sr, sr1 = cf.sr1, sr2 = cf.sr2;
  double c[10];
#include "mod/HESCIR1D/HESCIR1D_STD/ms_expansion_coefficients.inc"
  const double Nt = cdf_nor(theta), nt = kova_normal_density(theta), sT = std::sqrt(T);
  double value = 0.0, power = 1.0;
  for (int k = 0; k < 5; k++) {
    power *= sT;
    value += power * (c[2 * k] * Nt + c[2 * k + 1] * nt);
  }
  *out = value;
}

// Result of one boundary search.
struct AmericanPutSearch {
  double american, european, premium, level;
};

// The search at spot S for the strike K and maturity T, with the model
// values of m (its spot and variance aside: y0 is the current volatility).
void pricing_american_put_three_factor_model(AmericanPutSearch *res, const Hescir1dInputs &m,
                                             double S, double K, double T, double y0) {
  const double r0 = m.r0, kappa_v = m.kappa_v, theta_v = m.theta_v, sigma_v = m.sigma_v,
               kappa_r = m.kappa_r, theta_r = m.theta_r, sigma_r = m.sigma_r;
  ExpansionCoefficients cf;
  cf.r0 = r0;
  cf.theta0 = std::log(K / S) / (y0 * std::sqrt(T));
  cf.sigY = sigma_v / 2.0;
  const double V0 = y0 * y0, c = kappa_v * theta_v - sigma_v * sigma_v / 4.0;
  cf.muY = (kappa_v * (theta_v - V0) - sigma_v * sigma_v / 4.0) / (2.0 * y0);
  cf.muY1 = -c / (2.0 * V0) - kappa_v / 2.0;
  cf.muY2 = c / (y0 * V0);
  cf.mur = kappa_r * (theta_r - r0);
  cf.mur1 = -kappa_r;
  cf.sr = sigma_r * std::sqrt(r0);
  // Without rate volatility the rate's diffusion vanishes with all its
  // derivatives, whatever r0.
  cf.sr1 = sigma_r == 0.0 ? 0.0 : sigma_r / (2.0 * std::sqrt(r0));
  // The second derivative of the rate's diffusion is left out.
  cf.sr2 = 0.0;
  // The spot-variance correlation goes with the volatility factor, the
  // spot-rate correlation with the rate.
  const auto P = [&](double x) {
    double v;
    price_barrier_put(&v, x, K, T, y0, m, cf);
    return v;
  };
  double x = cf.theta0, best = K - S;
  for (double h : kSteps) {
    for (int moves = 0; moves < kMaxMoves; moves++) {
      const double v = P(x + h);
      if (!(v > best)) break;
      x += h;
      best = v;
    }
  }
  res->american = best;
  res->european = P(kUnreachableLevel);
  res->premium = best - res->european;
  res->level = x;
}

}  // namespace

int ApMedvedevScaillet(int american, NumFunc_1 *payoff, const Hescir1dInputs &m, double T,
                       double *price, double *delta) {
  const double S = m.S0, r0 = m.r0, sigma_r = m.sigma_r, V0 = m.V0;
  // The expansion divides by the volatility and by sqrt(r0) (when the rate
  // moves) and takes the logarithm of the spot.
  if (!(V0 > 0.0) || !(S > 0.0) || !(T > 0.0) || (sigma_r != 0.0 && !(r0 > 0.0))) {
    Fprintf(0,
            "\"Current Variance\", \"Spot\" and \"Current Interest Rate\" (when the rate "
            "moves) must be positive\n");
    return UNTREATED_CASE;
  }
  const double K = kStdPayoffStrike(payoff->Par), y0 = std::sqrt(V0);
  const auto search = [&](double spot) {
    AmericanPutSearch res;
    pricing_american_put_three_factor_model(&res, m, spot, K, T, y0);
    return res;
  };
  const AmericanPutSearch base = search(S), bumped = search((1.0 + kDeltaBump) * S);
  // Both prices are checked: a non-finite European value means the
  // expansion broke down, even when the American search kept K - S.
  if (const int err =
          quorvel_finite({base.american, base.european, bumped.american, bumped.european}))
    return err;
  const double P0 = american ? base.american : base.european;
  const double P1 = american ? bumped.american : bumped.european;
  *price = P0;
  *delta = (P1 - P0) / (kDeltaBump * S);
  return 0;
}

int CALC_HESCIR1D_STD_AP_MedvedevScaillet(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hescir1dInputs m = hescir1d_model_inputs(Mod);
  return ApMedvedevScaillet(kStdExercise(opt), kStdPayoff(opt), m,
                            kStdMaturity(opt) - m.t0,
                            &kResPrice(met->Res),
                            &kResDelta(met->Res));
}

static constexpr QuorvelAccepts HESCIR1D_STD_AP_MedvedevScaillet_accepts =
    quorvel_accepts({"PutAmer", "PutEuro"});

PricingMethod HESCIR1D_STD_AP_MedvedevScaillet = quorvel_method(
    "AP_MedvedevScaillet", quorvel_no_params, CALC_HESCIR1D_STD_AP_MedvedevScaillet,
    quorvel_price_delta, quorvel_chk_accepts<HESCIR1D_STD_AP_MedvedevScaillet_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
