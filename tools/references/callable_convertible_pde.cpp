// Reference prices of the callable convertible bonds of the defaultable
// local volatility model, independent of its regression Monte Carlo: the
// game option's pricing equation
//   V_t + (r - q + lambda(S)) S V_S + sigma^2 S^2 V_SS / 2 - (r + lambda(S)) V
//       + lambda(S) max((1 - eta) S, Rc) + c = 0,   V(T, S) = max(S, K),
// lambda(S) = 0.02 (S0 / S)^1.2, held between the holder's value max(S, P)
// and, where the issuer may call, the issuer's max(S, C), solved by implicit
// Euler steps on a uniform grid in S from 0 (where the intensity is infinite
// and the bond pays its recovery) to 5 C (where it is converted; C and
// L on nodes when the points are a multiple of 5), each step
// followed by the projection on the two values. The call protection that
// opens at the first time the spot reaches L is a second equation: the
// protected value, without the issuer's bound, equals the open one at and
// above L. Two time grids between the dates, extrapolated (Richardson),
// and two space grids show the convergence.
//
// The method lets the holder and the issuer act (and watches the protection)
// on its time steps, 4 a day by default; so does this solver: the
// projection and the protection's switch are applied on as many dates a
// day, between which the equation is stepped without them. Acting on every
// step of a finer grid prices the continuous game, which lies lower: the
// issuer's value has a kink at C, so that the discrete game converges to it
// only as the root of the dates' spacing.
//
// The protection that opens after ten consecutive day ends at or above L
// (day 0 today) holds one value per count of such day ends so far; at each
// day end the count moves up where the spot is at or above L (into the open
// game at ten) and back to 0 elsewhere.
//
// Usage: reference_callable_convertible_pde nocall|std|pathdep [space points] [dates a day] [steps between dates]
// With the model's defaults (spot 100.55, rate 5% and dividend 0% a year
// compounded, loss 1, volatility 0.2) and the options' (strike 100, put 0,
// call 103, recovery 0; no protection: 125 days, no coupon; the standard
// and the consecutive protections: 180 days, coupon 14.4 a year, L 103,
// window 10 days), a year of 365 days.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Contract {
  double S0 = 100.55, r = std::log(1.05), q = 0.0, eta = 1.0, sigma = 0.2;
  double K = 100, c = 0, Rc = 0, P = 0, C = 103, L = 0;
  double T = 0;
  bool protection = false;
  // The call opens after `window` consecutive day ends at or above L (0:
  // not this protection); `per_day` dates a day.
  int window = 0, per_day = 4;
};

