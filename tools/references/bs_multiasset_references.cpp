// Reference values of the American and Bermudan options of the two- and
// three-asset Black-Scholes models at their default parameters (spots 100,
// volatilities 20 %, no dividends, no correlation, annual rate 5 %, one
// year, strike 100, exchange ratio 0.75), by methods independent of the
// pricing methods:
//  - two assets: the four-branch lattice of the two log-prices, American or
//    exercisable at the ends of a number of periods;
//  - three assets: the product of three binomial lattices (the assets are
//    independent), American or Bermudan, at 150 and 250 steps and the 1/N
//    extrapolation of the two;
//  - the European basket put and call on three assets: the third asset in
//    closed form, the first two on a trapezoid grid in normal space;
//  - the call on the maximum of three assets: one-dimensional quadrature of
//    the distribution of the maximum.
// Build and run from the repository root (no library needed):
//   g++ -O2 -std=c++20 tools/references/bs_multiasset_references.cpp -o /tmp/bs_refs &&
//   /tmp/bs_refs
// The whole run takes about two minutes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const double kS = 100, kK = 100, kSigma = 0.2, kT = 1;
const double kR = std::log(1.05);

using Payoff2 = std::function<double(double, double)>;
using Payoff3 = std::function<double(double, double, double)>;

// Two assets; periods 0 for the American price.
double lattice2(int steps, int periods, const Payoff2 &f) {
  const double h = kT / steps, sq = std::sqrt(h), u = std::exp(kSigma * sq);
  const double a = (kR - kSigma * kSigma / 2) / kSigma * sq, disc = std::exp(-kR * h);
  const double puu = disc * (1 + 2 * a) / 4, pud = disc / 4, pdd = disc * (1 - 2 * a) / 4;
  const int every = periods == 0 ? 1 : steps / periods, w = steps + 1;
  std::vector<double> pw(2 * steps + 1), v(static_cast<size_t>(w) * w);
  for (int k = -steps; k <= steps; k++) pw[k + steps] = kS * std::pow(u, k);
  auto px = [&](int n, int i) { return pw[2 * i - n + steps]; };
  for (int i = 0; i <= steps; i++)
    for (int j = 0; j <= steps; j++) v[i * w + j] = f(px(steps, i), px(steps, j));
  for (int n = steps - 1; n >= 0; n--) {
    const bool ex = n > 0 && n % every == 0;
    for (int i = 0; i <= n; i++)
      for (int j = 0; j <= n; j++) {
        double c = puu * v[(i + 1) * w + j + 1] + pud * (v[(i + 1) * w + j] + v[i * w + j + 1]) +
                   pdd * v[i * w + j];
        if (ex) c = std::max(c, f(px(n, i), px(n, j)));
        v[i * w + j] = c;
      }
  }
  return v[0];
}

// Three independent assets; periods 0 for the American price.
double lattice3(int steps, int periods, const Payoff3 &f) {
  const double h = kT / steps, u = std::exp(kSigma * std::sqrt(h)), d = 1 / u;
  const double p = (std::exp(kR * h) - d) / (u - d), disc = std::exp(-kR * h);
  const double wt[2] = {1 - p, p};
  const int every = periods == 0 ? 1 : steps / periods, W = steps + 1;
  std::vector<double> pw(2 * steps + 1), V(static_cast<size_t>(W) * W * W);
  for (int k = -steps; k <= steps; k++) pw[k + steps] = kS * std::pow(u, k);
  auto px = [&](int n, int i) { return pw[2 * i - n + steps]; };
  auto at = [&](int i, int j, int k) { return (static_cast<size_t>(i) * W + j) * W + k; };
  for (int i = 0; i <= steps; i++)
    for (int j = 0; j <= steps; j++)
      for (int k = 0; k <= steps; k++) V[at(i, j, k)] = f(px(steps, i), px(steps, j), px(steps, k));
  for (int n = steps - 1; n >= 0; n--) {
    const bool ex = n > 0 && n % every == 0;
    for (int i = 0; i <= n; i++)
      for (int j = 0; j <= n; j++)
        for (int k = 0; k <= n; k++) {
          double c = 0;
          for (int a = 0; a < 2; a++)
            for (int b = 0; b < 2; b++)
              for (int e = 0; e < 2; e++) c += wt[a] * wt[b] * wt[e] * V[at(i + a, j + b, k + e)];
          c *= disc;
          if (ex) c = std::max(c, f(px(n, i), px(n, j), px(n, k)));
          V[at(i, j, k)] = c;
        }
  }
  return V[0];
}

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// European put on the mean of three assets.
double basket_put3() {
  auto put = [](double k) {
    if (k <= 0) return 0.0;
    const double d1 =
        (std::log(kS / k) + (kR + kSigma * kSigma / 2) * kT) / (kSigma * std::sqrt(kT));
    return k * std::exp(-kR * kT) * ncdf(-(d1 - kSigma * std::sqrt(kT))) - kS * ncdf(-d1);
  };
  const int M = 800;
  const double h = 16.0 / M;
  double sum = 0;
  for (int i = 0; i <= M; i++) {
    const double z1 = -8 + i * h, w1 = std::exp(-z1 * z1 / 2) / std::sqrt(2 * M_PI) * h;
    const double S1 = kS * std::exp((kR - kSigma * kSigma / 2) * kT + kSigma * std::sqrt(kT) * z1);
    for (int j = 0; j <= M; j++) {
      const double z2 = -8 + j * h, w2 = std::exp(-z2 * z2 / 2) / std::sqrt(2 * M_PI) * h;
      const double S2 =
          kS * std::exp((kR - kSigma * kSigma / 2) * kT + kSigma * std::sqrt(kT) * z2);
      sum += w1 * w2 * put(3 * kK - S1 - S2) / 3;
    }
  }
  return sum;
}

