// European calls and puts under the BERGOMI2D model: the Black-Scholes call
// corrected to second order in the vol of vol by five coefficients built
// from time integrals of the factor kernels; the delta is the exact spot
// derivative with the coefficients held fixed; puts by parity.
#include <cmath>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BERGOMI2D/BERGOMI2D_STD/bergomi2d_std.h"
#include "mod/BERGOMI2D/bergomi2d.h"
#include "opt/STD/STD.h"
#include "common/method_accepts.h"

namespace {

// G(t, a, b), the kernel integral of a pair of factors of speeds a and b.
double pair_kernel(double t, double a, double b) {
  const double s = a + b, ab = a * b;
  const double bracket = std::exp(-s * t) * (a * s * std::exp(a * t) + b * s * std::exp(b * t) +
                                             ab * s * t * std::exp(s * t) - ab) -
                         (a * a + b * b + ab);
  return bracket / (ab * ab * s);
}

// The five kernel integrals over the factors.
struct KernelIntegrals {
  double a = 0, b = 0, c = 0, d = 0, e = 0;
};

KernelIntegrals kernel_integrals(const KovaVect *w, const KovaVect *k, const KovaVect *rho,
                                 double T, double V0) {
  KernelIntegrals I;
  const int n = w->size;
  for (int i = 0; i < n; i++) {
    const double wi = w->array[i], ki = k->array[i], ri = rho->array[i];
    const double e = std::exp(-ki * T);
    const double x = wi * ri * V0 / ki;
    I.a += x * x * ((1.0 + e) * T - 2.0 * (1.0 - e) / ki);
    I.b += wi * ri * std::pow(V0, 1.5) * (T / ki - (1.0 - e) / (ki * ki));
    I.c += wi * wi * V0 * V0 * (2.0 * ki * T - e * e + 4.0 * e - 3.0) / (4.0 * ki * ki * ki);
    I.d += wi * wi * V0 * (T / (2.0 * ki) - (1.0 - e * e) / (4.0 * ki * ki));
    for (int j = 0; j < n; j++)
      I.e += funct_GMul(T, wi, w->array[j], ki, k->array[j], ri, rho->array[j]);
  }
  return I;
}

struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

constexpr char kHelp[] = "AP_EXPANSION_Bergomi";

// Largest size of the expansion's corrections against the leading term.
constexpr double kMaxCorrection = 0.5;

}  // namespace

double funct_GMul(double t, double a, double b, double k1, double k2, double c, double d) {
  return a * b * c * d * pair_kernel(t, k1, k2);
}

double funct_nuMul(int type, const KovaVect *weights, const KovaVect *speeds,
                   const KovaVect *correlations, double nu, double T, double V0) {
  const KernelIntegrals I = kernel_integrals(weights, speeds, correlations, T, V0);
  const double h = nu / 2.0, h2 = h * h;
  switch (type) {
    case 0:
      return h2 * I.d + V0 * T / 2.0;
    case 2:
      return h2 * I.c - h * I.b;
    case 3:
      // The weight of I_c is nu^2/2 here, twice that of types 2 and 4: with
      // no correlation this makes c1 = -c2, the second-order term of the
      // Black-Scholes price averaged over the integrated variance.
      return h2 * V0 * V0 * I.e + h2 * I.a + nu * nu / 2.0 * I.c - h * I.b;
    case 4:
      return h2 * V0 * V0 * I.e + h2 * I.a + h2 * I.c + 0.5 * (h * I.b) * (h * I.b);
    case 5:
      return (h * I.b) * (h * I.b);
    case 6:
      return 0.5 * (h * I.b) * (h * I.b);
    default:
      return 0.0;
  }
}

