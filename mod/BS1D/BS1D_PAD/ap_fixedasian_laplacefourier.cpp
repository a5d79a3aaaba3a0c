// Fixed-strike Asian option, continuous average: the double transform of
// the call, Laplace in the Geman-Yor time h and Fourier in the log-strike,
// inverted by two nested Euler summations.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_complex.h"
#include "kova/kova_specfun.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum Param { FOURIER_TERMS = 0, LAPLACE_TERMS = 1 };

constexpr QuorvelVarList params =
    quorvel_list({quorvel_int_var("Euler Fourier Terms", QUORVEL_ATLEASTTWOTYPE, 315),
                  quorvel_int_var("Euler Laplace Terms", QUORVEL_ATLEASTTWOTYPE, 315)});
constexpr auto kFourierTerms = quorvel_param<int>(params, FOURIER_TERMS, "Euler Fourier Terms");
constexpr auto kLaplaceTerms = quorvel_param<int>(params, LAPLACE_TERMS, "Euler Laplace Terms");

constexpr double PI = 3.14159265358979323846;
constexpr double LN2 = 0.6931471805599453;
constexpr double EULER_A = 22.4;
constexpr double EXP_HALF_A = 73130.44183341545;  // exp(A/2)
constexpr int EULER_TERMS = 15;

dcomplex lnG(dcomplex z) { return Clgamma(z); }

// The double transform at the Laplace point lambda and the Fourier point xi
// of the call in the log-strike; nu = 2 c/sigma^2 - 1 for the carry c.
dcomplex transformasia(dcomplex lambda, dcomplex xi, double c, double sigma) {
  const double nu = 2 * c / (sigma * sigma) - 1;
  const dcomplex mu = Csqrt(CRadd(RCmul(2, lambda), nu * nu));
  const dcomplex s = Complex(1 - xi.i, xi.r);  // 1 + I xi
  const dcomplex a = CRmul(CRsub(mu, nu), 0.5), b1 = CRadd(CRmul(CRadd(mu, nu), 0.5), 1);
  dcomplex e = Cadd(lnG(CRadd(s, 1)), lnG(b1));
  e = Cadd(e, lnG(Csub(a, s)));
  e = Csub(e, RCmul(LN2, s));
  e = Csub(e, lnG(a));
  e = Csub(e, lnG(Cadd(b1, s)));
  const dcomplex den = Cmul(RCmul(sigma * sigma, lambda), Cmul(CRsub(s, 1), s));
  return Cdiv(RCmul(4, Cexp(e)), den);
}

// Price and delta Fourier inversions at lambda in one pass over the Fourier
// points (they share the transform values).
struct Inversions {
  dcomplex price, delta;
};

Inversions invert(int nF, int last, dcomplex lambda, double kappa, double c, double sigma,
                  double A) {
  const double eta = A / (2 * kappa);
  const int m = last - nF;
  dcomplex sp = Complex(0, 0), sd = Complex(0, 0), ep = Complex(0, 0), ed = Complex(0, 0);
  for (int j = 0; j <= last; j++) {
    dcomplex tp, td;
    if (j == 0) {
      const dcomplex xi = Complex(0, eta);
      tp = transformasia(lambda, xi, c, sigma);
      td = Cmul(tp, Complex(1 - xi.i, xi.r));
    } else {
      const dcomplex xp = Complex(j * PI / kappa, eta), xm = Complex(-j * PI / kappa, eta);
      const dcomplex fp = transformasia(lambda, xp, c, sigma);
      const dcomplex fm = transformasia(lambda, xm, c, sigma);
      tp = Cadd(fp, fm);
      td = Cadd(Cmul(fp, Complex(1 - xp.i, xp.r)), Cmul(fm, Complex(1 - xm.i, xm.r)));
      if (j % 2 == 1) {
        tp = Cminus(tp);
        td = Cminus(td);
      }
    }
    sp = Cadd(sp, tp);
    sd = Cadd(sd, td);
    if (j >= nF) {
      const double weight = bico(m, j - nF) * std::ldexp(1.0, -m);
      ep = Cadd(ep, RCmul(weight, sp));
      ed = Cadd(ed, RCmul(weight, sd));
    }
  }
  return {RCmul(std::exp(A / 2) / (2 * kappa), ep), RCmul(EXP_HALF_A / (2 * kappa), ed)};
}

int laplace_fourier(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta,
                    int nF, int nL) {
  const double tau = in.tau, sigma = in.sigma, s = eff.s_eff;
  const double h = sigma * sigma * tau / 4, kappa = std::log(eff.k_eff * h / s);
  // The transform's index uses the carry r - q: with the dividend rate of 0
  // this is the interest rate, and a negative dividend rate enters the law
  // of the average as it does for the other methods.
  const double c = in.b;
  double partial_p = 0, partial_d = 0, eul_p = 0, eul_d = 0;
  for (int j = 0; j <= nL + EULER_TERMS; j++) {
    const dcomplex lambda = Complex(EULER_A / (2 * h), j * PI / h);
    const Inversions f = invert(nF, nF + EULER_TERMS, lambda, kappa, c, sigma, EULER_A);
    const double sign = j == 0 ? 0.5 : (j % 2 == 0 ? 1 : -1);
    partial_p += sign * f.price.r;
    partial_d += sign * f.delta.r;
    if (j >= nL) {
      const double weight = bico(EULER_TERMS, j - nL) * std::ldexp(1.0, -EULER_TERMS);
      eul_p += weight * partial_p;
      eul_d += weight * partial_d;
    }
  }
  const double D = std::exp(-in.r * tau);
  *price = -s * D * (EXP_HALF_A / h) * eul_p / tau;
  *delta = -D * (EXP_HALF_A / h) * eul_d / tau;
  return 0;
}

}  // namespace

dcomplex infasia(int nF, int last, dcomplex lambda, double kappa, double r, double sigma,
                 double A) {
  return invert(nF, last, lambda, kappa, r, sigma, A).price;
}

dcomplex infDeltaasia(int nF, int last, dcomplex lambda, double kappa, double r, double sigma) {
  return invert(nF, last, lambda, kappa, r, sigma, EULER_A).delta;
}

int CALC_BS1D_PAD_AP_FixedAsian_LaplaceFourier(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  if (in.q > 0) {
    Fprintf(0, "Divid >0 , untreated case\n\n\n");
    return COMPUTATION_FAILED;
  }
  const int nF = kFourierTerms(met->Par), nL = kLaplaceTerms(met->Par);
  return bs1d_pad_fixed_asian_run(
      Opt, Mod, met,
      [nF, nL](const Bs1dPadInputs &i, const Bs1dPadAsian &eff, double *p, double *d) {
        return laplace_fourier(i, eff, p, d, nF, nL);
      });
}

PricingMethod BS1D_PAD_AP_FixedAsian_LaplaceFourier = quorvel_method(
    "AP_FixedAsian_LaplaceFourier", params, CALC_BS1D_PAD_AP_FixedAsian_LaplaceFourier,
    quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<params>);
