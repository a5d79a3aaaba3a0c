// American calls and puts by the early-exercise approximation of the Kou
// model: the European put plus two power terms in the spot whose exponents
// are roots of the Laplace exponent, fitted at an exercise boundary found
// from a smooth-fit equation. A call is priced as the put on the dual model
// (spot and strike swapped, rates swapped, jumps seen under the share
// measure and mirrored).
#include <cmath>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_roots.h"
#include "common/math/kou_laplace/kou_series.h"
#include "common/math/kou_laplace/kou_transforms.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

namespace {

// Caps on the searches that bracket a root; a search that reaches its cap
// is a failure.
constexpr int kRootSteps = 100000;
constexpr int kBoundarySteps = 100000;

// Root of f: bisection on [a, b] to |f| <= 1e-6, then Newton's method.
long double root(const function &f, long double a, long double b, int *status) {
  int s1 = 0, s2 = 0;
  const long double x0 = dichotomie(&f, a, b, 1e-6L).racine(&s1)[0];
  const long double x = newton(&f, x0, 1e-16L).racine(&s2)[0];
  if (s1 != 0 || s2 != 0) *status = COMPUTATION_FAILED;
  return x;
}

// A search of the approximation that found nothing: a line saying which,
// and COMPUTATION_FAILED.
int search_failed(const char *what, const KouLaw &law) {
  Fprintf(0,
          "AP_Kou_Am: %s at volatility %g over %g years; the approximation does not hold "
          "there: price by AP_FastWH_Kou or FD_ImpExp\n",
          what, static_cast<double>(law.sigma), static_cast<double>(law.T));
  return COMPUTATION_FAILED;
}

struct AmerResult {
  long double price, delta;
};

// The put of the working model (spot S, strike K, rates r and d, law) with
// its delta; for a call (dual) the delta is the derivative in the working
// strike, which is the call's spot.
int amer_put(const KouLaw &law, long double S, long double K, bool dual, AmerResult *out) {
  const long double T = law.T, r = law.r, d = law.d;
  const long double disc_r = std::exp(-r * T), disc_d = std::exp(-d * T);
  const int terms = law.terms();
  if (terms == 0) return UNTREATED_CASE;
  int status = 0;
  const KouTail s1 = kou_tail(law, false, K, S, terms, &status);
  const KouTail s2 = kou_tail(law, true, K, S, terms, &status);
  if (status != 0) return status;
  const long double eu_S = K * disc_r * (1 - s1.psi) - S * disc_d * (1 - s2.psi);
  const long double eu_D =
      dual ? disc_r * (1 - s1.psi) - disc_r * s1.dpsi + S * disc_d * s2.dpsi / K
           : K * disc_r * s1.dpsi / S - disc_d * (1 - s2.psi) - disc_d * s2.dpsi;
  if (r == 0) {
    *out = {eu_S, eu_D};
    return 0;
  }
  // Roots of G(x) = c on either side of -eta2: without downward jumps
  // there is no pole at -eta2 and the approximation has no second root.
  const long double q = 1 - law.p;
  if (!(q > 0)) {
    Fprintf(0, "No downward jumps in the put's model, untreated case\n");
    return UNTREATED_CASE;
  }
  const long double mu = r - d - law.sigma * law.sigma / 2 - law.lambda * law.zeta();
  const long double c = r / (1 - std::exp(-r * T));
  const long double kce_blk[8] = {
      mu, std::fabs(law.sigma), law.lambda, law.p, law.eta1, law.eta2, c, q};
  const KCE G(kce_blk);
  const long double x1 = root(G, 1e-16L - law.eta2, -1e-16L, &status);
  long double x = -10 - law.eta2;
  int steps = 0;
  while (G.f(x) < 0 && steps++ < kRootSteps) x -= 10;
  if (!(G.f(x) >= 0))
    return search_failed("no root of the exponent equation below the downward jump rate", law);
  const long double x2 = root(G, x, -1e-16L - law.eta2, &status);
  if (status != 0) return search_failed("the roots of the exponent equation did not converge", law);
  const long double beta3 = -x1, beta4 = -x2;

  // Exercise boundary from the smooth-fit equation.
  const long double cK = beta3 * beta4 * (1 + law.eta2);
  const long double cv = law.eta2 * (1 + beta3) * (1 + beta4);
  const long double eq_blk[12] = {
      std::fabs(law.sigma), law.lambda, law.p, law.eta1, law.eta2, S, K, r, T, d, cK, cv};
  const amer_eq f(eq_blk);
  long double a = K / 2, b = K / 2;
  const long double f0 = f.f(K / 2);
  if (f0 * f0 > 0) {
    int i = 1;
    if (f0 > 0) {
      b = 1.01L * K / 2;
      for (; f.f(b) > 0 && i <= kBoundarySteps; i++) {
        a = b;
        b = (1 + i / 100.0L) * K;
      }
    } else {
      a = 0.99L * K / 2;
      // The candidates stay positive: 1 - i/100 > 0.
      for (; f.f(a) < 0 && i < 100; i++) {
        b = a;
        a = (1 - i / 100.0L) * K / 2;
      }
    }
    if (i > kBoundarySteps || (i >= 100 && f0 < 0))
      return search_failed("no exercise boundary brackets the smooth-fit equation", law);
  }
  int sb = 0;
  const long double vb = dichotomie(&f, a, b, 0.1L).racine(&sb)[0];
  if (sb != 0) return search_failed("the exercise boundary search did not converge", law);

  const KouTail v1 = kou_tail(law, false, K, vb, terms, &status);
  const KouTail v2 = kou_tail(law, true, K, vb, terms, &status);
  if (status != 0) return status;
  const long double eu_vb = K * disc_r * (1 - v1.psi) - vb * disc_d * (1 - v2.psi);
  const long double W = vb * disc_d + eu_vb;
  const long double E0 = K * disc_r * (1 - v1.psi);
  const long double A = std::pow(vb, beta3) * (beta4 * K - (1 + beta4) * W + E0) / (beta4 - beta3);
  const long double B = std::pow(vb, beta4) * (beta3 * K - (1 + beta3) * W + E0) / (beta3 - beta4);
  if (S >= vb) {
    const long double p3 = std::pow(S, -beta3), p4 = std::pow(S, -beta4);
    out->price = eu_S + A * p3 + B * p4;
    if (dual) {
      // A and B differentiated in the working strike, vb and the roots fixed.
      const long double dE0 = disc_r * (1 - v1.psi) - disc_r * v1.dpsi;
      const long double Wk = vb * disc_d * v2.dpsi / K + dE0;
      const long double A_K =
          std::pow(vb, beta3) * (beta4 - (1 + beta4) * Wk + dE0) / (beta4 - beta3);
      const long double B_K =
          std::pow(vb, beta4) * (beta3 - (1 + beta3) * Wk + dE0) / (beta3 - beta4);
      out->delta = eu_D + A_K * p3 + B_K * p4;
    } else {
      out->delta = eu_D - beta3 * A * p3 / S - beta4 * B * p4 / S;
    }
  } else {
    out->price = K - S * disc_d;
    // The derivative of the price above in the spot (the call's spot is the
    // working strike).
    out->delta = dual ? 1 : -disc_d;
  }
  return 0;
}

}  // namespace

