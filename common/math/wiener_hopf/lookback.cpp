// Wiener-Hopf lookback pricers: the Gaver-Stehfest inversion of the
// Laplace transform in time, each term one Wiener-Hopf factor applied to the
// payoff row.
#include "common/math/wiener_hopf/lookback.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/backward_fourier.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/size_limits.h"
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

// The inputs under the names of the formulas: nu = nu_plus (Kou: the
// volatility nu_minus), p0 = nu_minus, p1 = c_plus, p2 = c_minus.
struct Args {
  WhExponent model;
  bool call;
  double mu, rho, alpha, S0, Mx, lambda1, lambda2, nu, p0, p1, p2, T, h, scale;
};

Args args_of(const WienerHopfInputs &in, double extremum) {
  return {.model = in.levy.exponent,
          .call = in.payoff == WhPayoff::Call,
          .mu = in.levy.drift,
          .rho = in.killing,
          .alpha = in.omega,
          .S0 = in.spot,
          .Mx = extremum,
          .lambda1 = in.levy.lambda_minus,
          .lambda2 = in.levy.lambda_plus,
          .nu = in.levy.exponent == WhExponent::Kou ? in.levy.nu_minus : in.levy.nu_plus,
          .p0 = in.levy.nu_minus,
          .p1 = in.levy.c_plus,
          .p2 = in.levy.c_minus,
          .T = in.maturity,
          .h = in.grid.h,
          .scale = in.grid.scale};
}

// psi(-i beta) of the exponent the kit factorises (its value at the real
// argument -i beta, minus the log of E[e^(beta X_1)]): tempered stable with
// the upwind drift of findcoefnew, Kou with its exact drift. Needs beta
// below -lambda1.
double exponent_at_tilt(const Args &a, double beta) {
  if (beta == 0.0) return 0.0;
  if (a.model == WhExponent::Kou) {
    const double sigma = a.p0;
    return -0.5 * sigma * sigma * beta * beta - a.mu * beta + a.p2 * beta / (a.lambda2 + beta) +
           a.p1 * beta / (a.lambda1 + beta);
  }
  const double upwind = (std::fabs(a.mu) / a.h) * (1.0 - std::cosh(beta * a.h)) -
                        (a.mu / a.h) * std::sinh(beta * a.h);
  return a.p2 * (std::pow(a.lambda2, a.p0) - std::pow(a.lambda2 + beta, a.p0)) +
         a.p1 * (std::pow(-a.lambda1, a.nu) - std::pow(-a.lambda1 - beta, a.nu)) + upwind;
}

