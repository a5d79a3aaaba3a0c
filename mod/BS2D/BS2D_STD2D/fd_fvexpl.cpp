// Explicit finite-volume scheme for three American two-asset options, in
// log-price coordinates rotated onto the principal axes of the covariance
// and rescaled to equal diffusion, on a domain truncated where the tails of
// both assets are negligible.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Upper normal tail by the five-term polynomial; below 0 by symmetry, where
// the polynomial itself is no tail (it changes sign past d = -4.3).
double upper_tail(double d) {
  if (d < 0) return 1 - upper_tail(-d);
  const double t = 1 / (1 + 0.2316419 * d);
  const double n = 0.3989422804014328 * std::exp(-d * d / 2);
  return n * t *
         (0.31938153 +
          t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + 1.330274429 * t))));
}

}  // namespace

double bs2d_fd_fv_width(const Bs2dInputs &in) {
  const Bs2dModelInputs &m = in.m;
  const double tau = in.T, K = in.K();
  const double mu1 = m.r - m.q1 - m.sigma1 * m.sigma1 / 2;
  const double mu2 = m.r - m.q2 - m.sigma2 * m.sigma2 / 2;
  double W;
  if (in.payoff->Compute == PutMin) {
    W = 4 * K;
  } else if (in.payoff->Compute == CallMax) {
    const double U1 = m.S1 * std::exp(tau * (m.sigma1 * m.sigma1 + std::fabs(m.r - m.q1)));
    const double U2 = m.S2 * std::exp(tau * (m.sigma2 * m.sigma2 + std::fabs(m.r - m.q2)));
    W = 64000 * (U1 + U2) * (U1 + U2);
  } else {
    W = 64000 * m.S1 * m.S1 * std::exp(2 * tau * (std::fabs(m.r - m.q1) + m.sigma1 * m.sigma1));
  }
  const double target = 0.001 / W, sq = std::sqrt(tau);
  auto tail = [&](double D) {
    return upper_tail((D - tau * std::fabs(mu1)) / (m.sigma1 * sq)) +
           upper_tail((D - tau * std::fabs(mu2)) / (m.sigma2 * sq));
  };
  double lo = 0, hi = 10 * K, D = 0;
  for (int pass = 1; pass <= 20; pass++) {
    const double step = (hi - lo) / 200;
    int m = 1;
    for (; m <= 199; m++) {
      D = lo + (m - 1) * step;
      if (tail(D) < target) break;
    }
    if (m > 199) D = lo + 199 * step;
    if (step < 1e-5) break;
    lo = D - step;
    hi = D;
  }
  return D;
}

