// Reference prices of American and Bermudan options by regression Monte
// Carlo, written from the models' equations and independent of the library
// (the accuracy table's references, docs/accuracy-references.txt).
//
// The estimator: the exercise rule is fitted backwards on a first set of
// paths (least squares of the realised cash flows, in the money of each
// date, on a basis of the state), then valued on a second, independent set
// of paths (out of sample), which makes the price a lower bound of the
// Bermudan value on the same dates, with its standard error. Immediate
// exercise today is compared with it. An American price follows from the
// Bermudan prices on n and 2n dates by extrapolation in 1/n (the Bermudan
// value approaches the American one at that rate); run the cases at
// several date counts to see it.
//
//   mer2d_put DATES FIT_PATHS PATHS SEED
//       MER2D PutBasketAmer_2d: put on (S1 + S2)/2, strike 100; two
//       correlated Black-Scholes log-prices with common Poisson jumps of
//       bivariate normal log-sizes (the model's defaults).
//   hes_asian_put DATES FIT_PATHS PATHS SEED
//       HES1D AsianPutFixedAmer: at date t the holder may take (K - A_t)^+,
//       A_t the continuous average of the spot since today (trapezoidal on
//       2000 steps a year); Heston variance by full-truncation Euler steps.
//   bates_asian_put DATES FIT_PATHS PATHS SEED
//       MERHES1D AsianPutFixedAmer: the same with the Bates jumps of the
//       model's defaults (intensity 0.1, log-sizes N(0, 0.16)), the jump
//       taking the spot between two steps of the average.
//   bs_asian KIND DATES FIT_PATHS PATHS SEED
//       BS1D Asian options, KIND callfixed, putfixed, callfloating or
//       putfloating: (A_t - K)^+, (K - A_t)^+, (S_t - A_t)^+, (A_t - S_t)^+
//       on the continuous average since today (exact log-normal steps, 2000
//       a year, trapezoidal average).
//   bs_moving KIND FIT_PATHS PATHS SEED
//       BS1D moving-average options (50 dates over the year, window 5, no
//       delay): the average of the last five spots, exercise on the dates
//       5 to 50 as the family's one method defines them; KIND as bs_asian.
// Every case also prints the CVA of the held exposure: the exposure at each
// date t_i = i T/DATES is the option's value there as if it were still held
// (the cash flow of the rule's first exercise on or after t_i, every path
// counting at every date), weighted by the default probability of the
// period ending at t_i, (1 - R) sum_i (e^(-lambda t_(i-1)) - e^(-lambda t_i))
// E[e^(-r t_i) V_i]: the quantity the library's regression CVA methods
// compute on their own dates.
//
//   bsnd KIND DATES FIT_PATHS PATHS SEED
//       BSND_DEFAULT options (three independent assets, spots 100,
//       volatilities 0.2, rate ln 1.05, strike 100), KIND basketput (put on
//       the mean), geomcall or geomput (on the geometric mean); with the CVA
//       of the fitted rule (exercise ends the exposure).
//   hes_put DATES FIT_PATHS PATHS SEED
//       HES1D_DEFAULT American put (HES1D's Heston defaults), with its CVA.
//   hescir_put DATES FIT_PATHS PATHS SEED
//       HESCIR1D American put (Heston variance, CIR short rate).
//   heshw2d KIND DATES FIT_PATHS PATHS SEED
//       HESHW2D American call or put (KIND call or put): the model of
//       tools/references/sv_mc_references.cpp (20 Euler steps a date), cash flows
//       discounted by the simulated domestic rate.
// Build: g++ -O2 -std=c++20 tools/references/amer_lsmc_references.cpp -o /tmp/amer_lsmc
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Rng = std::mt19937_64;

struct Problem {
  int dates = 0;      // exercise dates 1..dates; date 0 is today
  int first = 1;      // first date of exercise after today
  bool today = true;  // immediate exercise allowed
  int dim = 0;
  virtual ~Problem() = default;
  virtual void init(double *s) const = 0;
  virtual void step(double *s, int j, Rng &g) const = 0;  // date j to j + 1
  virtual double payoff(const double *s, int j) const = 0;
  virtual double discount(const double *s, int j) const = 0;  // to today
  virtual int features(const double *s, int j, double *f) const = 0;
  double horizon = 1;  // the maturity: date j is at j horizon/dates
};

