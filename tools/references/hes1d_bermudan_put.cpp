// Reference values of a Bermudan put under Heston, exercisable at the
// valuation date and on D equally spaced dates up to the maturity (t_j =
// j T/D, j = 0 .. D): the variance on the hybrid recombining tree of
// common/math/lattice/hybrid_variance_tree.h with k tree steps between two exercise dates, the
// log-price with the variance's influence removed, X = log S - (rho/sigma) V,
// by implicit finite differences on a grid of N steps, the exercise
// applied only on the dates. With k = 1 and exercise on every slice it is
// the American grid of the hybrid finite-difference method; refining k and
// N shows where the Bermudan value settles.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/hes1d_bermudan_put.cpp
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/hes_berm
//   /tmp/hes_berm S0 K T R% D% V0 KAPPA THETA SIGMA RHO DATES
// It prints the value for a few (k, N) pairs, and the American grid's value
// (exercise on every slice) beside it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/math/lattice/hybrid_variance_tree.h"

namespace {

struct Model {
  double S0, K, T, r, q, V0, kappa, theta, sigma, rho;
};

// Thomas algorithm on the interior rows: lower a, diagonal b, upper c.
void solve(std::vector<double> &a, std::vector<double> &b, std::vector<double> &c,
           std::vector<double> &d) {
  const size_t n = d.size();
  for (size_t i = 1; i < n; i++) {
    const double w = a[i] / b[i - 1];
    b[i] -= w * c[i - 1];
    d[i] -= w * d[i - 1];
  }
  d[n - 1] /= b[n - 1];
  for (size_t i = n - 1; i-- > 0;) d[i] = (d[i] - c[i] * d[i + 1]) / b[i];
}

// every: tree slices between two exercise dates (0: exercise on every slice
// of a tree of `dates` steps).
double bermudan_put(const Model &m, int dates, int every, int N) {
  const int n = dates * (every > 0 ? every : 1);
  Hes1dHybridTree tree;
  hes1d_hybrid_tree(n, m.T, m.V0, m.kappa, m.theta, m.sigma, &tree);
  const double h = tree.h, ro = m.rho / m.sigma;
  const double L = std::fabs((m.r - m.q - 0.25) * m.T) + 0.5 * 3.393070212207556 * std::sqrt(m.T) *
                                                             std::fmax(1.0, std::sqrt(m.theta) * 10.0);
  const double dx = 2.0 * L / N, x0 = std::log(m.S0) - ro * m.V0 - L;
  const size_t w = static_cast<size_t>(n) + 1;
  std::vector<double> P(static_cast<size_t>(N + 1) * w), Q(P.size());
  auto at = [w](std::vector<double> &A, int j, int k) -> double & {
    return A[static_cast<size_t>(j) * w + k];
  };
  for (int k = 0; k <= n; k++)
    for (int j = 0; j <= N; j++)
      at(P, j, k) = std::fmax(m.K - std::exp(x0 + j * dx + ro * tree.var(n, k)), 0.0);
  std::vector<double> a(N - 1), b(N - 1), c(N - 1), d(N - 1);
  for (int s = n - 1; s >= 0; s--) {
    const bool exercise = every <= 0 || s % every == 0;
    // Time from this slice to the next exercise date (the boundary's value).
    const int next = every <= 0 ? s + 1 : (s / every + 1) * every;
    const double tau = (next - s) * h;
    for (int i = 0; i <= s; i++) {
      const double v = tree.var(s, i);
      const double al = (1.0 - m.rho * m.rho) * v / 2.0;
      const double be = (m.r - m.q) - v / 2.0 - m.kappa * ro * (m.theta - v);
      const double lo = -al * h / (dx * dx) + be * h / (2.0 * dx);
      const double up = -al * h / (dx * dx) - be * h / (2.0 * dx);
      const double di = 1.0 + 2.0 * al * h / (dx * dx);
      const double pu = tree.p_up(s, i);
      const int ku = tree.k_up(s, i), kd = tree.k_down(s, i);
      const double G0 = std::exp(x0 + ro * v);
      const double blow = std::fmax(m.K * std::exp(-m.r * tau) - G0 * std::exp(-m.q * tau), 0.0);
      for (int j = 1; j < N; j++) {
        a[j - 1] = lo;
        b[j - 1] = di;
        c[j - 1] = up;
        d[j - 1] = pu * at(P, j, ku) + (1.0 - pu) * at(P, j, kd);
      }
      d[0] -= lo * blow;
      a[0] = 0.0;
      c[N - 2] = 0.0;
      solve(a, b, c, d);
      const double disc = std::exp(-m.r * h);
      at(Q, 0, i) = blow;
      at(Q, N, i) = 0.0;
      for (int j = 1; j < N; j++) {
        double u = d[j - 1] * disc;
        if (exercise) u = std::fmax(u, m.K - std::exp(x0 + j * dx + ro * v));
        at(Q, j, i) = u;
      }
      if (exercise) at(Q, 0, i) = std::fmax(at(Q, 0, i), m.K - G0);
    }
    for (int j = 0; j <= N; j++)
      for (int i = 0; i <= s; i++) at(P, j, i) = at(Q, j, i);
  }
  // log S0 - (rho/sigma) V0 lies on node N/2 for an even N.
  return at(P, N / 2, 0);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 12) {
    std::fprintf(stderr, "usage: %s S0 K T R%% D%% V0 KAPPA THETA SIGMA RHO DATES\n", argv[0]);
    return 2;
  }
  Model m{};
  double *f[] = {&m.S0, &m.K, &m.T, &m.r, &m.q, &m.V0, &m.kappa, &m.theta, &m.sigma, &m.rho};
  for (int i = 0; i < 10; i++) *f[i] = std::atof(argv[i + 1]);
  m.r = std::log(1.0 + m.r / 100.0);
  m.q = std::log(1.0 + m.q / 100.0);
  const int dates = std::atoi(argv[11]);
  if (dates < 1 || dates > 1000) {
    std::fprintf(stderr, "DATES must lie in 1 .. 1000\n");
    return 2;
  }
  const struct {
    int every, N;
  } runs[] = {{5, 600}, {10, 600}, {10, 1200}, {20, 1200}, {40, 1200}};
  for (const auto &r : runs)
    std::printf("%d dates, %4d tree steps, %4d space steps: %.6f\n", dates, dates * r.every, r.N,
                bermudan_put(m, dates, r.every, r.N));
  for (const int n : {100, 400})
    std::printf("exercise on every slice, %d tree steps, 1200 space steps: %.6f\n", n,
                bermudan_put(m, n, 0, 1200));
  return 0;
}
