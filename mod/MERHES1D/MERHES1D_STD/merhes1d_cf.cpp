// The compute body shared by the two closed forms of calc_price_svj.
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_cf.h"
#include "common/param_binder.h"

#include <cmath>

#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

// Refuses a zero sigma first, because the closed form divides by its square, then range-checks the
// model and fills one record for calc_price_svj. The record takes the log jump's standard
// deviation, so a model variance of 0.04 goes in as 0.2.
int merhes1d_std_cf(void *Opt, void *Mod, PricingMethod *met, double phi) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  const Merhes1dModelInputs &m = in.m;
  if (const int err = merhes1d_std_zero_vol_of_variance(m.sigma)) return err;
  if (const int err = merhes1d_check_inputs(m)) return err;
  svj_params p{};
  p.phi = phi;
  p.type_f = 1;
  p.S = m.S;
  p.K = in.K();
  p.T = in.T;
  p.r = m.r;
  p.divid = m.q;
  p.heston = 1;
  p.kappa = m.kappa;
  p.teta = m.theta;
  p.sigma = m.sigma;
  p.rho = m.rho;
  p.V0 = m.V0;
  p.merton = 1;
  p.lambda0 = m.lambda;
  p.m0 = m.m;
  p.v = std::sqrt(m.v);
  return calc_price_svj(&p, &kResPrice(met->Res), &kResDelta(met->Res));
}
