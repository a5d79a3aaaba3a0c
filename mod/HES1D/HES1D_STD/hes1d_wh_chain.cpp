// The Heston model as a regime-switching one, shared by the Wiener-Hopf
// pricers of American and barrier options: the volatility sqrt(V) becomes a
// continuous-time Markov chain on a geometric grid of states, the log-price a
// Brownian motion with state-dependent drift and variance whose correlated
// part jumps when the chain moves.
#include <cmath>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

Hes1dVolChain hes1d_vol_chain_grid(double V0, int n, double c) {
  Hes1dVolChain g;
  const double s0 = std::sqrt(V0), s_low = 0.125 * s0 / c;
  g.ratio = std::pow(6.0 * s0 * c / s_low, 1.0 / (n - 1));
  g.m = static_cast<int>(std::ceil(std::log(s0 / s_low) / std::log(g.ratio)));
  g.s.resize(n);
  for (int l = 0; l < n; l++) g.s[l] = s0 * std::pow(g.ratio, l + 1 - g.m);
  return g;
}

int hes1d_wh_chain_check(double sigma, double kappa, double V0, double vol_scale, int M, int n) {
  // The chain divides by sigma, kappa and the volatility states.
  if (sigma == 0.0 || kappa == 0.0) {
    Fprintf(0,
            "\"Volatility of Variance\" and \"Mean Reversion\" must not be 0 for the volatility "
            "chain\n");
    return COMPUTATION_FAILED;
  }
  if (!(V0 > 0.0) || !(vol_scale > 0.0)) {
    Fprintf(0,
            "The volatility chain needs a positive \"Current Variance\" and a positive "
            "\"Scale of volatility range\"\n");
    return COMPUTATION_FAILED;
  }
  if (M < 2 || n < 2) {
    Fprintf(0, "\"TimeStepNumber\" and \"Number of the states\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  return 0;
}

Hes1dWhChain::~Hes1dWhChain() {
  for (KovaVect **v : {&variance, &drift, &killing, &jump_up, &jump_down, &price, &delta})
    kova_vect_free(v);
  kova_mat_free(&Q);
}

int hes1d_wh_chain(int n, double V0, double kappa, double theta, double sigma, double rho, double r,
                   double q, double vol_scale, double omega, Hes1dWhChain *chain) {
  const Hes1dVolChain grid = hes1d_vol_chain_grid(V0, n, vol_scale);
  quorvel_reserve(
      quorvel_size_product({static_cast<long long>(n) + 1, static_cast<long long>(n) + 9,
                            static_cast<long long>(sizeof(double))}));
  Hes1dWhChain &v = *chain;
  for (KovaVect **x :
       {&v.variance, &v.drift, &v.killing, &v.jump_up, &v.jump_down, &v.price, &v.delta})
    *x = kova_vect_create_from_zero(n + 1);
  v.Q = kova_mat_create_from_zero(n + 1, n + 1);
  if (v.variance == nullptr || v.drift == nullptr || v.killing == nullptr || v.jump_up == nullptr ||
      v.jump_down == nullptr || v.price == nullptr || v.delta == nullptr || v.Q == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  v.m = grid.m;
  std::vector<double> s(grid.s), hh(n);
  for (int l = 0; l + 1 < n; l++) hh[l] = s[l + 1] - s[l];
  hh[n - 1] = 0.0;
  // The chain of the volatility: diffusion variance a, drift mu(s).
  const double a = sigma * sigma / 4.0, thp = theta - sigma * sigma / (4.0 * kappa);
  auto mu = [&](double x) { return kappa / 2.0 * (thp - x * x) / x; };
  auto Q = [&](int i, int j) -> double & { return v.Q->array[i * v.Q->n + j]; };
  for (int l = 1; l <= n - 2; l++) {
    const double hm = hh[l - 1], hp = hh[l], u = mu(s[l]);
    double &down = Q(l, l - 1), &upq = Q(l, l + 1);
    if (thp > s[l] * s[l]) {
      down = (a - u * hp) / ((hm + hp) * hm);
      if (down >= 0.0) {
        upq = (a + u * hm) / ((hm + hp) * hp);
      } else {
        down = a / ((hm + hp) * hm);
        upq = (u + a / (hm + hp)) / hp;
      }
    } else {
      upq = (a + u * hm) / ((hm + hp) * hp);
      if (upq >= 0.0) {
        down = (a - u * hp) / ((hm + hp) * hm);
      } else {
        down = (a / (hm + hp) - u) / hm;
        upq = a / ((hm + hp) * hp);
      }
    }
    Q(l, l) = -down - upq;
  }
  const double mu0 = thp > s[0] * s[0] ? mu(s[0]) : 0.0;
  Q(0, 1) = (mu0 + a / hh[0]) / hh[0];
  Q(0, 0) = -Q(0, 1);
  const double m1 = thp <= s[n - 1] * s[n - 1] ? -mu(s[n - 1]) : 0.0;
  Q(n - 1, n - 2) = (a / hh[n - 2] + m1) / hh[n - 2];
  Q(n - 1, n - 1) = -Q(n - 1, n - 2);
  // Per-state coefficients of the damped log-price. The log-price drift
  // makes the discounted price a martingale of the chain model itself: it
  // compensates the moves' price factors e^(jump) at the chain's own rates.
  // (Compensating them with the drift of the continuous volatility instead
  // misses the chain's reflection at its first and last state, an error in
  // the forward that grows with the number of states.)
  for (int l = 0; l < n; l++) {
    const double up = 2.0 * (rho / sigma) * s[l] * hh[l];
    const double down = l >= 1 ? 2.0 * (rho / sigma) * s[l] * hh[l - 1] : 0.0;
    const double w = (1.0 - rho * rho) * s[l] * s[l];
    double moves = 0.0;
    if (l + 1 < n) moves += Q(l, l + 1) * std::expm1(up);
    if (l >= 1) moves += Q(l, l - 1) * std::expm1(-down);
    const double bl = r - q - 0.5 * w - moves;
    v.jump_up->array[l] = up;
    v.jump_down->array[l] = down;
    v.killing->array[l] = r - omega * bl - omega * omega * w / 2.0;
    v.drift->array[l] = bl + omega * w;
    v.variance->array[l] = w;
  }
  return 0;
}
