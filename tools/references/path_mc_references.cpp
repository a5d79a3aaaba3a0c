// Monte Carlo references with variance reduction for path-dependent and
// mixed pricings at the models' defaults, written from the models'
// equations and independent of the library (the accuracy table's stored
// values, docs/accuracy-references.txt). Each case prints its prices with
// their standard errors and the checks named below; the paths are split
// over four threads with generators seeded SEED * 1000 + thread, so that a
// run is reproducible.
//
//   vg_asian PATHS STEPS SEED
//       VARIANCEGAMMA1D AsianPutFixedEuro and AsianPutFloatingEuro
//       (continuous average of the spot from 0 to T = 1, strike 100):
//       X_t = theta G_t + sigma W(G_t), G a gamma process of mean t and
//       variance kappa t, S_t = S0 exp((r + omega) t + X_t) with omega =
//       ln(1 - theta kappa - sigma^2 kappa/2)/kappa. Exact increments on
//       STEPS steps, the average by the trapezoid rule. The fixed put is
//       simulated with the average as control variate (its mean S0 (e^(rT) -
//       1)/(rT) is known), the floating put (A - S_T)^+ with the average and
//       S_T; the calls follow by parity. Check: the European call at 100
//       from the same paths, with S_T as control variate.
//   bates_asian PATHS STEPS SEED
//       MERHES1D AsianPutFixedEuro: Heston variance by its exact transition
//       (Poisson mixture of gamma laws), the log-spot given the variance
//       path by the drift-interpolation step (int V dt by the trapezoid
//       rule, rho int sqrt(V) dW_V = rho (V1 - V0 - kappa theta dt + kappa int
//       V dt)/sigma exactly), Merton jumps (normal log-sizes of mean 0 and
//       variance 0.16, compensated by e^0.08 - 1) counted per step; the
//       average by the trapezoid rule, the average as control variate.
//       Checks: the mean of the simulated average against its exact value,
//       and the European put at 100 (S_T as control variate).
//   hw_euro PATHS STEPS SEED
//       HW1D CallEuro and PutEuro: the variance dV = V (mu dt + xi dW2)
//       exact on STEPS steps; given its path the log-spot is Gaussian with
//       mean ln S0 + (r - q) T - rho^2 I/2 + rho J - (1 - rho^2) I/2 and
//       variance (1 - rho^2) I, I = int V dt and J = int sqrt(V) dW2 =
//       (2/xi)(sqrt(V_T) - sqrt(V0)) - (mu/xi - xi/4) int sqrt(V) dt (both
//       integrals by the trapezoid rule), so each path gives Black-Scholes'
//       conditional call and put.
//   hawkes_cdo PATHS SEED
//       HAWKES_INTENSITY CDO: the cumulative loss X simulated exactly by
//       thinning (between events the intensity moves to c at rate kappa,
//       bounded by the larger of its value and c; each event adds a mark
//       0.2 or 0.4, probability 1/2 each, to X and delta times it to the
//       intensity), with the model's defaults as its tranche pricer reads
//       them (lambda0 1, kappa 2, c 1, delta 1, 125 names, rate 0.05), the
//       option's (maturity 5, 4 coupons a year, tranches 0, 3, 6, 10 and 100
//       per cent); the legs by the pricer's formulas (the default leg by
//       parts on 50 left points, the premium leg on the coupon periods'
//       left ends), each tranche's spread the ratio of the mean legs in bp.
// Build: g++ -O2 -std=c++20 tools/references/path_mc_references.cpp -o /tmp/path_mc
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Sums and cross sums of a few variables per path.
struct Moments {
  int k;
  long n = 0;
  std::vector<double> s, ss;
  explicit Moments(int vars) : k(vars), s(vars, 0.0), ss(vars * vars, 0.0) {}
  void add(const double *x) {
    n++;
    for (int i = 0; i < k; i++) {
      s[i] += x[i];
      for (int j = 0; j < k; j++) ss[i * k + j] += x[i] * x[j];
    }
  }
  void merge(const Moments &o) {
    n += o.n;
    for (size_t i = 0; i < s.size(); i++) s[i] += o.s[i];
    for (size_t i = 0; i < ss.size(); i++) ss[i] += o.ss[i];
  }
  double mean(int i) const { return s[i] / n; }
  double cov(int i, int j) const { return ss[i * k + j] / n - mean(i) * mean(j); }
  double se(int i) const { return std::sqrt(cov(i, i) / (n - 1)); }
};

struct Estimate {
  double value, se;
};

