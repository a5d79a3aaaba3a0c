// Monte Carlo reference of the MRC30D basket put at the model's defaults,
// written from the model's equations and independent of the library (the
// accuracy table's stored value, docs/accuracy-references.txt).
//
// The model: thirty stocks dS_k = S_k (r dt + sigma_k(t, S_k) dW_k), with
// d<W_k, W_l> = C_kl dt; sigma_k is the local volatility surface of stock k
// (LocalVolatilities.dat: bilinear in the time in days 255 t and the spot;
// before the first maturity the spot lines are extended beyond the grid,
// after it they are flat). The correlation matrix C (initially
// Basket_Correlation.dat / 100) moves by a Wishart noise of volatility a,
// C -> normalised (L + a dW)(L + a dW)^T with L L^T = C and dW a 30 x 30
// matrix of Brownian increments, and its off-diagonal entries revert at
// speed 2 kappa towards the level 1 / (1 + eta (I / I0)^gamma) of the
// index I = sum of w_k S_k (weights InitialStocksWeights.dat). Defaults:
// rate log(1.1), kappa 1, eta 1, gamma 8, a 0.2; the put on the index,
// strike 100, maturity 1, paid (K - I_T)^+ e^(-rT).
//
// The scheme: on each step of length h the stocks take a log-Euler step
// with the local volatility at the step's start and the correlated normals
// L G sqrt(h); the correlation takes the Wishart step from the same factor
// L with Gaussian increments sqrt(h) Y, is normalised to a unit diagonal,
// and then reverts exactly over h towards the level of the index at the
// step's end (a convex combination of two correlation matrices, so it stays
// positive definite). Every path is priced at FINEST, FINEST/2, FINEST/4 and
// FINEST/8 steps from the same Brownian increments (the coarse increments
// are sums of the fine ones), with its antithetic path (all increments
// negated); so the differences between step counts have a small standard
// error and show the convergence. The discounted index e^(-rT) I_T, whose
// mean is I0 exactly in the scheme too (the log-Euler step is a martingale
// step), is the control variate of each price. The paths are split over
// four threads with generators seeded SEED * 1000 + thread.
//
//   mrc30d_reference [PATHS [FINEST [SEED [DATA_DIR]]]]
//       defaults 200000 paths, 80 steps, seed 1, data directory "data".
// The stored value pools the 40-step prices of the runs "128000 80 1",
// "100000 160 2", "256000 40 3" and "384000 40 4" (about three to four
// minutes each on four cores), adds the pooled differences 80 - 40 of the
// first two and the difference 160 - 80 of the second twice (first-order
// extrapolation).
// Build: g++ -O3 -std=c++20 -pthread tools/references/mrc30d_reference.cpp -o /tmp/mrc30d_ref
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int D = 30, NS = 11, NT = 14, LEVELS = 4, THREADS = 4;
constexpr double kRate = 0.09531017980432493;  // log(1.1)
constexpr double kKappa = 1, kEta = 1, kGamma = 8, kA = 0.2, kStrike = 100, kT = 1;

// The rows of numbers of a text matrix file (comment lines start with # or
// %; numbers separated by blanks, commas or semicolons).
std::vector<std::vector<double>> read_rows(const std::string &path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && (line[0] == '#' || line[0] == '%')) continue;
    for (char &c : line)
      if (c == ',' || c == ';') c = ' ';
    std::istringstream s(line);
    std::vector<double> row;
    double x;
    while (s >> x) row.push_back(x);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

struct Data {
  double w[D], s0[D], c0[D * D], days[NT], grid[D][NS], vol[D][NT][NS];
};

