// The pricing record BharChiarella1D_STDi: its method table in menu order,
// the date check, and the model quantities and grid pieces its methods share.
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

int BharChiarella1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

PricingMethod *BharChiarella1D_STDi_methods[] = {&BharChiarella1D_STDi_CF_ZCBond,
                                                 &BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER,
                                                 &BharChiarella1D_STDi_FD_ADI_ZCBond,
                                                 &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond,
                                                 &BharChiarella1D_STDi_FD_ADI_ZBO,
                                                 &BharChiarella1D_STDi_FD_IMPLICIT_ZBO,
                                                 nullptr};

DynamicTest *BharChiarella1D_STDi_tests[] = {nullptr};

Pricing BharChiarella1D_STDi_pricing = {"BharChiarella1D_STDi", BharChiarella1D_STDi_methods,
                                        BharChiarella1D_STDi_tests, BharChiarella1D_STDi_ChkMix};

double Bc1dInputs::f0(double s) const { return beta0 - beta1 * std::expm1(-eta * s); }

double Bc1dInputs::df0(double s) const { return beta1 * eta * std::exp(-eta * s); }

double Bc1dInputs::curve_ratio(double t, double T) const {
  // beta1 / eta (e^(-eta t) - e^(-eta T)), written so that eta = 0 gives its
  // limit beta1 (T - t).
  const double span = eta > 0.0 ? -std::expm1(-eta * (T - t)) / eta : T - t;
  return std::exp(beta1 * std::exp(-eta * t) * span - (beta0 + beta1) * (T - t));
}

double Bc1dInputs::level(double r, double f) const {
  const double b = alpha0 + alphar * r + alphaf * f;
  return b > 0.0 ? std::exp(gamma * std::log(b)) : 0.0;
}

double Bc1dInputs::decay(double x) const {
  return lambda > 0.0 ? -std::expm1(-lambda * x) / lambda : x;
}

Bc1dInputs bc1d_model_inputs(const void *Mod) {
  const VAR *p = static_cast<const VAR *>(Mod);
  auto v = [p](int i) { return p[i].Vvalue.V_DOUBLE; };
  return {v(BC1D_CURRENT_DATE), v(BC1D_ALPHA0), v(BC1D_ALPHAR), v(BC1D_ALPHAF), v(BC1D_GAMMA),
          v(BC1D_TAU),          v(BC1D_LAMBDA), v(BC1D_BETA0),  v(BC1D_BETA1),  v(BC1D_ETA)};
}

double bc1d_current_variance(const Bc1dInputs &m) {
  const double t = m.t0;
  if (!(t > 0.0 && m.tau > t)) return 0.0;
  // Gaps of the current short rate and of the current forward rate at tau,
  // both taken as beta0, to the initial curve.
  const double U = m.beta0 - m.f0(t);
  const double lq =
      -1.0 / m.decay(m.tau - t);  // lambda e^(-lambda t) / (e^(-lambda tau) - e^(-lambda t))
  return lq * U - std::exp(m.lambda * (m.tau - t)) * lq * (m.beta0 - m.f0(m.tau));
}

double bc1d_cf_zcbond(const Bc1dInputs &m, double T) {
  const double t = m.t0;
  const double Q = m.curve_ratio(t, T);
  const double B = m.decay(T - t);
  const double U = m.beta0 - m.f0(t);
  return Q * std::exp(-B * U - 0.5 * B * B * bc1d_current_variance(m));
}

double bc1d_forward_at_tau(const Bc1dInputs &m, double t, double r, double phi) {
  if (t >= m.tau) return r;
  return m.f0(m.tau) +
         std::exp(-m.lambda * (m.tau - t)) * ((r - m.f0(t)) + m.decay(m.tau - t) * phi);
}

bool bc1d_level_moves(const Bc1dInputs &m, double t) { return m.alphaf != 0.0 && t < m.tau; }

Bc1dDrift bc1d_short_rate_drift(const Bc1dInputs &m, double s) {
  return {m.lambda * m.f0(s) + m.df0(s), -m.lambda};
}