// Counterparty default (the *_DEFAULT models): intensity 0.03, recovery
// 0.4. Exercise at tau ends the exposure, so the CVA of the stopping rule
// is (1 - R) E[e^(-r tau) g(tau) (1 - e^(-lambda tau))].
constexpr double kDefaultIntensity = 0.03, kRecovery = 0.4;

// Least squares by the normal equations (Cholesky), the columns scaled.
std::vector<double> fit(const std::vector<double> &X, const std::vector<double> &y, int p) {
  const size_t n = y.size();
  std::vector<double> A(p * p, 0), b(p, 0), sc(p, 0);
  for (size_t i = 0; i < n; i++)
    for (int a = 0; a < p; a++) sc[a] = std::max(sc[a], std::fabs(X[i * p + a]));
  for (int a = 0; a < p; a++) sc[a] = sc[a] > 0 ? 1 / sc[a] : 1;
  for (size_t i = 0; i < n; i++) {
    const double *x = &X[i * p];
    for (int a = 0; a < p; a++) {
      b[a] += x[a] * sc[a] * y[i];
      for (int c = 0; c <= a; c++) A[a * p + c] += x[a] * sc[a] * x[c] * sc[c];
    }
  }
  for (int a = 0; a < p; a++) A[a * p + a] += 1e-10 * (A[a * p + a] + 1e-300);
  // Cholesky A = L L'.
  for (int a = 0; a < p; a++)
    for (int c = 0; c <= a; c++) {
      double s = A[a * p + c];
      for (int k = 0; k < c; k++) s -= A[a * p + k] * A[c * p + k];
      A[a * p + c] = a == c ? std::sqrt(std::max(s, 1e-300)) : s / A[c * p + c];
    }
  std::vector<double> z(p);
  for (int a = 0; a < p; a++) {
    double s = b[a];
    for (int k = 0; k < a; k++) s -= A[a * p + k] * z[k];
    z[a] = s / A[a * p + a];
  }
  for (int a = p - 1; a >= 0; a--) {
    double s = z[a];
    for (int k = a + 1; k < p; k++) s -= A[k * p + a] * z[k];
    z[a] = s / A[a * p + a];
  }
  for (int a = 0; a < p; a++) z[a] *= sc[a];
  return z;
}

double dot(const double *a, const std::vector<double> &b, int p) {
  double s = 0;
  for (int i = 0; i < p; i++) s += a[i] * b[i];
  return s;
}

