// The pricing record BharChiarella1D_STDi: its method table in menu order,
// the date check, and the model quantities and grid pieces its methods share.
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "common/param_binder.h"
#include "common/record_init.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "common/size_limits.h"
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
  return {kBc1dCurrentDate(p), kBc1dAlpha0(p), kBc1dAlphar(p), kBc1dAlphaf(p), kBc1dGamma(p),
          kBc1dTau(p),         kBc1dLambda(p), kBc1dBeta0(p),  kBc1dBeta1(p),  kBc1dEta(p)};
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

Bc1dFdInputs bc1d_fd_inputs(const void *Opt, const PricingMethod *met) {
  const StdiInputs in = stdi_inputs(Opt);
  Bc1dFdInputs f{};
  f.M = kBc1dFdTimeSteps(met->Par);
  f.N1 = kBc1dFdSpotPoints(met->Par);
  f.N2 = kBc1dFdForwardPoints(met->Par);
  f.T = in.S;
  f.Tm = in.T;
  f.payoff = nullptr;
  return f;
}

double bc1d_r_deviation(const Bc1dInputs &m, double level, double x) {
  const double spread = m.lambda > 0.0 ? -std::expm1(-2.0 * m.lambda * x) / (2.0 * m.lambda) : x;
  return level * std::sqrt(std::fmax(spread, 0.0));
}

namespace {

// The rate where the level vanishes, when no path of the model goes below
// it: the level reads the short rate alone, vanishes at r_b = -alpha0 /
// alphar, and the short rate's drift there, lambda f0(s) + f0'(s) -
// lambda r_b + phi with phi at least min(0, phi0), stays positive over
// [t0, T] (r_b is then a boundary no path crosses). NaN otherwise.
double vanishing_rate(const Bc1dInputs &m, double T, double phi0) {
  if (!(m.alphaf == 0.0 && m.alphar > 0.0 && m.gamma > 0.0)) return std::nan("");
  const double rb = -m.alpha0 / m.alphar;
  // f0 and f0' are monotone in s: the drift's smallest value lies at an end.
  for (double s : {m.t0, T}) {
    const Bc1dDrift d = bc1d_short_rate_drift(m, s);
    if (!(d(rb, std::fmin(0.0, phi0)) > 0.0)) return std::nan("");
  }
  return rb;
}

// Scale of the stretch of [lo, hi] about c (lo < c < hi) for n points that
// gather at scale w: the xi span asinh((lo - c) / w) .. asinh((hi - c) / w).
struct Stretch {
  double xlo, xhi;
};
Stretch stretch(double lo, double hi, double c, double w) {
  return {std::asinh((lo - c) / w), std::asinh((hi - c) / w)};
}

// The r grid's span [lo, hi] and its stretch w1 (see Bc1dPlane), the
// current variance in *phi0.
struct RSpan {
  double lo, hi, w1, phi0;
};
RSpan r_span(const Bc1dInputs &m, const Bc1dFdInputs &in) {
  const double x = in.T - m.t0;
  // The r span from the law of r up to the bond's maturity: the rate starts
  // at beta0 and is pulled towards the forward curve, spread by the level,
  // taken at the higher of the current rate and the curve (where it is
  // largest when it grows with r: the tails of such a law are thinner than
  // those of its top level).
  const double lo_mean = std::fmin(m.beta0, std::fmin(m.f0(m.t0), m.f0(in.T)));
  const double hi_mean = std::fmax(m.beta0, std::fmax(m.f0(m.t0), m.f0(in.T)));
  const double level = std::fmax(m.level(m.beta0, m.beta0), m.level(hi_mean, hi_mean));
  // Without volatility the span still holds the drift and a margin.
  const double half = std::fmax(kBc1dGridDeviations * bc1d_r_deviation(m, level, x), 1e-3);
  double lo = lo_mean - half;
  const double hi = hi_mean + half;
  const double phi0 = bc1d_current_variance(m);
  // Below a rate where the level vanishes and the drift points up no path
  // goes: the grid stops a quarter of the current rate's distance beneath
  // it.
  const double rb = vanishing_rate(m, in.T, phi0);
  if (rb > lo && rb < m.beta0) lo = rb - 0.25 * (m.beta0 - rb);
  // Nodes gather about beta0 at the scale of one standard deviation of r
  // with the current level (a hundredth of the span without one).
  double w1 = bc1d_r_deviation(m, m.level(m.beta0, m.beta0), x);
  if (!(w1 > 1e-3 * (hi - lo))) w1 = 0.01 * (hi - lo);
  return {lo, hi, w1, phi0};
}

}  // namespace

