// Wiener-Hopf lookback pricers: the Gaver-Stehfest inversion of the
// Laplace transform in time, each term one Wiener-Hopf factor applied to the
// payoff row.
#include "common/math/wiener_hopf/lookback.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/backward_fourier.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "kova/kova_vector.h"

const double lookback_stehfest_weights[15] = {0.0,
                                              0.00277778,
                                              -6.40277778,
                                              924.05,
                                              -34597.92777778,
                                              540321.11111111,
                                              -4398346.36666666,
                                              21087591.7777777,
                                              -63944913.0444444,
                                              127597579.55,
                                              -170137188.083333,
                                              150327467.033333,
                                              -84592161.5,
                                              27478884.7666666,
                                              -3925554.96666666};

namespace {

// Vectors of 2n + 2 doubles alive at once.
constexpr long long kVectorsPerPricing = 16;

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;

struct Args {
  int model, call;
  double mu, rho, alpha, S0, Mx, lambda1, lambda2, nu, p0, p1, p2, T, h, scale;
};

// Sums of w_j P_j and w_j D_j over the Stehfest terms for the payoff row f
// (2n values on x_i = (i - n) h); `infimum` selects the infimum factor.
int stehfest_sums(const Args &a, bool infimum, const std::vector<double> &f, long n,
                  double *sum_price, double *sum_delta) {
  const long N = 2 * n;
  const int Ni = static_cast<int>(N);
  const double x0 = std::log(a.S0 / a.Mx);
  // l: the first node in 1..N-1 above x0, else N; the nodes l-2..l must lie
  // on the grid.
  long l = N;
  for (long i = 1; i <= N - 1; ++i)
    if ((i - n) * a.h > x0) {
      l = i;
      break;
    }
  if (l < 2 || l > N - 1) {
    wh_spot_out_of_range();
    return COMPUTATION_FAILED;
  }

  Vect payoff(kova_vect_create_from_zero(N + 2)), out(kova_vect_create_from_zero(N + 2)),
      symbol(kova_vect_create_from_zero(N + 2)), minus(kova_vect_create_from_zero(N + 2)),
      plus(kova_vect_create_from_zero(N + 2)), row(kova_vect_create_from_zero(N + 2));
  if (!payoff || !out || !symbol || !minus || !plus || !row) return MEMORY_ALLOCATION_FAILURE;
  for (long i = 0; i < N; ++i) payoff->array[i] = f[i];
  fft_real(payoff.get(), Ni, -1);

  const bool kou = a.model == 4;
  const double lm = a.lambda1 + a.alpha, lp = a.lambda2 + a.alpha;
  const double drift = kou ? a.mu + a.p0 * a.p0 * a.alpha : a.mu;
  const double diffusion = kou ? a.p0 : 0.0;
  const double nu_minus = kou ? a.nu : a.p0;
  const double c_plus = kou ? a.p1 * a.lambda1 / lm : a.p1;
  const double c_minus = kou ? a.p2 * a.lambda2 / lp : a.p2;
  const double order = kou ? 2.0 : 0.0;

  const double Sa = a.Mx * std::exp((l - 2 - n) * a.h), Sb = a.Mx * std::exp((l - 1 - n) * a.h),
               Sc = a.Mx * std::exp((l - n) * a.h);
  *sum_price = *sum_delta = 0.0;
  for (int j = 1; j <= 14; ++j) {
    const double qj = j * std::log(2.0) / a.T + a.rho;
    findcoefnew(a.model, static_cast<int>(n), 0, out.get(), drift, diffusion, lm, lp, a.nu,
                nu_minus, c_plus, c_minus, qj, 0.0, 0.0, a.h);
    for (long i = 0; i < N; ++i) symbol->array[i] = out->array[i + 1];
    findfactor(static_cast<int>(n), symbol.get(), minus.get(), plus.get(), order, order, a.h, lp,
               lm);
    KovaVect *factor = infimum ? minus.get() : plus.get();
    for (long i = 0; i < N; ++i) factor->array[i] /= qj;
    for (long i = 0; i < N; ++i) row->array[i] = payoff->array[i];
    expectation(n, row.get(), factor);
    double P, D;
    wh_quadratic(Sa, Sb, Sc, a.Mx * row->array[l - 2], a.Mx * row->array[l - 1],
                 a.Mx * row->array[l], a.S0, &P, &D);
    *sum_price += lookback_stehfest_weights[j] * P;
    *sum_delta += lookback_stehfest_weights[j] * D;
  }
  return 0;
}

int check_args(const Args &a, long *n) {
  if (a.model != 1 && a.model != 4) return UNTREATED_CASE;
  if (!(a.T > 0) || !std::isfinite(a.T) || !(a.h > 0) || !std::isfinite(a.h)) return UNTREATED_CASE;
  if (!(a.S0 > 0) || !(a.Mx > 0)) return UNTREATED_CASE;
  *n = wh_half_size(a.scale * std::log(2.0), a.h);
  if (*n == 0) return MEMORY_ALLOCATION_FAILURE;
  return wh_check_storage(*n, kVectorsPerPricing);
}

}  // namespace

