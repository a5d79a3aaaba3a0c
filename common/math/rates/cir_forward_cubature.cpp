// Forward-curve cubature Monte Carlo of bond options under CIR factors.
#include "common/math/rates/cir_forward_cubature.h"

#include "common/size_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"

double HJMSigma(double a0, double /*a1*/, double a2, double a3, double a4, double a5) {
  const double den = (a0 + a3) * a4 + a3 - a0;
  return 4.0 * a3 * a3 * a4 * a5 * a2 / (den * den);
}

namespace {

// The most curve points moved over a run, about a minute of a Release build
// (1.2e-8 s each).
constexpr double kMaxCurveMoves = 5e9;

// A quotient that is an integer up to rounding counts as that integer.
long ceil_guarded(double v) {
  return static_cast<long>(std::ceil(v - 1e-9 * (1.0 + std::fabs(v))));
}

// One factor's bond functions on the maturity grid: B and B'.
struct FactorGrid {
  double kappa, sigma, theta;
  std::vector<double> B, dB;
};

}  // namespace

int cir_forward_cubature(const CirFactor *factors, int nf, double shift, double t0, double T,
                         double S, const std::function<double(double)> &payoff,
                         const CirCubatureInputs &in, double *price, double *error) {
  const long N = in.steps, H = in.space, np = in.paths, nc = in.per_interval;
  if (N < 1 || H < 1 || np < 1 || nc < 1 || !(T > t0) || !(S > T)) {
    std::printf(
        "Cubature Monte Carlo: step, interval and path counts must be positive and the "
        "dates ordered\n");
    return COMPUTATION_FAILED;
  }
  if (kova_rand_init(in.gen, 1, np) != 0) return COMPUTATION_FAILED;
  const double dt = (T - t0) / N, dx = (S - T) / H;
  // The maturity grid has about H (1 + (T + N dt) / (S - T)) points, moved
  // 2 np N nf times: the space intervals whose moves stay within the
  // minute's budget.
  const double per_space = 1.0 + (T + N * dt) / (S - T);
  const long long most_space = quorvel_count_within(
      kMaxCurveMoves / (2.0 * static_cast<double>(np) * static_cast<double>(N) * nf), per_space);
  if (int err = quorvel_count_range_check(
          "Cubature Monte Carlo", "Number of space intervals*", H, 1, most_space - 2,
          "(with these paths and time steps, more would take over a minute)"))
    return err;
  const double ratio = dt / dx;
  const long q = static_cast<long>(std::floor(ratio));
  const double phi = ratio - q;
  // Grid of maturities: long enough for the shift of every step.
  const double Gd = H + std::floor(T / dx) + std::floor(N * dt / dx) + 2.0;
  if (!(Gd < 1e9)) return MEMORY_ALLOCATION_FAILURE;
  const long G = static_cast<long>(Gd);
  // A path and its mirror move nf curves of G points at each step.
  const double moves = 2.0 * static_cast<double>(np) * static_cast<double>(N) * nf * Gd;
  if (!(moves <= kMaxCurveMoves)) {
    std::printf(
        "Cubature Monte Carlo: %ld paths of %ld steps on %d curves of %ld points make %g curve "
        "moves, more than the %g it runs in about a minute: \"Number of paths for Monte-Carlo "
        "simulation\" at most %.0f with these steps, or fewer time steps\n",
        np, N, nf, G, moves, kMaxCurveMoves, std::floor(kMaxCurveMoves / (2.0 * N * nf * Gd)));
    return COMPUTATION_FAILED;
  }
  // Per factor: B, B', four curves (two paths and their copies) of G points.
  quorvel_reserve(
      quorvel_size_bytes(quorvel_size_product({static_cast<long long>(nf), 6, G}), sizeof(double)));
  std::vector<double> x(G);
  for (long l = 1; l < G; l++) x[l] = x[l - 1] + dx;
  std::vector<FactorGrid> fg(nf);
  std::vector<std::vector<double>> F(nf), fA(nf), fB(nf), cA(nf), cB(nf);
  for (int i = 0; i < nf; i++) {
    const CirFactor &c = factors[i];
    const double h = std::sqrt(c.kappa * c.kappa + 2.0 * c.sigma * c.sigma);
    fg[i] = {c.kappa, c.sigma, c.theta, std::vector<double>(G), std::vector<double>(G)};
    F[i].resize(G);
    for (long l = 0; l < G; l++) {
      const double e = std::exp(h * x[l]), em1 = std::expm1(h * x[l]);
      fg[i].B[l] = 2.0 * em1 / ((c.kappa + h) * em1 + 2.0 * h);
      const double den = (c.kappa + h) * e + h - c.kappa;
      fg[i].dB[l] = 4.0 * h * h * e / (den * den);
      F[i][l] = c.x0 * fg[i].dB[l] + c.kappa * c.theta * fg[i].B[l];
    }
    fA[i].resize(G);
    fB[i].resize(G);
    cA[i].resize(G);
    cB[i].resize(G);
  }
  const long n_int = (N + nc - 1) / nc;
  std::vector<double> eps(static_cast<std::size_t>(n_int) * nf);
  const double e_abs = std::sqrt(dt / nc);
  long nb = ceil_guarded((S - T) / dx);
  if (nb > G - 1) nb = G - 1;

  // Shift by dt in calendar time: the curve seen from one step later.
  auto shifted = [&](const std::vector<double> &c, long l) {
    return l < G - 1 - q ? (1.0 - phi) * c[l + q] + phi * c[l + q + 1] : c[G - 1];
  };
  auto bond = [&](const std::vector<std::vector<double>> &f) {
    if (nb < 1) return 1.0;
    double sum = 0.0, prev = shift;
    for (int i = 0; i < nf; i++) prev += f[i][0];
    for (long l = 1; l <= nb; l++) {
      double cur = shift;
      for (int i = 0; i < nf; i++) cur += f[i][l];
      sum += 0.5 * (prev + cur) * dx;
      prev = cur;
    }
    return std::exp(-sum);
  };

  double s1 = 0.0, s2 = 0.0;
  for (long p = 0; p < np; p++) {
    for (long j = 0; j < n_int; j++)
      for (int i = 0; i < nf; i++) eps[j * nf + i] = kova_rand_uni(in.gen) < 0.5 ? e_abs : -e_abs;
    for (int i = 0; i < nf; i++) {
      fA[i] = F[i];
      fB[i] = F[i];
    }
    double betaA = 1.0, betaB = 1.0;
    for (long k = 0; k < N; k++) {
      double rA = shift, rB = shift;
      for (int i = 0; i < nf; i++) {
        const FactorGrid &g = fg[i];
        const double ri_A = fA[i][0], ri_B = fB[i][0];
        rA += ri_A;
        rB += ri_B;
        cA[i] = fA[i];
        cB[i] = fB[i];
        const double e = eps[(k / nc) * nf + i];
        const double s2dt = g.sigma * g.sigma * dt;
        const double volA = g.sigma * std::sqrt(std::max(ri_A, 0.0)) * e;
        const double volB = g.sigma * std::sqrt(std::max(ri_B, 0.0)) * e;
        for (long l = 0; l < G; l++) {
          const double b = g.B[l], db = g.dB[l];
          fA[i][l] = shifted(cA[i], l) + s2dt * db * (ri_A * b - 0.25) + volA * db;
          fB[i][l] = shifted(cB[i], l) + s2dt * db * (ri_B * b - 0.25) - volB * db;
        }
      }
      betaA *= 1.0 + rA * dt;
      betaB *= 1.0 + rB * dt;
    }
    const double sample = 0.5 * (payoff(bond(fA)) / betaA + payoff(bond(fB)) / betaB);
    s1 += sample;
    s2 += sample * sample;
  }
  const double m = s1 / np;
  *price = m;
  *error = 1.65 * std::sqrt(std::max(s2 / np - m * m, 0.0)) / std::sqrt(static_cast<double>(np));
  return 0;
}
