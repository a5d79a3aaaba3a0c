// Pricer numerical helpers on their hot paths: Gauss-Legendre nodes and the
// stored-rule integral, and the nine-point Krylov solves of a two-asset
// implicit step at a moderate grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/math/finite_difference/nine_point_krylov.h"
#include "common/math/functions/gauss_legendre.h"

namespace {

void BM_Gauleg(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n + 1), w(n + 1);
  for (auto _ : state) {
    gauleg(x.data(), w.data(), n, 0.0, 1.0);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_Gauleg)->Arg(10)->Arg(100)->Arg(1000);

// Smooth on [0, 1], where its exact integral is (1 + e^-1 (sin 1 - cos 1)) / 2, about 0.5554.
double integrand(double x) { return std::exp(-x) * std::cos(x); }

void BM_IntegraleGauss(benchmark::State &state) {
  // The integral call below receives no rule, so the nodes set up here must stay in place until
  // free_gauss. Building them outside the loop leaves only the evaluation in the timing.
  init_gauss(static_cast<int>(state.range(0)));
  double v = 0.0;
  for (auto _ : state) {
    v = integrale_gauss(integrand, 0.0, 1.0);
    benchmark::DoNotOptimize(v);
  }
  free_gauss();
}
BENCHMARK(BM_IntegraleGauss)->Arg(10)->Arg(64);

// Implicit-Euler step of a two-asset log-price grid with (m + 1)^2 nodes:
// diffusion with correlation (the corner entries) and drift.
struct Step {
  int m, N;
  std::vector<std::vector<double>> diag;
  NineDiagonalMatrix A;
  std::vector<double> b, d;

  // N must stay declared before diag, b and d, because members are initialised in declaration
  // order and these three are sized from it. Slot 0 of each array is spare, as unknowns count from
  // 1 to N.
  Step(int m_, int type)
      : m(m_), N(m_ * m_), diag(10, std::vector<double>(N + 1, 0.0)), b(N + 1), d(N + 1) {
    const double h = 6.0 / (m + 1), k = 1.0 / 100, s1 = 0.2, s2 = 0.3, rho = 0.5, r = 0.05;
    // Central differences: for m = 99, h = 0.06 gives a1 = 5.56, a2 = 12.5 and c = 2.08, hence a
    // main coefficient of about 1.36. The nine coefficients add up to 1 + k r, since the
    // diffusion, drift and corner terms cancel.
    const double a1 = 0.5 * s1 * s1 / (h * h), a2 = 0.5 * s2 * s2 / (h * h);
    const double c = rho * s1 * s2 / (4 * h * h);
    const double v1 = (r - 0.5 * s1 * s1) / (2 * h), v2 = (r - 0.5 * s2 * s2) / (2 * h);
    const double coef[9] = {-k * c,
                            -k * (a2 - v2),
                            k * c,
                            -k * (a1 - v1),
                            1 + k * (2 * a1 + 2 * a2 + r),
                            -k * (a1 + v1),
                            k * c,
                            -k * (a2 + v2),
                            -k * c};
    // These offsets must keep the order of coef. The p direction carries the second asset (a2, v2)
    // and the q direction the first.
    const int di[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    const int dj[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
    for (int p = 0; p < m; ++p)
      for (int q = 0; q < m; ++q) {
        const int i = p * m + q + 1;
        for (int t = 0; t < 9; ++t) {
          const int pp = p + di[t], qq = q + dj[t];
          // A neighbour outside the grid keeps a zero coefficient, which amounts to a zero
          // boundary value. Without the test, q = 0 would couple to the last node of the previous
          // row.
          if (pp >= 0 && pp < m && qq >= 0 && qq < m) diag[t + 1][i] = coef[t];
        }
        b[i] = std::fmax(std::exp(-3.0 + (p + 1) * h) + std::exp(-3.0 + (q + 1) * h) - 2.0, 0.0);
      }
    // A is built from pointers to the rows of diag, so those rows must not be resized while A is
    // in use.
    A = {diag[0].data(), diag[1].data(), diag[2].data(), diag[3].data(), diag[4].data(),
         diag[5].data(), diag[6].data(), diag[7].data(), diag[8].data(), diag[9].data()};
    // The preconditioner goes into d, and the solver must later be given the same type: 1 for
    // diagonal, 2 here for incomplete LU.
    if (type == 1)
      Diagonal_Precond(&A, N, d.data());
    else
      ILU_Precond(&A, N, d.data());
  }
};

void BM_NinePointBicgstab(benchmark::State &state) {
  const int type = static_cast<int>(state.range(1));
  Step s(static_cast<int>(state.range(0)), type);
  std::vector<double> x(s.N + 1);
  int code = 0;
  for (auto _ : state) {
    // Each solve overwrites x, so without this reset later iterations would start from the
    // solution already found.
    x = s.b;  // previous step's values as the start
    code = bicgstab(&s.A, x.data(), s.b.data(), s.N, 1000, type, 1e-8, s.d.data());
    benchmark::DoNotOptimize(x.data());
  }
  if (code != 0) state.SkipWithError("no convergence");
}
BENCHMARK(BM_NinePointBicgstab)->Args({99, 1})->Args({99, 2})->Args({199, 2});

void BM_NinePointGmres(benchmark::State &state) {
  const int type = static_cast<int>(state.range(1));
  const int restart = 20;
  Step s(static_cast<int>(state.range(0)), type);
  std::vector<double> x(s.N + 1);
  // Workspace of (restart + 1) squared entries, 21 x 21 here, allocated once and reused by each
  // solve; H only points into rows, which must outlive it.
  std::vector<std::vector<double>> rows(restart + 1, std::vector<double>(restart + 1));
  std::vector<double *> H;
  for (auto &r : rows) H.push_back(r.data());
  int code = 0;
  for (auto _ : state) {
    x = s.b;
    code = gmres(H.data(), &s.A, x.data(), s.b.data(), restart, type, 1e-8, s.N, 1000, s.d.data());
    benchmark::DoNotOptimize(x.data());
  }
  if (code != 0) state.SkipWithError("no convergence");
}
BENCHMARK(BM_NinePointGmres)->Args({99, 1})->Args({99, 2})->Args({199, 2});

}  // namespace
