// Shared pieces of the regression Monte Carlo methods for American options
// on Alfonsi paths.
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

#include <climits>

#include "common/error_msg.h"
#include "common/math/alfonsi_scheme.h"
#include "kova/kova_rand.h"

int hes1d_am_clamp_dates(PricingMethod *met, int pos) {
  int &N = met->Par[pos].Vvalue.V_INT;
  if (N < 2) N = 2;
  return N;
}

Hes1dAmSettings hes1d_am_read_settings(PricingMethod *met, const Hes1dAmPositions &pos) {
  Hes1dAmSettings s;
  s.dates = hes1d_am_clamp_dates(met, pos.dates);
  s.paths = met->Par[pos.paths].Vvalue.V_LONG;
  s.steps = met->Par[pos.steps].Vvalue.V_INT;
  s.generator = met->Par[pos.generator].Vvalue.V_INT;
  s.basis = met->Par[pos.basis].Vvalue.V_INT;
  s.dims = met->Par[pos.dims].Vvalue.V_INT;
  s.order = met->Par[pos.order].Vvalue.V_INT;
  return s;
}

int hes1d_am_check(const Hes1dInputs &in, const Hes1dAmSettings &s, bool with_basis) {
  if (!(in.sigma > 0.0)) {
    Fprintf(0,
            "\"Volatility of Variance\" must not be 0 or negative for the Monte Carlo methods\n");
    return COMPUTATION_FAILED;
  }
  if (s.paths < 1 || s.paths > INT_MAX ||
      static_cast<long long>(s.dates) * s.paths > static_cast<long long>(INT_MAX)) {
    Fprintf(0, "The number of paths must be at least 1 and the paths must fit in memory\n");
    return COMPUTATION_FAILED;
  }
  if (s.steps < 1 || static_cast<long long>(s.dates) * s.steps > INT_MAX) {
    Fprintf(0, "\"N Steps per Period\" must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  if (s.generator < 0 || s.generator > 13 || kova_rand_or_quasi(s.generator) != 0) {
    Fprintf(0, "This method needs a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  if (s.order != 1 && s.order != 2) {
    Fprintf(0, "Unknown \"Cir Order\" %d\n", s.order);
    return COMPUTATION_FAILED;
  }
  if (with_basis && (s.basis < 0 || s.basis > 2 || s.dims < 1)) {
    Fprintf(0, "Unknown \"Basis\" or fewer than 1 basis function\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

double hes1d_am_variance_scale(const Hes1dInputs &in) {
  if (in.V0 > 0.0) return in.V0;
  if (in.theta > 0.0) return in.theta;
  return 1.0;
}

int hes1d_am_simulate(KovaMat *S, KovaMat *V, const Hes1dInputs &in, double S0, double V0, double T,
                      long M, int dates, const Hes1dAmSettings &s) {
  return HestonSimulation_Alfonsi(1, S, 1, V, 0, nullptr, S0, T, in.r, in.q, V0, in.kappa, in.theta,
                                  in.sigma, in.rho, M, dates, s.steps, s.generator, s.order);
}
