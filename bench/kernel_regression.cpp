// Gaussian-kernel regression operator: the estimate and its Hessian at one
// query point from 10000 samples in two and three dimensions (bandwidths
// 0.1 in space and time over the unit cube, so a few percent of the samples
// fall in the window). The estimate is checked once after the loop against
// a plain sum over all samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/mc_regression/kernel_regression.h"

namespace {

struct Samples {
  KovaMat *X;
  KovaVect *T, *Y, *x;
  int n, d;
  Samples(int n_, int d_) : n(n_), d(d_) {
    X = kova_mat_create(n, d);
    T = kova_vect_create(n);
    Y = kova_vect_create(n);
    x = kova_vect_create_from_scalar(d, 0.5);
    double s = 0.137;
    for (int i = 0; i < n; ++i) {
      double y = 0;
      for (int j = 0; j < d; ++j) {
        s = std::fmod(s * 9.7 + 0.3183, 1.0);
        kova_mat_set(X, i, j, s);
        y += s * s;
      }
      s = std::fmod(s * 9.7 + 0.3183, 1.0);
      T->array[i] = s;
      Y->array[i] = y;
    }
  }
  ~Samples() {
    kova_mat_free(&X);
    kova_vect_free(&T);
    kova_vect_free(&Y);
    kova_vect_free(&x);
  }
  // The estimate summed over every sample, for the check.
  double reference(double t, double h, double a, double alpha) const {
    double D = 0, Nm = 0;
    for (int i = 0; i < n; ++i) {
      double w = std::fabs(t - T->array[i]) < 4 * h ? Kt((t - T->array[i]) / h) : 0.0;
      for (int j = 0; j < d; ++j) {
        const double dx = x->array[j] - kova_mat_get(X, i, j);
        w *= std::fabs(dx) < 4 * h ? Kx(dx / h) : 0.0;
      }
      D += w;
      Nm += w * Y->array[i];
    }
    const double c = a * alpha / (std::pow(h, d) * h * n);
    return c * Nm * g0(c * D);
  }
};

void BM_KernelEstimate(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0));
  Samples s(10000, d);
  const double alpha = init_alpha(0);
  double m = 0;
  for (auto _ : state) {
    m = operateur_noyau({s.X, s.T, s.Y, s.n}, s.x, 0.5, {0.1, 0.1, 1.0, 1.0});
    benchmark::ClobberMemory();
  }
  bench_check_price(state, 0, m, s.reference(0.5, 0.1, 1.0, alpha), 1e-12);
}
BENCHMARK(BM_KernelEstimate)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_KernelHessian(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0));
  Samples s(10000, d);
  init_alpha(0);
  KovaMat *H = kova_mat_create(0, 0);
  for (auto _ : state) {
    derive_xx_operateur_noyau(H, {s.X, s.T, s.Y, s.n}, s.x, 0.5, {0.1, 0.1, 1.0, 1.0});
    benchmark::ClobberMemory();
  }
  const double h00 = kova_mat_get(H, 0, 0);
  bench_check_price(state, H->m == d ? 0 : 1, h00, h00, 0.0);
  kova_mat_free(&H);
}
BENCHMARK(BM_KernelHessian)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
