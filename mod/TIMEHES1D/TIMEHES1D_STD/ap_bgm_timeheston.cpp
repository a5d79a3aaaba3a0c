// European call and put in the time-dependent Heston model by the
// second-order expansion in the volatility of variance around the
// Black-Scholes price at the integrated expected variance, its coefficients
// built interval by interval from closed-form integrals.
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/bs_variance_greeks.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_matrix.h"
#include "kova/kova_text_io.h"
#include "mod/TIMEHES1D/TIMEHES1D_STD/timehes1d_std.h"
#include "opt/STD/STD.h"

namespace {

// Columns of the parameter file.
enum TimeHesColumn { COL_THETA = 0, COL_XI = 1, COL_RHO = 2, COL_N = 3 };

// More intervals than any sensible file holds.
constexpr long kMaxIntervals = 1000000;

// A named array, because it is passed as a template argument below, where a string literal is not
// allowed.
constexpr char kHelp[] = "AP_BGM_TimeHeston";

// Numbered from 1 so that an index here matches the same E[k] in the sums of ApBGMHeston; E[0] is
// only set to 0.
struct Terms {
  double E[11];  // E[1] .. E[10]
};

// Integrals over [a, b] of the expected variance
// v(t) = theta + (v_a - theta) e^{-kappa (t - a)} (v_a the expected variance
// at a) against the exponential kernels of the expansion; m = -kappa.
Terms expansion_terms(double kappa, double v_a, double theta, double a, double b, double m) {
  // dl is minus the length of the interval and s is kappa times the length, so c equals s^2 + 2 s
  // + 2.
  const double A = kappa * a, B = kappa * b, dl = a - b, s = (b - a) * kappa;
  const double c = (dl * kappa - 2.0) * kappa * dl + 2.0;
  const double k2 = kappa * kappa, k3 = k2 * kappa;
  const double eA = std::exp(A), eB = std::exp(B), e2A = std::exp(2.0 * A), e2B = std::exp(2.0 * B),
               eAB = std::exp(A + B);
  Terms t;
  t.E[0] = 0.0;
  // E[1] to E[5] are nested integrals with every time inside [a, b]. This one is the integral of
  // v(t) (1 - e^{-kappa (b - t)})^2 / (2 kappa^2).
  t.E[1] = ((2.0 * v_a + (2.0 * B - 2.0 * A - 5.0) * theta) * e2B + (theta - 2.0 * v_a) * e2A +
            4.0 * ((A - B) * v_a + (B - A + 1.0) * theta) * eAB) *
           std::exp(-2.0 * B) / (4.0 * k3);
  // The integral of v(t) (1 - e^{-kappa (b - t)}) / kappa.
  t.E[2] = (((B - A - 2.0) * theta + v_a) * eB -
            (B * v_a + (A - B - 2.0) * theta - A * v_a + v_a) * eA) *
           std::exp(-B) / k2;
  // The integral of e^{kappa t} v(t) times the inner integral of (u - t) e^{-kappa u} for u from t
  // to b.
  t.E[3] = ((((dl * kappa - 4.0) * kappa * dl + 6.0) * theta - c * v_a) * std::exp(2.0 * (A + B)) +
            2.0 * ((s - 3.0) * theta + v_a) * std::exp(3.0 * B + A)) *
           std::exp(-(3.0 * B + A)) / (2.0 * k3);
  // The integral of e^{kappa t} v(t) (b - t).
  t.E[4] = ((dl * dl * k2 * v_a - c * theta) * eA + 2.0 * theta * eB) / (2.0 * k2);
  // The integral of e^{2 kappa t} v(t) times the inner integral of e^{-kappa u} for u from t to b.
  t.E[5] =
      (theta * e2B - (theta - 2.0 * v_a) * e2A + 2.0 * (dl * kappa * (theta - v_a) - v_a) * eAB) *
      std::exp(-B) / (2.0 * k2);
  // E[6] and E[7] integrate e^{kappa t} v(t) and e^{2 kappa t} v(t); they feed the running sums
  // C12 and C11.
  t.E[6] = ((s * v_a + (A - B - 1.0) * theta) * eA + theta * eB) / kappa;
  t.E[7] = ((theta - 2.0 * v_a) * eA - theta * eB) * (eA - eB) / (2.0 * kappa);
  const double ema = std::exp(m * a), emb = std::exp(m * b);
  // The last three do not involve v: the integral of e^{m t}, that of (t - a) e^{m t}, and half
  // the square of E[8]. They carry the sums of earlier intervals across this one.
  t.E[8] = (emb - ema) / m;
  t.E[9] = ((b * m - a * m - 1.0) * emb + ema) / (m * m);
  t.E[10] = (ema - emb) * (ema - emb) / (2.0 * m * m);
  return t;
}

// kova_mat_free takes the address of a pointer; here that is the by-value parameter, not the
// pointer held by the unique_ptr.
struct KovaMatFree {
  void operator()(KovaMat *M) const { kova_mat_free(&M); }
};

}  // namespace