Data load(const std::string &dir) {
  Data d{};
  const auto W = read_rows(dir + "/InitialStocksWeights.dat");
  const auto V = read_rows(dir + "/LocalVolatilities.dat");
  const auto C = read_rows(dir + "/Basket_Correlation.dat");
  if (W.size() < D || V.size() < 16 * D - 1 || C.size() < D) {
    std::fprintf(stderr, "data files too short\n");
    std::exit(1);
  }
  for (int k = 0; k < D; k++) {
    d.w[k] = W[k].at(0);
    for (int l = 0; l < D; l++) d.c0[k * D + l] = C[k].at(l) / 100;
    const auto &head = V[16 * k];
    d.s0[k] = head.at(0);
    for (int j = 0; j < NS; j++) d.grid[k][j] = head.at(j + 1);
    for (int i = 0; i < NT; i++) {
      const auto &row = V[16 * k + 1 + i];
      d.days[i] = row.at(0);  // every block holds the same maturities
      for (int j = 0; j < NS; j++) d.vol[k][i][j] = row.at(j + 1);
    }
  }
  return d;
}

// Largest i < n - 1 with x[i] <= v (v inside [x[0], x[n - 1]]).
int cell(const double *x, int n, double v) {
  int i = 0;
  while (i + 2 < n && x[i + 1] <= v) i++;
  return i;
}

// Local volatility of stock k at time t (years) and spot s.
double local_vol(const Data &d, int k, double t, double s) {
  const double *x = d.grid[k];
  const double td = 255 * t;
  // Row i in spot: linear inside the grid; outside, the end segment's line
  // when extend is set, else the end value.
  auto row = [&](int i, bool extend) {
    const double *v = d.vol[k][i];
    if (s <= x[0] && !extend) return v[0];
    if (s >= x[NS - 1] && !extend) return v[NS - 1];
    const int j = s <= x[0] ? 0 : s >= x[NS - 1] ? NS - 2 : cell(x, NS, s);
    return v[j] + (v[j + 1] - v[j]) * (s - x[j]) / (x[j + 1] - x[j]);
  };
  if (td <= d.days[0]) return row(0, true);
  if (td >= d.days[NT - 1]) return row(NT - 1, false);
  const int i = cell(d.days, NT, td);
  const double th = (td - d.days[i]) / (d.days[i + 1] - d.days[i]);
  return (1 - th) * row(i, false) + th * row(i + 1, false);
}