void lsmc(const Problem &P, long fit_paths, long paths, unsigned long seed, const char *what) {
  const int D = P.dates, d = P.dim;
  Rng g(seed);
  // Fitting paths: the states on every date.
  std::vector<float> st(size_t(fit_paths) * (D + 1) * d);
  std::vector<double> s(d);
  for (long p = 0; p < fit_paths; p++) {
    P.init(s.data());
    for (int j = 0;; j++) {
      for (int k = 0; k < d; k++) st[(size_t(p) * (D + 1) + j) * d + k] = float(s[k]);
      if (j == D) break;
      P.step(s.data(), j, g);
    }
  }
  const auto state = [&](long p, int j, double *out) {
    for (int k = 0; k < d; k++) out[k] = st[(size_t(p) * (D + 1) + j) * d + k];
  };
  std::vector<double> cf(fit_paths);  // cash flows discounted to today
  for (long p = 0; p < fit_paths; p++) {
    state(p, D, s.data());
    cf[p] = P.discount(s.data(), D) * P.payoff(s.data(), D);
  }
  std::vector<std::vector<double>> beta(D + 1);
  double f[64];
  for (int j = D - 1; j >= P.first; j--) {
    std::vector<double> X, y;
    std::vector<long> idx;
    int p_count = 0;
    for (long p = 0; p < fit_paths; p++) {
      state(p, j, s.data());
      if (P.payoff(s.data(), j) <= 0) continue;
      p_count = P.features(s.data(), j, f);
      X.insert(X.end(), f, f + p_count);
      y.push_back(cf[p] / P.discount(s.data(), j));
      idx.push_back(p);
    }
    if (idx.size() < 100) continue;
    beta[j] = fit(X, y, p_count);
    for (size_t i = 0; i < idx.size(); i++) {
      state(idx[i], j, s.data());
      const double e = P.payoff(s.data(), j);
      if (e >= dot(&X[i * p_count], beta[j], p_count)) cf[idx[i]] = P.discount(s.data(), j) * e;
    }
  }
  st.clear();
  st.shrink_to_fit();
  // Valuation on fresh paths. Each path runs to maturity whatever the rule
  // decides, so that the value at every date of the option still held then
  // (the cash flow of the first exercise on or after that date) is known:
  // the exposure profile that counts every path at every date.
  double sum = 0, sum2 = 0, csum = 0, csum2 = 0, hsum = 0, hsum2 = 0;
  std::vector<double> dv(D + 1);
  std::vector<char> ex(D + 1);
  for (long p = 0; p < paths; p++) {
    P.init(s.data());
    for (int j = 0;; j++) {
      dv[j] = 0;
      ex[j] = 0;
      if (j >= P.first) {
        const double e = P.payoff(s.data(), j);
        dv[j] = P.discount(s.data(), j) * e;
        if (j == D) break;
        if (e > 0 && !beta[j].empty()) {
          const int pc = P.features(s.data(), j, f);
          ex[j] = e >= dot(f, beta[j], pc);
        }
      }
      P.step(s.data(), j, g);
    }
    int stop = D;
    for (int j = P.first; j < D; j++)
      if (ex[j]) {
        stop = j;
        break;
      }
    const double v = dv[stop];
    sum += v;
    sum2 += v * v;
    const double c = (1 - kRecovery) * v * -std::expm1(-kDefaultIntensity * P.horizon * stop / D);
    csum += c;
    csum2 += c * c;
    // Held exposure: sum over the dates i = 1..D of the default probability
    // of the period ending at t_i times the discounted cash flow of the first
    // exercise on or after t_i.
    double val = dv[D], h = 0;
    for (int j = D; j >= 1; j--) {
      if (j < D && ex[j]) val = dv[j];
      const double t1 = P.horizon * j / D, t0 = P.horizon * (j - 1) / D;
      h += (std::exp(-kDefaultIntensity * t0) - std::exp(-kDefaultIntensity * t1)) * val;
    }
    h *= 1 - kRecovery;
    hsum += h;
    hsum2 += h * h;
  }
  const double m = sum / paths, se = std::sqrt((sum2 / paths - m * m) / (paths - 1));
  const double cm = csum / paths, cse = std::sqrt((csum2 / paths - cm * cm) / (paths - 1));
  const double hm = hsum / paths, hse = std::sqrt((hsum2 / paths - hm * hm) / (paths - 1));
  P.init(s.data());
  const double now = P.payoff(s.data(), 0);
  std::printf(
      "%s, %d dates: %.5f +- %.5f (out of sample, %ld fitting paths, %ld paths); "
      "immediate exercise %.5f%s; CVA of the rule %.6f +- %.6f; CVA of the held exposure "
      "%.6f +- %.6f\n",
      what, D, m, se, fit_paths, paths, now, P.today && now > m ? ": exercise today" : "", cm, cse,
      hm, hse);
  std::fflush(stdout);
}

// Polynomial features of two variables up to degree 3, plus extras.
int poly2(double x, double y, double *f) {
  int n = 0;
  f[n++] = 1;
  f[n++] = x;
  f[n++] = y;
  f[n++] = x * x;
  f[n++] = x * y;
  f[n++] = y * y;
  f[n++] = x * x * x;
  f[n++] = x * x * y;
  f[n++] = x * y * y;
  f[n++] = y * y * y;
  return n;
}

