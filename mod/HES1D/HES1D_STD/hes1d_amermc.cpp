// Shared pieces of the regression Monte Carlo methods for American options
// on Alfonsi paths.
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "kova/kova_rand.h"

int hes1d_am_clamp_dates(PricingMethod *met, int pos) {
  int &N = met->Par[pos].Vvalue.V_INT;  // raw: the position comes from the caller's list layout
  if (N < 2) N = 2;
  return N;
}

Hes1dAmSettings hes1d_am_read_settings(PricingMethod *met, const Hes1dAmPositions &pos) {
  Hes1dAmSettings s;
  s.dates = hes1d_am_clamp_dates(met, pos.dates);
  // Raw reads below: the positions come from the caller's list layout
  // (several layouts, here and in the Bates methods), known only at run time.
  s.paths = met->Par[pos.paths].Vvalue.V_LONG;  // raw: position of the caller's layout
  s.steps = met->Par[pos.steps].Vvalue.V_INT;  // raw: position of the caller's layout
  s.generator = met->Par[pos.generator].Vvalue.V_INT;  // raw: position of the caller's layout
  if (pos.basis >= 0) s.basis = met->Par[pos.basis].Vvalue.V_INT;  // raw: caller's layout
  if (pos.dims >= 0) s.dims = met->Par[pos.dims].Vvalue.V_INT;  // raw: caller's layout
  s.order = met->Par[pos.order].Vvalue.V_INT;  // raw: position of the caller's layout
  s.method = met->Name;
  return s;
}

int hes1d_am_check(const Hes1dInputs &in, const Hes1dAmSettings &s, bool with_basis) {
  if (!(in.sigma > 0.0)) {
    Fprintf(0,
            "\"Volatility of Variance\" must not be 0 or negative for the Monte Carlo methods\n");
    return COMPUTATION_FAILED;
  }
  return alfonsi_am_check_settings(s, with_basis);
}

double hes1d_am_variance_scale(const Hes1dInputs &in) {
  if (in.V0 > 0.0) return in.V0;
  if (in.theta > 0.0) return in.theta;
  return 1.0;
}

void hes1d_am_write_lower(PricingMethod *met, const AlfonsiAmLower &lower) {
  kHes1dAmResPrice(met->Res) = lower.price;
  kHes1dAmResErrorPrice(met->Res) = lower.error;
  kHes1dAmResInfPrice(met->Res) = lower.inf;
  kHes1dAmResSupPrice(met->Res) = lower.sup;
}

int hes1d_am_price_bounds(const AlfonsiAmProblem &p, PricingMethod *met) {
  AlfonsiAmBounds b;
  if (const int st = alfonsi_am_bounds(p, kHes1dAmAbDual(met->Par),
                                       kHes1dAmAbDualInternal(met->Par), &b))
    return st;  // reason printed by the callee
  kHes1dAmResPrice(met->Res) = b.lower + 0.5 * b.gap;
  kHes1dAmResErrorPrice(met->Res) = b.midpoint_error();
  return 0;
}

AlfonsiAmModel hes1d_am_model(const Hes1dInputs &in) {
  AlfonsiAmModel m;
  m.S0 = in.S;
  m.r = in.r;
  m.q = in.q;
  m.V0 = in.V0;
  m.kappa = in.kappa;
  m.theta = in.theta;
  m.sigma = in.sigma;
  m.rho = in.rho;
  return m;
}

void hes1d_am_european_regressors(NumFunc_1 *payoff, const AlfonsiAmModel &m, double T, double t_i,
                                  double S, double V, double D, double x[2]) {
  double P = 0, Delta = 0;
  const double tau = T - t_i;
  // The expansion at the path's spot and variance with tau to run.
  auto alos = [&](NumFunc_1 *p, double *price, double *delta) {
    return ApAlosHeston({.S = S,
                         .r = m.r,
                         .q = m.q,
                         .V0 = V,
                         .kappa = m.kappa,
                         .theta = m.theta,
                         .sigma = m.sigma,
                         .rho = m.rho,
                         .T = tau,
                         .payoff = p,
                         .american = 0},
                        price, delta);
  };
  if (payoff->Compute == CallSpread) {
    // A call spread is worth the difference of its two calls: the put of
    // Strike 1 would flatten the regressors where the spread is capped, the
    // very region of its exercise.
    NumFunc_1 call = *payoff;
    call.Compute = Call;
    double P2 = 0, D2 = 0;
    alos(&call, &P, &Delta);
    call.Par[STD_PAYOFF_STRIKE] = payoff->Par[STD_PAYOFF_STRIKE2];
    alos(&call, &P2, &D2);
    P -= P2;
    Delta -= D2;
  } else {
    alos(payoff, &P, &Delta);
  }
  x[0] = P * D / m.S0;
  x[1] = Delta * D * S * std::sqrt(std::fmax(V, 0.0)) / m.S0;
}

int hes1d_am_simulate(KovaMat *S, KovaMat *V, const Hes1dInputs &in, double S0, double V0, double T,
                      long M, int dates, const Hes1dAmSettings &s) {
  // The "Cir Order" key is the order's value.
  const AlfonsiPaths p{.S0 = S0,
                       .T = T,
                       .r = in.r,
                       .q = in.q,
                       .V0 = V0,
                       .kappa = in.kappa,
                       .theta = in.theta,
                       .sigma = in.sigma,
                       .rho = in.rho,
                       .N = M,
                       .M = dates,
                       .L = s.steps,
                       .gen = s.generator,
                       .order = static_cast<AlfonsiOrder>(s.order)};
  return HestonSimulation_Alfonsi(p, {.S = S, .V = V});
}

void hes1d_am_vanilla(NumFunc_1 *payoff, AlfonsiAmProblem *p) {
  p->payoff = [payoff](double S, double) { return hes1d_am_payoff(payoff, S); };
  p->regressors = [p, payoff](double S, double V, double, int i, double D, double x[2]) {
    hes1d_am_european_regressors(payoff, p->model, p->T, i * p->period(), S, V, D, x);
  };
}