// xoshiro256** seeded by splitmix64; normals by the polar method.
struct Rng {
  std::uint64_t s[4];
  bool have = false;
  double spare = 0;
  explicit Rng(std::uint64_t seed) {
    for (auto &x : s) {
      seed += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      x = z ^ (z >> 31);
    }
  }
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t next() {
    const std::uint64_t r = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
    s[2] ^= s[0], s[3] ^= s[1], s[1] ^= s[2], s[0] ^= s[3], s[2] ^= t, s[3] = rotl(s[3], 45);
    return r;
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double normal() {
    if (have) {
      have = false;
      return spare;
    }
    double u, v, q;
    do {
      u = 2 * uniform() - 1, v = 2 * uniform() - 1, q = u * u + v * v;
    } while (q >= 1 || q == 0);
    const double f = std::sqrt(-2 * std::log(q) / q);
    spare = v * f, have = true;
    return u * f;
  }
};

// Lower Cholesky factor of the D x D A into L (row-major); false when A is
// not positive definite.
bool cholesky(const double *A, double *L) {
  for (int i = 0; i < D; i++) {
    for (int j = 0; j <= i; j++) {
      double s = A[i * D + j];
      for (int m = 0; m < j; m++) s -= L[i * D + m] * L[j * D + m];
      if (i == j) {
        if (!(s > 0)) return false;
        L[i * D + i] = std::sqrt(s);
      } else {
        L[i * D + j] = s / L[j * D + j];
      }
    }
    for (int j = i + 1; j < D; j++) L[i * D + j] = 0;
  }
  return true;
}

// One path of `steps` steps from the increments g (30 per step) and y (900
// per step) given on steps * f fine steps of unit variance, sign +-1.
// Returns the discounted payoff and writes the discounted index.
struct Path {
  const Data &d;
  double I0;
  std::vector<double> C, L, B, X, G, Y;
  double S[D];
  explicit Path(const Data &data)
      : d(data), C(D * D), L(D * D), B(D * D), X(D * D), G(D), Y(D * D) {
    I0 = 0;
    for (int k = 0; k < D; k++) I0 += d.w[k] * d.s0[k];
  }
  double run(int steps, int f, double sign, const double *g, const double *y, double *index) {
    const double h = kT / steps, sh = std::sqrt(h), e = std::exp(-2 * kKappa * h);
    const double scale = sign / std::sqrt(static_cast<double>(f));
    C.assign(d.c0, d.c0 + D * D);
    for (int k = 0; k < D; k++) S[k] = d.s0[k];
    for (int m = 0; m < steps; m++) {
      const double t = m * h;
      for (int k = 0; k < D; k++) G[k] = 0;
      for (int k = 0; k < D * D; k++) Y[k] = 0;
      for (int j = 0; j < f; j++) {
        const double *gj = g + static_cast<long>(m * f + j) * D;
        const double *yj = y + static_cast<long>(m * f + j) * D * D;
        for (int k = 0; k < D; k++) G[k] += gj[k];
        for (int k = 0; k < D * D; k++) Y[k] += yj[k];
      }
      if (!cholesky(C.data(), L.data())) {
        std::fprintf(stderr, "correlation matrix not positive definite\n");
        std::exit(1);
      }
      double I = 0;
      for (int k = 0; k < D; k++) {
        double z = 0;
        for (int j = 0; j <= k; j++) z += L[k * D + j] * G[j];
        z *= scale * sh;
        const double sig = local_vol(d, k, t, S[k]);
        S[k] *= std::exp((kRate - sig * sig / 2) * h + sig * z);
        I += d.w[k] * S[k];
      }
      const double sv = kA * sh * scale;
      for (int k = 0; k < D * D; k++) B[k] = L[k] + sv * Y[k];
      for (int k = 0; k < D; k++)
        for (int l = 0; l <= k; l++) {
          double s = 0;
          for (int j = 0; j < D; j++) s += B[k * D + j] * B[l * D + j];
          X[k * D + l] = s;
        }
      const double level = 1 / (1 + kEta * std::pow(I / I0, kGamma));
      for (int k = 0; k < D; k++) {
        C[k * D + k] = 1;
        for (int l = 0; l < k; l++) {
          const double c = X[k * D + l] / std::sqrt(X[k * D + k] * X[l * D + l]);
          C[k * D + l] = C[l * D + k] = c * e + (1 - e) * level;
        }
      }
    }
    double I = 0;
    for (int k = 0; k < D; k++) I += d.w[k] * S[k];
    const double disc = std::exp(-kRate * kT);
    *index = disc * I;
    return disc * std::fmax(kStrike - I, 0.0);
  }
};

// Sums and cross sums of the per-path variables.
struct Moments {
  static constexpr int K = 2 * LEVELS;  // price, then index, per level
  long n = 0;
  double s[K] = {}, ss[K][K] = {};
  void add(const double *x) {
    n++;
    for (int i = 0; i < K; i++) {
      s[i] += x[i];
      for (int j = 0; j < K; j++) ss[i][j] += x[i] * x[j];
    }
  }
  void merge(const Moments &o) {
    n += o.n;
    for (int i = 0; i < K; i++) {
      s[i] += o.s[i];
      for (int j = 0; j < K; j++) ss[i][j] += o.ss[i][j];
    }
  }
  double mean(int i) const { return s[i] / n; }
  double cov(int i, int j) const { return ss[i][j] / n - mean(i) * mean(j); }
};

}  // namespace