// Variable y with controls c[0..m) (m <= 2) of known means mu: the
// regression estimate and its standard error.
Estimate controlled(const Moments &M, int y, const std::vector<int> &c,
                    const std::vector<double> &mu) {
  const int m = static_cast<int>(c.size());
  double beta[2] = {0, 0};
  if (m == 1) {
    beta[0] = M.cov(y, c[0]) / M.cov(c[0], c[0]);
  } else if (m == 2) {
    const double a = M.cov(c[0], c[0]), b = M.cov(c[0], c[1]), d = M.cov(c[1], c[1]);
    const double u = M.cov(y, c[0]), v = M.cov(y, c[1]), det = a * d - b * b;
    beta[0] = (d * u - b * v) / det;
    beta[1] = (a * v - b * u) / det;
  }
  double value = M.mean(y), var = M.cov(y, y);
  for (int i = 0; i < m; i++) {
    value -= beta[i] * (M.mean(c[i]) - mu[i]);
    var -= beta[i] * M.cov(y, c[i]);
  }
  return {value, std::sqrt(std::max(var, 0.0) / (M.n - 1))};
}

// Runs body(paths, generator, moments) on kThreads threads and merges.
Moments run(long paths, unsigned long seed, int vars,
            const std::function<void(long, std::mt19937_64 &, Moments &)> &body) {
  std::vector<Moments> parts(kThreads, Moments(vars));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    const long share = paths / kThreads + (t < paths % kThreads ? 1 : 0);
    threads.emplace_back([&, t, share] {
      std::mt19937_64 g(seed * 1000 + t);
      body(share, g, parts[t]);
    });
  }
  for (std::thread &th : threads) th.join();
  Moments all(vars);
  for (const Moments &p : parts) all.merge(p);
  return all;
}

double bs_call(double F, double K, double disc, double var) {
  if (var <= 0) return disc * std::max(F - K, 0.0);
  const double s = std::sqrt(var), d1 = (std::log(F / K) + 0.5 * var) / s;
  return disc * (F * ncdf(d1) - K * ncdf(d1 - s));
}

int vg_asian(long paths, int steps, unsigned long seed) {
  // VARIANCEGAMMA1D defaults: sigma 0.12, theta -0.33, kappa 0.16, rate 10%.
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), sg = 0.12, th = -0.33, kp = 0.16;
  const double omega = std::log(1 - th * kp - 0.5 * sg * sg * kp) / kp, dt = T / steps;
  const double disc = std::exp(-r * T), mean_A = S0 * std::expm1(r * T) / (r * T);
  // Variables: fixed put, floating put, A, S_T, European call.
  const Moments M = run(paths, seed, 5, [&](long n, std::mt19937_64 &g, Moments &out) {
    std::gamma_distribution<double> G(dt / kp, kp);
    std::normal_distribution<double> N01;
    for (long p = 0; p < n; p++) {
      double x = 0, S = S0, sum = 0;
      for (int i = 0; i < steps; i++) {
        const double dg = G(g);
        x += (r + omega) * dt + th * dg + sg * std::sqrt(dg) * N01(g);
        const double S1 = S0 * std::exp(x);
        sum += 0.5 * (S + S1);
        S = S1;
      }
      const double A = sum / steps;
      const double v[5] = {disc * std::max(K - A, 0.0), disc * std::max(A - S, 0.0), A, S,
                           disc * std::max(S - K, 0.0)};
      out.add(v);
    }
  });
  const Estimate fixed = controlled(M, 0, {2}, {mean_A});
  const Estimate floating = controlled(M, 1, {2, 3}, {mean_A, S0 * std::exp(r * T)});
  const Estimate call = controlled(M, 4, {3}, {S0 * std::exp(r * T)});
  std::printf("VARIANCEGAMMA1D %ld paths %d steps seed %lu\n", paths, steps, seed);
  std::printf("  AsianPutFixedEuro %.6f +- %.6f (plain %.6f +- %.6f); call by parity %.6f\n",
              fixed.value, fixed.se, M.mean(0), M.se(0), fixed.value + disc * (mean_A - K));
  std::printf("  AsianPutFloatingEuro %.6f +- %.6f (plain %.6f +- %.6f); call by parity %.6f\n",
              floating.value, floating.se, M.mean(1), M.se(1), floating.value + S0 - disc * mean_A);
  std::printf("  check: mean average %.6f +- %.6f (exact %.6f); European call %.6f +- %.6f\n",
              M.mean(2), M.se(2), mean_A, call.value, call.se);
  return 0;
}

