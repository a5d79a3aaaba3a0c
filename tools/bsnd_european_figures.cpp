// Figures of the European methods of the N-dimensional Black-Scholes model:
// the basket lower bound against the one-asset closed form and against the
// importance sampler, and the sampler against a large plain Monte Carlo.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/bsnd_european_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/bsnd_fig
//   /tmp/bsnd_fig
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "common/record_ops.h"
#include "kova/kova_bs.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "opt/STDND/STDND.h"

namespace {

void model(int d, double S, double vol, double rho, double R) {
  Model &m = BSND_model;
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  m.ModelParams[BSND_SIZE].Vvalue.V_INT = d;
  set_Model_Size(m.ModelParams);
  for (int k : {BSND_SPOT, BSND_VOLATILITY}) {
    KovaVect *v = m.ModelParams[k].Vvalue.V_VECT;
    for (int i = 0; i < d; i++) v->array[i] = k == BSND_SPOT ? S : vol;
  }
  m.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = rho;
  m.ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE = R;
}

Option &option(Option &o, double K) {
  o.init = 0;
  o.Init(&o, &BSND_model);
  o.OptionParams[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return o;
}

double run(PricingMethod &met, Option &o, int n = 0) {
  met.Init(&met, &o);
  if (n > 0) met.Par[1].Vvalue.V_INT = n;
  met.Compute(o.OptionParams, BSND_model.ModelParams, &met);
  return met.Res[0].Vvalue.V_DOUBLE;
}

// Plain Monte Carlo of the equally weighted basket call of d assets.
void plain(int d, double S, double vol, double rho, double r, double K, long n, double *mean,
           double *se) {
  std::mt19937_64 gen(2024);
  std::normal_distribution<double> N01;
  double s1 = 0, s2 = 0;
  for (long k = 0; k < n; k++) {
    const double c = N01(gen);
    double b = 0;
    for (int i = 0; i < d; i++) {
      const double z = std::sqrt(rho) * c + std::sqrt(1 - rho) * N01(gen);
      b += S * std::exp(r - 0.5 * vol * vol + vol * z) / d;
    }
    const double y = std::max(b - K, 0.0);
    s1 += y;
    s2 += y * y;
  }
  const double m = s1 / n;
  *mean = std::exp(-r) * m;
  *se = std::exp(-r) * std::sqrt((s2 / n - m * m) / n);
}

}  // namespace

int main() {
  InitErrorMsg();
  std::printf("One asset: lower bound against Black-Scholes (call, T = 1, R = 5 %%)\n");
  for (double K : {70.0, 100.0, 130.0}) {
    model(1, 100, 0.2, 0.0, 5.0);
    const double cd = run(BSND_STDND_AP_CarmonaDurrleman, option(STDND_CallBasketEuro_nd, K));
    const double bs = kova_bs_call(100, K, 1, std::log(1.05), 0, 0.2);
    std::printf("  K %5.0f  bound %.10f  BS %.10f  rel %.2e\n", K, cd, bs, std::fabs(cd / bs - 1));
  }
  std::printf("Three assets at 100, vol 0.2, rho 0.5, call K 100, T 1\n");
  model(3, 100, 0.2, 0.5, 5.0);
  Option &o = option(STDND_CallBasketEuro_nd, 100);
  const double cd = run(BSND_STDND_AP_CarmonaDurrleman, o);
  double pm = 0, pse = 0, sm = 0, sse = 0;
  plain(3, 100, 0.2, 0.5, std::log(1.05), 100, 1000000, &pm, &pse);
  plain(3, 100, 0.2, 0.5, std::log(1.05), 100, 10000, &sm, &sse);
  std::printf("  lower bound %.6f\n  plain MC 1e6 %.6f +- %.6f; plain MC 1e4 error %.6f\n", cd, pm,
              pse, sse);
  for (int n : {1000, 10000, 100000}) {
    const double p = run(BSND_STDND_MC_Jourdain_Davure, o, n);
    const double e = BSND_STDND_MC_Jourdain_Davure.Res[1].Vvalue.V_DOUBLE;
    std::printf("  IS N %6d  price %.6f  error %.6f  sup %.6f  (price - plain)/err %.2f\n", n, p, e,
                BSND_STDND_MC_Jourdain_Davure.Res[3].Vvalue.V_DOUBLE, (p - pm) / e);
  }
  free_quorvel_model(&BSND_model);
  return 0;
}
