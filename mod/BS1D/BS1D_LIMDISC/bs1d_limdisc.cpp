// The pricing record BS1D_LIMDISC: its method table in menu order, the
// consistency check and the exported building blocks.
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"

#include <cmath>

#include "common/date_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_blocks.h"

// Holds what the discretely monitored barrier pricing shares: a date check, the continuous-barrier
// terms, the rebate correction and the record that ties methods, tests and check together. The
// terms and the rebate both rest on Bs1dLimBlocks, built with the caller's barrier or with a
// shifted one. The check adds up its failures instead of stopping at the first, so 0 means
// consistent dates.
int BS1D_LIMDISC_ChkMix(Option *opt, Model *mod) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(opt->OptionParams, mod->ModelParams);
  int failures = 0;
  failures += date_past_maturity(in.t, in.maturity, DATE_NOT_AT_MATURITY);
  // Equality passes: the first monitoring date may be the current date.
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

// Copies only the values; the spot derivatives held by the terms are dropped.
int BS1D_LIMDISC_formula_lib(int phi, int eta, const Bs1dLimdiscBlockMarket &m,
                             Bs1dLimdiscBlocks *out) {
  const Bs1dLimBlocks blocks(m.S, m.K, m.H, m.R, m.T, m.r, m.q, m.sigma);
  out->A = blocks.A(phi).v;
  out->B = blocks.B(phi).v;
  out->C = blocks.C(phi, eta).v;
  out->D = blocks.D(phi, eta).v;
  out->E = blocks.E(eta).v;
  out->F = blocks.F(eta).v;
  return 0;
}

void bs1d_limdisc_rebate_corrected(const Bs1dLimdiscInputs &in, double *value, double *delta) {
  *value = *delta = 0;
  // Both outputs are already zero here, so callers can add them unconditionally.
  if (in.rebate == 0) return;
  const double dt = (in.maturity - in.starting_date) / in.intervals;
  // The barrier moves down, away from the spot, since breaches between dates go unseen: H = 100,
  // sigma = 0.2 and dt = 0.02 give about 98.37.
  const double shifted = in.H * std::exp(-0.5826 * in.sigma * std::sqrt(dt));
  const Bs1dLimBlocks blocks(in.S, in.K, shifted, in.rebate, in.maturity - in.t, in.r, 0, in.sigma);
  const Bs1dLimTerm F = blocks.F(1);
  *value = F.v;
  *delta = F.d;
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