int CALC_BS2D_STD2D_FD_VFExplicit(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &md = in.m;
  int N = kBs2dStepNumber(met->Par);
  if (!(md.S1 > 0 && md.S2 > 0 && md.sigma1 > 0 && md.sigma2 > 0 && std::fabs(md.rho) < 1)) {
    Fprintf(0,
            "FD_FVExpl needs positive spots and volatilities and a correlation strictly "
            "between -1 and 1\n");
    return UNTREATED_CASE;
  }
  const double s1s = md.sigma1 * md.sigma1, s2s = md.sigma2 * md.sigma2;
  double c, s, a1, a2;
  if (s1s != s2s) {
    const double theta = std::atan(2 * md.rho * md.sigma1 * md.sigma2 / (s1s - s2s));
    const double ct = std::cos(theta);
    c = std::cos(theta / 2);
    s = std::sin(theta / 2);
    a1 = ((s1s + s2s) * ct + s1s - s2s) / (4 * ct);
    a2 = ((s1s + s2s) * ct + s2s - s1s) / (4 * ct);
  } else {
    c = 0.7071067811865476;
    s = 0.7071067811865475;
    a1 = (1 + md.rho) * s1s / 2;
    a2 = (1 - md.rho) * s2s / 2;
  }
  const double D = bs2d_fd_fv_width(in);
  if (!(a1 > 0 && a2 > 0 && D > 0 && std::isfinite(D))) {
    Fprintf(0, "FD_FVExpl: no usable domain for these parameters\n");
    return UNTREATED_CASE;
  }
  // Cells of the rescaled domain per standard deviation sqrt(2 a1 T) of
  // either rescaled coordinate: 3 price the three options within 3% at
  // volatilities 0.1 to 0.4 and maturities 0.25 to 3 (one per deviation
  // left 11% to 15%); and the explicit steps (cells times steps, as N^4)
  // within about a minute (the default 100 takes 0.01 s).
  constexpr double kPerScale = 3;
  const double scale = std::sqrt(2 * a1 * in.T);
  if (int e = quorvel_grid_count_check("FD_FVExpl", "StepNumber", N,
                                       quorvel_grid_min_intervals(2 * D, scale, kPerScale, 2),
                                       static_cast<long long>(std::sqrt(std::sqrt(2e11))),
                                       kPerScale, "the rotated log prices' sqrt(2 a T)", scale))
    return e;
  // The spot is the middle cell's centre: an odd count takes the next even
  // one.
  N += N % 2;
  VAR *res = met->Res;
  return quorvel_guard([&]() -> int {
    quorvel_reserve(bs2d_fd_grid_bytes(N - 1, 3));
    const double r = md.r, tau = in.T;
    const double mu1 = r - md.q1 - s1s / 2, mu2 = r - md.q2 - s2s / 2;
    const double b_xi = c * mu1 + s * mu2, b_eta = c * mu2 - s * mu1;
    const double kappa = std::sqrt(a1 / a2), bp = kappa * b_eta;
    const double hx = 2 * D / N, he = 2 * D * kappa / N;
    const double x1 = std::log(md.S1), x2 = std::log(md.S2);
    const double xi0 = c * x1 + s * x2, eta0 = kappa * (c * x2 - s * x1);
    const bool upwind = 2 * a1 < std::max(std::fabs(b_xi) * hx, std::fabs(bp) * he);
    const double dt = upwind ? hx * he /
                                   (std::fabs(b_xi) * he + 3 * a1 * (he / hx + hx / he) +
                                    r * hx * he + hx * std::fabs(bp))
                             : hx * he /
                                   ((std::fabs(b_xi) * he + hx * std::fabs(bp)) / 2 +
                                    2 * a1 * (he / hx + hx / he) + r * hx * he / 2);
    if (!(dt > 0 && std::isfinite(dt))) {
      Fprintf(0, "FD_FVExpl: no positive time step for these parameters\n");
      return UNTREATED_CASE;
    }
    // The stable step over the maturity: the cell-steps (some 1.5 ns each)
    // within about half a minute (a maturity of 1e6 asked 3.8e10, most of a
    // minute, for a price of no meaning).
    const double cell_steps = tau / dt * N * N;
    if (!(cell_steps <= 2e10)) {
      Fprintf(0,
              "FD_FVExpl: the stable time step %g over the maturity %g asks %g cell-steps at %d "
              "cells a side; it takes at most 2e10 (a shorter maturity or fewer cells)\n",
              dt, tau, cell_steps, N);
      return COMPUTATION_FAILED;
    }
    const double dx = a1 * dt / (hx * hx), de = a1 * dt / (he * he);
    const double cx = b_xi * dt / hx, ce = bp * dt / he;
    double C, wxp, wxm, wep, wem;
    if (upwind) {
      C = 1 - 2 * (dx + de) - r * dt - std::fabs(cx) - std::fabs(ce);
      wxp = dx + std::max(cx, 0.0);
      wxm = dx + std::max(-cx, 0.0);
      wep = de + std::max(ce, 0.0);
      wem = de + std::max(-ce, 0.0);
    } else {
      C = 1 - 2 * (dx + de) - r * dt;
      wxp = dx + cx / 2;
      wxm = dx - cx / 2;
      wep = de + ce / 2;
      wem = de - ce / 2;
    }
    // Cells (l, m), l the major index.
    const std::size_t n = static_cast<std::size_t>(N);
    auto at = [n](int l, int m) { return static_cast<std::size_t>(l) * n + m; };
    std::vector<double> u(n * n), v(n * n), ex(n * n);
    for (int l = 0; l < N; l++) {
      const double xi = xi0 - (N / 2.0) * hx + l * hx;
      for (int m = 0; m < N; m++) {
        const double eta = (eta0 - (N / 2.0) * he + m * he) / kappa;
        ex[at(l, m)] = in.f(std::exp(c * xi - s * eta), std::exp(s * xi + c * eta));
      }
    }
    u = ex;
    for (double t = 0; t < tau; t += dt) {
      for (int l = 0; l < N; l++) {
        for (int m = 0; m < N; m++) {
          double centre = C, x = 0;
          if (l + 1 < N)
            x += wxp * u[at(l + 1, m)];
          else
            centre -= dx;
          if (l > 0)
            x += wxm * u[at(l - 1, m)];
          else
            centre -= dx;
          if (m + 1 < N)
            x += wep * u[at(l, m + 1)];
          else
            centre -= de;
          if (m > 0)
            x += wem * u[at(l, m - 1)];
          else
            centre -= de;
          v[at(l, m)] = std::max(centre * u[at(l, m)] + x, ex[at(l, m)]);
        }
      }
      std::swap(u, v);
    }
    // Read-off at the middle cell; a neighbour missing on a two-cell axis
    // gives a one-sided difference.
    const int l = N / 2, m = N / 2;
    auto diff = [&](int lp, int mp, int lm, int mm, double hstep) {
      return (u[at(lp, mp)] - u[at(lm, mm)]) / (hstep * ((lp - lm) + (mp - mm)));
    };
    const double u_xi = diff(std::min(l + 1, N - 1), m, l - 1, m, hx);
    const double u_eta = diff(l, std::min(m + 1, N - 1), l, m - 1, he);
    kBs2dResPrice(res) = u[at(l, m)];
    kBs2dResDelta1(res) = (c * u_xi - s * kappa * u_eta) / md.S1;
    kBs2dResDelta2(res) = (s * u_xi + c * kappa * u_eta) / md.S2;
    return bs2d_fd_finite(res);
  });
}

int CHK_OPT_BS2D_STD2D_FD_VFExplicit(Option *opt, Model *) {
  const char *name = opt->Name;
  return std::strcmp(name, "PutMinimumAmer") == 0 || std::strcmp(name, "CallMaximumAmer") == 0 ||
                 std::strcmp(name, "ExchangeAmer") == 0
             ? 0
             : 1;
}

PricingMethod BS2D_STD2D_FD_VFExplicit =
    quorvel_method("FD_FVExpl", bs2d_step_params, CALC_BS2D_STD2D_FD_VFExplicit, bs2d_price_deltas,
                   CHK_OPT_BS2D_STD2D_FD_VFExplicit, CHK_ok, quorvel_method_init<bs2d_step_params>);