int ApExpansionOA(NumFunc_1 *payoff, const Bergomi2dExpansionInputs &in, double *price,
                  double *delta) {
  const double S0 = in.S0, T = in.T, r = in.r, q = in.q, V0 = in.V0, nu = in.nu, theta = in.theta,
               k1 = in.k1, k2 = in.k2, rho1 = in.rho1, rho2 = in.rho2;
  std::unique_ptr<KovaVect, VectFree> w(kova_vect_create(2)), k(kova_vect_create(2)),
      rho(kova_vect_create(2));
  if (!w || !k || !rho) return MEMORY_ALLOCATION_FAILURE;
  w->array[0] = theta;
  w->array[1] = 1.0 - theta;
  k->array[0] = k1;
  k->array[1] = k2;
  rho->array[0] = rho1;
  rho->array[1] = rho2;
  double N[7];
  for (int type = 0; type < 7; type++)
    N[type] = funct_nuMul(type, w.get(), k.get(), rho.get(), nu, T, V0);
  const double c4 = N[6], c3 = N[6] - N[5], c2 = N[4] + c3, c1 = c2 - N[3], c0 = N[2] + c1;

  // The expansion adds to the Black-Scholes price of total variance v the
  // terms c_k H_k(d2)/v^(k/2), k = 0..4: it holds while each of them is
  // small against 1, the leading term's scale. A large vol of vol, variance
  // or maturity makes them grow without bound (an initial variance of 1e12
  // priced the call at -7.3e17).
  {
    const double v = 2.0 * N[0], sv = std::sqrt(v);
    const double size = std::fmax(
        std::fmax(std::fabs(c0), std::fabs(c1) / sv),
        std::fmax(std::fmax(std::fabs(c2) / v, std::fabs(c3) / (v * sv)), std::fabs(c4) / (v * v)));
    if (v > 0.0 && !(size <= kMaxCorrection)) {
      Fprintf(0,
              "AP_EXPANSION_OULDALY: the expansion's corrections reach %g of the leading term "
              "(\"Initial Variance\" %g, \"Vol of Vol\" %g, maturity %g); they must stay within "
              "%g, where the expansion in the vol of vol holds\n",
              size, V0, nu, T, kMaxCorrection);
      return UNTREATED_CASE;
    }
  }
  const double K = kStdPayoffStrike(payoff->Par);
  const double Kc = K * std::exp(-(r - q) * T), dq = std::exp(-q * T);
  double call = 0.0, call_delta = 0.0;
  if (Kc == 0.0) {
    call = (1.0 + c0) * S0 * dq;
    call_delta = (1.0 + c0) * dq;
  } else {
    const double v = 2.0 * N[0], sv = std::sqrt(v);
    const double x = std::log(S0 / Kc);
    const double d1 = (x + v / 2.0) / sv, d2 = (x - v / 2.0) / sv;
    const double n1 = kova_normal_density(d1), n2 = kova_normal_density(d2);
    const double phi = c0 - c1 * d2 / sv + c2 * (d2 * d2 - 1.0) / v +
                       c3 * (3.0 * d2 - d2 * d2 * d2) / (v * sv) +
                       c4 * (d2 * d2 * d2 * d2 - 6.0 * d2 * d2 + 3.0) / (v * v);
    call = dq * (S0 * cdf_nor(d1) * (1.0 + c0) - Kc * cdf_nor(d2) + Kc * n2 * phi / sv);
    const double psi = c1 / sv - 2.0 * c2 * d2 / v + 3.0 * c3 * (d2 * d2 - 1.0) / (v * sv) +
                       4.0 * c4 * (3.0 * d2 - d2 * d2 * d2) / (v * v);
    call_delta = dq * ((1.0 + c0) * (cdf_nor(d1) + n1 / sv) - Kc * n2 / (S0 * sv) -
                       Kc * n2 * (d2 * phi + psi) / (S0 * v));
  }
  if (payoff->Compute == Call) {
    *price = call;
    *delta = call_delta;
  } else {
    *price = call - S0 * dq + K * std::exp(-r * T);
    *delta = call_delta - dq;
  }
  return 0;
}

namespace {

int CALC_BERGOMI2D_STD_AP_EXPANSION_OA(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdMaturity(opt) - kBergomi2dCurrentDate(mod);
  const double r = std::log(1.0 + kBergomi2dInterest(mod) / 100.0);
  const double q = std::log(1.0 + kBergomi2dDividend(mod) / 100.0);
  double &price = kResPrice(met->Res), &delta = kResDelta(met->Res);
  const Bergomi2dExpansionInputs in{kBergomi2dSpot(mod),
                                    T,
                                    r,
                                    q,
                                    kBergomi2dV0(mod),
                                    kBergomi2dNu(mod),
                                    kBergomi2dTheta(mod),
                                    kBergomi2dK1(mod),
                                    kBergomi2dK2(mod),
                                    kBergomi2dRho1(mod),
                                    kBergomi2dRho2(mod)};
  if (int err = ApExpansionOA(kStdPayoff(opt), in, &price, &delta)) return err;
  // A mean-reversion speed of 0 or a zero total variance leaves the
  // expansion undefined.
  if (quorvel_finite({price, delta}) != 0) {
    Fprintf(0, "The expansion is undefined for these parameters (zero speed or variance)\n");
    return UNTREATED_CASE;
  }
  return 0;
}

}  // namespace

PricingMethod BERGOMI2D_STD_AP_EXPANSION_OA =
    quorvel_method("AP_EXPANSION_OULDALY", quorvel_no_params, CALC_BERGOMI2D_STD_AP_EXPANSION_OA,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
