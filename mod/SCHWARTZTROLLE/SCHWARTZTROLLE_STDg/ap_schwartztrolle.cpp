// European call and put on futures under the stochastic-variance commodity
// model: the characteristic function of the log futures price by Runge-Kutta
// integration of its coefficient equations at every quadrature node, and the
// two exercise probabilities by Gauss-Legendre quadrature on [0, 50] and
// [50, 400].
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/gauss_legendre.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/SCHWARTZTROLLE/SCHWARTZTROLLE_STDg/schwartztrolle_stdg.h"
#include "opt/STDg/STDg.h"

namespace {

using cplx = std::complex<double>;

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int SCHWARTZTROLLE_STDg_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "ap_schwartztrolle";
  return 0;
}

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
  // Derivatives of (m, n1, n2); m does not enter them.
  void operator()(cplx n1, cplx n2, cplx *dm, cplx *dn1, cplx *dn2) const {
    *dm = c.eta1 * n1 + c.eta2 * n2;
    *dn1 = lin1 * n1 - c.k3 * n2 + c.cste12 * n1 * n1 + src1;
    *dn2 = lin2 * n2 - c.k4 * n1 + c.cste22 * n2 * n2 + src2;
  }
};

// Interval ends of the two Gauss-Legendre rules.
constexpr double kSplit = 50.0;
constexpr double kEnd = 400.0;
constexpr double kPi = 3.141592653589793;

}  // namespace

SchwartzTrolleOde schwartztrolle_ode(const VAR *mod, double tau, double tauf) {
  const double *v0 = mod[SCHWARTZTROLLE_V0].Vvalue.V_VECT->array;
  const double *eta = mod[SCHWARTZTROLLE_ETA].Vvalue.V_VECT->array;
  const double *k = mod[SCHWARTZTROLLE_K].Vvalue.V_VECT->array;
  const double *sig = mod[SCHWARTZTROLLE_SIGMA].Vvalue.V_VECT->array;
  const double *rho = mod[SCHWARTZTROLLE_RHO].Vvalue.V_VECT->array;
  const double *alpha = mod[SCHWARTZTROLLE_ALPHA].Vvalue.V_VECT->array;
  const double *gamma = mod[SCHWARTZTROLLE_GAMMA].Vvalue.V_VECT->array;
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
  c.lnF0 = std::log(mod[SCHWARTZTROLLE_F0].Vvalue.V_DOUBLE);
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
  const double s = call ? -1.0 : 1.0;
  const int n = schwartztrolle_nodes(std::exp(c.lnF0), K);
  quorvel_reserve(quorvel_bytes(4LL * (n + 1), sizeof(double)));
  std::vector<double> x(n + 1), w(n + 1);
  const double lnK = std::log(K);
  double I0 = 0.0, I1 = 0.0;
  const double ends[3] = {0.0, kSplit, kEnd};
  for (int interval = 0; interval < 2; interval++) {
    if (gauleg(x.data(), w.data(), n, ends[interval], ends[interval + 1]) != 0) {
      Fprintf(0, "AP_SCHWARTZTROLLE: the Gauss-Legendre nodes did not converge\n");
      return COMPUTATION_FAILED;
    }
    for (int i = 1; i <= n; i++) {
      const cplx shift = std::exp(cplx(0.0, -s * x[i] * lnK));
      I0 += w[i] * (schwartztrolle_cf(c, cplx(0.0, s * x[i])) * shift).imag() / x[i];
      I1 += w[i] * (schwartztrolle_cf(c, cplx(1.0, s * x[i])) * shift).imag() / x[i];
    }
  }
  *price = P0 * s * (K * (phi0 / 2.0 - I0 / kPi) - (phi1 / 2.0 - I1 / kPi));
  return 0;
}

int CALC_SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (!schwartztrolle_vectors_complete(mod)) {
    Fprintf(0, "AP_SCHWARTZTROLLE: a vector parameter of the model has too few entries\n");
    return COMPUTATION_FAILED;
  }
  const double t = mod[SCHWARTZTROLLE_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double T = opt[STDG_MATURITY].Vvalue.V_DOUBLE;
  const double Tf = opt[STDG_FUTURE_MATURITY].Vvalue.V_DOUBLE;
  const NumFunc_1 *payoff = opt[STDG_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double K = payoff->Par[STDG_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  const double F0 = mod[SCHWARTZTROLLE_F0].Vvalue.V_DOUBLE;
  const double P0 = mod[SCHWARTZTROLLE_P0].Vvalue.V_DOUBLE;
  if (!(T >= t)) {
    Fprintf(0, "Current date greater than maturity!\n");
    return COMPUTATION_FAILED;
  }
  if (!(K > 0.0 && F0 > 0.0)) {
    Fprintf(0, "AP_SCHWARTZTROLLE needs a positive strike and a positive initial futures price\n");
    return COMPUTATION_FAILED;
  }
  const SchwartzTrolleOde c = schwartztrolle_ode(mod, T - t, Tf - t);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    double value = 0.0;
    if (int err = schwartztrolle_price(c, P0, K, payoff->Compute == Call, &value)) return err;
    if (int err = quorvel_finite({value})) return err;
    price = value;
    return 0;
  });
}

int CHK_OPT_SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE(Option *opt, Model *) {
  return std::strcmp(opt->Name, "CallFuture") == 0 || std::strcmp(opt->Name, "PutFuture") == 0 ? 0
                                                                                               : 1;
}

PricingMethod SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE = quorvel_method(
    "AP_SCHWARTZTROLLE", quorvel_no_params, CALC_SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE, kResults,
    CHK_OPT_SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE, CHK_ok, SCHWARTZTROLLE_STDg_Init);