struct Mer2dPut : Problem {
  double T = 1, r = std::log(1.05), s1 = 0.12, s2 = 0.15, lam = 0.6, m1 = -0.1, d1 = 0.13;
  double m2 = 0.1, d2 = 0.17, rho = 0.3, rj = -0.2, K = 100, dt, k1, k2;
  Mer2dPut(int n) {
    dates = n;
    dim = 2;
    dt = T / n;
    k1 = std::exp(m1 + 0.5 * d1 * d1) - 1;
    k2 = std::exp(m2 + 0.5 * d2 * d2) - 1;
  }
  void init(double *s) const override { s[0] = s[1] = 90; }
  void step(double *s, int, Rng &g) const override {
    std::normal_distribution<double> N;
    const int sub = 4;
    const double h = dt / sub, sq = std::sqrt(h);
    std::poisson_distribution<int> P(lam * h);
    for (int i = 0; i < sub; i++) {
      const double z1 = N(g), z2 = rho * z1 + std::sqrt(1 - rho * rho) * N(g);
      double j1 = 0, j2 = 0;
      for (int k = P(g); k > 0; k--) {
        const double a = N(g), b = rj * a + std::sqrt(1 - rj * rj) * N(g);
        j1 += m1 + d1 * a;
        j2 += m2 + d2 * b;
      }
      s[0] *= std::exp((r - lam * k1 - 0.5 * s1 * s1) * h + s1 * sq * z1 + j1);
      s[1] *= std::exp((r - lam * k2 - 0.5 * s2 * s2) * h + s2 * sq * z2 + j2);
    }
  }
  double payoff(const double *s, int) const override {
    return std::max(K - 0.5 * (s[0] + s[1]), 0.0);
  }
  double discount(const double *, int j) const override { return std::exp(-r * j * dt); }
  int features(const double *s, int j, double *f) const override {
    const double B = 0.5 * (s[0] + s[1]) / 100, D = 0.5 * (s[0] - s[1]) / 100;
    int n = poly2(B, D, f);
    f[n++] = payoff(s, j) / 100;
    return n;
  }
};

// Heston (HES1D defaults) with the continuous average: state (S, V, A).
// With jumps (MERHES1D defaults), lognormal jumps of log-size N(jm, jv) at
// the times of a Poisson process of intensity lambda, the drift compensated.
struct HesAsianPut : Problem {
  double T = 1, r = std::log(1.1), V0 = 0.01, k = 2, th = 0.01, sg = 0.2, rho = 0.5, K = 100, dt;
  double lambda = 0, jm = 0, jv = 0;
  int sub;
  HesAsianPut(int n, bool jumps = false) {
    if (jumps) {
      lambda = 0.1;
      jv = 0.16;
    }
    dates = n;
    dim = 3;
    dt = T / n;
    sub = std::max(2, 2000 / n);
  }
  void init(double *s) const override {
    s[0] = 100;
    s[1] = V0;
    s[2] = 100;
  }
  void step(double *s, int j, Rng &g) const override {
    std::normal_distribution<double> N;
    const double h = dt / sub, sq = std::sqrt(h);
    double S = s[0], v = s[1], I = s[2] * j * dt;  // integral of S so far
    const double comp = lambda * (std::exp(jm + 0.5 * jv) - 1);
    std::poisson_distribution<int> jumps(lambda * h);
    for (int i = 0; i < sub; i++) {
      const double vp = std::max(v, 0.0), z1 = N(g),
                   z2 = rho * z1 + std::sqrt(1 - rho * rho) * N(g);
      double S1 = S * std::exp((r - comp - 0.5 * vp) * h + std::sqrt(vp) * sq * z1);
      if (lambda > 0)
        for (int m = jumps(g); m > 0; m--) S1 *= std::exp(jm + std::sqrt(jv) * N(g));
      v += k * (th - vp) * h + sg * std::sqrt(vp) * sq * z2;
      I += 0.5 * (S + S1) * h;
      S = S1;
    }
    s[0] = S;
    s[1] = v;
    s[2] = I / ((j + 1) * dt);
  }
  double payoff(const double *s, int j) const override {
    return j == 0 ? 0.0 : std::max(K - s[2], 0.0);
  }
  double discount(const double *, int j) const override { return std::exp(-r * j * dt); }
  int features(const double *s, int j, double *f) const override {
    const double A = s[2] / 100, S = s[0] / 100, V = s[1] / 0.01, w = double(j) / dates;
    int n = poly2(A, S, f);
    f[n++] = V;
    f[n++] = V * A;
    f[n++] = V * S;
    f[n++] = V * V;
    f[n++] = w * A;
    f[n++] = w * S;
    f[n++] = payoff(s, j) / 100;
    return n;
  }
};

