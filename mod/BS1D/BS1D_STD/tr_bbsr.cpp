// Smoothed binomial tree for American calls and puts: the last step before
// maturity takes the Black-Scholes value, and two trees of N and N/2 steps
// are combined by Richardson extrapolation.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Smallest StepNumber for which the half tree still has two steps (a row of
// step-1 nodes to read the price and the delta from).
constexpr int BBSR_MIN_STEPS = 4;

// One smoothed American tree of n >= 2 steps on the Hull-White lattice.
int BBS(const Bs1dInputs &in, int n, double *ptprice, double *ptdelta) {
  NumFunc_1 *p = in.payoff;
  const double s = in.S, t = in.T, r = in.r, divid = in.q, sigma = in.sigma;
  const double K = in.K();
  const bool is_call = p->Compute == Call;
  const double h = t / n;
  const double G = std::exp((r - divid) * h);
  const double a = G * G * std::exp(sigma * sigma * h) + 1.0;
  const double u = (a + std::sqrt(a * a - 4.0 * G * G)) / (2.0 * G);
  const double d = 1.0 / u;
  const double pu = (G - d) / (u - d), pd = 1.0 - pu;
  const double B = std::exp(-r * h);
  const double bu = B * pu, bd = B * pd;

  std::unique_ptr<double[]> V(new (std::nothrow) double[n + 1]);
  std::unique_ptr<double[]> ex(new (std::nothrow) double[2 * n + 1]);
  if (!V || !ex) return MEMORY_ALLOCATION_FAILURE;
  // ex[i] is the exercise value of level S u^(n - i).
  double lev = s * std::pow(u, n);
  for (int i = 0; i <= 2 * n; i++, lev *= d) ex[i] = p->Compute(p->Par, lev);

  // Step n - 1: node j (from the top) has spot S u^(n-1-2j), level i = 2j + 1.
  double *v = V.get();
  double spot = s * std::pow(u, n - 1);
  for (int j = 0; j < n; j++, spot *= d * d) {
    double bs = 0.0, bsdelta = 0.0;
    if (is_call)
      kova_cf_call_bs(spot, K, h, r, divid, sigma, &bs, &bsdelta);
    else
      kova_cf_put_bs(spot, K, h, r, divid, sigma, &bs, &bsdelta);
    v[j] = std::max(ex[2 * j + 1], bs);
  }
  // Steps n - 2 down to 1: node j of step m has level n - m + 2j.
  for (int m = n - 2; m >= 1; m--) {
    const double *e = ex.get() + (n - m);
    for (int j = 0; j <= m; j++) v[j] = std::max(e[2 * j], bu * v[j] + bd * v[j + 1]);
  }
  *ptdelta = (v[0] - v[1]) / (s * u - s * d);
  *ptprice = std::max(ex[n], bu * v[0] + bd * v[1]);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_TR_BBSR(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = kBs1dTreeStepNumber(met->Par);
  if (N < BBSR_MIN_STEPS) return STEP_NUMBER_TOO_SMALL;
  if (const int e = bs1d_tree_steps_check(met)) return e;
  if (in.payoff->Compute != Call && in.payoff->Compute != Put)
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  // The values of one step (N + 1) and the exercise values of the 2N + 1
  // levels of the larger tree.
  if (const int e = bs1d_tree_budget(N + 1LL, 3)) return e;
  return bs1d_tree_richardson(met, N,
                              [&](int n, double *p, double *d) { return BBS(in, n, p, d); });
}

PricingMethod BS1D_STD_TR_BBSR = bs1d_tree_steps_method("TR_BBSR", CALC_BS1D_STD_TR_BBSR,
                                                        quorvel_chk_accepts<quorvel_call_put_amer>);