// European call on the maximum of d assets: the discounted integral of
// P(max > x) over x > K (midpoint rule in log x).
double call_max(int d) {
  const double mu = std::log(kS) + (kR - kSigma * kSigma / 2) * kT, sd = kSigma * std::sqrt(kT);
  const int M = 200000;
  const double lo = std::log(kK), hi = mu + 12 * sd, h = (hi - lo) / M;
  double sum = 0;
  for (int i = 0; i < M; i++) {
    const double y = lo + (i + 0.5) * h, x = std::exp(y);
    sum += (1 - std::pow(ncdf((y - mu) / sd), d)) * x * h;
  }
  return std::exp(-kR * kT) * sum;
}

// The value at 250 steps, extrapolated in 1/N with the value at 150.
double extrapolated3(int periods, const Payoff3 &f) {
  const double a = lattice3(150, periods, f), b = lattice3(250, periods, f);
  return (250 * b - 150 * a) / 100;
}

}  // namespace

int main() {
  std::printf(
      "two assets (lattice of 1520 steps): American; Bermudan on 4 and 19 periods "
      "(5 and 20 dates with the start)\n");
  const std::vector<std::pair<const char *, Payoff2>> two = {
      {"ExchangeAmer", [](double x, double y) { return std::max(x - 0.75 * y, 0.0); }},
      {"CallMaximumAmer", [](double x, double y) { return std::max(std::max(x, y) - kK, 0.0); }},
      {"PutMinimumAmer", [](double x, double y) { return std::max(kK - std::min(x, y), 0.0); }},
      {"CallBasketAmer_2d", [](double x, double y) { return std::max((x + y) / 2 - kK, 0.0); }},
      {"PutBasketAmer_2d", [](double x, double y) { return std::max(kK - (x + y) / 2, 0.0); }},
  };
  for (const auto &[name, f] : two)
    std::printf("  %-20s %.4f  %.4f  %.4f\n", name, lattice2(1520, 0, f), lattice2(1520, 4, f),
                lattice2(1520, 19, f));
  std::printf(
      "three assets (product lattice, 150 and 250 steps extrapolated): American; "
      "Bermudan on 5 and 10 periods\n");
  const std::vector<std::pair<const char *, Payoff3>> three = {
      {"PutMinimumAmer_nd",
       [](double a, double b, double c) {
         return std::max(kK - std::min({a, b, c}), 0.0);
       }},
      {"PutBasketAmer_nd",
       [](double a, double b, double c) { return std::max(kK - (a + b + c) / 3, 0.0); }},
      {"PutGeomAmer_nd",
       [](double a, double b, double c) { return std::max(kK - std::cbrt(a * b * c), 0.0); }},
  };
  for (const auto &[name, f] : three)
    std::printf("  %-20s %.4f  %.4f  %.4f\n", name, extrapolated3(0, f), extrapolated3(5, f),
                extrapolated3(10, f));
  const double put = basket_put3();
  std::printf("three assets, European (no dividends: the American calls are worth as much)\n");
  std::printf("  %-20s %.4f\n", "PutBasketEuro_nd", put);
  std::printf("  %-20s %.4f\n", "CallBasketEuro_nd", put + kS - kK * std::exp(-kR * kT));
  std::printf("  %-20s %.4f\n", "CallMaximumEuro_nd", call_max(3));
  std::printf("  %-20s %.4f\n", "CallMaximumEuro (2)", call_max(2));
  return 0;
}
