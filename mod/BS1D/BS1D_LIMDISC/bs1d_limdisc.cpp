// The pricing record BS1D_LIMDISC: its method table in menu order, the
// consistency check and the exported building blocks.
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"

#include <cmath>

#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "kova/kova_normal.h"

int BS1D_LIMDISC_ChkMix(Option *opt, Model *mod) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(opt->OptionParams, mod->ModelParams);
  int failures = 0;
  if (in.t >= in.maturity) {
    Fprintf(2, "Current date greater than maturity!\n");
    failures++;
  }
  if (in.t > in.starting_date) {
    Fprintf(2, "Current date upper than Starting date!\n");
    failures++;
  }
  if (in.starting_date > in.maturity) {
    Fprintf(2, "Maturity lower than Starting date!\n");
    failures++;
  }
  return failures;
}

int BS1D_LIMDISC_formula_lib(int phi, int eta, double *A, double *B, double *C, double *D, double S,
                             double K, double r, double q, double sigma, double T, double H,
                             double R, double *E, double *F) {
  const double b = r - q, var = sigma * sigma;
  const double mu = (b - var / 2) / var, lambda = std::sqrt(mu * mu + 2 * r / var);
  const double v = sigma * std::sqrt(T);
  const double x1 = std::log(S / K) / v + (1 + mu) * v, x2 = std::log(S / H) / v + (1 + mu) * v;
  const double y1 = std::log(H * H / (S * K)) / v + (1 + mu) * v;
  const double y2 = std::log(H / S) / v + (1 + mu) * v;
  const double z = std::log(H / S) / v + lambda * v;
  const double dq = std::exp(-q * T), dr = std::exp(-r * T), h = H / S;
  *A = phi * S * dq * cdf_nor(phi * x1) - phi * K * dr * cdf_nor(phi * x1 - phi * v);
  *B = phi * S * dq * cdf_nor(phi * x2) - phi * K * dr * cdf_nor(phi * x2 - phi * v);
  *C = phi * S * dq * std::pow(h, 2 * (mu + 1)) * cdf_nor(eta * y1) -
       phi * K * dr * std::pow(h, 2 * mu) * cdf_nor(eta * y1 - eta * v);
  *D = phi * S * dq * std::pow(h, 2 * (mu + 1)) * cdf_nor(eta * y2) -
       phi * K * dr * std::pow(h, 2 * mu) * cdf_nor(eta * y2 - eta * v);
  *E = R * dr * (cdf_nor(eta * x2 - eta * v) - std::pow(h, 2 * mu) * cdf_nor(eta * y2 - eta * v));
  *F = R * (std::pow(h, mu + lambda) * cdf_nor(eta * z) +
            std::pow(h, mu - lambda) * cdf_nor(eta * z - 2 * eta * lambda * v));
  return 0;
}

dcomplex L(dcomplex xi, dcomplex q) {
  return Csub(Complex(1, 0), Cmul(q, Cexp(Cminus(Cmul(xi, xi)))));
}

// Menu order.
PricingMethod *BS1D_LIMDISC_methods[] = {&BS1D_LIMDISC_AP_BroadieGlassermanKou,
                                         &BS1D_LIMDISC_AP_FusaiAbrahamsSgarra,
                                         &BS1D_LIMDISC_MC_VarianceReduction,
                                         &BS1D_LIMDISC_TR_CK,
                                         &BS1D_LIMDISC_FD_LimDisc,
                                         nullptr};

DynamicTest *BS1D_LIMDISC_tests[] = {&BS1D_LIMDISC_test, nullptr};

Pricing BS1D_LIMDISC_pricing = {"BS1D_LIMDISC", BS1D_LIMDISC_methods, BS1D_LIMDISC_tests,
                                BS1D_LIMDISC_ChkMix};
