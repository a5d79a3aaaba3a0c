// European call and put under the CGMY model, with their delta, by the
// inverse Fourier transform along a deformed contour. The line integral of
// the put (or call) transform is moved onto a curve xi(l), l >= 0, that
// starts inside the strip where the integrand is analytic and bends away
// with the power nu = min(2, 1 + 1/Y) of its parameter, so that the
// integrand decays fast. The trapezoid rule with a step fixed by the strip's
// half-width and an error target of 2 pi 1e-5 e^(rT)/K is applied on
// [0, N h], extended by blocks of N h while the integrand is not negligible.
// Whichever of put and call is out of the money in forward terms
// is integrated; the other follows from put-call parity.
#include <algorithm>
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy/cgmy_exponent.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

using cplx = std::complex<double>;

enum ApParftParam { PARFT_N = 0, PARFT_NPAR = 1 };
constexpr QuorvelVarList kParams = quorvel_list({quorvel_long_var("N", QUORVEL_COUNTTYPE, 300)});
static_assert(kParams.n == PARFT_NPAR);
constexpr auto kParftN = quorvel_param<long>(kParams, PARFT_N, "N");

enum ApParftResult { PARFT_RES_PRICE = 0, PARFT_RES_DELTA = 1 };

constexpr char kHelp[] = "ap_parft_cgmy1d_euro";

// z^p on the principal branch, as exp(p log z).
cplx cpow(cplx z, double p) { return std::exp(p * std::log(z)); }

// What the integrands read.
struct ParftIntegrand {
  double C, G, M, Y, T, s, nu, omega1;
  const CgmyExponent *exponent;

  // Characteristic exponent psi(xi) = C Gamma(-Y) [M^Y - (M - i xi)^Y +
  // G^Y - (G + i xi)^Y] (with its limits at Y = 0 and 1), so that
  // E[e^(i xi X_T)] = e^(i xi mu T - T psi).
  cplx psi(cplx xi) const { return -(*exponent)(xi); }

  // The contour point xi(l) and its derivative J(l) = xi'(l).
  void put_contour(double l, cplx &xi, cplx &J) const {
    const cplx i(0.0, 1.0);
    xi = i * (G - std::pow(G, 1.0 - nu) * cpow(cplx(G - omega1, l), nu));
    J = nu * cpow(cplx(1.0 - omega1 / G, l / G), nu - 1.0);
  }
  void call_contour(double l, cplx &xi, cplx &J) const {
    const cplx i(0.0, 1.0);
    xi = -i * M + i * std::pow(M - 1.0, 1.0 - nu) * cpow(cplx(M + omega1, -l), nu);
    J = nu * cpow(cplx(M + omega1, -l) / (M - 1.0), nu - 1.0);
  }

  // Price and delta integrands at l on the chosen contour:
  // Re[Q/(xi (xi + i)) J] and -Im[Q/(xi + i) J], Q = exp(i s xi - T psi).
  void values(double l, bool put, double &price, double &delta) const {
    cplx xi, J;
    if (put)
      put_contour(l, xi, J);
    else
      call_contour(l, xi, J);
    const cplx i(0.0, 1.0);
    const cplx Q = std::exp(i * s * xi - T * psi(xi));
    const cplx a = Q / (xi + i) * J;
    price = (a / xi).real();
    delta = -a.imag();
  }
};

// Trapezoid rule of step h for both integrands at once, on [0, J h] with J
// at least N. The integrand's decay along the contour depends on the law and
// on s: N subintervals may stop well before it is negligible (at the
// model's defaults a strike of 120 is 5 % off with N = 300), so the range is
// extended by blocks of N subintervals until a block adds less than
// kBlockTolerance (relative to the strike scale), up to kMaxSubintervals.
// Returns false when the sum has not settled there, or when its terms grew
// so large against the strike that the sum has lost its digits.
constexpr double kBlockTolerance = 1e-10;
constexpr long kMaxSubintervals = 1L << 21;
constexpr double kMaxTermRatio = 1e8;
// Step halvings and the agreement they must reach.
constexpr int kMaxHalvings = 6;
constexpr double kStepTolerance = 1e-9;

bool trapezoid(const ParftIntegrand &f, bool put, long N, double h, double scale, double &I,
               double &D, long &used) {
  double p = 0.0, d = 0.0;
  f.values(0.0, put, p, d);
  double sumI = 0.5 * p, sumD = 0.5 * d, peak = std::fabs(p) + std::fabs(d);
  const long cap = std::max(N, kMaxSubintervals);
  long j = 1;
  for (long end = N;; end += N) {
    double block = 0.0;
    for (; j < end; j++) {
      f.values(static_cast<double>(j) * h, put, p, d);
      sumI += p;
      sumD += d;
      const double size = std::fabs(p) + std::fabs(d);
      block = std::fmax(block, size);
      peak = std::fmax(peak, size);
    }
    f.values(static_cast<double>(end) * h, put, p, d);
    const double size = std::fabs(p) + std::fabs(d);
    block = std::fmax(block, size);
    peak = std::fmax(peak, size);
    if (!std::isfinite(peak) || peak * h * scale > kMaxTermRatio) return false;
    // The block's contribution is at most N h times its largest term.
    const bool settled = static_cast<double>(N) * h * block * scale < kBlockTolerance;
    if (settled || end + N > cap) {
      I = h * (sumI + 0.5 * p);
      D = h * (sumD + 0.5 * d);
      used = end;
      return settled;
    }
    // The end point becomes an inner node of the longer range.
    sumI += p;
    sumD += d;
    j = end + 1;
  }
}

}  // namespace