Bc1dLine bc1d_r_line(double s2, double mu, double r, double dr) {
  const double d = 0.5 * s2 / (dr * dr), c = mu / (2 * dr);
  double lo = d - c, up = d + c;
  if (lo < 0.0 || up < 0.0) {
    lo = d + std::max(-mu, 0.0) / dr;
    up = d + std::max(mu, 0.0) / dr;
  }
  return {lo, -(lo + up) - r, up};
}

Bc1dLine bc1d_r_edge_line(double mu, double r, double dr, bool top) {
  // A drift out of the grid carries values from beyond the edge, which the
  // grid does not hold: the edge then moves by its discount alone.
  if (top ? mu > 0.0 : mu < 0.0) return {0.0, -r, 0.0};
  return top ? Bc1dLine{-mu / dr, mu / dr - r, 0.0} : Bc1dLine{0.0, -mu / dr - r, mu / dr};
}

Bc1dLine bc1d_phi_line(double nu, double dphi, long l, long N2) {
  if (nu >= 0.0) return l < N2 - 1 ? Bc1dLine{0.0, -nu / dphi, nu / dphi} : Bc1dLine{0, 0, 0};
  return l > 0 ? Bc1dLine{-nu / dphi, nu / dphi, 0.0} : Bc1dLine{0, 0, 0};
}

int bc1d_fd_init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kBc1dFdParams);
  return 0;
}

Bc1dFdInputs bc1d_fd_inputs(const void *Opt, const PricingMethod *met) {
  const StdiInputs in = stdi_inputs(Opt);
  Bc1dFdInputs f{};
  f.M = met->Par[BC1D_FD_TIME_STEPS].Vvalue.V_LONG;
  f.N1 = met->Par[BC1D_FD_SPOT_POINTS].Vvalue.V_LONG;
  f.N2 = met->Par[BC1D_FD_FORWARD_POINTS].Vvalue.V_LONG;
  f.T = in.S;
  f.Tm = in.T;
  f.payoff = nullptr;
  return f;
}

double bc1d_r_deviation(const Bc1dInputs &m, double level, double x) {
  const double spread = m.lambda > 0.0 ? -std::expm1(-2.0 * m.lambda * x) / (2.0 * m.lambda) : x;
  return level * std::sqrt(std::fmax(spread, 0.0));
}

Bc1dPlane bc1d_plane(const Bc1dInputs &m, const Bc1dFdInputs &in) {
  Bc1dPlane g{};
  g.N1 = in.N1;
  g.N2 = in.N2;
  const double x = in.T - m.t0;
  // The r grid from the law of r up to the bond's maturity: the rate starts
  // at beta0 and is pulled towards the forward curve, spread by the level,
  // taken at the higher of the current rate and the curve (where it is
  // largest when it grows with r: the tails of such a law are thinner than
  // those of its top level).
  const double lo_mean = std::fmin(m.beta0, std::fmin(m.f0(m.t0), m.f0(in.T)));
  const double hi_mean = std::fmax(m.beta0, std::fmax(m.f0(m.t0), m.f0(in.T)));
  const double level = std::fmax(m.level(m.beta0, m.beta0), m.level(hi_mean, hi_mean));
  // Without volatility the span still holds the drift and a margin.
  const double half = std::fmax(kBc1dGridDeviations * bc1d_r_deviation(m, level, x), 1e-3);
  const double lo = lo_mean - half, hi = hi_mean + half;
  g.dr = (hi - lo) / (in.N1 - 1);
  // beta0 on a node: the price is read there without interpolation in r.
  g.lo1 = m.beta0 - std::nearbyint((m.beta0 - lo) / g.dr) * g.dr;
  g.phi0 = bc1d_current_variance(m);
  // The level's base is largest where both rates are at the top of the r
  // grid (its coefficients are not negative); phi grows at most as
  // sigma_max^2 (1 - exp(-2 lambda x)) / (2 lambda) over a time x.
  const double top = g.r(in.N1 - 1), smax = m.level(top, top);
  const double grow = m.lambda > 0.0 ? -std::expm1(-2 * m.lambda * x) / (2 * m.lambda) : x;
  double span = std::fabs(g.phi0) + smax * smax * grow;
  // A plane without variance still needs a width: phi then only decays.
  if (!(span > 1e-12)) span = 1e-4;
  g.lo2 = std::min(0.0, g.phi0);
  g.dphi = span / (in.N2 - 1);
  return g;
}

