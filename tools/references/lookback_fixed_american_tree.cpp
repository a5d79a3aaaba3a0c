// Reference prices of the Black-Scholes American fixed-strike lookback call
// (payoff M - K, M the running maximum) and put (K - m, m the running
// minimum), independent of the model's finite differences: a
// Cox-Ross-Rubinstein tree whose state is the number of up moves and the
// lattice level of the running extreme (the extreme lies on the spot's own
// lattice), rolled back with exercise at every step; the European option on
// the same tree is rolled back with it. The tree monitors the extreme
// discretely, which biases both by about the same amount; the American
// price corrected by the European one's error against its closed form
// (passed as the fourth argument) removes most of it, and the trees'
// sizes show the convergence.
//
// Usage: reference_lookback_fixed_american_tree call|put [steps] [closed-form European]
// With the model's defaults (spot 100, volatility 0.2, rate 0.1, no
// dividend) and the options' (maturity 1, strike 100, extreme so far 100).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv) {
  const bool call = argc < 2 || std::strcmp(argv[1], "put") != 0;
  const int N = argc > 2 ? std::atoi(argv[2]) : 1000;
  const double euro_cf = argc > 3 ? std::atof(argv[3]) : NAN;
  const double S0 = 100, sigma = 0.2, r = 0.1, T = 1, K = 100;
  const double dt = T / N, u = std::exp(sigma * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
  // State at step n: i up moves (the spot S0 u^(2i - n)) and the extreme's
  // level k: the maximum S0 u^k (0 <= k <= i) for the call, the minimum
  // S0 u^-k (0 <= k <= n - i) for the put.
  const int W = N + 1;
  std::vector<double> am(static_cast<size_t>(W) * W), eu(am.size()), am2(am.size()), eu2(am.size());
  auto payoff = [&](int k) {
    return call ? std::max(S0 * std::pow(u, k) - K, 0.0) : std::max(K - S0 * std::pow(u, -k), 0.0);
  };
  std::vector<double> pay(W);
  for (int k = 0; k < W; k++) pay[k] = payoff(k);
  for (int i = 0; i <= N; i++) {
    const int pos = 2 * i - N;
    const int klo = call ? std::max(pos, 0) : std::max(-pos, 0), khi = call ? i : N - i;
    for (int k = klo; k <= khi; k++) am[i * W + k] = eu[i * W + k] = pay[k];
  }
  for (int n = N - 1; n >= 0; n--) {
    for (int i = 0; i <= n; i++) {
      const int pos = 2 * i - n;
      const int klo = call ? std::max(pos, 0) : std::max(-pos, 0), khi = call ? i : n - i;
      for (int k = klo; k <= khi; k++) {
        // Up: i + 1 ups, the maximum rises with the spot; down: the minimum.
        const int ku = call ? std::max(k, pos + 1) : k;
        const int kd = call ? k : std::max(k, -(pos - 1));
        const size_t up = (i + 1) * W + ku, dn = i * W + kd;
        const double e = disc * (p * eu[up] + (1 - p) * eu[dn]);
        const double a = disc * (p * am[up] + (1 - p) * am[dn]);
        eu2[i * W + k] = e;
        am2[i * W + k] = std::max(a, pay[k]);
      }
    }
    std::swap(am, am2);
    std::swap(eu, eu2);
  }
  const double A = am[0], E = eu[0];
  std::printf("%s, %d steps: American %.7f, European %.7f", call ? "call" : "put", N, A, E);
  if (!std::isnan(euro_cf)) std::printf(", American corrected %.7f", A + euro_cf - E);
  std::printf("\n");
  return 0;
}
