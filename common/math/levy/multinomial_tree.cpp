/*
 * Builds a one-step law on a lattice of log-price moves and prices an option by rolling its payoff
 * back through n such steps. One MultinomialLaw passes through the functions: it is filled from
 * cell masses, may have its first two moments corrected, is summarised by its mean and log-moment,
 * and then drives the rollback. Its n is both the number of offsets on each side and the number of
 * time steps, so the two cannot be chosen apart. The last function turns a non-finite result into
 * a message and a status.
 */
#include "common/math/levy/multinomial_tree.h"

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/memory_budget.h"

MultinomialLaw multinomial_cell_law(long long n, double dx,
                                    const std::function<double(double, double)> &cell_mass) {
  const long long branches = 2 * n + 1;
  quorvel_reserve(quorvel_bytes(2 * branches, sizeof(double)));
  MultinomialLaw law;
  law.n = n;
  law.dx = dx;
  law.x.resize(static_cast<std::size_t>(branches));
  law.p.resize(static_cast<std::size_t>(branches));
  double mass = 0.0;
  for (long long j = 0; j < branches; j++) {
    law.x[j] = static_cast<double>(j - n) * dx;
    // The central cell is not evaluated, since a Levy measure may be infinite around 0; it
    // receives the remainder after the loop, which makes the masses sum to 1.
    if (j == n) continue;
    law.p[j] = cell_mass(law.x[j] - dx / 2.0, law.x[j] + dx / 2.0);
    mass += law.p[j];
  }
  law.p[n] = 1.0 - mass;
  return law;
}

bool multinomial_match_moments(MultinomialLaw &law, double mean, double variance) {
  double m1 = 0.0, m2 = 0.0;
  for (std::size_t j = 0; j < law.p.size(); j++) {
    m1 += law.p[j] * law.x[j];
    m2 += law.p[j] * law.x[j] * law.x[j];
  }
  // a at +dx and b at -dx, taken from 0, move the mean by (a - b) dx and
  // the second moment by (a + b) dx^2.
  const double h = law.dx;
  // Solves a + b = sum and a - b = diff. With sum = 0.1 and diff = 0.02, the upper neighbour gains
  // 0.06, the lower 0.04 and the centre loses 0.1, so the total mass is unchanged.
  const double sum = (variance + mean * mean - m2) / (h * h), diff = (mean - m1) / h;
  const std::size_t c = static_cast<std::size_t>(law.n);
  law.p[c + 1] += (sum + diff) / 2.0;
  law.p[c - 1] += (sum - diff) / 2.0;
  law.p[c] -= sum;
  // The negated test also rejects NaN.
  for (double pj : law.p)
    if (!(pj >= 0.0)) return false;
  return true;
}

double multinomial_mean(const MultinomialLaw &law, double bound) {
  double mean = 0.0;
  for (std::size_t j = 0; j < law.p.size(); j++)
    if (std::fabs(law.x[j]) <= bound) mean += law.x[j] * law.p[j];
  return mean;
}

double multinomial_log_moment(const MultinomialLaw &law, double mean) {
  double m = 0.0;
  for (std::size_t j = 0; j < law.p.size(); j++) m += law.p[j] * std::exp(law.x[j] - mean);
  return std::log(m);
}

double multinomial_tree_rollback(const MultinomialLaw &law, double S, double T, double r,
                                 double mean, double g, bool american, NumFunc_1 *payoff,
                                 double *delta) {
  const long long n = law.n, branches = 2 * n + 1, nodes = 2 * n * n + 1;
  const double dt = T / static_cast<double>(n);
  quorvel_reserve(quorvel_bytes(2 * nodes + branches, sizeof(double)));
  const double disc = std::exp(-r * dt);
  std::vector<double> p(law.p);
  // Discounting is folded into the weights once, instead of multiplying every node at every step.
  for (double &pj : p) pj *= disc;
  // Spot at a node k steps before maturity: the terminal spot of the same
  // index times F^k, F = exp(mean - g dt).
  const double F = std::exp(mean - dt * g);
  std::vector<double> spot(static_cast<std::size_t>(nodes)), V(static_cast<std::size_t>(nodes));
  const double base = S * std::exp(T * g - static_cast<double>(n) * mean);
  for (long long i = 0; i < nodes; i++) {
    spot[i] = base * std::exp(static_cast<double>(i - n * n) * law.dx);
    V[i] = payoff->Compute(payoff->Par, spot[i]);
  }
  double Fk = 1.0;
  for (long long k = 1; k <= n; k++) {
    Fk *= F;
    const long long layer = 2 * n * (n - k) + 1;
    // The layer is updated in place. Node i reads V[i] to V[i + 2n] and then overwrites V[i],
    // which no later node of the layer needs, so i must ascend.
    for (long long i = 0; i < layer; i++) {
      double sum = 0.0;
      for (long long b = 0; b < branches; b++) sum += p[b] * V[i + b];
      V[i] = sum;
      // Node i of layer k sits above terminal index i + k n: for n = 2 the layers have 9, 5 and 1
      // nodes, and the root maps to index 4, the centre.
      if (american) V[i] = std::fmax(V[i], payoff->Compute(payoff->Par, spot[i + k * n] * Fk));
    }
    // Taken before the last step overwrites this layer; V[n] is its centre.
    if (k == n - 1) *delta = (V[n + 1] - V[n - 1]) / (2.0 * S * law.dx);
  }
  return V[0];
}

int multinomial_tree_outcome(const char *method, const MultinomialLaw &law, double price,
                             double delta) {
  if (std::isfinite(price) && std::isfinite(delta)) return QUORVEL_OK;
  const double n = static_cast<double>(law.n), reach = n * n * law.dx;
  if (reach > kMultinomialMaxLogReach) {
    // dx = s sqrt(T/n) for a scale s of the law: n^2 dx = n^1.5 s sqrt(T).
    const double scale = law.dx * std::sqrt(n);
    // Solves n^1.5 scale = 600 for n: a scale of 1 gives 600^(2/3) = 71.1, so 71 steps. A result
    // below 1 drops the suggested count from the message.
    const double most =
        scale > 0.0 ? std::floor(std::pow(kMultinomialMaxLogReach / scale, 2.0 / 3.0)) : 0.0;
    Fprintf(
        0,
        "%s: the tree of %lld steps reaches log-prices %g from the spot, where prices "
        "overflow (at most %g); lower TimeStepNumber%s, or the volatility or the maturity\n",
        method, law.n, reach, kMultinomialMaxLogReach,
        most >= 1.0 ? (" to about " + std::to_string(static_cast<long long>(most))).c_str() : "");
  } else {
    Fprintf(0, "%s: the tree's price is not finite at these inputs\n", method);
  }
  return COMPUTATION_FAILED;
}
