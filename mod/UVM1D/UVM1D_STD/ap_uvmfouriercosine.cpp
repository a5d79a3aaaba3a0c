// The European butterfly under the uncertain volatility model by a
// Fourier-cosine expansion in x = ln S, rolled back from maturity over equal
// steps. At each step the continuation values under the two volatility
// bounds are compared along the x axis; the axis is cut where they cross,
// and each region takes the bound that gives the lower value. The
// coefficients of the next step are summed region by region with the
// Toeplitz-Hankel transforms of common/math/fourier/cosine_regions.h.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/fourier/cosine_regions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_fft.h"
#include "mod/UVM1D/UVM1D_STD/uvm1d_std.h"
#include "opt/STD/STD.h"

namespace {

using cplx = std::complex<double>;

enum ApUvmCosineParam { UVMCOS_TIME_STEPS = 0, UVMCOS_TERMS = 1, UVMCOS_NPAR = 2 };
enum ApUvmCosineResult { UVMCOS_RES_PRICE = 0, UVMCOS_RES_N = 1 };

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("Time Discretization Steps", QUORVEL_ATLEASTTWOTYPE, 240),
     quorvel_int_var("Step of Fourier Cosine Expansion", QUORVEL_ATLEASTTWOTYPE, 800)});
static_assert(kParams.n == UVMCOS_NPAR);
constexpr auto kUvmcosTimeSteps =
    quorvel_param<int>(kParams, UVMCOS_TIME_STEPS, "Time Discretization Steps");
constexpr auto kUvmcosTerms =
    quorvel_param<int>(kParams, UVMCOS_TERMS, "Step of Fourier Cosine Expansion");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultUvmcosResPrice = quorvel_param<double>(kResults, UVMCOS_RES_PRICE, "Price");
static_assert(kResults.n == UVMCOS_RES_N);

// Half-width of the range in standard deviations of ln S_T under the upper
// bound, and its floor in log-price.
constexpr double kWidthSd = 10.0;
constexpr double kMinHalfWidth = 0.1;
// Resolution of the search for switching points, in log-price, and the
// margin by which the other bound must be lower before the axis is cut.
constexpr double kSearchStep = 0.01;
constexpr double kSwitchMargin = 1e-5;
constexpr int kMaxProbes = 1 << 17;
// The relative price error of one volatility choice a step, per unit of a
// step's variance gap (sigma_max^2 - sigma_min^2) T / L (see the step check).
constexpr double kChoiceError = 80.0;

// Cosine coefficients on [a, b] (without the factor 2/(b - a)) of the call
// (e^x - K)+: the integral of (e^x - K) cos(u_k (x - a)) over [max(ln K, a), b].
void add_call(int N, double a, double b, double K, double weight, std::vector<double> *V) {
  const double c = K > 0.0 ? std::clamp(std::log(K), a, b) : a;
  const double eb = std::exp(b), ec = std::exp(c);
  (*V)[0] += weight * ((eb - ec) - K * (b - c));
  for (int k = 1; k < N; k++) {
    const double u = k * M_PI / (b - a);
    const double cb = (k % 2 == 0) ? 1.0 : -1.0;
    const double chi =
        (cb * eb - std::cos(u * (c - a)) * ec - u * std::sin(u * (c - a)) * ec) / (1.0 + u * u);
    const double psi = -std::sin(u * (c - a)) / u;
    (*V)[k] += weight * (chi - K * psi);
  }
}

// The characteristic function of the log-price increment over dt under the
// volatility sigma, at u_k, times the coefficient V_k: the product vector of
// the continuation value.
void product_vector(const std::vector<double> &V, double a, double b, double dt, double r, double q,
                    double sigma, std::vector<cplx> *w) {
  const double drift = (r - q - 0.5 * sigma * sigma) * dt, var = sigma * sigma * dt;
  for (std::size_t k = 0; k < V.size(); k++) {
    const double u = static_cast<double>(k) * M_PI / (b - a);
    (*w)[k] = std::exp(cplx(-0.5 * var * u * u, u * drift)) * V[k];
  }
}

// The continuation value at x from its product vector.
double continuation(const std::vector<cplx> &w, double a, double b, double disc, double x) {
  const cplx z = std::exp(cplx(0.0, M_PI * (x - a) / (b - a)));
  cplx e = z, sum = 0.5 * w[0];
  for (std::size_t k = 1; k < w.size(); k++, e *= z) sum += w[k] * e;
  return disc * sum.real();
}