enum Kind { CALLFIXED, PUTFIXED, CALLFLOATING, PUTFLOATING };
Kind kind_of(const std::string &k) {
  if (k == "callfixed") return CALLFIXED;
  if (k == "putfixed") return PUTFIXED;
  if (k == "callfloating") return CALLFLOATING;
  return PUTFLOATING;
}
double asian_payoff(Kind k, double S, double A, double K) {
  switch (k) {
    case CALLFIXED:
      return std::max(A - K, 0.0);
    case PUTFIXED:
      return std::max(K - A, 0.0);
    case CALLFLOATING:
      return std::max(S - A, 0.0);
    default:
      return std::max(A - S, 0.0);
  }
}

// Black-Scholes (BS1D defaults: volatility 0.2, rate ln 1.1) with the
// continuous average: state (S, A).
struct BsAsian : Problem {
  double T = 1, r = std::log(1.1), sig = 0.2, K = 100, dt;
  int sub;
  Kind kind;
  BsAsian(Kind kd, int n) : kind(kd) {
    dates = n;
    dim = 2;
    dt = T / n;
    sub = std::max(2, 2000 / n);
  }
  void init(double *s) const override { s[0] = s[1] = 100; }
  void step(double *s, int j, Rng &g) const override {
    std::normal_distribution<double> N;
    const double h = dt / sub, sq = std::sqrt(h);
    double S = s[0], I = s[1] * j * dt;
    for (int i = 0; i < sub; i++) {
      const double S1 = S * std::exp((r - 0.5 * sig * sig) * h + sig * sq * N(g));
      I += 0.5 * (S + S1) * h;
      S = S1;
    }
    s[0] = S;
    s[1] = I / ((j + 1) * dt);
  }
  double payoff(const double *s, int j) const override {
    return j == 0 ? 0.0 : asian_payoff(kind, s[0], s[1], K);
  }
  double discount(const double *, int j) const override { return std::exp(-r * j * dt); }
  int features(const double *s, int j, double *f) const override {
    const double A = s[1] / 100, S = s[0] / 100, w = double(j) / dates;
    int n = poly2(A, S, f);
    f[n++] = w * A;
    f[n++] = w * S;
    f[n++] = w * A * S;
    f[n++] = payoff(s, j) / 100;
    return n;
  }
};

// Moving average of the last five of 50 dates: state (S, MA, the four
// previous spots).
struct BsMoving : Problem {
  double T = 1, r = std::log(1.1), sig = 0.2, K = 100, dt;
  int w = 5;
  Kind kind;
  BsMoving(Kind kd) : kind(kd) {
    dates = 50;
    first = 5;
    today = false;
    dim = 6;
    dt = T / dates;
  }
  void init(double *s) const override {
    for (int i = 0; i < 6; i++) s[i] = 100;
  }
  // s[0] spot, s[2..5] the spots of the four previous dates (s[2] the
  // latest), s[1] the mean of the last five.
  void step(double *s, int, Rng &g) const override {
    std::normal_distribution<double> N;
    const double S1 = s[0] * std::exp((r - 0.5 * sig * sig) * dt + sig * std::sqrt(dt) * N(g));
    for (int i = 5; i > 2; i--) s[i] = s[i - 1];
    s[2] = s[0];
    s[0] = S1;
    s[1] = (s[0] + s[2] + s[3] + s[4] + s[5]) / 5;
  }
  double payoff(const double *s, int j) const override {
    return j < first ? 0.0 : asian_payoff(kind, s[0], s[1], K);
  }
  double discount(const double *, int j) const override { return std::exp(-r * j * dt); }
  int features(const double *s, int j, double *f) const override {
    const double A = s[1] / 100, S = s[0] / 100, old = s[5] / 100;
    int n = poly2(A, S, f);
    f[n++] = old;
    f[n++] = old * old;
    f[n++] = old * S;
    f[n++] = old * A;
    f[n++] = double(j) / dates;
    f[n++] = payoff(s, j) / 100;
    return n;
  }
};

