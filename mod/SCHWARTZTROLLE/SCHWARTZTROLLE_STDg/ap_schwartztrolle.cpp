// European call and put on futures under the stochastic-variance commodity
// model: the characteristic function of the log futures price by Runge-Kutta
// integration of its coefficient equations at every quadrature node, and the
// price from one transform integral along Re u = 1/2 (the expectation of
// min(F_T, K)), by Gauss-Legendre panels that follow its oscillation in the
// strike until it has vanished. (Two exercise probabilities on a fixed rule
// over [0, 400] lost the price in their difference far out of the money:
// -0.057 at strike 150, -3.4e11 at 1e12.)
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/SCHWARTZTROLLE/SCHWARTZTROLLE_STDg/schwartztrolle_stdg.h"
#include "opt/STDg/STDg.h"

namespace {

using cplx = std::complex<double>;

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

constexpr char kHelp[] = "ap_schwartztrolle";

// (1 - e^(-g tau)) / g, tau at g = 0.
double decay_integral(double g, double tau) { return g == 0.0 ? tau : -std::expm1(-g * tau) / g; }

struct Derivative {
  const SchwartzTrolleOde &c;
  cplx lin1, lin2, src1, src2;
  Derivative(const SchwartzTrolleOde &coef, cplx u)
      : c(coef),
        lin1(u * coef.inter11 - coef.k1),
        lin2(u * coef.inter21 - coef.k2),
        src1(coef.inter13 * u * (u - 1.0)),
        src2(coef.inter23 * u * (u - 1.0)) {}
  // Derivatives of (m, n1, n2); m does not enter them. The complex
  // products are written out: the library's operator checks every product
  // for infinities, which made it most of the pricer's time.
  void operator()(cplx n1, cplx n2, cplx *dm, cplx *dn1, cplx *dn2) const {
    *dm = c.eta1 * n1 + c.eta2 * n2;
    *dn1 = mul(lin1 + c.cste12 * n1, n1) - c.k3 * n2 + src1;
    *dn2 = mul(lin2 + c.cste22 * n2, n2) - c.k4 * n1 + src2;
  }
  static cplx mul(cplx a, cplx b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
  }
};

// Panels of the transform integral: nodes per panel, the longest panel, the
// phase of the oscillation (F0/K)^(iu) a panel spans at most, the panels in
// a row whose tail is negligible (relative to the integral's bound) that end
// it, and
// the frequency past which the integrand must have vanished.
constexpr int kPanelNodes = 16;
constexpr double kMaxPanel = 2.0;
constexpr double kPanelPhase = 3.0;
constexpr double kPanelTolerance = 1e-7;
constexpr int kQuietPanels = 4;
constexpr double kEnd = 2000.0;
constexpr double kPi = 3.141592653589793;
// A bound on the option out of the money below this share of the
// integral's bound makes it 0.
constexpr double kFarTolerance = 1e-12;

}  // namespace

SchwartzTrolleOde schwartztrolle_ode(const VAR *mod, double tau, double tauf) {
  const double *v0 = kSchwartztrolleV0(mod)->array;
  const double *eta = kSchwartztrolleEta(mod)->array;
  const double *k = kSchwartztrolleK(mod)->array;
  const double *sig = kSchwartztrolleSigma(mod)->array;
  const double *rho = kSchwartztrolleRho(mod)->array;
  const double *alpha = kSchwartztrolleAlpha(mod)->array;
  const double *gamma = kSchwartztrolleGamma(mod)->array;
  const double a1 = alpha[ST_FIRST] * decay_integral(gamma[ST_FIRST], tauf);
  const double a2 = alpha[ST_SECOND] * decay_integral(gamma[ST_SECOND], tauf);
  const double ss1 = sig[ST_SIGMA_S1], ss2 = sig[ST_SIGMA_S2];
  const double sv1 = sig[ST_SIGMA_V1], sv2 = sig[ST_SIGMA_V2];
  SchwartzTrolleOde c;
  c.eta1 = eta[ST_FIRST];
  c.eta2 = eta[ST_SECOND];
  c.k1 = k[ST_K1];
  c.k2 = k[ST_K2];
  c.k3 = k[ST_K3];
  c.k4 = k[ST_K4];
  c.inter11 = (rho[ST_RHO35] * a1 + rho[ST_RHO15] * ss1) * sv1;
  c.inter13 = (2.0 * rho[ST_RHO13] * ss1 * a1 + a1 * a1 + ss1 * ss1) / 2.0;
  c.inter21 = (rho[ST_RHO46] * a2 + rho[ST_RHO26] * ss2) * sv2;
  c.inter23 = (2.0 * rho[ST_RHO24] * ss2 * a2 + a2 * a2 + ss2 * ss2) / 2.0;
  c.cste12 = sv1 * sv1 / 2.0;
  c.cste22 = sv2 * sv2 / 2.0;
  c.tau = tau;
  c.v01 = v0[ST_FIRST];
  c.v02 = v0[ST_SECOND];
  c.lnF0 = std::log(kSchwartztrolleF0(mod));
  return c;
}