// Where the two continuation values cross between two probes, by false
// position (Illinois) to a billionth of the log-price; the right probe when
// they do not change order there.
double crossing(const std::vector<cplx> &wmin, const std::vector<cplx> &wmax, double a, double b,
                double disc, double lo, double hi) {
  auto gap = [&](double x) {
    return continuation(wmin, a, b, disc, x) - continuation(wmax, a, b, disc, x);
  };
  double glo = gap(lo), ghi = gap(hi);
  if (!((glo <= 0.0 && ghi > 0.0) || (glo >= 0.0 && ghi < 0.0))) return hi;
  int side = 0;
  for (int it = 0; it < 60 && hi - lo > 1e-9; it++) {
    const double x = (lo * ghi - hi * glo) / (ghi - glo), g = gap(x);
    if (g == 0.0) return x;
    if ((g > 0.0) == (ghi > 0.0)) {
      hi = x, ghi = g;
      if (side == 1) glo *= 0.5;
      side = 1;
    } else {
      lo = x, glo = g;
      if (side == -1) ghi *= 0.5;
      side = -1;
    }
  }
  return 0.5 * (lo + hi);
}

// The continuation values at the P probes a + p (b - a)/P, p = 0 .. P - 1:
// the terms are folded modulo 2P, then one transform of 2P points.
class ProbeValues {
 public:
  explicit ProbeValues(int P) : P_(P), wsave_(4 * 2 * static_cast<std::size_t>(P) + 15), f_(2 * P) {
    cffti(2 * P, wsave_.data());
  }
  void eval(const std::vector<cplx> &w, double disc, std::vector<double> *out) {
    std::fill(f_.begin(), f_.end(), cplx(0.0));
    const std::size_t n2 = f_.size();
    f_[0] = 0.5 * w[0];
    for (std::size_t k = 1; k < w.size(); k++) f_[k % n2] += w[k];
    cfftb(static_cast<int>(n2), reinterpret_cast<double *>(f_.data()), wsave_.data());
    for (int p = 0; p < P_; p++) (*out)[p] = disc * f_[p].real();
  }

 private:
  int P_;
  std::vector<double> wsave_;
  std::vector<cplx> f_;
};

}  // namespace

