// European call or put under the 4/2 model by Monte Carlo: the variance by
// the second-order scheme for the square-root process, the log-spot drift
// and its variance-correlated noise written exactly in the variance's
// increments, and the independent spot noise in a separate sub-step; each
// step's factor is divided by its conditional mean under the scheme, so the
// discounted spot is a martingale.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES4over2/HES4over2_STD/hes4over2_std.h"
#include "common/method_accepts.h"

namespace {

enum McParam { MC_ITERATIONS = 0, MC_STEPS = 1, MC_GENERATOR = 2, MC_CONFIDENCE = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 75000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kMcIterations = quorvel_param<long>(kParams, MC_ITERATIONS, "N iterations");
constexpr auto kMcSteps = quorvel_param<long>(kParams, MC_STEPS, "TimeStepNumber");
constexpr auto kMcGenerator = quorvel_param<int>(kParams, MC_GENERATOR, "RandomGenerator");
constexpr auto kMcConfidence = quorvel_param<double>(kParams, MC_CONFIDENCE, "Confidence Value");

// Work of a time step of a path: the variance and the spot, each with a
// few draws and transcendental functions.
constexpr double kWorkPerStep = 4.0;

// Independent spot sub-step: S <- S exp(Z vol c - (vol c)^2/2), c =
// sqrt((1 - rho^2) dt); its factor has mean 1 given V.
void spot_step(double *S, double V, int gen, double a, double b, double c) {
  const double Z = kova_rand_normal(gen);
  // With b = 0 the variance may reach 0: no 1/sqrt(V) term then.
  const double vol = a * std::sqrt(V) + (b != 0.0 ? b / std::sqrt(V) : 0.0);
  *S *= std::exp(Z * vol * c - 0.5 * vol * vol * c * c);
}

// Gauss-Hermite rule of 6 nodes for a standard normal: nodes sqrt(2) x_k
// and weights w_k / sqrt(pi) of the rule for exp(-x^2), the positive half.
// It integrates polynomials of degree 11 exactly; the integrand below moves
// by a few hundredths over the nodes, so the rule is exact to rounding.
constexpr int kHermiteHalf = 3;
constexpr double kHermiteX[kHermiteHalf] = {0.4360774119276165, 1.3358490740136970,
                                            2.3506049736744922};
constexpr double kHermiteW[kHermiteHalf] = {0.7246295952243925, 0.1570673203228566,
                                            0.0045300099055088};

}  // namespace

void HW1(double *V, double *S, int gen, const Hes4over2Inputs &m, double dt) {
  const double a = m.a, b = m.b, r = m.r, q = m.q, rho = m.rho;
  const double kappa = m.kappa, theta = m.theta, sigma = m.sigma;
  const double U = kova_rand_uni(gen);
  const double Z = kova_rand_normal(gen);
  const double V_old = *V;
  const double kt = kappa * theta, s2 = sigma * sigma;
  const double e_half = std::exp(-kappa * dt / 2.0);
  const double psi_half = psik(dt / 2.0, kappa);
  double V_star = 0.0;
  if (s2 > 4.0 * kt) {
    const double d = s2 / 4.0 - kt, g = std::exp(kappa * dt / 2.0);
    const double root = std::sqrt(g * d * psi_half) + (sigma / 2.0) * std::sqrt(3.0 * dt);
    V_star = g * (root * root + d * psi_half);
  }
  // The log-spot's part correlated with the variance over the step, given
  // the new variance: rho int vol dB written with the variance's increments
  // (trapezoidal time integrals), less rho^2/2 int vol^2 dt. The part
  // (1 - rho^2)/2 int vol^2 dt belongs to the independent spot sub-step.
  const double half_rho2 = 0.5 * rho * rho;
  const auto correlated = [&](double Vn) {
    const double Ia = a * a * (V_old + Vn) / 2.0 * dt;
    const double dV = Vn - V_old;
    if (a != 0.0 && b != 0.0) {
      const double Ib = b * b * (1.0 / V_old + 1.0 / Vn) / 2.0 * dt;
      const double dL = std::log(Vn) - std::log(V_old);
      return Ia * (kappa * rho / (a * sigma) - half_rho2) +
             Ib * ((s2 / 2.0 - kt) * rho / (b * sigma) - half_rho2) + (a * rho / sigma) * dV +
             (b * rho / sigma) * dL +
             (-2.0 * half_rho2 * a * b - a * rho * kt / sigma + b * rho * kappa / sigma) * dt;
    }
    if (a != 0.0)
      return Ia * (kappa * rho / (a * sigma) - half_rho2) + (a * rho / sigma) * dV -
             (a * rho * kt / sigma) * dt;
    const double Ib = b * b * (1.0 / V_old + 1.0 / Vn) / 2.0 * dt;
    const double dL = std::log(Vn) - std::log(V_old);
    return Ib * ((s2 / 2.0 - kt) * rho / (b * sigma) - half_rho2) + (b * rho / sigma) * dL +
           (b * rho * kappa / sigma) * dt;
  };
  // The new variance and the conditional mean of exp(correlated) under the
  // scheme's own law of it given V_old: the log-spot step divided by that
  // mean has the drift (r - q) dt exactly, so the discounted spot is a
  // martingale whatever the step.
  double mean = 0.0;
  if (V_old > V_star) {
    const double c0 = (kt - s2 / 4.0) * psi_half;
    const double y0 = std::sqrt(e_half * V_old + c0), h = (sigma / 2.0) * std::sqrt(dt);
    const auto variance_at = [&](double z) {
      const double y = y0 + h * z;
      return e_half * y * y + c0;
    };
    for (int k = 0; k < kHermiteHalf; k++) {
      const double z = M_SQRT2 * kHermiteX[k], w = kHermiteW[k] / std::sqrt(M_PI);
      mean += w * (std::exp(correlated(variance_at(z))) + std::exp(correlated(variance_at(-z))));
    }
    *V = variance_at(Z);
  } else {
    const double e1 = std::exp(-kappa * dt), psi1 = psik(dt, kappa);
    const double u1 = kt * psi1 + V_old * e1;
    const double u2 = u1 * u1 + s2 * psi1 * (kt * psi1 / 2.0 + V_old * e1);
    const double pi = (1.0 - std::sqrt(1.0 - u1 * u1 / u2)) / 2.0;
    const double low = u1 / (2.0 * pi), high = u1 / (2.0 * (1.0 - pi));
    mean = pi * std::exp(correlated(low)) + (1.0 - pi) * std::exp(correlated(high));
    *V = U < pi ? low : high;
  }
  *S *= std::exp((r - q) * dt + correlated(*V)) / mean;
}

int MCAlfonsi4over2(NumFunc_1 *payoff, long N, int M, int generator, const Hes4over2Inputs &m,
                    double T, double confidence, Hes4over2McOut *out) {
  // The boundary sigma^2 = 2 kappa theta is accepted, also when the square
  // of the sigma entered rounds a last bit above it.
  if (m.sigma * m.sigma > 2.0 * m.kappa * m.theta * (1.0 + 1e-12)) return UNTREATED_CASE;
  if (m.a == 0.0 && m.b == 0.0) {
    Fprintf(0, "\"a\" and \"b\" must not both be 0\n");
    return UNTREATED_CASE;
  }
  if (!(m.sigma > 0.0)) {
    Fprintf(0, "\"Volatility of Variance\" must be positive\n");
    return UNTREATED_CASE;
  }
  if (m.b != 0.0 && !(m.V0 > 0.0)) {
    Fprintf(0, "\"Current Variance\" must be positive when \"b\" is not 0\n");
    return UNTREATED_CASE;
  }
  if (N < 2 || M < 1) {
    Fprintf(0, "At least 2 paths and 1 time step are needed\n");
    return UNTREATED_CASE;
  }
  const double z = kova_inv_cdfnor(1.0 - (1.0 - confidence) / 2.0);
  const int init = kova_rand_init(generator, M, N);
  if (init != 0) return init;
  const double dt = T / M;
  const double c = std::sqrt((1.0 - m.rho * m.rho) * dt);
  double sum_p = 0.0, sum_p2 = 0.0, sum_d = 0.0, sum_d2 = 0.0;
  for (long i = 0; i < N; i++) {
    double V = m.V0, S = m.S0;
    for (int k = 0; k < M; k++) {
      if (kova_rand_bernoulli(0.5, generator) == 1) {
        HW1(&V, &S, generator, m, dt);
        spot_step(&S, V, generator, m.a, m.b, c);
      } else {
        spot_step(&S, V, generator, m.a, m.b, c);
        HW1(&V, &S, generator, m, dt);
      }
    }
    const double P = payoff->Compute(payoff->Par, S);
    const double D = P > 0.0 ? S / m.S0 : 0.0;
    sum_p += P;
    sum_p2 += P * P;
    sum_d += D;
    sum_d2 += D * D;
  }
  const double n = static_cast<double>(N);
  const double mp = sum_p / n, md = sum_d / n, e = std::exp(-m.r * T);
  out->price = e * mp;
  out->error_price = e * std::sqrt(std::fmax(sum_p2 / n - mp * mp, 0.0)) / std::sqrt(n - 1.0);
  out->inf_price = out->price - z * out->error_price;
  out->sup_price = out->price + z * out->error_price;
  out->delta = e * md;
  if (payoff->Compute == Put) out->delta = -out->delta;
  out->error_delta = e * std::sqrt(std::fmax(sum_d2 / n - md * md, 0.0)) / std::sqrt(n - 1.0);
  out->inf_delta = out->delta - z * out->error_delta;
  out->sup_delta = out->delta + z * out->error_delta;
  return 0;
}

namespace {

int CALC_HES4over2_STD_MC_Alfonsi_Heston4over2(void *Opt, void *Mod, PricingMethod *met) {
  if (int err = quorvel_confidence_check(met)) return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes4over2Inputs m = hes4over2_model_inputs(Mod);
  NumFunc_1 *payoff = kStdPayoff(opt);
  const double T = kStdMaturity(opt) - m.t0;
  const long steps = kMcSteps(met->Par);
  if (int err = quorvel_mc_work_check("MC_Alfonsi", "N iterations", kMcIterations(met->Par), 2,
                                      "TimeStepNumber", steps, kWorkPerStep))
    return err;
  Hes4over2McOut out;
  const int err = MCAlfonsi4over2(payoff, kMcIterations(met->Par), static_cast<int>(steps),
                                  kMcGenerator(met->Par), m, T, kMcConfidence(met->Par), &out);
  if (err != 0) return err;
  VAR *res = met->Res;
  kResPrice(res) = out.price;
  kResDelta(res) = out.delta;
  kResErrorPrice(res) = out.error_price;
  kResErrorDelta(res) = out.error_delta;
  kResInfPrice(res) = out.inf_price;
  kResSupPrice(res) = out.sup_price;
  kResInfDelta(res) = out.inf_delta;
  kResSupDelta(res) = out.sup_delta;
  return 0;
}

}  // namespace

PricingMethod HES4over2_STD_MC_Alfonsi_Heston4over2 = quorvel_method(
    "MC_Alfonsi", kParams, CALC_HES4over2_STD_MC_Alfonsi_Heston4over2, quorvel_mc_results,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