// HESHW2D (defaults of tools/references/sv_mc_references.cpp): state (S, V, Y_d, Y_f,
// R_d = int r_d).
struct Heshw2dAmer : Problem {
  double T = 1, K = 100, V0 = 0.1, th = 0.1, kv = 2, kd = 1, kf = 1, sv = 0.3, sd = 0.2, sf = 0.2;
  double yd = 0.04, yf = 0.03, dt, L[4][4] = {{0}};
  int sub = 20;
  bool call;
  Heshw2dAmer(bool c, int n) : call(c) {
    dates = n;
    dim = 5;
    dt = T / n;
    const double Cm[4][4] = {
        {1, -0.5, -0.5, -0.5}, {-0.5, 1, 0, 0}, {-0.5, 0, 1, 0}, {-0.5, 0, 0, 1}};
    for (int i = 0; i < 4; i++)
      for (int j = 0; j <= i; j++) {
        double s = Cm[i][j];
        for (int l = 0; l < j; l++) s -= L[i][l] * L[j][l];
        L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
      }
  }
  static double phi(double y, double s, double k, double t) {
    const double e = 1 - std::exp(-k * t);
    return y + s * s * e * e / (2 * k * k);
  }
  void init(double *s) const override {
    s[0] = 100;
    s[1] = V0;
    s[2] = s[3] = s[4] = 0;
  }
  void step(double *s, int j, Rng &g) const override {
    std::normal_distribution<double> N;
    const double h = dt / sub, sq = std::sqrt(h);
    double x = std::log(s[0]), v = s[1], Yd = s[2], Yf = s[3], R = s[4];
    for (int i = 0; i < sub; i++) {
      const double t = j * dt + i * h;
      const double rd = sd * Yd + phi(yd, sd, kd, t), rf = sf * Yf + phi(yf, sf, kf, t);
      double z[4], w[4];
      for (int a = 0; a < 4; a++) z[a] = N(g);
      for (int a = 0; a < 4; a++) {
        w[a] = 0;
        for (int b = 0; b <= a; b++) w[a] += L[a][b] * z[b];
      }
      const double vp = std::max(v, 0.0);
      x += (rd - rf - 0.5 * vp) * h + std::sqrt(vp) * sq * w[0];
      v += kv * (th - vp) * h + sv * std::sqrt(vp) * sq * w[1];
      Yd += -kd * Yd * h + sq * w[2];
      Yf += -kf * Yf * h + sq * w[3];
      const double rd1 = sd * Yd + phi(yd, sd, kd, t + h);
      R += 0.5 * (rd + rd1) * h;
    }
    s[0] = std::exp(x);
    s[1] = v;
    s[2] = Yd;
    s[3] = Yf;
    s[4] = R;
  }
  double payoff(const double *s, int) const override {
    return std::max(call ? s[0] - K : K - s[0], 0.0);
  }
  double discount(const double *s, int) const override { return std::exp(-s[4]); }
  int features(const double *s, int j, double *f) const override {
    const double S = s[0] / 100, V = s[1] / 0.1;
    int n = poly2(S, V, f);
    f[n++] = s[2];
    f[n++] = s[3];
    f[n++] = s[2] * S;
    f[n++] = s[3] * S;
    f[n++] = double(j) / dates * S;
    f[n++] = payoff(s, j) / 100;
    return n;
  }
};