// Exact CIR transition over dt: V' = c chi'^2_d(lambda), the noncentral
// chi-square as a Poisson(lambda/2) mixture of chi-square laws of d + 2 N
// degrees of freedom (gamma of shape d/2 + N, scale 2).
struct Cir {
  double c, d, e;
  Cir(double k, double th, double s, double dt) {
    e = std::exp(-k * dt);
    c = s * s * (1 - e) / (4 * k);
    d = 4 * k * th / (s * s);
  }
  double step(double v, std::mt19937_64 &g) const {
    const double lam = v * e / c;
    const long N = lam > 0 ? std::poisson_distribution<long>(lam / 2)(g) : 0;
    return c * std::gamma_distribution<double>(d / 2 + N, 2.0)(g);
  }
};

int bates_asian(long paths, int steps, unsigned long seed) {
  // MERHES1D defaults: Heston V0 0.01, kappa 2, theta 0.01, sigma 0.2, rho
  // 0.5; jumps of intensity 0.1, log-size N(0, 0.16); rate 10%; T 1, K 100.
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), V0 = 0.01, kp = 2, th = 0.01;
  const double sg = 0.2, rho = 0.5, lam = 0.1, jm = 0, jv = 0.16;
  const double kbar = std::exp(jm + jv / 2) - 1, dt = T / steps;
  const double disc = std::exp(-r * T), mean_A = S0 * std::expm1(r * T) / (r * T);
  const Cir cir(kp, th, sg, dt);
  // Variables: Asian put, A, European put, S_T.
  const Moments M = run(paths, seed, 4, [&](long n, std::mt19937_64 &g, Moments &out) {
    std::normal_distribution<double> N01;
    std::poisson_distribution<int> P(lam * dt);
    for (long p = 0; p < n; p++) {
      double x = std::log(S0), v = V0, S = S0, sum = 0;
      for (int i = 0; i < steps; i++) {
        const double v1 = cir.step(v, g), I = 0.5 * (v + v1) * dt;
        double J = 0;
        for (int j = P(g); j > 0; j--) J += jm + std::sqrt(jv) * N01(g);
        x += (r - lam * kbar) * dt - 0.5 * I + rho * (v1 - v - kp * th * dt + kp * I) / sg +
             std::sqrt((1 - rho * rho) * I) * N01(g) + J;
        v = v1;
        const double S1 = std::exp(x);
        sum += 0.5 * (S + S1);
        S = S1;
      }
      const double A = sum / steps;
      const double vals[4] = {disc * std::max(K - A, 0.0), A, disc * std::max(K - S, 0.0), S};
      out.add(vals);
    }
  });
  const Estimate asian = controlled(M, 0, {1}, {mean_A});
  const Estimate euro = controlled(M, 2, {3}, {S0 * std::exp(r * T)});
  std::printf("MERHES1D %ld paths %d steps seed %lu\n", paths, steps, seed);
  std::printf("  AsianPutFixedEuro %.6f +- %.6f (plain %.6f +- %.6f)\n", asian.value, asian.se,
              M.mean(0), M.se(0));
  std::printf("  check: mean average %.6f +- %.6f (exact %.6f); European put %.6f +- %.6f\n",
              M.mean(1), M.se(1), mean_A, euro.value, euro.se);
  return 0;
}

int hw_euro(long paths, int steps, unsigned long seed) {
  // HW1D defaults: V0 0.01, mu 0, xi 0.2, rho 0.5, rate 10%, no dividend;
  // T 1, K 100.
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), q = 0, V0 = 0.01, mu = 0, xi = 0.2;
  const double rho = 0.5, dt = T / steps;
  const double drift = (mu - 0.5 * xi * xi) * dt, vol = xi * std::sqrt(dt);
  const double disc = std::exp(-r * T), F0 = S0 * std::exp((r - q) * T);
  // Variables: call, put.
  const Moments M = run(paths, seed, 2, [&](long n, std::mt19937_64 &g, Moments &out) {
    std::normal_distribution<double> N01;
    for (long p = 0; p < n; p++) {
      double v = V0, I = 0, Js = 0;
      for (int i = 0; i < steps; i++) {
        const double v1 = v * std::exp(drift + vol * N01(g));
        I += 0.5 * (v + v1) * dt;
        Js += 0.5 * (std::sqrt(v) + std::sqrt(v1)) * dt;
        v = v1;
      }
      const double J = (2 / xi) * (std::sqrt(v) - std::sqrt(V0)) - (mu / xi - xi / 4) * Js;
      const double F = F0 * std::exp(rho * J - 0.5 * rho * rho * I), var = (1 - rho * rho) * I;
      const double c = bs_call(F, K, disc, var);
      const double vals[2] = {c, c - disc * (F - K)};
      out.add(vals);
    }
  });
  std::printf("HW1D %ld paths %d steps seed %lu\n", paths, steps, seed);
  std::printf("  CallEuro %.6f +- %.6f\n  PutEuro %.6f +- %.6f\n", M.mean(0), M.se(0), M.mean(1),
              M.se(1));
  std::printf("  check: call - put %.6f against S0 - K e^(-rT) = %.6f\n", M.mean(0) - M.mean(1),
              S0 - K * disc);
  return 0;
}

