// Barrier values under the Kou model from the first-passage probabilities of
// the log-price: the terminal probability, the probability of reaching the
// barrier, the joint probability of reaching it and ending above the strike
// level, and the discounted first-passage probability; under the pricing
// measure and under the share measure (the spot as numeraire). A down
// barrier is an up barrier of the mirrored log-price.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_series.h"
#include "common/math/kou_laplace/kou_transforms.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

// The terminal series takes at least this many Poisson terms, and as many
// more as the jumps likely over T ask for: a series cut at a fixed count
// loses the mass of the paths with more jumps once lambda T nears it
// (lambda 7 over T 3 left about 40% of the probability out).
constexpr int kMinTerms = 20;

// A probability that did not come out finite: a line saying which, with
// the inputs that drive it, and COMPUTATION_FAILED.
constexpr char kNotFinite[] =
    "The %s of the Kou log-price is not finite at volatility %g, intensity %g, jump rates "
    "%g and %g over %g years (the series and the Laplace inversion resolve neither a "
    "volatility near 0 nor a large volatility, intensity or maturity): move them inside "
    "that range, or price the barrier option by Monte Carlo or finite differences\n";
int probability_failed(const char *what, const long double *blk, long double T) {
  Fprintf(0, kNotFinite, what, static_cast<double>(blk[1]), static_cast<double>(blk[2]),
          static_cast<double>(blk[4]), static_cast<double>(blk[5]), static_cast<double>(T));
  return COMPUTATION_FAILED;
}

struct Probabilities {
  long double Pv, Pm, Pb, Rp;
};

// The probabilities of one barrier block (mu, sigma, lambda, p, eta1, eta2,
// a, b) over T; the discounted first-passage probability only when asked
// (rebate), else 0. b <= 0 is a barrier already reached: Pm = 1, Pb = Pv
// and the first-passage discount factor is 1.
int probabilities(const long double *blk, long double r, long double T, bool rebate,
                  Probabilities *out) {
  int status = 0;
  long double vn[8];
  for (int i = 0; i < 8; i++) vn[i] = blk[i];
  vn[7] = T;
  const int terms = kou_series_terms(blk[2], T, kMinTerms);
  if (terms == 0) {
    Fprintf(0, "Too many jumps over the maturity for the series (lambda T = %g)\n",
            static_cast<double>(blk[2] * T));
    return COMPUTATION_FAILED;
  }
  out->Pv = psiVN(vn, terms, &status);
  if (status != 0) return probability_failed("terminal probability", blk, T);
  if (!(blk[7] > 0)) {
    out->Pm = 1;
    out->Pb = out->Pv;
    out->Rp = 1;
    return 0;
  }
  out->Pm = psiM(blk, T, &status);
  if (status != 0) return probability_failed("barrier-crossing probability", blk, T);
  out->Pb = psiB(blk, T, &status);
  if (status != 0) return probability_failed("joint barrier and terminal probability", blk, T);
  out->Rp = 0;
  if (rebate) {
    out->Rp = rebateproba(blk, r, T, &status);
    if (status != 0) return probability_failed("discounted first-passage probability", blk, T);
  }
  return 0;
}

}  // namespace

int kou_barrier_value(const Kou1dLimInputs &in, bool knock_in, double x, long double *value) {
  const long double sigma = std::fabs(in.sigma), lambda = in.lambda, p = in.p, q = 1 - p;
  const long double eta1 = in.eta1, eta2 = in.eta2, r = in.r, d = in.d, T = in.T;
  const long double K = in.K(), H = in.H, X = x, Rb = in.Rb;
  const long double zeta = q * eta2 / (eta2 + 1) + p * eta1 / (eta1 - 1) - 1;
  const long double pt = p * eta1 / ((1 + zeta) * (eta1 - 1));
  const long double muQ = r - d - sigma * sigma / 2 - lambda * zeta;
  const long double muS = r - d + sigma * sigma / 2 - lambda * zeta;
  long double bq[8], bs[8];
  if (in.up == 1) {
    const long double a = std::log(K / X), b = std::log(H / X);
    const long double q8[8] = {muQ, sigma, lambda, p, eta1, eta2, a, b};
    const long double s8[8] = {muS, sigma, lambda * (1 + zeta), pt, eta1 - 1, eta2 + 1, a, b};
    for (int i = 0; i < 8; i++) bq[i] = q8[i], bs[i] = s8[i];
  } else {
    const long double a = std::log(X / K), b = std::log(X / H);
    const long double q8[8] = {-muQ, sigma, lambda, q, eta2, eta1, a, b};
    const long double s8[8] = {-muS, sigma, lambda * (1 + zeta), 1 - pt, eta2 + 1, eta1 - 1, a, b};
    for (int i = 0; i < 8; i++) bq[i] = q8[i], bs[i] = s8[i];
  }
  Probabilities Q, St;
  // Only the knock-out pays its rebate at the first passage, and only
  // under the pricing measure.
  if (const int err = probabilities(bq, r, T, !knock_in, &Q)) return err;
  if (const int err = probabilities(bs, r, T, false, &St)) return err;
  const long double DQ = std::exp(-r * T), DS = std::exp(-d * T);
  const bool call = in.is_call();
  long double v;
  if (!knock_in) {
    // Knock-out: the rebate is paid at the first touch.
    const long double above = X * DS * (St.Pv - St.Pb) - K * DQ * (Q.Pv - Q.Pb);
    const long double below =
        X * DS * (1 - St.Pv - St.Pm + St.Pb) - K * DQ * (1 - Q.Pv - Q.Pm + Q.Pb);
    if (in.up == 1)
      v = call ? above : -below;
    else
      v = call ? below : -above;
    v += Rb * Q.Rp;
  } else {
    // Knock-in: the rebate is paid at maturity when the barrier was never
    // reached.
    const long double far = X * DS * St.Pb - K * DQ * Q.Pb;
    const long double near = X * DS * (St.Pm - St.Pb) - K * DQ * (Q.Pm - Q.Pb);
    if (in.up == 1)
      v = call ? far : -near;
    else
      v = call ? near : -far;
    v += Rb * DQ * (1 - Q.Pm);
  }
  *value = v;
  return 0;
}