SchwartzTrolleState ODE_RK4(const SchwartzTrolleOde &c, cplx u, int steps) {
  const Derivative f(c, u);
  const double h = c.tau / steps;
  cplx m = 0.0, n1 = 0.0, n2 = 0.0;
  for (int i = 0; i < steps; i++) {
    cplx am, a1, a2, bm, b1, b2, cm, c1, c2, dm, d1, d2;
    f(n1, n2, &am, &a1, &a2);
    f(n1 + 0.5 * h * a1, n2 + 0.5 * h * a2, &bm, &b1, &b2);
    f(n1 + 0.5 * h * b1, n2 + 0.5 * h * b2, &cm, &c1, &c2);
    f(n1 + h * c1, n2 + h * c2, &dm, &d1, &d2);
    m += h * (am + 2.0 * bm + 2.0 * cm + dm) / 6.0;
    n1 += h * (a1 + 2.0 * b1 + 2.0 * c1 + d1) / 6.0;
    n2 += h * (a2 + 2.0 * b2 + 2.0 * c2 + d2) / 6.0;
  }
  return {m, n1, n2};
}

cplx schwartztrolle_cf(const SchwartzTrolleOde &c, cplx u, int steps) {
  const SchwartzTrolleState s = ODE_RK4(c, u, steps);
  return std::exp(s.m + s.n1 * c.v01 + s.n2 * c.v02 + u * c.lnF0);
}

int schwartztrolle_nodes(double F0, double K) { return F0 / K > 1.35 ? 60 : 30; }

