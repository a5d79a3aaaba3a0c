// Quadrature, root finding, implied volatility, Laplace inversion and ODE
// integration on typical pricing-sized problems.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

#include "kova/kova_implied_vol.h"
#include "kova/kova_laplace.h"
#include "kova/kova_ode.h"
#include "kova/kova_quadrature.h"

namespace {

// The square-exponential has no singularity, so it serves both the fixed interval -3 to 3 and the
// whole real line.
double gauss(double x, void *) { return std::exp(-x * x); }
// Infinite at x = 0 but still integrable: the exact integral over 0 to 1 is 2. A rule used on it
// must not evaluate the end point itself.
double inv_sqrt(double x, void *) { return 1 / std::sqrt(x); }

void BM_GaussKronrodNonAdaptive(benchmark::State &state) {
  KovaFunc f = {gauss, nullptr};
  double result, abserr;
  int neval;
  for (auto _ : state) {
    kova_integration_GK(&f, -3, 3, 0, 1e-10, &result, &abserr, &neval);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_GaussKronrodNonAdaptive);

void BM_AdaptiveEndPointSingularity(benchmark::State &state) {
  KovaFunc f = {inv_sqrt, nullptr};
  double result, abserr;
  int neval;
  for (auto _ : state) {
    kova_integration_qag(&f, 0, 1, 0, 1e-10, 0, &result, &abserr, &neval);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AdaptiveEndPointSingularity);

void BM_AdaptiveWholeLine(benchmark::State &state) {
  KovaFunc f = {gauss, nullptr};
  double result, abserr;
  int neval;
  for (auto _ : state) {
    kova_integration_qag(&f, -INFINITY, INFINITY, 0, 1e-10, 0, &result, &abserr, &neval);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AdaptiveWholeLine);

void BM_ImpliedVol(benchmark::State &state) {
  int error;
  for (auto _ : state) {
    // 10.450583572185565 is the Black-Scholes call price at spot and strike 100, one year, rate
    // 5%, no dividend and volatility 0.2, so the root to find is 0.2.
    double v = kova_bs_implicit_vol(1, 10.450583572185565, 100, 100, 1, 0.05, 0, &error);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ImpliedVol);

// 1 / (s + 1) is the Laplace transform of exp(-t), so the inversion at t = 1 approximates exp(-1)
// = 0.367879.
dcomplex exp_hat(dcomplex s, void *) {
  const std::complex<double> z = 1.0 / (std::complex<double>(s.r, s.i) + 1.0);
  return dcomplex{z.real(), z.imag()};
}

void BM_LaplaceEuler(benchmark::State &state) {
  KovaCmplxFunc f = {exp_hat, nullptr};
  for (auto _ : state) benchmark::DoNotOptimize(kova_ilap_euler(&f, 1.0, 15, 15));
}
BENCHMARK(BM_LaplaceEuler);

// The equation y'' = -y written as a first-order system. From (1, 0) the exact solution is y[0] =
// cos t, about -0.839 at t = 10.
void oscillator(int, double, const double *y, double *yp, void *) {
  yp[0] = y[1];
  yp[1] = -y[0];
}

void BM_Rkf45Oscillator(benchmark::State &state) {
  KovaODEFunc f = {oscillator, 2, nullptr};
  for (auto _ : state) {
    // The solver leaves the final state in y, so the start must be set again in each iteration;
    // otherwise the next integration would go on from the last end point.
    double y[2] = {1, 0};
    int flag;
    kova_ode_rkf45(&f, y, 0, 10, 1e-8, 1e-8, &flag);
    benchmark::DoNotOptimize(y[0]);
  }
}
BENCHMARK(BM_Rkf45Oscillator);

}  // namespace
