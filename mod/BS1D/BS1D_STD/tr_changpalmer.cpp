// Tilted binomial tree: the Cox-Ross-Rubinstein factors are multiplied by a
// common tilt so that the strike lies midway (in log-spot) between two
// adjacent terminal nodes.
#include <cmath>

#include "common/method_accepts.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

// Sets the up and down factors and their probabilities, then leaves the tree itself to
// bs1d_binomial_tree; the entry point runs the step check first, because the step count divides
// the maturity here.
int ChangPalmer(const Bs1dInputs &in, int n, double *ptprice, double *ptdelta) {
  const double s = in.S, t = in.T, r = in.r, divid = in.q, sigma = in.sigma;
  const double K = in.K();
  const double h = t / n;
  const double u = std::exp(sigma * std::sqrt(h)), d = 1.0 / u;
  const double j = (std::log(K / s) - n * std::log(d)) / std::log(u / d);
  const double phi = j - std::trunc(j);
  // Over n steps the tilt raises log-spot by (2 phi + 1) sigma sqrt(h), which is phi + 1/2 node
  // spacings. With j = 50.3, nodes 49 and 50 move to 49.8 and 50.8, and the strike at 50.3 is
  // midway.
  const double tilt = std::exp((2.0 * phi + 1.0) / (std::sqrt(n * t) * sigma) * sigma * sigma * h);
  const double ut = u * tilt, dt = d * tilt;
  // Uses the tilted factors, so the expected spot still grows by exp((r - divid) h) per step.
  const double pu = (std::exp((r - divid) * h) - dt) / (ut - dt);
  return bs1d_binomial_tree(in, n, ut, dt, pu, 1.0 - pu, false, ptprice, ptdelta);
}

int CALC_BS1D_STD_TR_ChangPalmer(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  return ChangPalmer(in, kBs1dTreeStepNumber(met->Par), &kResPrice(met->Res), &kResDelta(met->Res));
}

static constexpr QuorvelAccepts BS1D_STD_TR_ChangPalmer_accepts =
    quorvel_accepts({"PutAmer", "CallAmer", "PutEuro", "CallEuro", "DigitEuro", "DigitAmer"});

PricingMethod BS1D_STD_TR_ChangPalmer =
    bs1d_tree_steps_method("TR_ChangPalmer", CALC_BS1D_STD_TR_ChangPalmer,
                           quorvel_chk_accepts<BS1D_STD_TR_ChangPalmer_accepts>);
