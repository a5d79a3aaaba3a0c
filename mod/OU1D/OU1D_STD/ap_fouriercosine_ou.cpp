// The Bermudan put of the OU1D model by the Fourier-cosine method: cosine
// coefficients of the value in x = ln(S/K) are rolled back date by date; at
// each date the exercise point is where the continuation value meets the
// payoff, the payoff's coefficients are taken left of it and the
// continuation's right of it (Toeplitz-Hankel transforms of
// common/math/fourier/cosine_regions.h).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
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
#include "kova/kova_func.h"
#include "kova/kova_roots.h"
#include "mod/OU1D/OU1D_STD/ou1d_std.h"
#include "opt/STD/STD.h"

namespace {

using cplx = std::complex<double>;

enum ApFourierCosineOuParam { FCOU_DATES = 0, FCOU_NPAR = 1 };
enum ApFourierCosineOuResult { FCOU_RES_PRICE = 0, FCOU_RES_N = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Bermudan Steps", QUORVEL_INTEGERTYPE, 100)});
static_assert(kParams.n == FCOU_NPAR);
constexpr auto kFcouDates = quorvel_param<int>(kParams, FCOU_DATES, "Bermudan Steps");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultFcouResPrice = quorvel_param<double>(kResults, FCOU_RES_PRICE, "Price");
static_assert(kResults.n == FCOU_RES_N);

constexpr int kTerms = 128;
// The fewest exercise dates that price the American put (see the compute).
constexpr long long kLeastAmericanDates = 12;
// Half-width of the range in standard deviations of ln S_T.
constexpr double kWidthSd = 12.0;

// Cosine coefficients on [a, b] of K (1 - e^x) over [c, d] (none when
// c >= d), times 2/(b - a).
void put_coefficients(double a, double b, double K, double c, double d, double *V) {
  const double f = 2.0 * K / (b - a);
  if (!(c < d)) {
    std::fill(V, V + kTerms, 0.0);
    return;
  }
  V[0] = f * ((d - c) - (std::exp(d) - std::exp(c)));
  for (int k = 1; k < kTerms; k++) {
    const double u = k * M_PI / (b - a);
    const double chi = (std::exp(d) * (std::cos(u * (d - a)) + u * std::sin(u * (d - a))) -
                        std::exp(c) * (std::cos(u * (c - a)) + u * std::sin(u * (c - a)))) /
                       (1.0 + u * u);
    const double psi = (std::sin(u * (d - a)) - std::sin(u * (c - a))) / u;
    V[k] = f * (psi - chi);
  }
}

// The exercise-boundary function of one date: continuation value minus the
// put's payoff, and its derivative, from the date's product vector.
struct Boundary {
  const cplx *P;
  double a, b, K, disc;
};

void fdf(double x, double *f, double *df, void *params) {
  const Boundary &B = *static_cast<const Boundary *>(params);
  const cplx z = std::exp(cplx(0.0, M_PI * (x - B.a) / (B.b - B.a)));
  cplx e = z, sum = 0.5 * B.P[0], dsum = 0.0;
  for (int k = 1; k < kTerms; k++, e *= z) {
    const cplx t = B.P[k] * e;
    sum += t;
    dsum += t * cplx(0.0, k * M_PI / (B.b - B.a));
  }
  const double c = B.disc * sum.real(), dc = B.disc * dsum.real();
  // The put pays K (1 - e^x) left of 0.
  const double factor = x <= 0.0 ? -std::exp(x) : 0.0;
  const double g = x <= 0.0 ? -B.K * std::expm1(x) : 0.0;
  *f = c - g;
  *df = dc - B.K * factor;
  if (std::fabs(*df) < 1e-9)
    std::fprintf(stderr, "derivative is zero!!   sumd=%f+%f, dg=%f, %f-%f=%f, df=%f\n", dsum.real(),
                 dsum.imag(), factor, c, *f, dc, B.K * factor);
}

constexpr char kHelp[] = "ap_fouriercosine_ou";

int untreated(const char *why) {
  Fprintf(0, "AP_FOURIERCOSINE_OU: %s\n", why);
  return UNTREATED_CASE;
}

}  // namespace

int ou1d_bermudan_put(const Ou1dInputs &in, int M, double *price) {
  if (M < 1) return untreated("\"Bermudan Steps\" must be at least 1");
  if (!(in.S0 > 0.0) || !(in.K > 0.0) || !(in.T > 0.0))
    return untreated("the spot, the strike and the maturity must be positive");
  if (!(in.kappa > 0.0) || !(in.sigma > 0.0))
    return untreated("the speed and sigma must be positive");
  return quorvel_guard([&]() -> int {
    quorvel_reserve(quorvel_bytes(static_cast<long long>(M) + 1, kTerms * sizeof(cplx) + 32));
    const double K = in.K, T = in.T, kappa = in.kappa, sigma = in.sigma, dt = T / M;
    const double lnK = std::log(K), x0 = std::log(in.S0) - lnK;
    // Log of the seasonal level at the dates, and the means of ln S there.
    std::vector<double> Lt(M + 1), mean(M + 1);
    for (int i = 0; i <= M; i++) {
      const double t = i * dt, f = in.a1 + in.a2 * std::sin(in.a3 * t);
      if (!(f > 0.0)) return untreated("the seasonal level a1 + a2 sin(a3 t) must stay positive");
      Lt[i] = std::log(f);
    }
    const double X0 = std::log(in.S0) - Lt[0];
    for (int i = 0; i <= M; i++) mean[i] = Lt[i] + X0 * std::exp(-kappa * i * dt);
    // Range: every date's mean and twelve standard deviations of the
    // recursion's own variance at maturity.
    const double step_var = sigma * sigma * (-std::expm1(-2.0 * kappa * dt)) / (2.0 * kappa);
    const double sd = std::sqrt(M * step_var);
    const auto [lo, hi] = std::minmax_element(mean.begin(), mean.end());
    const double a = std::min(*lo - lnK, x0) - kWidthSd * sd;
    const double b = std::max(*hi - lnK, x0) + kWidthSd * sd;
    // The characteristic values of each step.
    std::vector<cplx> Phi(static_cast<std::size_t>(M) * kTerms);
    const double pull = -std::expm1(-kappa * dt);
    for (int i = 0; i < M; i++)
      for (int k = 0; k < kTerms; k++) {
        const double u = k * M_PI / (b - a);
        const double drift = Lt[i + 1] - std::exp(-kappa * dt) * Lt[i] - pull * mean[i];
        Phi[i * kTerms + k] = std::exp(cplx(-0.5 * u * u * step_var, u * drift));
      }
    std::vector<double> V(kTerms), C(kTerms), E(kTerms);
    put_coefficients(a, b, K, a, std::min(0.0, b), V.data());
    std::vector<cplx> P(kTerms), kernel(2 * kTerms + 1);
    CosineRegionFft fft(kTerms);
    const double disc = std::exp(-in.r * dt);
    for (int d = M - 1; d >= 1; d--) {
      for (int k = 0; k < kTerms; k++) P[k] = Phi[d * kTerms + k] * V[k];
      Boundary B{P.data(), a, b, K, disc};
      KovaFuncDeriv F{fdf, &B};
      // Exercise left of x*: none when the continuation is above the payoff
      // at a; otherwise the crossing in [a, min(0, b)].
      const double right = std::min(0.0, b);
      double fa, dfa, fr, dfr, xs = a;
      fdf(a, &fa, &dfa, &B);
      fdf(right, &fr, &dfr, &B);
      if (fa < 0.0) {
        if (fr <= 0.0)
          xs = right;
        else if (kova_root_newton_bisection(&F, a, right, 1e-10, 100, &xs) != 0)
          xs = right;
      }
      mbasic(kTerms, a, b, xs, b, kernel.data());
      fft.c_fft(kernel.data(), P.data(), disc, C.data());
      put_coefficients(a, b, K, a, std::min(xs, 0.0), E.data());
      for (int k = 0; k < kTerms; k++) V[k] = E[k] + C[k];
    }
    const cplx z = std::exp(cplx(0.0, M_PI * (x0 - a) / (b - a)));
    cplx e = z, sum = 0.5 * Phi[0] * V[0];
    for (int k = 1; k < kTerms; k++, e *= z) sum += Phi[k] * V[k] * e;
    *price = disc * sum.real();
    return quorvel_finite({*price});
  });
}

int CALC_OU1D_STD_AP_FOURIERCOSINE_OU(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  Ou1dInputs in{};
  in.S0 = kOu1dSpot(mod);
  in.K = kStdPayoffStrike(kStdPayoff(opt)->Par);
  in.T = kStdMaturity(opt) - kOu1dCurrentDate(mod);
  in.r = std::log(1.0 + kOu1dR(mod) / 100.0);
  in.kappa = kOu1dSpeed(mod);
  in.sigma = kOu1dSigma(mod);
  in.a1 = kOu1dA1(mod);
  in.a2 = kOu1dA2(mod);
  in.a3 = kOu1dA3(mod);
  // The American put is priced by its Bermudan of M equal dates, whose
  // missing exercise premium falls as 1 / M: from 12 dates it stays within
  // 5% of the American at rates up to 10% and maturities up to 3 years (5
  // dates left it 10% low at volatility 0.1 over 3 years).
  if (int err = quorvel_count_range_check(
          "AP_FOURIERCOSINE_OU", "Bermudan Steps", kFcouDates(met->Par), kLeastAmericanDates,
          1000000,
          "(fewer exercise dates leave the American put's early-exercise premium unresolved, more "
          "would take over a minute)"))
    return err;
  return ou1d_bermudan_put(in, kFcouDates(met->Par), &kResultFcouResPrice(met->Res));
}

static constexpr QuorvelAccepts OU1D_STD_AP_FOURIERCOSINE_OU_accepts = quorvel_accepts({"PutAmer"});

PricingMethod OU1D_STD_AP_FOURIERCOSINE_OU =
    quorvel_method("AP_FOURIERCOSINE_OU", kParams, CALC_OU1D_STD_AP_FOURIERCOSINE_OU, kResults,
                   quorvel_chk_accepts<OU1D_STD_AP_FOURIERCOSINE_OU_accepts>, CHK_split,
                   quorvel_method_init_help<kParams, kHelp>);
