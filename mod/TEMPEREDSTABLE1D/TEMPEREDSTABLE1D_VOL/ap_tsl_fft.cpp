// Call on the realised variance RV = (1/T) sum X_k^2 of the daily
// log-returns (252 a year) by a backward recursion over the M observation
// days on a grid of the running average z of the squared returns. Each
// step is an expectation over one day's return X on the grid
// x_i = -2 + 4 i/N, computed as a convolution with the daily density by a
// pair of FFTs: with g_i = (-1)^i h(x_i), the forward transform times
// Phi(i u) on u_i = (pi/2)(i - N/2), the inverse transform and the signs
// (-1)^i give E[h(X)] at i = N/2. The recursion prices the put on RV; the
// call follows by parity, call = E[RV] - K_var + put.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_fft.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"

namespace {

using cplx = std::complex<double>;

enum TslFftParam { PAR_SPACE_POINTS = 0, PAR_Z_SCALE = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of space points (power of two)", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Scale parameter in Z-grid", QUORVEL_INTEGERTYPE, 8)});
constexpr auto kParSpacePoints =
    quorvel_param<int>(kParams, PAR_SPACE_POINTS, "Number of space points (power of two)");
constexpr auto kParZScale = quorvel_param<int>(kParams, PAR_Z_SCALE, "Scale parameter in Z-grid");

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price in 10000 variance points")});
constexpr auto kResultPrice =
    quorvel_param<double>(kResults, RES_PRICE, "Price in 10000 variance points");

constexpr int kObservations = 252;
constexpr int kZPoints = 80;
// 2^20 space points already resolve the daily law far below a cent.
constexpr int kMaxLogSpace = 20;
// Each observation day's step transforms kZPoints vectors of N points, at
// about 2 ns a point and level of the transform (measured: half a second
// for a year on 1024 points): past this many point-levels over the maturity
// the run takes over a minute.
constexpr double kMaxTransformWork = 2.5e10;

// The convolution step on g (N interleaved complex values): E[h(X)] for
// g_i = (-1)^i h(x_i).
double convolve(std::vector<double> &g, const std::vector<cplx> &phi, double *wspace) {
  const int N = static_cast<int>(phi.size());
  cfftf(N, g.data(), wspace);
  for (int i = 0; i < N; i++) {
    const cplx c = cplx(g[2 * i], g[2 * i + 1]) * phi[i];
    g[2 * i] = c.real();
    g[2 * i + 1] = c.imag();
  }
  cfftb(N, g.data(), wspace);
  // (-1)^(N/2) is 1 for N >= 4; the backward transform is unscaled.
  return g[N] / N;
}

}  // namespace