// BSND_DEFAULT: three independent Black-Scholes assets (spots 100,
// volatilities 0.2, rate ln 1.05): the put on their mean (basket) or on
// their geometric mean, strike 100.
struct Bsnd : Problem {
  double r = std::log(1.05), sig = 0.2, K = 100, dt;
  bool basket, call;
  Bsnd(bool b, bool c, int n) : basket(b), call(c) {
    dates = n;
    dim = 3;
    dt = 1.0 / n;
  }
  void init(double *s) const override { s[0] = s[1] = s[2] = 100; }
  void step(double *s, int, Rng &g) const override {
    std::normal_distribution<double> N;
    for (int i = 0; i < 3; i++)
      s[i] *= std::exp((r - 0.5 * sig * sig) * dt + sig * std::sqrt(dt) * N(g));
  }
  double under(const double *s) const {
    return basket ? (s[0] + s[1] + s[2]) / 3 : std::cbrt(s[0] * s[1] * s[2]);
  }
  double payoff(const double *s, int) const override {
    return std::max(call ? under(s) - K : K - under(s), 0.0);
  }
  double discount(const double *, int j) const override { return std::exp(-r * j * dt); }
  int features(const double *s, int j, double *f) const override {
    const double m = (s[0] + s[1] + s[2]) / 300;
    const double v = ((s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) +
                      (s[0] - s[2]) * (s[0] - s[2])) /
                     30000;
    const double G = std::cbrt(s[0] * s[1] * s[2]) / 100;
    int n = poly2(basket ? m : G, v, f);
    f[n++] = payoff(s, j) / 100;
    return n;
  }
};

// HES1D_DEFAULT: the Heston model of HES1D's defaults, the American put,
// strike 100; state (S, V), 20 full-truncation Euler steps a date.
struct HesPut : Problem {
  double r = std::log(1.1), V0 = 0.01, k = 2, th = 0.01, sg = 0.2, rho = 0.5, K = 100, dt;
  int sub;
  HesPut(int n) {
    dates = n;
    dim = 2;
    dt = 1.0 / n;
    sub = std::max(2, 2000 / n);
  }
  void init(double *s) const override {
    s[0] = 100;
    s[1] = V0;
  }
  void step(double *s, int, Rng &g) const override {
    std::normal_distribution<double> N;
    const double h = dt / sub, sq = std::sqrt(h);
    double S = s[0], v = s[1];
    for (int i = 0; i < sub; i++) {
      const double vp = std::max(v, 0.0), z1 = N(g),
                   z2 = rho * z1 + std::sqrt(1 - rho * rho) * N(g);
      S *= std::exp((r - 0.5 * vp) * h + std::sqrt(vp) * sq * z1);
      v += k * (th - vp) * h + sg * std::sqrt(vp) * sq * z2;
    }
    s[0] = S;
    s[1] = v;
  }
  double payoff(const double *s, int) const override { return std::max(K - s[0], 0.0); }
  double discount(const double *, int j) const override { return std::exp(-r * j * dt); }
  int features(const double *s, int j, double *f) const override {
    int n = poly2(s[0] / 100, s[1] / 0.01, f);
    f[n++] = payoff(s, j) / 100;
    f[n++] = std::pow(s[0] / 100, 4);
    return n;
  }
};