int CALC_KOU1D_STD_AP_Kou_Am(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  const bool call = in.payoff->Compute == Call;
  KouLaw law{in.sigma, in.lambda, in.p, in.eta1, in.eta2, in.r, in.d, in.T};
  long double S = in.S, K = in.K();
  if (call) {
    // The call on S with strike K is the put on K with strike S in the
    // dual model: rates swapped and the jumps of -X under the share
    // measure, at rate lambda (1 + zeta), upwards with probability
    // q eta2/((eta2 + 1)(1 + zeta)) and rates eta2 + 1 and eta1 - 1.
    const long double z = law.zeta();
    law.lambda = in.lambda * (1 + z);
    law.p = (1 - static_cast<long double>(in.p)) * in.eta2 / ((in.eta2 + 1.0L) * (1 + z));
    law.eta1 = in.eta2 + 1.0L;
    law.eta2 = in.eta1 - 1.0L;
    law.r = in.d;
    law.d = in.r;
    S = in.K();
    K = in.S;
  }
  AmerResult res{0, 0};
  const int err = amer_put(law, S, K, call, &res);
  if (err != 0) return err;
  kResPrice(met->Res) = static_cast<double>(res.price);
  kResDelta(met->Res) = static_cast<double>(res.delta);
  return quorvel_finite({kResPrice(met->Res), kResDelta(met->Res)});
}

PricingMethod KOU1D_STD_AP_Kou_Am = quorvel_method(
    "AP_Kou_Am", quorvel_no_params, CALC_KOU1D_STD_AP_Kou_Am, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok, quorvel_method_init<quorvel_no_params>);