int main(int argc, char **argv) {
  const long paths = argc > 1 ? std::atol(argv[1]) : 200000;
  const int finest = argc > 2 ? std::atoi(argv[2]) : 80;
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
  const std::string dir = argc > 4 ? argv[4] : "data";
  if (paths < 2 || finest < 1 || finest % 8 != 0) {
    std::fprintf(stderr, "PATHS >= 2 and FINEST a multiple of 8 expected\n");
    return 1;
  }
  const Data data = load(dir);
  const auto start = std::chrono::steady_clock::now();
  std::vector<Moments> parts(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++) {
    const long share = paths / THREADS + (t < paths % THREADS ? 1 : 0);
    threads.emplace_back([&, t, share] {
      Rng rng(seed * 1000 + t);
      Path path(data);
      std::vector<double> g(static_cast<std::size_t>(finest) * D),
          y(static_cast<std::size_t>(finest) * D * D);
      for (long p = 0; p < share; p++) {
        for (double &x : g) x = rng.normal();
        for (double &x : y) x = rng.normal();
        double x[Moments::K];
        for (int l = 0; l < LEVELS; l++) {
          const int f = 1 << l, steps = finest / f;
          double i1, i2;
          const double p1 = path.run(steps, f, 1, g.data(), y.data(), &i1);
          const double p2 = path.run(steps, f, -1, g.data(), y.data(), &i2);
          x[l] = (p1 + p2) / 2;
          x[LEVELS + l] = (i1 + i2) / 2;
        }
        parts[t].add(x);
      }
    });
  }
  for (auto &th : threads) th.join();
  Moments M;
  for (const auto &p : parts) M.merge(p);
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double n = static_cast<double>(M.n), I0 = Path(data).I0;
  std::printf("MRC30D PutBasketEuro_nd: %ld antithetic pairs, seed %lu, %.1f s\n", M.n, seed, secs);
  std::printf("%6s %12s %10s %12s %10s %10s\n", "steps", "price", "se", "controlled", "se",
              "index");
  double cv[LEVELS], beta[LEVELS];
  for (int l = 0; l < LEVELS; l++) {
    const int ip = l, ii = LEVELS + l;
    beta[l] = M.cov(ip, ii) / M.cov(ii, ii);
    cv[l] = M.mean(ip) - beta[l] * (M.mean(ii) - I0);
    const double var = M.cov(ip, ip) - beta[l] * M.cov(ip, ii);
    std::printf("%6d %12.6f %10.6f %12.6f %10.6f %10.5f\n", finest >> l, M.mean(ip),
                std::sqrt(M.cov(ip, ip) / (n - 1)), cv[l], std::sqrt(var / (n - 1)),
                M.mean(ii) - I0);
  }
  // Differences of the plain prices between consecutive step counts (the
  // same paths, so their standard errors are those of the differences).
  std::printf("%13s %12s %10s\n", "steps", "difference", "se");
  for (int l = 0; l + 1 < LEVELS; l++) {
    const double diff = M.mean(l) - M.mean(l + 1);
    const double var = M.cov(l, l) + M.cov(l + 1, l + 1) - 2 * M.cov(l, l + 1);
    std::printf("%6d - %4d %12.6f %10.6f\n", finest >> l, finest >> (l + 1), diff,
                std::sqrt(var / (n - 1)));
  }
  // First-order extrapolation from the two finest step counts: 2 P_f - P_c,
  // with the index control on each.
  {
    const double v = 2 * cv[0] - cv[1];
    // Variance of 2 (P0 - b0 I0') - (P1 - b1 I1') by the cross moments.
    const double c[4] = {2, -2 * beta[0], -1, beta[1]};
    const int idx[4] = {0, LEVELS, 1, LEVELS + 1};
    double var = 0;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) var += c[i] * c[j] * M.cov(idx[i], idx[j]);
    std::printf("extrapolated from %d and %d steps: %.6f +- %.6f\n", finest, finest / 2, v,
                std::sqrt(var / (n - 1)));
  }
  return 0;
}
