// Strike-fitted binomial tree: the step factors and the up probability are
// chosen so that one terminal node falls on the strike while a log-step
// keeps the mean and second moment of the model; two trees of N and N/2
// steps are combined by Richardson extrapolation.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// One strike-fitted tree of n steps.
int MMS(const Bs1dInputs &in, int n, double *ptprice, double *ptdelta) {
  const double s = in.S, t = in.T, r = in.r, divid = in.q, sigma = in.sigma;
  const double K = in.K();
  const double h = t / n;
  const double mu = (r - divid - sigma * sigma / 2.0) * h;
  const double v = sigma * sigma * h;
  const double L = std::log(K / s);
  const double a = static_cast<double>(n / 2);
  const double b = n - a;
  const double nn = static_cast<double>(n) * n;
  const double Qa = 2.0 * a * L * mu - L * L + 2.0 * b * L * mu - v * nn;
  const double Qb = 2.0 * v * nn + (mu * a) * (mu * a) + L * L - 2.0 * a * L * mu -
                    (mu * b) * (mu * b) - 2.0 * b * L * mu - 2.0 * a * n * v;
  const double Qc = 2.0 * n * a * v + (mu * b) * (mu * b) - a * a * v - v * nn;
  const double pu = (-Qb - std::sqrt(Qb * Qb - 4.0 * Qa * Qc)) / (2.0 * Qa);
  const double D = n * (pu - 1.0) + a;
  const double u = std::exp((mu * a + (pu - 1.0) * L) / D);
  const double d = std::exp((L * pu - mu * b) / D);
  // A tree that cannot carry the strike on a node (no real root, or a
  // degenerate one) gives no price.
  if (!(pu > 0.0 && pu < 1.0) || !std::isfinite(u) || !std::isfinite(d) || u == d)
    return NEGATIVE_PROBABILITY;
  return bs1d_binomial_tree(in, n, u, d, pu, 1.0 - pu, false, ptprice, ptdelta);
}

}  // namespace

int CALC_BS1D_STD_TR_MMSR(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = kBs1dTreeStepNumber(met->Par);
  if (in.payoff->Compute != Call && in.payoff->Compute != Put)
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  return bs1d_tree_richardson(met, N,
                              [&](int n, double *p, double *d) { return MMS(in, n, p, d); });
}

PricingMethod BS1D_STD_TR_MMSR =
    bs1d_tree_steps_method("TR_MMSR", CALC_BS1D_STD_TR_MMSR, quorvel_chk_accepts<quorvel_call_put>);