int CALC_CGMY1D_STD_AP_PARFT(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dInputs in = cgmy1d_inputs(Opt, Mod);
  const Cgmy1dModelInputs &m = in.m;
  const double K = in.K(), T = in.T, S0 = m.S;
  const long N = kParftN(met->Par);
  // The model needs Y < 2, G > 0 and M > 1 for a finite mean price.
  if (!(m.Y >= 0.0 && m.Y < 2.0 && m.C > 0.0 && m.G > 0.0 && m.M > 1.0)) {
    Fprintf(0, "AP_PARFT needs 0 <= Y < 2, C > 0, G > 0 and M > 1\n");
    return COMPUTATION_FAILED;
  }
  if (!(S0 > 0.0 && K > 0.0 && T > 0.0)) {
    Fprintf(0, "AP_PARFT needs a positive spot, strike and maturity\n");
    return COMPUTATION_FAILED;
  }
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  // The error target sets the step; a target of 1 or more (a strike at or
  // below 2 pi 1e-5 e^(rT)) leaves no positive step.
  const double eps = 2.0 * M_PI * 1e-5 * std::exp(m.r * T) / K;
  if (!(eps < 1.0)) {
    Fprintf(0, "AP_PARFT: the strike is too small for the quadrature step (K <= %g)\n",
            2.0 * M_PI * 1e-5 * std::exp(m.r * T));
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    const double C = m.C, G = m.G, M = m.M, Y = m.Y;
    const CgmyExponent exponent(C, G, M, Y);
    const double mu = m.r - m.q + exponent.martingale_drift();
    const double s = std::log(S0 / K) + mu * T;
    const double nu = std::fmin(2.0, 1.0 + 1.0 / Y);
    const double Lambda = 1.1 * std::log(eps);
    const bool call = in.payoff->Compute == Call;
    // The put contour for a put with s >= 0 or a call with s > 0; the call
    // contour otherwise.
    const bool put_contour = call ? (s > 0.0) : (s >= 0.0);
    ParftIntegrand f{C, G, M, Y, T, s, nu, 0.0, &exponent};
    double d;
    if (put_contour) {
      f.omega1 = G / 2.0;
      d = G / 2.0;
    } else {
      f.omega1 = -(1.0 + M) / 2.0;
      d = (M - 1.0) / 2.0;
    }
    const double h = -M_PI * d / Lambda;
    double I = 0.0, D = 0.0;
    long used = 0;
    // The integrals enter the price as K/pi times I and the delta as
    // K/(pi S0) times D; the tolerance is taken relative to that scale.
    const double scale = 1.0 / M_PI * std::fmax(1.0, 1.0 / S0);
    if (!trapezoid(f, put_contour, N, h, scale, I, D, used)) {
      Fprintf(0, "AP_PARFT: the contour integral has not settled (%ld subintervals)\n", used);
      return COMPUTATION_FAILED;
    }
    // The step rule assumes the integrand bounded in a strip of half-width
    // d around the contour; for Y > 1 the contour is bent to the angle where
    // the exponent's leading term only oscillates, and off the contour the
    // integrand grows, so the step can be too coarse (a 1e-4 error at
    // Y = 1.5, T = 0.25). The step is halved until two sums agree.
    bool agreed = false;
    for (int halving = 0; halving < kMaxHalvings && !agreed; halving++) {
      double I2 = 0.0, D2 = 0.0;
      long used2 = 0;
      const long N2 = 2 * N << halving;
      const double h2 = h / static_cast<double>(2L << halving);
      if (!trapezoid(f, put_contour, N2, h2, scale, I2, D2, used2)) break;
      agreed =
          std::fabs(I2 - I) * scale < kStepTolerance && std::fabs(D2 - D) * scale < kStepTolerance;
      I = I2;
      D = D2;
    }
    if (!agreed) {
      Fprintf(0, "AP_PARFT: the contour integral does not settle as the step is halved\n");
      return COMPUTATION_FAILED;
    }
    // The undiscounted option on the integrated contour, then parity for
    // the other side.
    double price = -(K / M_PI) * I;
    double delta = -(K / (M_PI * S0)) * D;
    const double growth = std::exp((m.r - m.q) * T);
    const double F0 = S0 * growth;
    if (call && put_contour) {
      price += F0 - K;
      delta += growth;
    } else if (!call && !put_contour) {
      price -= F0 - K;
      delta -= growth;
    }
    const double disc = std::exp(-m.r * T);
    kResPrice(met->Res) = disc * price;
    kResDelta(met->Res) = disc * delta;
    return quorvel_finite({price, delta});
  });
}

PricingMethod CGMY1D_STD_AP_PARFT = quorvel_method(
    "AP_PARFT", kParams, CALC_CGMY1D_STD_AP_PARFT, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