long bc1d_min_r_points(const Bc1dInputs &m, const Bc1dFdInputs &in) {
  const RSpan s = r_span(m, in);
  // The option's payoff bends at its maturity, where r has spread by the
  // current level over Tm - t0: the spacing w1 dxi at the current rate at
  // most half of that.
  const double sd = bc1d_r_deviation(m, m.level(m.beta0, m.beta0), in.Tm - m.t0);
  const Stretch sr = stretch(s.lo, s.hi, m.beta0, s.w1);
  const double n = 1.0 + std::ceil(2.0 * (sr.xhi - sr.xlo) * s.w1 / sd - 1e-9);
  if (!(sd > 0.0) || !std::isfinite(n)) return 3;
  return n > 3.0 ? (n < 1e9 ? static_cast<long>(n) : 1000000000L) : 3;
}

Bc1dPlane bc1d_plane(const Bc1dInputs &m, const Bc1dFdInputs &in) {
  Bc1dPlane g{};
  g.N1 = in.N1;
  g.N2 = in.N2;
  const double x = in.T - m.t0;
  const RSpan s = r_span(m, in);
  const double lo = s.lo, hi = s.hi, w1 = s.w1;
  g.phi0 = s.phi0;
  g.c1 = m.beta0;
  g.w1 = w1;
  const Stretch sr = stretch(lo, hi, g.c1, w1);
  g.dxi = (sr.xhi - sr.xlo) / (in.N1 - 1);
  // beta0 on a node: the price is read there without interpolation in r.
  g.xlo = -std::nearbyint(-sr.xlo / g.dxi) * g.dxi;
  if (!(in.N1 >= 3 && in.N2 >= 3 && std::isfinite(g.xlo) && std::isfinite(g.dxi))) return g;
  g.rv.resize(in.N1);
  g.r1.resize(in.N1);
  g.r2.resize(in.N1);
  for (long i = 0; i < in.N1; i++) {
    g.rv[i] = g.c1 + w1 * std::sinh(g.xi(i));
    g.r1[i] = w1 * std::cosh(g.xi(i));
    g.r2[i] = w1 * std::sinh(g.xi(i));
  }
  // The level's base is largest where both rates are at the top of the r
  // grid (its coefficients are not negative); phi grows at most as
  // sigma_max^2 (1 - exp(-2 lambda x)) / (2 lambda) over a time x.
  const double top = g.r(in.N1 - 1), smax = m.level(top, top);
  const double grow = m.lambda > 0.0 ? -std::expm1(-2 * m.lambda * x) / (2 * m.lambda) : x;
  double span = std::fabs(g.phi0) + smax * smax * grow;
  // A plane without variance still needs a width: phi then only decays.
  if (!(span > 1e-12)) span = 1e-4;
  g.lo2 = std::min(0.0, g.phi0);
  // Nodes gather at the low end at the scale of the variance the current
  // level accumulates (a hundredth of the span without one).
  const double s0 = m.level(m.beta0, m.beta0);
  double w2 = std::fabs(g.phi0) + s0 * s0 * grow;
  if (!(w2 > 1e-3 * span)) w2 = 0.01 * span;
  g.w2 = w2;
  g.deta = std::asinh(span / w2) / (in.N2 - 1);
  g.pv.resize(in.N2);
  g.p1.resize(in.N2);
  for (long l = 0; l < in.N2; l++) {
    g.pv[l] = g.lo2 + w2 * std::sinh(l * g.deta);
    g.p1[l] = w2 * std::cosh(l * g.deta);
  }
  return g;
}

