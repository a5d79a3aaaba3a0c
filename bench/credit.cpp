// Credit kit: the Gaussian-mapping CDS pricer (construction of both CIR++
// processes and one quote, as the CDS entry point does), the deterministic
// pricer and the bootstrap of a piecewise-linear intensity from five CDS
// quotes. Each spread is checked once after the loop: the Gaussian-mapping
// one at vanishing volatilities against the closed form of flat curves, at
// the credit model's default parameters against the value this kit gave when
// the benchmark was written (a regression check).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/credit/cds_gaussian_mapping.h"
#include "common/math/credit/cds_nocorr.h"
#include "common/math/credit/cds_plini.h"
#include "tests/common/math/credit/credit_reference.h"

namespace {

constexpr double kRate = 0.04, kLambda = 0.02, kRecovery = 0.4;

// Premium dates 0, 1/n, ..., (c + 1)/n with c the whole periods in T.
std::vector<double> premium_dates(double T, int perYear, int *c) {
  *c = static_cast<int>(std::floor(T * perYear + 1e-9));
  std::vector<double> d(1, 0.0);
  for (int k = 1; k <= *c + 1; ++k) d.push_back(static_cast<double>(k) / perYear);
  return d;
}

// One Gaussian-mapping quote of a 5-year CDS with quarterly premiums on flat
// curves; sigma the volatility of both factors, rho their correlation.
double gauss_map_spread(double sigma, double rho, const std::vector<double> &intDates,
                        const std::vector<double> &intValues) {
  std::vector<double> zd, zp;
  flat_zero_curve(kRate, 10, zd, zp);
  int c = 0;
  const std::vector<double> dates = premium_dates(5.0, 4, &c);
  // T, n, R (not read here), then the rate's and the intensity's factor, rho.
  const CdsInputs factors{0, 0, 0, 0.15, 0.05, sigma, 0.05, 0.15, 0.05, sigma, 0.05, rho};
  CDS_GaussianMapping_Old p(factors, CdsCurves{zd, zp, intDates, intValues}, dates, 1 - kRecovery);
  double protection, premium;
  return p.Quote(5.0, c, protection, premium);
}

void BM_GaussMappingDefaults(benchmark::State &state) {
  const std::vector<double> id = {0, 1, 3, 10}, iv = {0.02, 0.025, 0.03, 0.03};
  double s = 0.0;
  for (auto _ : state) {
    s = gauss_map_spread(0.1, 0.5, id, iv);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, 0, s, 0.0160851673, 5e-9);
}
BENCHMARK(BM_GaussMappingDefaults)->Unit(benchmark::kMillisecond);

void BM_GaussMappingZeroVol(benchmark::State &state) {
  const std::vector<double> id = {0, 10}, iv = {kLambda, kLambda};
  double s = 0.0;
  for (auto _ : state) {
    s = gauss_map_spread(0.0, 0.0, id, iv);
    benchmark::ClobberMemory();
  }
  const double exact = flat_cds_legs(kRate, kLambda, 20, 4).spread(1 - kRecovery);
  bench_check_price(state, 0, s, exact, 2e-4 * exact);
}
BENCHMARK(BM_GaussMappingZeroVol)->Unit(benchmark::kMillisecond);

void BM_DeterministicCds(benchmark::State &state) {
  std::vector<double> zd, zp;
  flat_zero_curve(kRate, 10, zd, zp);
  double s = 0.0;
  for (auto _ : state) {
    CDS_NoCorr_MarketData p({0, 10}, {kLambda, kLambda}, zd, zp, 5.0, 4, kRecovery);
    double premium, protection;
    s = p.CdsRate(p.paymentDates.back(), p.nPayments, premium, protection);
    benchmark::ClobberMemory();
  }
  const double exact = flat_cds_legs(kRate, kLambda, 20, 4).spread(1 - kRecovery);
  bench_check_price(state, 0, s, exact, 2e-4 * exact);
}
BENCHMARK(BM_DeterministicCds)->Unit(benchmark::kMillisecond);

void BM_IntensityCalibration(benchmark::State &state) {
  std::vector<double> T(1, 0.0);
  for (int i = 1; i <= 28; ++i) T.push_back(i / 4.0);
  const double quotes[5][2] = {{1, 0.008}, {2, 0.010}, {3, 0.013}, {5, 0.015}, {7, 0.014}};
  double knots[6][2];
  int status = 0;
  for (auto _ : state) {
    status = cds_plini_cali(0.03, 0.6, 28, T.data(), 5, quotes, knots,
                            {.tolF = 1e-7, .tolX = 1e-4, .maxIter = 50});
    benchmark::ClobberMemory();
  }
  // The calibrated hazard prices the longest CDS back at its quote.
  bench_check_price(state, status, cds_quote(0.6, 7, 0.03, T.data(), 28, knots), 0.014, 3e-6);
}
BENCHMARK(BM_IntensityCalibration)->Unit(benchmark::kMillisecond);

}  // namespace