int bc1d_fd_check(const Bc1dInputs &m, const Bc1dFdInputs &in) {
  if (in.N1 < 3 || in.N2 < 3 || in.M < 0) {
    Fprintf(2,
            "Bhar-Chiarella finite differences: at least 3 points on each space grid and no "
            "negative step count\n");
    return COMPUTATION_FAILED;
  }
  // The price is read at an interior point of the r grid.
  const Bc1dPlane g = bc1d_plane(m, in);
  if (!std::isfinite(g.dr) || !(g.dr > 0.0) || !std::isfinite(g.lo1) ||
      !(m.beta0 >= g.r(1) - 1e-9 * g.dr) || !(m.beta0 <= g.r(in.N1 - 2) + 1e-9 * g.dr)) {
    Fprintf(2,
            "Bhar-Chiarella finite differences: no spot-rate grid holds the current short rate "
            "(\"Forward Rate Parameter Beta0\") with these parameters\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

void bc1d_variance_table(const Bc1dInputs &m, const Bc1dPlane &g, double t,
                         std::vector<double> &S2) {
  for (long i = 0; i < g.N1; i++)
    for (long l = 0; l < g.N2; l++) {
      const double r = g.r(i);
      const double s = m.level(r, bc1d_forward_at_tau(m, t, r, g.phi(l)));
      S2[i * g.N2 + l] = s * s;
    }
}

namespace {

// The cell [k, k + 1] of a grid of n points that holds position x (in steps
// from the lower end) and the weight of its upper point.
long cell(double x, long n, double *w) {
  const long k = std::clamp(static_cast<long>(std::floor(x)), 0L, n - 2);
  *w = x - k;
  return k;
}

}  // namespace

double bc1d_read_state(const Bc1dInputs &m, const Bc1dPlane &g, const std::vector<double> &P) {
  double wr = 0.0, wf = 0.0;
  const long i = cell((m.beta0 - g.lo1) / g.dr, g.N1, &wr);
  const long l = cell((g.phi0 - g.lo2) / g.dphi, g.N2, &wf);
  auto at = [&](long a, long b) { return P[a * g.N2 + b]; };
  return (1 - wr) * (1 - wf) * at(i, l) + wr * (1 - wf) * at(i + 1, l) +
         (1 - wr) * wf * at(i, l + 1) + wr * wf * at(i + 1, l + 1);
}

int resolution05(long n, double *lower, double *diag, double *upper, double *rhs, double *x) {
  for (long k = 0; k < n - 1; k++) {
    upper[k] /= diag[k];
    rhs[k] /= diag[k];
    diag[k] = 1.0;
    diag[k + 1] -= lower[k + 1] * upper[k];
    rhs[k + 1] -= lower[k + 1] * rhs[k];
  }
  rhs[n - 1] /= diag[n - 1];
  diag[n - 1] = 1.0;
  x[n - 1] = rhs[n - 1];
  for (long k = n - 1; k >= 1; k--) x[k - 1] = rhs[k - 1] - upper[k - 1] * x[k];
  return 0;
}

int bc1d_fd_compute(void *Opt, void *Mod, PricingMethod *met, bool bond_option,
                    Bc1dFdSolver solver) {
  const Bc1dInputs m = bc1d_model_inputs(Mod);
  Bc1dFdInputs in = bc1d_fd_inputs(Opt, met);
  if (m.tau > in.T) return TAU_GREATER_THAN_BOND_MATURITY;
  double price = 0.0;
  if (int err = quorvel_guard([&] {
        if (!bond_option) return solver(m, in, &price);
        StdiPayoff payoff(Opt, stdi_inputs(Opt).K);
        const std::function<double(double)> f = [&](double P) { return payoff(P); };
        in.payoff = &f;
        return solver(m, in, &price);
      }))
    return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int bc1d_accepts_bond_option(const Option *opt) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro") == 0 ||
                 std::strcmp(opt->Name, "ZeroCouponPutBondEuro") == 0
             ? 0
             : 1;
}
