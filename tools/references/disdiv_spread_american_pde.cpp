// Reference price of the American call spread on a stock paying one cash
// dividend (BSDISDIV1D "CallSpreadAmer" at its defaults), independent of the
// model's lattices: the Black-Scholes equation in the spot on a uniform grid
// from 0 to 400 (to K2 for the American spread, exercised where the spot
// reaches K2), Crank-Nicolson steps after four implicit quarter steps,
// projected on the payoff min((S - K1)+, K2 - K1) after every step; at the
// dividend date the spot drops by D (floored at 0): the value before it is
// the value after it at S - D (linear interpolation), then exercise. The
// value is 0 at S = 0 and K2 - K1 at the top (exercised there). The European
// spread on the same solver is printed for comparison with its closed form.
//
// Usage: reference_disdiv_spread_american_pde [space points] [time steps]
// Defaults of the model (spot 100, volatility 0.2, 10% annual interest
// compounded, dividend 3 paid at 0.5) and of the option (strikes 100 and
// 110, maturity 1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const double S0 = 100, K1 = 100, K2 = 110, T = 1, td = 0.5, D = 3, sigma = 0.2, r = std::log(1.1);
const double Smax = 400;

double price(int N, int M, bool american) {
  // The American spread is exercised where the spot first reaches K2 (it
  // then pays the most it ever can): its grid ends there, the value K2 - K1
  // on the node; a projection there alone would watch K2 only at the steps.
  const double h = (american ? K2 : Smax) / N, dt = T / M;
  std::vector<double> S(N + 1), pay(N + 1), V(N + 1);
  for (int i = 0; i <= N; i++) {
    S[i] = i * h;
    pay[i] = std::min(std::max(S[i] - K1, 0.0), K2 - K1);
    V[i] = pay[i];
  }
  const int at_dividend = static_cast<int>(std::lround((T - td) / dt));
  double tau = 0;
  auto step = [&](double theta, double k) {
    std::vector<double> lo(N + 1), di(N + 1), up(N + 1), rhs(N + 1), cp(N + 1), dp(N + 1);
    for (int i = 1; i < N; i++) {
      const double a = 0.5 * sigma * sigma * i * i, b = 0.5 * r * i;
      const double l = a - b, c = -2 * a - r, u = a + b;
      rhs[i] = V[i] + (1 - theta) * k * (l * V[i - 1] + c * V[i] + u * V[i + 1]);
      lo[i] = -theta * k * l;
      di[i] = 1 - theta * k * c;
      up[i] = -theta * k * u;
    }
    const double top = american ? K2 - K1 : (K2 - K1) * std::exp(-r * tau);
    rhs[N - 1] -= up[N - 1] * top;
    cp[1] = up[1] / di[1];
    dp[1] = rhs[1] / di[1];
    for (int i = 2; i < N; i++) {
      const double m = di[i] - lo[i] * cp[i - 1];
      cp[i] = up[i] / m;
      dp[i] = (rhs[i] - lo[i] * dp[i - 1]) / m;
    }
    V[N - 1] = dp[N - 1];
    for (int i = N - 2; i >= 1; i--) V[i] = dp[i] - cp[i] * V[i + 1];
    V[0] = 0;
    V[N] = top;
    if (american)
      for (int i = 0; i <= N; i++) V[i] = std::max(V[i], pay[i]);
  };
  for (int q = 0; q < 4; q++) {
    tau += dt / 4;
    step(1.0, dt / 4);
  }
  for (int k = 1; k < M; k++) {
    if (k == at_dividend) {
      std::vector<double> W(N + 1);
      for (int i = 0; i <= N; i++) {
        const double x = std::max(S[i] - D, 0.0) / h;
        const int j = std::min(static_cast<int>(x), N - 1);
        W[i] = V[j] * (1 - (x - j)) + V[j + 1] * (x - j);
        if (american) W[i] = std::max(W[i], pay[i]);
      }
      V = W;
    }
    tau += dt;
    step(0.5, dt);
  }
  const int i = static_cast<int>(S0 / h);
  const double w = (S0 - S[i]) / h;
  return V[i] * (1 - w) + V[i + 1] * w;
}

}  // namespace

int main(int argc, char **argv) {
  const int N = argc > 1 ? std::atoi(argv[1]) : 1600;
  const int M = argc > 2 ? std::atoi(argv[2]) : 1600;
  std::printf("%d nodes, %d steps: American %.7f, European %.7f\n", N, M, price(N, M, true),
              price(N, M, false));
  return 0;
}