// The holder and the issuer act on `dates` equally spaced dates up to T (the
// regression's dates); `sub` implicit steps between two of them.
double solve(const Contract &k, int J, int dates, int sub) {
  const int steps = dates * sub;
  const double Smax = 5 * k.C, h = Smax / J, dt = k.T / steps;
  std::vector<double> S(J + 1), lam(J + 1), flow(J + 1), lo(J + 1), hi(J + 1);
  for (int j = 0; j <= J; j++) {
    S[j] = j * h;
    lam[j] = j == 0 ? 0.0 : 0.02 * std::pow(k.S0 / S[j], 1.2);
    flow[j] = j == 0 ? 0.0 : lam[j] * std::max((1 - k.eta) * S[j], k.Rc) + k.c;
    lo[j] = std::max(S[j], k.P);
    hi[j] = std::max(S[j], k.C);
  }
  // The implicit step's tridiagonal matrix (the same at every step).
  std::vector<double> a(J + 1), b(J + 1), cc(J + 1);
  for (int j = 1; j < J; j++) {
    const double drift = (k.r - k.q + lam[j]) * S[j], diff = 0.5 * k.sigma * k.sigma * S[j] * S[j];
    const double up = diff / (h * h) + drift / (2 * h), dn = diff / (h * h) - drift / (2 * h);
    // Upwind where the central difference would lose monotonicity.
    const double u2 = dn < 0 ? diff / (h * h) + drift / h : up;
    const double d2 = dn < 0 ? diff / (h * h) : dn;
    a[j] = -dt * d2;
    cc[j] = -dt * u2;
    b[j] = 1 + dt * (d2 + u2 + k.r + lam[j]);
  }
  auto step = [&](std::vector<double> &V, bool callable, const std::vector<double> *open,
                  bool exercise) {
    std::vector<double> rhs(J + 1), cp(J + 1), dp(J + 1);
    const double v0 = std::max(k.Rc, k.P), vJ = S[J];
    for (int j = 1; j < J; j++) rhs[j] = V[j] + dt * flow[j];
    rhs[1] -= a[1] * v0;
    rhs[J - 1] -= cc[J - 1] * vJ;
    cp[1] = cc[1] / b[1];
    dp[1] = rhs[1] / b[1];
    for (int j = 2; j < J; j++) {
      const double m = b[j] - a[j] * cp[j - 1];
      cp[j] = cc[j] / m;
      dp[j] = (rhs[j] - a[j] * dp[j - 1]) / m;
    }
    V[J - 1] = dp[J - 1];
    for (int j = J - 2; j >= 1; j--) V[j] = dp[j] - cp[j] * V[j + 1];
    V[0] = v0;
    V[J] = vJ;
    if (!exercise) return;
    for (int j = 0; j <= J; j++) {
      V[j] = std::max(V[j], lo[j]);
      if (callable) V[j] = std::min(V[j], hi[j]);
      if (open != nullptr && S[j] >= k.L - 1e-9) V[j] = (*open)[j];
    }
  };
  std::vector<double> open(J + 1), prot(J + 1);
  for (int j = 0; j <= J; j++) open[j] = prot[j] = std::max(S[j], k.K);
  // The consecutive day ends: one value per count a < window of day ends
  // at or above L so far, after the day's observation.
  std::vector<std::vector<double>> count(k.window, open), seen(k.window);
  for (int n = 1; n <= steps; n++) {
    const bool exercise = n % sub == 0;
    step(open, true, nullptr, exercise);
    if (k.protection) step(prot, false, &open, exercise);
    for (auto &v : count) step(v, false, nullptr, exercise);
    const int date = dates - n / sub;  // counted from today
    if (k.window > 0 && exercise && date % k.per_day == 0) {
      // The value before the day's observation, from the count before it.
      for (int a = 0; a < k.window; a++) {
        seen[a].resize(J + 1);
        for (int j = 0; j <= J; j++)
          seen[a][j] = S[j] >= k.L - 1e-9 ? (a + 1 >= k.window ? open[j] : count[a + 1][j])
                                          : count[0][j];
      }
      std::swap(count, seen);
    }
  }
  const std::vector<double> &V = k.window > 0 ? count[0] : k.protection ? prot : open;
  // Cubic interpolation at S0.
  const double x = k.S0 / h;
  const int i = static_cast<int>(std::floor(x));
  const double t = x - i;
  return V[i - 1] * (-t * (t - 1) * (t - 2) / 6) + V[i] * ((t + 1) * (t - 1) * (t - 2) / 2) +
         V[i + 1] * (-(t + 1) * t * (t - 2) / 2) + V[i + 2] * ((t + 1) * t * (t - 1) / 6);
}

}  // namespace

int main(int argc, char **argv) {
  Contract k;
  const bool std_call = argc > 1 && std::strcmp(argv[1], "std") == 0;
  const bool consecutive = argc > 1 && std::strcmp(argv[1], "pathdep") == 0;
  const int J = argc > 2 ? std::atoi(argv[2]) : 2500;
  const int per_day = argc > 3 ? std::atoi(argv[3]) : 4;
  const int sub = argc > 4 ? std::atoi(argv[4]) : 4;
  k.per_day = per_day;
  if (std_call || consecutive) {
    k.T = 180 / 365.0;
    k.c = 14.4;
    k.L = 103;
    k.protection = std_call;
    k.window = consecutive ? 10 : 0;
  } else {
    k.T = 125 / 365.0;
  }
  const int days = static_cast<int>(std::lround(k.T * 365)), dates = days * per_day;
  const double v1 = solve(k, J, dates, sub), v2 = solve(k, J, dates, 2 * sub);
  std::printf("%s, %d space points, %d dates a day: %d steps between dates %.7f, %d %.7f, "
              "extrapolated %.7f\n",
              std_call      ? "standard protection"
              : consecutive ? "ten consecutive day ends"
                            : "no protection",
              J, per_day, sub, v1, 2 * sub, v2,
              2 * v2 - v1);
  return 0;
}