int ap_tsl_fft(const Ts1dModelInputs &md, double K, double T, int n, int w, double *output) {
  const double r = md.r, q = md.d;
  if (n < 2 || n > kMaxLogSpace || w < 1) {
    Fprintf(0,
            "AP_TSL_FFT needs between 2 and %d as the number of space points (a power of two) "
            "and a positive scale\n",
            kMaxLogSpace);
    return UNTREATED_CASE;
  }
  const long M = static_cast<long>(std::trunc(kObservations * T));
  if (M < 1) {
    Fprintf(0, "AP_TSL_FFT needs a maturity of at least one observation day\n");
    return UNTREATED_CASE;
  }
  const double work = static_cast<double>(M) * kZPoints * static_cast<double>(1L << n) * n;
  if (work > kMaxTransformWork) {
    Fprintf(0,
            "AP_TSL_FFT: %ld observation days of %d transforms of 2^%d points would take over a "
            "minute; with these points it takes a maturity up to %.3g years\n",
            M, kZPoints, n,
            kMaxTransformWork / (static_cast<double>(kZPoints) * static_cast<double>(1L << n) * n) /
                kObservations);
    return UNTREATED_CASE;
  }
  // Spot and current date are not read.
  const Ts1dModelInputs in{
      0.0,       r,          q,  md.alpha_plus, md.alpha_minus, md.lambda_plus, md.lambda_minus,
      md.c_plus, md.c_minus, 0.0};
  const Ts1dDailyLaw law = ts1d_daily_law(in);
  const double mean = law.mean(), var = law.variance();
  const double expected_rv = var + mean * mean / kObservations;
  const double K_var = K * K / 10000.0;
  const int N = 1 << n;
  quorvel_reserve(static_cast<std::size_t>(N) * (2 * sizeof(cplx) + 5 * sizeof(double)));

  std::vector<double> x(N), wspace(4 * N + 15), g(2 * N);
  std::vector<cplx> phi(N);
  for (int i = 0; i < N; i++) {
    x[i] = -2.0 + 4.0 * i / N;
    const double u = M_PI / 2.0 * i - M_PI * N / 4.0;
    phi[i] = std::exp(law.psi(cplx(0.0, u)) / double(kObservations));
  }
  cffti(N, wspace.data());

  // Grid of the running average of the squared returns.
  const double top = w * K_var / kObservations;
  const double dz = top / kZPoints;
  std::vector<double> z(kZPoints), P(kZPoints), Pnext(kZPoints);
  for (int l = 0; l < kZPoints - 1; l++) z[l] = l * dz;
  z[kZPoints - 1] = std::max(1.0, top);

  // The last observation day.
  for (int l = 0; l < kZPoints; l++) {
    for (int i = 0; i < N; i++) {
      const double h = std::max(0.0, K_var - (x[i] * x[i] + z[l] * (M - 1)) / T);
      g[2 * i] = (i % 2 == 0) ? h : -h;
      g[2 * i + 1] = 0.0;
    }
    P[l] = convolve(g, phi, wspace.data());
  }
  // The earlier days, backwards.
  for (long j = 2; j <= M; j++) {
    // The previous values, a put on the average zn of the first M - j + 1
    // squared returns, vanish from zn = K_var T/(M - j + 1) on; above the
    // last point of the uniform grid they fall linearly to 0 there rather
    // than at the top of the grid.
    const double zero_from = K_var * T / (M - j + 1);
    const double top_fine = z[kZPoints - 2];
    for (int l = 0; l < kZPoints; l++) {
      for (int i = N / 2; i < N; i++) {
        const double zn = (x[i] * x[i] + z[l] * (M - j)) / (M - j + 1);
        double value = 0.0;
        if (zn >= zero_from) {
          value = 0.0;
        } else if (zn >= top_fine && zero_from > top_fine && zero_from < z[kZPoints - 1]) {
          value = P[kZPoints - 2] * (zero_from - zn) / (zero_from - top_fine);
        } else if (zn >= z[0] && zn < z[kZPoints - 1]) {
          // First k >= 1 with z_k > zn: the grid is uniform below z_(78).
          int k = dz > 0.0 ? static_cast<int>(zn / dz) + 1 : kZPoints - 1;
          if (k > kZPoints - 1) k = kZPoints - 1;
          while (k < kZPoints - 1 && !(z[k] > zn)) k++;
          while (k > 1 && z[k - 1] > zn) k--;
          const double t = (zn - z[k - 1]) / (z[k] - z[k - 1]);
          value = P[k - 1] + t * (P[k] - P[k - 1]);
        }
        const double signed_value = ((i - N / 2) % 2 == 0) ? value : -value;
        g[2 * i] = signed_value;
        g[2 * i + 1] = 0.0;
        if (i > N / 2) {
          g[2 * (N - i)] = signed_value;
          g[2 * (N - i) + 1] = 0.0;
        }
      }
      g[0] = g[1] = 0.0;
      Pnext[l] = convolve(g, phi, wspace.data());
    }
    P.swap(Pnext);
  }
  const double call = expected_rv - K_var + P[0];
  const double y = std::exp(-r * T) * call;
  // A call on a non-negative variance is worth at least 0.
  *output = y > 0.0 ? 100.0 * std::sqrt(y) : 0.0;
  return quorvel_finite({y});
}

int CALC_TEMPEREDSTABLE1D_VOL_AP_TSL_FFT(void *Opt, void *Mod, PricingMethod *met) {
  Ts1dVolInputs in;
  if (int err = ts1d_vol_inputs(Opt, Mod, true, "AP_TSL_FFT", &in)) return err;
  const Ts1dModelInputs &m = in.m;
  return quorvel_guard([&] {
    return ap_tsl_fft(m, in.K, in.T, kParSpacePoints(met->Par), kParZScale(met->Par),
                      &kResultPrice(met->Res));
  });
}

static constexpr QuorvelAccepts TEMPEREDSTABLE1D_VOL_AP_TSL_FFT_accepts =
    quorvel_accepts({"CallRealVarEuro"});

PricingMethod TEMPEREDSTABLE1D_VOL_AP_TSL_FFT =
    quorvel_method("AP_TSL_FFT", kParams, CALC_TEMPEREDSTABLE1D_VOL_AP_TSL_FFT, kResults,
                   quorvel_chk_accepts<TEMPEREDSTABLE1D_VOL_AP_TSL_FFT_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