// Sums of w_j P_j and w_j D_j over the Stehfest terms for the payoff row f
// (2n values on x_i = (i - n) h); `infimum` selects the infimum factor.
//
// The extremum is taken under the measure tilted by e^(beta X): beta = 1
// (the share as numeraire) on the supremum side, 0 on the infimum side,
// plus the caller's alpha. The tilted process has the decay rates
// lambda + beta and the killing rate q_j + psi(-i beta); its factor, applied
// to the damped row e^(-beta x) f and scaled back by e^(beta x) over the
// factor's own value of e^(-beta x), is the factor of the untilted process
// applied to f. On the supremum side this keeps the growing payoff rows
// bounded and moves the slowly decaying side of a heavy downward tail away
// from the supremum factor, which the circular grid would otherwise fold
// onto it.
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
  if (l < 2 || l > N - 1)
    return wh_spot_off_grid(a.S0, a.Mx * std::exp((1 - n) * a.h), a.Mx * std::exp((n - 1) * a.h));

  const double beta = a.alpha + (infimum ? 0.0 : 1.0);
  if (!(a.lambda1 + beta < 0.0) || !(a.lambda2 + beta > 0.0)) {
    Fprintf(0, "The Wiener-Hopf lookback pricer needs -lambda1 > %g and lambda2 > %g\n", beta,
            -beta);
    return UNTREATED_CASE;
  }
  const double shift = exponent_at_tilt(a, beta);

  Vect payoff(kova_vect_create_from_zero(N + 2)), out(kova_vect_create_from_zero(N + 2)),
      symbol(kova_vect_create_from_zero(N + 2)), minus(kova_vect_create_from_zero(N + 2)),
      plus(kova_vect_create_from_zero(N + 2)), row(kova_vect_create_from_zero(N + 2));
  if (!payoff || !out || !symbol || !minus || !plus || !row) return MEMORY_ALLOCATION_FAILURE;
  for (long i = 0; i < N; ++i) payoff->array[i] = f[i] * std::exp(-beta * (i - n) * a.h);
  fft_real(payoff.get(), Ni, -1);
  // e^(-beta x) on the side the factor looks at, 0 on the other: the
  // factor's expectation of it at x = 0 is its normalising constant.
  Vect damping;
  if (beta != 0.0) {
    damping.reset(kova_vect_create_from_zero(N + 2));
    if (!damping) return MEMORY_ALLOCATION_FAILURE;
    for (long i = 0; i < N; ++i) {
      const double x = (i - n) * a.h;
      damping->array[i] = std::exp(-beta * (infimum ? std::fmin(x, 1.0) : std::fmax(x, -1.0)));
    }
    fft_real(damping.get(), Ni, -1);
  }

  const bool kou = a.model == WhExponent::Kou;
  const double lm = a.lambda1 + beta, lp = a.lambda2 + beta;
  // The tilted drift: the diffusion's share for code 4; for code 1 the
  // upwind difference is a walk of steps h, whose rate the tilt scales.
  const double drift =
      kou ? a.mu + a.p0 * a.p0 * beta : a.mu * std::exp((a.mu >= 0 ? beta : -beta) * a.h);
  const double diffusion = kou ? a.p0 : 0.0;
  const double nu_minus = kou ? a.nu : a.p0;
  const double c_plus = kou ? a.p1 * a.lambda1 / lm : a.p1;
  const double c_minus = kou ? a.p2 * a.lambda2 / lp : a.p2;
  const double order = kou ? 2.0 : 0.0;

  const double xa = (l - 2 - n) * a.h, xb = (l - 1 - n) * a.h, xc = (l - n) * a.h;
  const double Sa = a.Mx * std::exp(xa), Sb = a.Mx * std::exp(xb), Sc = a.Mx * std::exp(xc);
  *sum_price = *sum_delta = 0.0;
  for (int j = 1; j <= 14; ++j) {
    const double qj = j * std::log(2.0) / a.T + a.rho;
    const double killing = qj + shift;
    if (!(killing > 0.0)) {
      Fprintf(0,
              "The Wiener-Hopf lookback pricer needs a positive killing rate of the tilted "
              "process (%g at the first term)\n",
              killing);
      return UNTREATED_CASE;
    }
    findcoefnew({.exponent = a.model,
                 .drift = drift,
                 .diffusion = diffusion,
                 .lambda_minus = lm,
                 .lambda_plus = lp,
                 .nu_plus = a.nu,
                 .nu_minus = nu_minus,
                 .c_plus = c_plus,
                 .c_minus = c_minus,
                 .q = killing,
                 .h = a.h},
                static_cast<int>(n), out.get());
    for (long i = 0; i < N; ++i) symbol->array[i] = out->array[i + 1];
    findfactor(static_cast<int>(n), symbol.get(), minus.get(), plus.get(), order, order, a.h, lp,
               lm);
    KovaVect *factor = infimum ? minus.get() : plus.get();
    double scale = 1.0;
    if (damping) {
      for (long i = 0; i < N; ++i) row->array[i] = damping->array[i];
      expectation(n, row.get(), factor);
      scale = 1.0 / row->array[n];
    }
    scale /= qj;
    for (long i = 0; i < N; ++i) row->array[i] = payoff->array[i];
    expectation(n, row.get(), factor);
    double P, D;
    wh_quadratic(Sa, Sb, Sc, a.Mx * scale * std::exp(beta * xa) * row->array[l - 2],
                 a.Mx * scale * std::exp(beta * xb) * row->array[l - 1],
                 a.Mx * scale * std::exp(beta * xc) * row->array[l], a.S0, &P, &D);
    *sum_price += lookback_stehfest_weights[j] * P;
    *sum_delta += lookback_stehfest_weights[j] * D;
  }
  return 0;
}

int check_args(const Args &a, long *n) {
  if (a.model != WhExponent::TemperedStable && a.model != WhExponent::Kou) return UNTREATED_CASE;
  if (!(a.T > 0) || !std::isfinite(a.T) || !(a.h > 0) || !std::isfinite(a.h)) return UNTREATED_CASE;
  if (!(a.S0 > 0) || !(a.Mx > 0)) return UNTREATED_CASE;
  if (const int bad = wh_grid_check(a.h, a.scale)) return bad;
  *n = wh_half_size(a.scale * std::log(2.0), a.h);
  if (*n == 0) return MEMORY_ALLOCATION_FAILURE;
  return wh_check_storage(*n, kVectorsPerPricing);
}

}  // namespace