int hawkes_cdo(long paths, unsigned long seed) {
  const double lambda0 = 1, kappa = 2, c = 1, delta = 1, r = 0.05, T = 5;
  const int names = 125, per_year = 4, leg_steps = 50;
  const std::vector<double> points = {0, 0.03, 0.06, 0.1, 1};
  const int m = static_cast<int>(points.size()) - 1, N = static_cast<int>(per_year * T);
  std::vector<double> strikes;
  for (double a : points) strikes.push_back(names * a);
  const double h = T / leg_steps, period = T / N;
  // Variables: default leg and premium leg of each tranche.
  const Moments M = run(paths, seed, 2 * m, [&](long n, std::mt19937_64 &g, Moments &out) {
    std::uniform_real_distribution<double> U(0, 1);
    std::vector<double> times, losses, vals(2 * m);
    for (long p = 0; p < n; p++) {
      // The events: times and the loss after each.
      times.clear();
      losses.clear();
      double t = 0, lam = lambda0, X = 0;
      for (;;) {
        const double bound = std::max(lam, c);
        const double w = -std::log(1 - U(g)) / bound;
        if (t + w > T) break;
        lam = c + (lam - c) * std::exp(-kappa * w);
        t += w;
        if (U(g) * bound > lam) continue;
        const double mark = U(g) < 0.5 ? 0.2 : 0.4;
        X += mark;
        lam += delta * mark;
        times.push_back(t);
        losses.push_back(X);
      }
      auto loss_at = [&](double s) {
        const auto it = std::upper_bound(times.begin(), times.end(), s);
        return it == times.begin() ? 0.0 : losses[it - times.begin() - 1];
      };
      auto tranche = [&](double x, int j) {
        return std::min(std::max(x - strikes[j], 0.0), strikes[j + 1] - strikes[j]);
      };
      const double XT = losses.empty() ? 0.0 : losses.back();
      for (int j = 0; j < m; j++) vals[j] = std::exp(-r * T) * tranche(XT, j);
      for (int j = m; j < 2 * m; j++) vals[j] = 0;
      for (int i = 0; i < leg_steps; i++) {
        const double x = loss_at(i * h), w = std::exp(-r * i * h) * r * h;
        for (int j = 0; j < m; j++) vals[j] += w * tranche(x, j);
      }
      for (int i = 0; i < N; i++) {
        const double x = loss_at(i * period), w = std::exp(-r * i * period) * period;
        for (int j = 0; j < m; j++)
          vals[m + j] += w * ((strikes[j + 1] - strikes[j]) - tranche(x, j));
      }
      out.add(vals.data());
    }
  });
  std::printf("HAWKES_INTENSITY CDO %ld paths seed %lu: tranche spreads in bp\n", paths, seed);
  for (int j = 0; j < m; j++) {
    const double D = M.mean(j), P = M.mean(m + j), R = D / P;
    const double var = M.cov(j, j) - 2 * R * M.cov(j, m + j) + R * R * M.cov(m + j, m + j);
    std::printf("  tranche %d: %.6f +- %.6f\n", j + 1, 1e4 * R,
                1e4 * std::sqrt(std::max(var, 0.0) / (M.n - 1)) / P);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s vg_asian|bates_asian|hw_euro PATHS STEPS SEED | hawkes_cdo PATHS "
                 "SEED\n",
                 argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const long paths = std::atol(argv[2]);
  if (which == "hawkes_cdo") return hawkes_cdo(paths, std::strtoul(argv[3], nullptr, 10));
  if (argc < 5) return 2;
  const int steps = std::atoi(argv[3]);
  const unsigned long seed = std::strtoul(argv[4], nullptr, 10);
  if (which == "vg_asian") return vg_asian(paths, steps, seed);
  if (which == "bates_asian") return bates_asian(paths, steps, seed);
  if (which == "hw_euro") return hw_euro(paths, steps, seed);
  std::fprintf(stderr, "unknown case %s\n", which.c_str());
  return 2;
}
