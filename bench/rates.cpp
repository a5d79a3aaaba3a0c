// Short-rate trees pricing a European call on a zero-coupon bond: a
// Hull-White tree of 500 steps and a two-factor Hull-White tree of 100
// steps, each built and rolled back per iteration. The price is checked once
// against the Gaussian closed form after the loop.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/rates/tree_hw2d.h"
#include "common/math/rates/tree_short_rate.h"
#include "tests/common/math/rates/rates_reference.h"

namespace {

constexpr double kRate = 0.05, kT = 1.0, kS = 5.0;

// Prices the call in two rollbacks on one tree: the unit bond payoff from step nS to nT, then the
// option payoff from nT to 0. Steps are kS / nS years long, so nT must equal nS * kT / kS to fall
// on the exercise date. If the setup fails, status is nonzero and the price stays NAN.
double hw_zbc(int nS, int nT, double K, int *status) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, kRate);
  TreeShortRate tr;
  const double params[2] = {0.1, 0.01};
  *status = SetTimeGrid(&tr, nS, kS);
  if (*status == 0)
    *status = SetTreeShortRate(&tr, params, &zc, func_model_hw1d, func_model_der_hw1d,
                               func_model_inv_hw1d);
  double price = NAN;
  if (*status == 0) {
    // One entry for each node at the last step, jmin to jmax inclusive, each set to the bond's
    // redemption of 1.
    KovaVect *v = kova_vect_create_from_scalar(tr.jmax->array[nS] - tr.jmin->array[nS] + 1, 1.0);
    KovaVect *w = kova_vect_new();
    BackwardIteration(&tr, params, w, v, nS, nT, func_model_hw1d);
    // After the first rollback v holds bond prices at step nT, so the loop takes its bound from
    // v->size and not from the width at nS.
    for (int k = 0; k < v->size; k++) v->array[k] = std::fmax(v->array[k] - K, 0.0);
    *status = BackwardIteration(&tr, params, w, v, nT, 0, func_model_hw1d);
    price = v->array[0];
    kova_vect_free(&v);
    kova_vect_free(&w);
  }
  DeleteTreeShortRate(&tr);
  return price;
}

double hw2d_zbc(const double *params, int nS, int nT, double K, int *status) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, kRate);
  TreeHW2D tr;
  *status = SetTimegridHW2D(&tr, nS, kS);
  if (*status == 0) *status = SetTreeHW2D(&tr, params, &zc);
  double price = NAN;
  if (*status == 0) {
    // Rows are the x nodes and columns the y nodes at the last step; the payoff loop below runs
    // over all mn entries as one flat array.
    KovaMat *v = kova_mat_create_from_scalar(tr.jmax_x->array[nS] - tr.jmin_x->array[nS] + 1,
                                             tr.jmax_y->array[nS] - tr.jmin_y->array[nS] + 1, 1.0);
    KovaMat *w = kova_mat_new();
    BackwardIterationHW2D(&tr, params, &zc, w, v, nS, nT);
    for (int k = 0; k < v->mn; k++) v->array[k] = std::fmax(v->array[k] - K, 0.0);
    *status = BackwardIterationHW2D(&tr, params, &zc, w, v, nT, 0);
    price = v->array[0];
    kova_mat_free(&v);
    kova_mat_free(&w);
  }
  DeleteTreeHW2D(&tr);
  return price;
}

void BM_HullWhiteTree500BondOption(benchmark::State &state) {
  // K is the forward bond price, exp(-0.25) / exp(-0.05) = exp(-0.2) = 0.8187, so the option is at
  // the money forward.
  const double PT = std::exp(-kRate * kT), PS = std::exp(-kRate * kS), K = PS / PT;
  int status = 0;
  double price = 0.0;
  for (auto _ : state) {
    // 500 steps over 5 years are 0.01 year each, which puts the 1-year exercise at step 100.
    price = hw_zbc(500, 100, K, &status);
    benchmark::ClobberMemory();
  }
  const double ref = rates_ref_gaussian_zbc(PT, PS, K, rates_ref_hw_sp(0.1, 0.01, kT, kS));
  bench_check_price(state, status, price, ref, 2e-3 * ref);
}
BENCHMARK(BM_HullWhiteTree500BondOption)->Unit(benchmark::kMillisecond);

void BM_TwoFactorHullWhiteTree100BondOption(benchmark::State &state) {
  const double a = 0.1, sr = 0.01, su = 0.008, b = 0.6, rho = -0.4;
  // The order a, sr, su, b, rho is the one the tree functions receive; the two mean reversions are
  // not adjacent.
  const double params[5] = {a, sr, su, b, rho};
  const double PT = std::exp(-kRate * kT), PS = std::exp(-kRate * kS), K = PS / PT;
  int status = 0;
  double price = 0.0;
  for (auto _ : state) {
    price = hw2d_zbc(params, 100, 20, K, &status);
    benchmark::ClobberMemory();
  }
  // Maps the parameters to the two-additive-factor form that the reference takes; a and b must
  // differ. Here c = 1 / 0.5 = 2, sx = sqrt(0.000228) = 0.0151, the second volatility is 0.016 and
  // rxy = 0.012 / 0.0151 = 0.795. It is passed negated, as the second factor enters with the
  // opposite sign.
  const double c = 1.0 / (b - a);
  const double sx = std::sqrt(sr * sr + su * su * c * c + 2 * rho * sr * su * c);
  const double rxy = (su * c + rho * sr) / sx;
  const double ref =
      rates_ref_gaussian_zbc(PT, PS, K, rates_ref_g2_sp(a, sx, b, su * c, -rxy, kT, kS));
  // 20 steps to the exercise date: the tree is within 1 % of the closed form.
  bench_check_price(state, status, price, ref, 1e-2 * ref);
}
BENCHMARK(BM_TwoFactorHullWhiteTree100BondOption)->Unit(benchmark::kMillisecond);

}  // namespace