namespace {

int fls_at(const WienerHopfInputs &in, double extremum, double *price, double *delta) {
  *price = *delta = 0.0;
  const Args a = args_of(in, extremum);
  const bool call = a.call;
  const double h = a.h, T = a.T, S0 = a.S0, Mx = a.Mx, r = in.interest, q = in.dividend;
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
  if (const int err = stehfest_sums(a, call, f, n, &sp, &sd)) return err;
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

int fxs_at(const WienerHopfInputs &in, double extremum, double *price, double *delta) {
  *price = *delta = 0.0;
  const Args a = args_of(in, extremum);
  const bool call = a.call;
  const double h = a.h, T = a.T, Mx = a.Mx, r = in.interest, K = in.strike;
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
  if (const int err = stehfest_sums(a, !call, f, n, &sp, &sd)) return err;
  const double factor = std::log(2.0) / T;
  *price = factor * sp + c * Mx * std::exp(-r * T);
  *delta = factor * sd;
  return 0;
}

using LookbackAt = int (*)(const WienerHopfInputs &, double, double *, double *);

// A size leaves at most this share of the price to the grid.
constexpr double kResolvedShare = 0.05;
// Grids of more half points than this are priced unchecked (each check
// prices again on twice the points), and no search goes past kMaxSearched.
constexpr long kMaxCheckedHalfSize = 1L << 16;
constexpr long kMaxSearchedHalfSize = 1L << 19;

enum class LookbackSize { Step, Range };

WienerHopfInputs refined(const WienerHopfInputs &in, LookbackSize which) {
  WienerHopfInputs f = in;
  if (which == LookbackSize::Step)
    f.grid.h = 0.5 * in.grid.h;
  else
    f.grid.scale = 2.0 * in.grid.scale;
  return f;
}

long half_size(const WienerHopfInputs &in) {
  return wh_half_size(in.grid.scale * std::log(2.0), in.grid.h);
}

// Whether the pricing at `in`, priced `value`, lies within kResolvedShare of
// the one at its refinement, the error estimated from their difference
// (no faster than halving with each doubling of the range, for slowly
// decaying tails). A refinement past kMaxSearchedHalfSize or that fails (over the
// memory budget) is not held against it.
bool resolved(LookbackAt at, const WienerHopfInputs &in, double extremum, double value,
              LookbackSize which) {
  const WienerHopfInputs f = refined(in, which);
  if (half_size(f) > kMaxSearchedHalfSize) return true;
  double fine = 0.0, slope = 0.0;
  if (at(f, extremum, &fine, &slope) != 0) return true;
  if (!std::isfinite(fine) || !std::isfinite(value)) return false;
  // The extremum is resolved on the grid's points: its error in the step
  // falls like the root of the step, 1 / (1 - 1/sqrt 2) times the move.
  const double factor = which == LookbackSize::Step ? 1.0 / (1.0 - std::sqrt(0.5)) : 2.0;
  return factor * std::fabs(fine - value) <= kResolvedShare * std::fabs(fine) + 1e-4 * in.spot;
}

// The pricing at `in` with its step and its range each checked against
// their refinement: a size that moves the price by over 5% is refused with
// the one, refined from it, that passes.
int checked(LookbackAt at, const WienerHopfInputs &in, double extremum, double *price,
            double *delta) {
  if (const int err = at(in, extremum, price, delta)) return err;
  if (half_size(in) > kMaxCheckedHalfSize) return 0;
  for (const LookbackSize which : {LookbackSize::Step, LookbackSize::Range}) {
    if (resolved(at, in, extremum, *price, which)) continue;
    *price = *delta = 0.0;
    WienerHopfInputs more = refined(in, which);
    bool found = false;
    while (half_size(more) <= kMaxSearchedHalfSize) {
      double v = 0.0, d = 0.0;
      if (at(more, extremum, &v, &d) != 0) break;
      if (resolved(at, more, extremum, v, which)) {
        found = true;
        break;
      }
      more = refined(more, which);
    }
    char rule[300];
    if (which == LookbackSize::Step) {
      if (found)
        std::snprintf(rule, sizeof rule,
                      "it takes at most %.4g here (a coarser step moves the price by over 5%%, "
                      "estimated against half the step)",
                      more.grid.h);
      else
        std::snprintf(rule, sizeof rule,
                      "no step the grid can hold prices within 5%% (estimated against half the "
                      "step)");
      return quorvel_refuse_param("Wiener-Hopf lookback", "Space Discretization Step", in.grid.h,
                                  rule);
    }
    if (found)
      std::snprintf(rule, sizeof rule,
                    "it takes at least %.4g here (a narrower log-price range cuts the law's mass "
                    "by over 5%% of the price, estimated against twice the range)",
                    more.grid.scale);
    else
      std::snprintf(rule, sizeof rule,
                    "no range the grid can hold prices within 5%% (estimated against twice the "
                    "range)");
    return quorvel_refuse_param("Wiener-Hopf lookback", "Scale of logprice range", in.grid.scale,
                                rule);
  }
  return 0;
}

}  // namespace

int lookback_fls(const WienerHopfInputs &in, double extremum, double *price, double *delta) {
  return checked(fls_at, in, extremum, price, delta);
}

int lookback_fxs(const WienerHopfInputs &in, double extremum, double *price, double *delta) {
  return checked(fxs_at, in, extremum, price, delta);
}
