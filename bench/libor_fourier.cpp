// Swaption pricers of the LIBOR Fourier kits: the affine LIBOR model with a
// CIR and with a Gamma OU factor (structure fitted and a 1y x 5y, resp.
// 1y x 3y, swaption priced per iteration), and the stochastic-volatility LIBOR model in both
// averaging modes (record built and a 2y x 3y swaption priced per
// iteration). Prices are checked once after the loop against values of the
// unit tests' independent references.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/libor_fourier/libor_affine.h"
#include "common/math/libor_fourier/lmm_piterbarg.h"

namespace {

double affine_swaption(bool cir, double TN, double notional, int *status) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.04);
  const double cirp[4] = {0.5, 0.2, 0.5, 0.2}, goup[4] = {0.5, 0.3, 4.0, 2.0};
  KovaVect *p = kova_vect_create_from_ptr(4, cir ? cirp : goup);
  StructLiborAffine S;
  *status = CreateStructLiborAffine(&S, &zc, p, cir ? phi_psi_cir1d : phi_psi_gou1d,
                                    cir ? MaxMgfArg_cir1d : MaxMgfArg_gou1d, 1.0, TN, 0.5);
  double price = NAN;
  if (*status == 0)
    price = cf_swaption_fourier_libaff(&S, 0, 1.0, TN, 0.5, 0.0408, notional, status);
  FreeStructLiborAffine(&S);
  return price;
}

void BM_AffineLiborCirSwaption(benchmark::State &state) {
  int status = 0;
  double price = 0.0;
  for (auto _ : state) {
    price = affine_swaption(true, 6.0, 100.0, &status);
    benchmark::ClobberMemory();
  }
  // Noncentral chi-square closed form: 1.2868601238.
  bench_check_price(state, status, price, 1.2868601238, 1e-6);
}
BENCHMARK(BM_AffineLiborCirSwaption)->Unit(benchmark::kMicrosecond);

void BM_AffineLiborGouSwaption(benchmark::State &state) {
  int status = 0;
  double price = 0.0;
  for (auto _ : state) {
    price = affine_swaption(false, 4.0, 1.0, &status);
    benchmark::ClobberMemory();
  }
  // Exact simulation of the factor (200000 draws): 0.00700211 +- 4.0e-5.
  bench_check_price(state, status, price, 0.00700211, 1.6e-4);
}
BENCHMARK(BM_AffineLiborGouSwaption)->Unit(benchmark::kMicrosecond);

double piterbarg_swaption(int mode, int *status) {
  const double skew[4] = {0.0, 1.0, 0.0, 0.0}, vol[4] = {0.0, 0.2, 0.0, 0.0};
  KovaMat *s = kova_mat_create_from_ptr(4, 1, skew);
  KovaMat *v = kova_mat_create_from_ptr(4, 1, vol);
  LmmPiterbarg *m = SetLmmPiterbarg(0, nullptr, 1, s, v, 0.04, 0.5, 5.0, 1.0, 0.0, status);
  double price = NAN;
  if (m != nullptr)
    price = cf_lmm_stochvol_piterbarg_swpt(m, 1, mode, 2.0, 5.0, 0.5, 0.04, 1e4, status);
  FreeLmmPiterbarg(&m);
  kova_mat_free(&s);
  kova_mat_free(&v);
  return price;
}

void BM_PiterbargSwaption(benchmark::State &state) {
  const int mode = static_cast<int>(state.range(0));
  int status = 0;
  double price = 0.0;
  for (auto _ : state) {
    price = piterbarg_swaption(mode, &status);
    benchmark::ClobberMemory();
  }
  // Unit skew, no variance volatility: Black on the ATM swap rate (flat 4%
  // curve, S0 = 0.0404027, sigma 0.2, T = 2) times annuity and notional.
  double A = 0.0;
  for (int k = 1; k <= 6; k++) A += 0.5 * std::exp(-0.04 * (2.0 + 0.5 * k));
  const double S0 = (std::exp(-0.08) - std::exp(-0.2)) / A;
  const double ref = A * 1e4 * kova_bs_call(S0, 0.04, 2.0, 0.0, 0.0, 0.2);
  bench_check_price(state, status, price, ref, 1e-5 * ref);
}
BENCHMARK(BM_PiterbargSwaption)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