int uvm1d_cosine_butterfly(const Uvm1dButterflyInputs &in, int L, int N, double *price) {
  const double S0 = in.S0, K1 = in.K1, K2 = in.K2, T = in.T, r = in.r, q = in.q,
               sigma_min = in.sigma_min, sigma_max = in.sigma_max;
  const int band = uvm1d_check_band("AP_UVMFOURIERCOSINE", sigma_min, sigma_max);
  if (band != QUORVEL_OK) return band;
  if (!(S0 > 0.0) || !(T > 0.0) || L < 1 || N < 2) {
    Fprintf(0, "AP_UVMFOURIERCOSINE: the spot and the maturity must be positive\n");
    return UNTREATED_CASE;
  }
  // The volatility is chosen once a step: the price lies above the value of
  // the continuous choice by about kChoiceError times a step's variance gap
  // (sigma_max^2 - sigma_min^2) T / L, relative (52 to 79 at maturities 0.25
  // to 3 and bands from 0.15-0.3 to 0.3-0.4), so that 5% needs
  // L >= 20 kChoiceError T (sigma_max^2 - sigma_min^2) (20 at the defaults).
  // A time step transforms and evaluates both bounds' cosine series: some
  // node updates' work a term.
  const double least_steps =
      std::ceil(20.0 * kChoiceError * T * (sigma_max * sigma_max - sigma_min * sigma_min) - 1e-9);
  if (int err = quorvel_grid_steps_check(
          "AP_UVMFOURIERCOSINE", "Time Discretization Steps", L,
          std::max(1LL, static_cast<long long>(std::min(least_steps, 2147483647.0))), N, 8.0))
    return err;
  // The range holds ln S from now to maturity: the drift's reach and ten
  // standard deviations of the upper bound on either side.
  const double x0 = std::log(S0), s = sigma_max;
  const double half = std::max(kWidthSd * s * std::sqrt(T), kMinHalfWidth);
  const double a = std::min(x0, x0 + (r - q - 0.5 * s * s) * T) - half;
  const double b = std::max(x0, x0 + (r - q) * T) + half;
  // The terms' half-period (b - a)/N must resolve the law of ln S_T under
  // the lower bound, within its standard deviation sigma_min sqrt(T), and
  // the butterfly's kinks, an eighth of ln(K2/K1) (the value keeps a kink
  // where the bounds switch at every step). Fewer price a butterfly worth
  // 1.94 at 1.47 with 5 terms, 2.26 with 20; at a maturity of 1 and
  // sigma_min 0.15 one worth 0.435 at 0.403 with 100.
  {
    double least = std::ceil((b - a) / (sigma_min * std::sqrt(T)) - 1e-9);
    if (K1 > 0.0 && K2 > K1) least = std::max(least, std::ceil(8.0 * (b - a) / std::log(K2 / K1)));
    const long long lo = std::max(2LL, static_cast<long long>(std::min(least, 2147483647.0)));
    if (int err = quorvel_count_range_check(
            "AP_UVMFOURIERCOSINE", "Step of Fourier Cosine Expansion", N, lo,
            std::numeric_limits<int>::max(),
            "(the terms must resolve the law under sigma_min and the strikes)"))
      return err;
  }
  return quorvel_guard([&]() -> int {
    // Probes at most kSearchStep apart, a power of two of them for the
    // transform.
    int P = 1;
    while (P < kMaxProbes && P * kSearchStep < b - a) P *= 2;
    quorvel_reserve(
        quorvel_bytes(static_cast<long long>(N), 12 * sizeof(cplx) + 3 * sizeof(double)) +
        quorvel_bytes(static_cast<long long>(P), 2 * sizeof(cplx) + 8 * sizeof(double)));
    const double dt = T / L, disc = std::exp(-r * dt);

    std::vector<double> V(N, 0.0), next(N), C(N);
    const double Km = 0.5 * (K1 + K2), scale = 2.0 / (b - a);
    add_call(N, a, b, K1, scale, &V);
    add_call(N, a, b, Km, -2.0 * scale, &V);
    add_call(N, a, b, K2, scale, &V);

    std::vector<cplx> wmin(N), wmax(N), kernel(2 * static_cast<std::size_t>(N) + 1);
    std::vector<cplx> kmin(kernel.size()), kmax(kernel.size());
    std::vector<double> cmin(P), cmax(P), cuts;
    ProbeValues probes(P);
    CosineRegionFft fft(N);
    const double h = (b - a) / P;
    for (int m = L - 1; m >= 1; m--) {
      product_vector(V, a, b, dt, r, q, sigma_min, &wmin);
      product_vector(V, a, b, dt, r, q, sigma_max, &wmax);
      probes.eval(wmin, disc, &cmin);
      probes.eval(wmax, disc, &cmax);
      // Switching points, from the bound that is lower at a.
      const int first = cmin[0] <= cmax[0] ? 1 : -1;
      int sign = first;
      cuts.clear();
      for (int p = 1; p < P; p++)
        if (sign * (cmin[p] - cmax[p]) > kSwitchMargin) {
          cuts.push_back(crossing(wmin, wmax, a, b, disc, a + (p - 1) * h, a + p * h));
          sign = -sign;
        }
      // Regions alternate bounds. The kernel is linear in the region, so the
      // regions of one bound share one transform: their kernels are summed.
      std::fill(kmin.begin(), kmin.end(), cplx(0.0));
      std::fill(kmax.begin(), kmax.end(), cplx(0.0));
      bool use_min = first == 1;
      for (std::size_t g = 0; g <= cuts.size(); g++, use_min = !use_min) {
        const double lo = g == 0 ? a : cuts[g - 1], hi = g == cuts.size() ? b : cuts[g];
        mbasic(N, a, b, lo, hi, kernel.data());
        std::vector<cplx> &sum = use_min ? kmin : kmax;
        for (std::size_t j = 0; j < kernel.size(); j++) sum[j] += kernel[j];
      }
      std::fill(next.begin(), next.end(), 0.0);
      for (int bound = 0; bound < 2; bound++) {
        fft.c_fft(bound == 0 ? kmin.data() : kmax.data(), bound == 0 ? wmin.data() : wmax.data(),
                  disc, C.data());
        for (int k = 0; k < N; k++) next[k] += C[k];
      }
      V.swap(next);
    }
    product_vector(V, a, b, dt, r, q, sigma_min, &wmin);
    product_vector(V, a, b, dt, r, q, sigma_max, &wmax);
    *price = std::min(continuation(wmin, a, b, disc, x0), continuation(wmax, a, b, disc, x0));
    return quorvel_finite({*price});
  });
}

int CALC_UVM1D_STD_AP_UVMFOURIERCOSINE(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  const double r = std::log(1.0 + kUvm1dR(mod) / 100.0);
  const double q = std::log(1.0 + kUvm1dDivid(mod) / 100.0);
  return uvm1d_cosine_butterfly({.S0 = kUvm1dSpot(mod),
                                 .K1 = kStdPayoffStrike(payoff->Par),
                                 .K2 = kStdPayoffStrike2(payoff->Par),
                                 .T = kStdMaturity(opt),
                                 .r = r,
                                 .q = q,
                                 .sigma_min = kUvm1dSigmaMin(mod),
                                 .sigma_max = kUvm1dSigmaMax(mod)},
                                kUvmcosTimeSteps(met->Par), kUvmcosTerms(met->Par),
                                &kResultUvmcosResPrice(met->Res));
}

static constexpr QuorvelAccepts UVM1D_STD_AP_UVMFOURIERCOSINE_accepts =
    quorvel_accepts({"ButterflyEuro"});

PricingMethod UVM1D_STD_AP_UVMFOURIERCOSINE =
    quorvel_method("AP_UVMFOURIERCOSINE", kParams, CALC_UVM1D_STD_AP_UVMFOURIERCOSINE, kResults,
                   quorvel_chk_accepts<UVM1D_STD_AP_UVMFOURIERCOSINE_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