long timehes_interval_count(double T, double interval, long max_count) {
  if (!(T > 0.0) || !(interval > 0.0) || !std::isfinite(T) || !std::isfinite(interval)) return 0;
  const double ratio = T / interval;
  // Tested before the cast so that the value fits a long. A ratio of max_count + 0.5 still passes
  // here and is refused at the return, after rounding up.
  if (!(ratio < static_cast<double>(max_count) + 1.0)) return 0;
  // A maturity within rounding of a multiple of the interval ends on it.
  const double whole = std::floor(ratio + 1e-9);
  // T = 1 with an interval of 0.3 gives a ratio of 3.33, so 3 whole intervals and a partial one, 4
  // in all; T = 0.75 with 0.25 gives 3.
  const long n = static_cast<long>(whole) + (ratio - whole > 1e-9 ? 1 : 0);
  return n <= max_count ? n : 0;
}

// One sweep from 0 to T builds the coefficients and the integrated variance V; neither depends on
// the spot, so price and delta share them. kappa must not be 0, as the sweep divides by it.
int ApBGMHeston(const std::vector<double> &theta, const std::vector<double> &xi,
                const std::vector<double> &rho, const TimeHesInputs &in, double *price,
                double *delta) {
  const long n = timehes_interval_count(in.T, in.interval, kMaxIntervals);
  if (n == 0 || static_cast<long>(theta.size()) < n || static_cast<long>(xi.size()) < n ||
      static_cast<long>(rho.size()) < n) {
    Fprintf(0, "The interval parameters do not cover the time to maturity\n");
    return COMPUTATION_FAILED;
  }
  const double kappa = in.kappa;
  double A1 = 0.0, A2 = 0.0, B0 = 0.0, C11 = 0.0, C12 = 0.0, C13 = 0.0, C14 = 0.0;
  double v = in.v0, V = 0.0;
  for (long i = 0; i < n; i++) {
    // The last interval is cut at T: with T = 1 and an interval of 0.3 it is [0.9, 1].
    const double a = i * in.interval, b = i + 1 == n ? in.T : (i + 1) * in.interval;
    const double th = theta[i], p = rho[i] * xi[i], w = xi[i] * xi[i];
    const Terms t = expansion_terms(kappa, v, th, a, b, -kappa);
    const double *E = t.E;
    // The order of these updates matters: each line needs the C sums as they stood at time a. C13
    // therefore reads C11, and C14 reads C12, before those two take in this interval.
    A1 += E[8] * C12 + p * E[2];
    A2 += E[3] * p * p + E[9] * p * C12 + E[8] * C14;
    B0 += E[1] * w + E[10] * C11 + E[8] * C13;
    C13 += E[5] * w + E[8] * C11;
    C14 += E[4] * p * p + (b - a) * C12 * p;
    C11 += E[7] * w;
    C12 += E[6] * p;
    // The expected variance over the interval: its integral, then its value
    // at the end.
    const double decay = std::exp(-kappa * (b - a));
    // V needs the variance at a, so v moves on to b afterwards. From v = 0.04 with th = 0.09,
    // kappa = 3 and a length of 0.25, decay is 0.472, V grows by 0.0137 and v becomes 0.0664.
    V += th * (b - a) + (v - th) * (1.0 - decay) / kappa;
    v = th + (v - th) * decay;
  }
  if (!(V > 0.0) || !std::isfinite(V)) {
    Fprintf(0, "The integrated expected variance is not positive for these inputs\n");
    return COMPUTATION_FAILED;
  }
  const double S0 = in.S0, K = in.K, T = in.T;
  double pbs = 0.0, dbs = 0.0;
  // V is a total over [0, T], so the constant volatility with the same total is sqrt(V / T): 0.2
  // for V = 0.04 and T = 1.
  kova_cf_put_bs(S0, K, T, in.r, in.q, std::sqrt(V / T), &pbs, &dbs);
  auto correction = [&](const BsVarianceGreeks &G) {
    return G.G4 * A1 * A1 / 2.0 + G.G2 * B0 + G.G3 * A2 + G.G1 * A1;
  };
  const BsVarianceGreeks G = bs_variance_greeks(std::log(S0), V, K, T, in.r, in.q);
  // The Black-Scholes delta comes in closed form; only the correction is differenced, between
  // spots 1% up and 1% down, with V and the coefficients held fixed.
  const BsVarianceGreeks Gu = bs_variance_greeks(std::log(1.01 * S0), V, K, T, in.r, in.q);
  const BsVarianceGreeks Gd = bs_variance_greeks(std::log(0.99 * S0), V, K, T, in.r, in.q);
  // The corrections in the vol of variance are the same for the call and the
  // put; the expansion holds while they stay within the Black-Scholes price
  // of the side out of the money, its smaller leading term (a dividend rate
  // of 50 priced the call at -0.0227).
  const double corr = correction(G);
  // The call follows from the put by parity.
  const double cbs = pbs + S0 * std::exp(-in.q * T) - K * std::exp(-in.r * T);
  const double lead = std::fmin(pbs, cbs);
  // Written as a negated test so that a NaN correction is refused as well.
  if (!(std::fabs(corr) <= lead)) {
    Fprintf(0,
            "AP_BGM_TimeHeston: the expansion's correction (%g) exceeds the Black-Scholes price "
            "of the option out of the money (%g) at the integrated variance %g: the expansion in "
            "the vol of variance does not hold for these inputs\n",
            corr, lead, V);
    return COMPUTATION_FAILED;
  }
  *price = corr + pbs;
  *delta = (correction(Gu) - correction(Gd)) * 0.5 / (0.01 * S0) + dbs;
  // Both outputs are already written at this point, so a caller may use them only after a return
  // of 0.
  if (quorvel_finite({*price, *delta}) != 0) {
    Fprintf(0, "The expansion is not finite for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Checks the inputs and the file before any sum is formed, then runs the put expansion and turns
// it into a call if asked. The result slots are written only on success.
int CALC_TIMEHES1D_STD_AP_BGM_TimeHeston(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  TimeHesInputs in;
  in.S0 = kTimehes1dSpot(mod);
  in.K = kStdPayoffStrike(payoff->Par);
  in.T = kStdMaturity(opt) - kTimehes1dCurrentDate(mod);
  // Rates are entered as annual percentages and become continuous ones: 5 gives ln(1.05) = 0.0488.
  in.r = std::log(1.0 + kTimehes1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kTimehes1dDividend(mod) / 100.0);
  in.v0 = kTimehes1dCurrentVariance(mod);
  in.kappa = kTimehes1dMeanReversion(mod);
  in.interval = kTimehes1dInterval(mod);
  if (!(in.S0 > 0.0) || !(in.K > 0.0) || !(in.T > 0.0)) {
    Fprintf(0, "The spot, the strike and the time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (in.kappa == 0.0 || !std::isfinite(in.kappa)) {
    Fprintf(0, "\"Mean Reversion\" must not be 0\n");
    return COMPUTATION_FAILED;
  }
  const long n = timehes_interval_count(in.T, in.interval, kMaxIntervals);
  if (n == 0) {
    Fprintf(0, "\"Interval of constance\" must be positive and at least T/%ld\n", kMaxIntervals);
    return COMPUTATION_FAILED;
  }
  const char *path = kTimehes1dParameterFile(mod);
  // An empty or null path skips the read and ends in the same error as a file that yields no
  // matrix.
  std::unique_ptr<KovaMat, KovaMatFree> M(
      path != nullptr && path[0] != '\0' ? kova_mat_create_from_file(path) : nullptr);
  if (M == nullptr) {
    Fprintf(0, "Cannot read the parameter file %s\n", path != nullptr ? path : "");
    return UNABLE_TO_OPEN_FILE;
  }
  // Surplus rows and columns are accepted and ignored. T = 1 with intervals of 0.25 needs 4 rows.
  if (M->m < n || M->n < COL_N) {
    Fprintf(0,
            "The parameter file %s needs %ld rows of at least 3 numbers (long-run variance, "
            "volatility of variance, correlation) for a maturity of %g with intervals of %g; it "
            "has %d rows of %d\n",
            path, n, in.T, in.interval, M->m, M->n);
    return COMPUTATION_FAILED;
  }
  // The reservation and the vectors stay inside the guarded call, while M belongs to the enclosing
  // function and outlives it.
  return quorvel_guard([&]() {
    quorvel_reserve(quorvel_bytes(3 * n, sizeof(double)));
    std::vector<double> theta(n), xi(n), rho(n);
    for (long i = 0; i < n; i++) {
      theta[i] = kova_mat_get(M.get(), i, COL_THETA);
      xi[i] = kova_mat_get(M.get(), i, COL_XI);
      rho[i] = kova_mat_get(M.get(), i, COL_RHO);
    }
    double price = 0.0, delta = 0.0;
    if (int err = ApBGMHeston(theta, xi, rho, in, &price, &delta)) return err;
    // Put-call parity. With S0 = K = 100, T = 1, no dividend and 5% interest it adds 100 - 95.24 =
    // 4.76 to the price and 1 to the delta.
    if (payoff->Compute == Call) {
      price += in.S0 * std::exp(-in.q * in.T) - in.K * std::exp(-in.r * in.T);
      delta += std::exp(-in.q * in.T);
    }
    kResPrice(met->Res) = price;
    kResDelta(met->Res) = delta;
    return 0;
  });
}

PricingMethod TIMEHES1D_STD_AP_BGM_TimeHeston =
    quorvel_method("AP_BGM_TimeHeston", quorvel_no_params, CALC_TIMEHES1D_STD_AP_BGM_TimeHeston,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