Bc1dLine Bc1dPlane::r_line(long i, double s2, double mu) const {
  const double d1 = r1[i], d2 = r2[i];
  return bc1d_r_line(s2 / (d1 * d1), mu / d1 - 0.5 * s2 * d2 / (d1 * d1 * d1), rv[i], dxi);
}

Bc1dLine Bc1dPlane::r_edge_line(long i, double mu) const {
  return bc1d_r_edge_line(mu / r1[i], rv[i], dxi, i > 0);
}

Bc1dPhiStencil Bc1dPlane::phi_stencil(long l, double nu) const {
  Bc1dPhiStencil s{{0, 0, 0, 0, 0}};
  const double v = nu / (p1[l] * deta);
  if (nu >= 0.0) {
    if (l <= N2 - 3) {
      s.c[2] = -1.5 * v;
      s.c[3] = 2.0 * v;
      s.c[4] = -0.5 * v;
    } else if (l == N2 - 2) {
      s.c[2] = -v;
      s.c[3] = v;
    }
  } else {
    if (l >= 2) {
      s.c[2] = 1.5 * v;
      s.c[1] = -2.0 * v;
      s.c[0] = 0.5 * v;
    } else if (l == 1) {
      s.c[2] = v;
      s.c[1] = -v;
    }
  }
  return s;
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
  if (!std::isfinite(g.dxi) || !(g.dxi > 0.0) || !std::isfinite(g.xlo) || !(g.w1 > 0.0) ||
      !(g.deta > 0.0) || !std::isfinite(g.deta) || g.rv.size() != static_cast<size_t>(in.N1) ||
      g.pv.size() != static_cast<size_t>(in.N2) || g.i0() < 1 || g.i0() > in.N1 - 2) {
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

double bc1d_read_state(const Bc1dInputs &, const Bc1dPlane &g, const std::vector<double> &P) {
  // beta0 is the node i0; phi0 lies between two nodes of the stretched
  // grid, read linearly in phi.
  double w = 0.0;
  const long i = g.i0();
  const long l = cell(std::asinh((g.phi0 - g.lo2) / g.w2) / g.deta, g.N2, &w);
  const double wf = std::clamp((g.phi0 - g.phi(l)) / (g.phi(l + 1) - g.phi(l)), 0.0, 1.0);
  return (1 - wf) * P[i * g.N2 + l] + wf * P[i * g.N2 + l + 1];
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
  if (bond_option && in.Tm > m.t0)
    if (int err = quorvel_count_range_check(
            met->Name, met->Par[BC1D_FD_SPOT_POINTS].Vname, in.N1, bc1d_min_r_points(m, in),
            1000000000L,
            "(the r points gather at the current rate, where their spacing must be at most half "
            "the standard deviation of r at the option maturity)"))
      return err;
  // The option runs the time steps twice: to its maturity and back to t0.
  const double stages = bond_option ? 2.0 : 1.0;
  const double cap = solver == bc1d_fd_adi ? kBc1dAdiMaxNodeSteps : kBc1dImplicitMaxNodeSteps;
  const double plane = static_cast<double>(in.N1) * static_cast<double>(in.N2);
  if (in.N1 > 0 && in.N2 > 0 && stages * static_cast<double>(in.M) * plane > cap) {
    Fprintf(2,
            "%s: TimeStepNumber %ld on %ld x %ld space points makes %g node steps, more than the "
            "%g this method runs in about a minute: TimeStepNumber at most %.0f with these space "
            "points, or fewer space points\n",
            met->Name, in.M, in.N1, in.N2, stages * static_cast<double>(in.M) * plane, cap,
            std::floor(cap / (stages * plane)));
    return COMPUTATION_FAILED;
  }
  double price = 0.0;
  if (int err = quorvel_guard([&] {
        if (!bond_option) return solver(m, in, &price);
        StdiPayoff payoff(Opt, stdi_inputs(Opt).K);
        const std::function<double(double)> f = [&](double P) { return payoff(P); };
        in.payoff = &f;
        return solver(m, in, &price);
      }))
    return err;
  kResPrice(met->Res) = price;
  return 0;
}