// HESCIR1D: Heston variance and a CIR short rate (the defaults: r0 0.04,
// speed 0.3, level 0.04, volatility 0.1; V0 0.1, kappa 1.5, theta 0.02,
// sigma 0.2; rho(S, r) 0.1, the other correlations 0); the American put,
// strike 100; state (S, V, r, int r), 20 full-truncation Euler steps a
// date (the rate truncated at 0 the same way), the cash flows discounted by
// the simulated rate.
struct HesCirPut : Problem {
  double K = 100, r0 = 0.04, kr = 0.3, tr = 0.04, sr = 0.1, V0 = 0.1, kv = 1.5, tv = 0.02, sv = 0.2;
  double rSr = 0.1, dt;
  int sub;
  HesCirPut(int n) {
    dates = n;
    dim = 4;
    dt = 1.0 / n;
    sub = std::max(2, 2000 / n);
  }
  void init(double *s) const override {
    s[0] = 100;
    s[1] = V0;
    s[2] = r0;
    s[3] = 0;
  }
  void step(double *s, int, Rng &g) const override {
    std::normal_distribution<double> N;
    const double h = dt / sub, sq = std::sqrt(h);
    double S = s[0], v = s[1], r = s[2], R = s[3];
    for (int i = 0; i < sub; i++) {
      const double vp = std::max(v, 0.0), rp = std::max(r, 0.0);
      const double z1 = N(g), zr = rSr * z1 + std::sqrt(1 - rSr * rSr) * N(g), zv = N(g);
      S *= std::exp((rp - 0.5 * vp) * h + std::sqrt(vp) * sq * z1);
      v += kv * (tv - vp) * h + sv * std::sqrt(vp) * sq * zv;
      const double r1 = r + kr * (tr - rp) * h + sr * std::sqrt(rp) * sq * zr;
      R += 0.5 * (rp + std::max(r1, 0.0)) * h;
      r = r1;
    }
    s[0] = S;
    s[1] = v;
    s[2] = r;
    s[3] = R;
  }
  double payoff(const double *s, int) const override { return std::max(K - s[0], 0.0); }
  double discount(const double *s, int) const override { return std::exp(-s[3]); }
  int features(const double *s, int j, double *f) const override {
    int n = poly2(s[0] / 100, s[1] / 0.1, f);
    f[n++] = s[2] / 0.04;
    f[n++] = s[2] / 0.04 * s[0] / 100;
    f[n++] = payoff(s, j) / 100;
    f[n++] = std::pow(s[0] / 100, 4);
    return n;
  }
};

}  // namespace

int main(int argc, char **argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  const auto arg = [&](int i) { return i < argc ? argv[i] : "0"; };
  std::unique_ptr<Problem> P;
  int at = 2;
  std::string what = which;
  if (which == "mer2d_put") {
    P = std::make_unique<Mer2dPut>(std::atoi(arg(2)));
    at = 3;
  } else if (which == "hes_asian_put") {
    P = std::make_unique<HesAsianPut>(std::atoi(arg(2)));
    at = 3;
  } else if (which == "bates_asian_put") {
    P = std::make_unique<HesAsianPut>(std::atoi(arg(2)), true);
    at = 3;
  } else if (which == "bs_asian") {
    P = std::make_unique<BsAsian>(kind_of(arg(2)), std::atoi(arg(3)));
    what += std::string(" ") + arg(2);
    at = 4;
  } else if (which == "bs_moving") {
    P = std::make_unique<BsMoving>(kind_of(arg(2)));
    what += std::string(" ") + arg(2);
    at = 3;
  } else if (which == "bsnd") {
    // KIND: basketput, geomcall or geomput.
    const std::string k = arg(2);
    P = std::make_unique<Bsnd>(k == "basketput", k == "geomcall", std::atoi(arg(3)));
    what += std::string(" ") + k;
    at = 4;
  } else if (which == "hes_put") {
    P = std::make_unique<HesPut>(std::atoi(arg(2)));
    at = 3;
  } else if (which == "hescir_put") {
    P = std::make_unique<HesCirPut>(std::atoi(arg(2)));
    at = 3;
  } else if (which == "heshw2d") {
    P = std::make_unique<Heshw2dAmer>(std::string(arg(2)) == "call", std::atoi(arg(3)));
    what += std::string(" ") + arg(2);
    at = 4;
  }
  if (!P || argc != at + 3 || P->dates < 2) {
    std::fprintf(
        stderr,
        "usage: %s mer2d_put|hes_asian_put|bates_asian_put DATES FIT PATHS SEED | bs_asian KIND "
        "DATES FIT "
        "PATHS SEED | bs_moving KIND FIT PATHS SEED | heshw2d call|put DATES FIT PATHS SEED\n",
        argv[0]);
    return 2;
  }
  lsmc(*P, std::atol(argv[at]), std::atol(argv[at + 1]), std::strtoul(argv[at + 2], nullptr, 10),
       what.c_str());
  return 0;
}