int schwartztrolle_price(const SchwartzTrolleOde &c, double P0, double K, bool call,
                         double *price) {
  const double phi0 = schwartztrolle_cf(c, 0.0).real();
  const double phi1 = schwartztrolle_cf(c, 1.0).real();
  const double lnK = std::log(K);
  const double forward = P0 * phi1, strike = P0 * K * phi0;
  // A strike so far out of the money that a moment of F_T bounds the option
  // on that side below the integral's accuracy: that option is worth 0 to
  // it (E[(F_T - K)^+] <= E[F_T^p] / K^(p-1), E[(K - F_T)^+] <=
  // K^(1+q) E[F_T^(-q)]), the other one its parity value.
  const bool out_call = lnK > c.lnF0;
  double bound = HUGE_VAL;
  for (double p : {1.25, 1.5, 2.0}) {
    const double moment =
        out_call ? schwartztrolle_cf(c, p).real() : schwartztrolle_cf(c, 1.0 - p).real();
    const double b = out_call ? moment * std::exp(-(p - 1.0) * lnK) : moment * std::exp(p * lnK);
    if (std::isfinite(b) && b >= 0) bound = std::min(bound, b);
  }
  if (bound < kFarTolerance * std::min(std::fabs(phi1), K * std::fabs(phi0))) {
    const double parity = std::max(call ? forward - strike : strike - forward, 0.0);
    *price = call == out_call ? 0.0 : parity;
    return 0;
  }
  // I = (sqrt K / pi) int_0^inf Re(K^(-iu) psi(1/2 + iu)) / (u^2 + 1/4) du,
  // by Gauss-Legendre panels short enough for the oscillation of
  // (F0/K)^(iu) (a few panels a period) and continued until the integrand
  // has vanished on several panels in a row.
  std::vector<double> x(kPanelNodes + 1), w(kPanelNodes + 1);
  if (gauleg(x.data(), w.data(), kPanelNodes, 0.0, 1.0) != 0) {
    Fprintf(0, "AP_SCHWARTZTROLLE: the Gauss-Legendre nodes did not converge\n");
    return COMPUTATION_FAILED;
  }
  const double frequency = std::fabs(lnK - c.lnF0);
  const double width = std::min(kMaxPanel, kPanelPhase / std::max(frequency, 1e-12));
  const double scale = std::sqrt(K) / kPi;
  // I lies between 0 and min(psi(1), K psi(0)): the tail past u, where the
  // integrand falls at least like 1/u^2, is below its size at u times u.
  const double negligible = kPanelTolerance * std::min(std::fabs(phi1), K * std::fabs(phi0));
  double integral = 0.0;
  int quiet = 0;
  double a = 0.0;
  for (; quiet < kQuietPanels; a += width) {
    if (a > kEnd) {
      Fprintf(0,
              "AP_SCHWARTZTROLLE: the transform does not vanish before u = %g: the strike is too "
              "far from the futures price\n",
              kEnd);
      return COMPUTATION_FAILED;
    }
    double panel = 0.0, largest = 0.0;
    for (int i = 1; i <= kPanelNodes; i++) {
      const double u = a + width * x[i];
      const cplx f = schwartztrolle_cf(c, cplx(0.5, u)) * std::exp(cplx(0.0, -u * lnK));
      const double g = scale * f.real() / (u * u + 0.25);
      if (!std::isfinite(g)) {
        Fprintf(0, "AP_SCHWARTZTROLLE: the characteristic function is not finite at u = %g\n", u);
        return COMPUTATION_FAILED;
      }
      panel += width * w[i] * g;
      largest = std::max(largest, std::fabs(scale * std::abs(f) / (u * u + 0.25)));
    }
    integral += panel;
    quiet = largest * (a + width) < negligible ? quiet + 1 : 0;
  }
  // Call = P0 (E[F_T] - E[min(F_T, K)]), put = P0 (K - E[min(F_T, K)]),
  // within their bounds: between the discounted intrinsic value of the
  // forward and P0 E[F_T] (call) or P0 K (put).
  double value = call ? P0 * (phi1 - integral) : P0 * (K * phi0 - integral);
  const double lower = std::max(call ? forward - strike : strike - forward, 0.0);
  const double upper = call ? forward : strike;
  value = std::min(std::max(value, lower), upper);
  *price = value;
  return 0;
}

int CALC_SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (!schwartztrolle_vectors_complete(mod)) {
    Fprintf(0, "AP_SCHWARTZTROLLE: a vector parameter of the model has too few entries\n");
    return COMPUTATION_FAILED;
  }
  const double t = kSchwartztrolleCurrentDate(mod);
  const double T = kStdgMaturity(opt);
  const double Tf = kStdgFutureMaturity(opt);
  const NumFunc_1 *payoff = kStdgPayoff(opt);
  const double K = kStdgPayoffStrike(payoff->Par);
  const double F0 = kSchwartztrolleF0(mod);
  const double P0 = kSchwartztrolleP0(mod);
  if (date_past_maturity(t, T, DATE_AT_MOST_MATURITY, 0))
    return COMPUTATION_FAILED;  // reason printed by the callee
  if (!(K > 0.0 && F0 > 0.0)) {
    Fprintf(0, "AP_SCHWARTZTROLLE needs a positive strike and a positive initial futures price\n");
    return COMPUTATION_FAILED;
  }
  const SchwartzTrolleOde c = schwartztrolle_ode(mod, T - t, Tf - t);
  double &price = kResultPrice(met->Res);
  return quorvel_guard([&] {
    double value = 0.0;
    if (int err = schwartztrolle_price(c, P0, K, payoff->Compute == Call, &value)) return err;
    if (int err = quorvel_finite({value})) return err;
    price = value;
    return 0;
  });
}

static constexpr QuorvelAccepts SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE_accepts =
    quorvel_accepts({"CallFuture", "PutFuture"});

PricingMethod SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE = quorvel_method(
    "AP_SCHWARTZTROLLE", quorvel_no_params, CALC_SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE, kResults,
    quorvel_chk_accepts<SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE_accepts>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