long lookback_fls(int model, int call, double *price, double *delta, double mu, double rho,
                  double alpha, double S0, double Mx, double lambda1, double lambda2, double nu,
                  double p0, double p1, double p2, double r, double q, double T, double h,
                  double scale) {
  *price = *delta = 0.0;
  const Args a{model, call, mu, rho, alpha, S0, Mx, lambda1, lambda2, nu, p0, p1, p2, T, h, scale};
  long n = 0;
  if (const int err = check_args(a, &n)) return err;
  const long N = 2 * n;
  // Call: S_T - min = S_T - Mx + Mx (1 - e^(x0 + inf))^+; put: Mx - S_T +
  // Mx (e^(x0 + sup) - 1)^+.
  std::vector<double> f(N, 0.0);
  for (long i = 0; i < N; ++i) {
    const double x = (i - n) * h;
    if (call && x <= 0) f[i] = 1.0 - std::exp(x);
    if (!call && x >= 0) f[i] = std::exp(x) - 1.0;
  }
  double sp, sd;
  if (const int err = stehfest_sums(a, call != 0, f, n, &sp, &sd)) return err;
  const double factor = std::log(2.0) / T;
  const double share = std::exp(-q * T), cash = std::exp(-r * T);
  if (call) {
    *price = factor * sp + S0 * share - Mx * cash;
    *delta = factor * sd + share;
  } else {
    *price = factor * sp - S0 * share + Mx * cash;
    *delta = factor * sd - share;
  }
  return 0;
}

long lookback_fxs(int model, int call, double *price, double *delta, double mu, double rho,
                  double alpha, double S0, double Mx, double lambda1, double lambda2, double nu,
                  double p0, double p1, double p2, double r, double, double K, double T, double h,
                  double scale) {
  *price = *delta = 0.0;
  const Args a{model, call, mu, rho, alpha, S0, Mx, lambda1, lambda2, nu, p0, p1, p2, T, h, scale};
  long n = 0;
  if (const int err = check_args(a, &n)) return err;
  const long N = 2 * n;
  // In units of Mx, a = K/Mx: call (max(1, e^(x0 + sup)) - a)^+ = c + f,
  // put (a - min(1, e^(x0 + inf)))^+ = c + f.
  const double ratio = K / Mx;
  const double c = call ? std::fmax(0.0, 1.0 - ratio) : std::fmax(0.0, ratio - 1.0);
  std::vector<double> f(N, 0.0);
  for (long i = 0; i < N; ++i) {
    const double x = (i - n) * h;
    if (call && x >= 0) f[i] = std::fmax(0.0, std::exp(x) - ratio) - c;
    if (!call && x <= 0) f[i] = std::fmax(0.0, ratio - std::exp(x)) - c;
  }
  double sp, sd;
  if (const int err = stehfest_sums(a, call == 0, f, n, &sp, &sd)) return err;
  const double factor = std::log(2.0) / T;
  *price = factor * sp + c * Mx * std::exp(-r * T);
  *delta = factor * sd;
  return 0;
}
