// The pricing record KOU1D_STD: its method table in menu order, the mixing
// check and the terminal probabilities shared by the closed forms.
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

#include <algorithm>
#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_series.h"

int KOU1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kKou1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

void KouLaw::pricing_block(long double a, long double *blk) const {
  blk[0] = r - d - sigma * sigma / 2 - lambda * zeta();
  blk[1] = std::fabs(sigma);
  blk[2] = lambda;
  blk[3] = p;
  blk[4] = eta1;
  blk[5] = eta2;
  blk[6] = a;
  blk[7] = T;
}

// Under the share measure the jumps arrive at rate lambda (1 + zeta), an
// upward jump has probability p eta1/((1 + zeta)(eta1 - 1)) and the rates
// become eta1 - 1 and eta2 + 1.
void KouLaw::share_block(long double a, long double *blk) const {
  const long double z = zeta();
  blk[0] = r - d + sigma * sigma / 2 - lambda * z;
  blk[1] = std::fabs(sigma);
  blk[2] = lambda * (1 + z);
  blk[3] = p * eta1 / ((1 + z) * (eta1 - 1));
  blk[4] = eta1 - 1;
  blk[5] = eta2 + 1;
  blk[6] = a;
  blk[7] = T;
}

int KouLaw::terms() const {
  const long double rate = std::max(lambda, lambda * (1 + zeta()));
  const int n = kou_series_terms(rate, T, 20);
  if (n == 0)
    Fprintf(0, "Too many jumps over the maturity for the series (lambda T = %g)\n",
            static_cast<double>(rate * T));
  return n;
}

KouTail kou_tail(const KouLaw &law, bool share, long double K, long double x, int n, int *status) {
  long double blk[8];
  if (share)
    law.share_block(std::log(K / x), blk);
  else
    law.pricing_block(std::log(K / x), blk);
  int s1 = 0, s2 = 0;
  KouTail t;
  t.psi = psiVN(blk, n, &s1);
  t.dpsi = dpsiVN(blk, n, &s2);
  if (s1 != 0 || s2 != 0) {
    // Said once per pricing: the first failing series sets *status.
    if (*status == 0)
      Fprintf(0,
              "The series of the Kou terminal law is not finite at volatility %g, intensity %g, "
              "jump rates %g and %g over %g years (its terms grow like "
              "e^(volatility^2 rate^2 maturity / 2)): lower the volatility or the maturity, or use "
              "a Fourier, finite-difference or Monte Carlo method\n",
              static_cast<double>(law.sigma), static_cast<double>(law.lambda),
              static_cast<double>(law.eta1), static_cast<double>(law.eta2),
              static_cast<double>(law.T));
    *status = COMPUTATION_FAILED;
  }
  return t;
}

// Menu order.
PricingMethod *KOU1D_STD_methods[] = {&KOU1D_STD_AP_fastwhamer_kou,
                                      &KOU1D_STD_AP_fastwhamerdig_kou,
                                      &KOU1D_STD_FD_ImpExp,
                                      &KOU1D_STD_AP_CarrKou,
                                      &KOU1D_STD_AP_Kou_Eu,
                                      &KOU1D_STD_AP_Kou_Am,
                                      &KOU1D_STD_MC_Kou,
                                      &KOU1D_STD_MC_Kou_Digital_LRM,
                                      nullptr};

DynamicTest *KOU1D_STD_tests[] = {nullptr};

Pricing KOU1D_STD_pricing = {"KOU1D_STD", KOU1D_STD_methods, KOU1D_STD_tests, KOU1D_STD_ChkMix};
