// European call or put under the 4/2 model by Monte Carlo: the variance by
// the second-order scheme for the square-root process, the log-spot drift
// and its variance-correlated noise written exactly in the variance's
// increments, and the independent spot noise in a separate sub-step.
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES4over2/HES4over2_STD/hes4over2_std.h"

namespace {

enum McParam { MC_ITERATIONS = 0, MC_STEPS = 1, MC_GENERATOR = 2, MC_CONFIDENCE = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 75000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});

// Work of a time step of a path: the variance and the spot, each with a
// few draws and transcendental functions.
constexpr double kWorkPerStep = 4.0;

// Independent spot sub-step: S <- S exp(Z vol sqrt((1 - rho^2) dt)).
void spot_step(double *S, double V, int gen, double a, double b, double c) {
  const double Z = kova_rand_normal(gen);
  // With b = 0 the variance may reach 0: no 1/sqrt(V) term then.
  const double vol = a * std::sqrt(V) + (b != 0.0 ? b / std::sqrt(V) : 0.0);
  *S *= std::exp(Z * vol * c);
}

}  // namespace

void HW1(double *V, double *S, int gen, double a, double b, double r, double q, double rho,
         double dt, double kappa, double theta, double sigma) {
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
  if (V_old > V_star) {
    const double c0 = (kt - s2 / 4.0) * psi_half;
    const double y = std::sqrt(e_half * V_old + c0) + (sigma / 2.0) * std::sqrt(dt) * Z;
    *V = e_half * y * y + c0;
  } else {
    const double e1 = std::exp(-kappa * dt), psi1 = psik(dt, kappa);
    const double u1 = kt * psi1 + V_old * e1;
    const double u2 = u1 * u1 + s2 * psi1 * (kt * psi1 / 2.0 + V_old * e1);
    const double pi = (1.0 - std::sqrt(1.0 - u1 * u1 / u2)) / 2.0;
    *V = U < pi ? u1 / (2.0 * pi) : u1 / (2.0 * (1.0 - pi));
  }
  const double Ia = a * a * (V_old + *V) / 2.0 * dt;
  const double dV = *V - V_old;
  double X = 0.0;
  if (a != 0.0 && b != 0.0) {
    const double Ib = b * b * (1.0 / V_old + 1.0 / *V) / 2.0 * dt;
    const double dL = std::log(*V) - std::log(V_old);
    X = Ia * (kappa * rho / (a * sigma) - 0.5) + Ib * ((s2 / 2.0 - kt) * rho / (b * sigma) - 0.5) +
        (a * rho / sigma) * dV + (b * rho / sigma) * dL +
        (r - q - a * b - a * rho * kt / sigma + b * rho * kappa / sigma) * dt;
  } else if (a != 0.0) {
    X = Ia * (kappa * rho / (a * sigma) - 0.5) + (a * rho / sigma) * dV +
        (r - q - a * rho * kt / sigma) * dt;
  } else {
    const double Ib = b * b * (1.0 / V_old + 1.0 / *V) / 2.0 * dt;
    const double dL = std::log(*V) - std::log(V_old);
    X = Ib * ((s2 / 2.0 - kt) * rho / (b * sigma) - 0.5) + (b * rho / sigma) * dL +
        (r - q + b * rho * kappa / sigma) * dt;
  }
  *S *= std::exp(X);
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
        HW1(&V, &S, generator, m.a, m.b, m.r, m.q, m.rho, dt, m.kappa, m.theta, m.sigma);
        spot_step(&S, V, generator, m.a, m.b, c);
      } else {
        spot_step(&S, V, generator, m.a, m.b, c);
        HW1(&V, &S, generator, m.a, m.b, m.r, m.q, m.rho, dt, m.kappa, m.theta, m.sigma);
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
  NumFunc_1 *payoff = opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double T = opt[STD_MATURITY].Vvalue.V_DOUBLE - m.t0;
  const long steps = met->Par[MC_STEPS].Vvalue.V_LONG;
  if (int err = quorvel_mc_work_check("MC_Alfonsi", "N iterations",
                                      met->Par[MC_ITERATIONS].Vvalue.V_LONG, 2, "TimeStepNumber",
                                      steps, kWorkPerStep))
    return err;
  Hes4over2McOut out;
  const int err = MCAlfonsi4over2(payoff, met->Par[MC_ITERATIONS].Vvalue.V_LONG,
                                  static_cast<int>(steps), met->Par[MC_GENERATOR].Vvalue.V_INT, m,
                                  T, met->Par[MC_CONFIDENCE].Vvalue.V_DOUBLE, &out);
  if (err != 0) return err;
  VAR *res = met->Res;
  res[RES_PRICE].Vvalue.V_DOUBLE = out.price;
  res[RES_DELTA].Vvalue.V_DOUBLE = out.delta;
  res[RES_ERROR_PRICE].Vvalue.V_DOUBLE = out.error_price;
  res[RES_ERROR_DELTA].Vvalue.V_DOUBLE = out.error_delta;
  res[RES_INF_PRICE].Vvalue.V_DOUBLE = out.inf_price;
  res[RES_SUP_PRICE].Vvalue.V_DOUBLE = out.sup_price;
  res[RES_INF_DELTA].Vvalue.V_DOUBLE = out.inf_delta;
  res[RES_SUP_DELTA].Vvalue.V_DOUBLE = out.sup_delta;
  return 0;
}

int CHK_OPT_HES4over2_STD_MC_Alfonsi_Heston4over2(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

}  // namespace

PricingMethod HES4over2_STD_MC_Alfonsi_Heston4over2 = quorvel_method(
    "MC_Alfonsi", kParams, CALC_HES4over2_STD_MC_Alfonsi_Heston4over2, quorvel_mc_results,
    CHK_OPT_HES4over2_STD_MC_Alfonsi_Heston4over2, CHK_mc, quorvel_method_init<kParams>);
