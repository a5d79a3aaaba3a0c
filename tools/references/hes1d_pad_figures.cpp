// Figures of the Heston Asian methods: the fixed-strike Asian call (strike
// 100, one year) at the model's defaults and at a case with rho = -0.5, by
// the functional quantizers, the Sobol splittings, the Monte Carlo schemes
// and the moment matching, against a reference of 10^6 Euler paths with the
// geometric control; the put-call parity residual of each method; the
// American call and put by the regression methods beside the European.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/references/hes1d_pad_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/hes1d_pad_fig
//   /tmp/hes1d_pad_fig
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

namespace {

double &model(int i) { return HES1D_model.ModelParams[i].Vvalue.V_DOUBLE; }

struct Res {
  int status;
  double price, delta, error;
};

Res run(PricingMethod &met, Option &opt) {
  const int status = met.Compute(opt.OptionParams, HES1D_model.ModelParams, &met);
  return {status, met.Res[0].Vvalue.V_DOUBLE, met.Res[1].Vvalue.V_DOUBLE,
          met.Res[2].Vvalue.V_DOUBLE};
}

void reset() {
  HES1D_model.init = 0;
  HES1D_Init(&HES1D_model);
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    o->init = 0;
    o->Init(o, &HES1D_model);
  }
  for (PricingMethod **m = HES1D_PAD_methods; *m != nullptr; m++) {
    (*m)->init = 0;
    (*m)->Init(*m, &PAD_AsianCallFixedEuro);
  }
}

// The American Asian call and put by the regression methods (defaults, and
// Longstaff-Schwartz over growing path counts) beside the European values.
void american() {
  PricingMethod &ls = HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d;
  PricingMethod &ab = HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d;
  PricingMethod &eu = HES1D_PAD_MC_AsianAlfonsi_Heston;
  eu.Par[4].Vvalue.V_INT = 2;
  for (Option *o : {&PAD_AsianCallFixedAmer, &PAD_AsianPutFixedAmer}) {
    o->init = 0;
    o->Init(o, &HES1D_model);
  }
  const struct {
    Option *am, *eu;
  } pairs[] = {{&PAD_AsianCallFixedAmer, &PAD_AsianCallFixedEuro},
               {&PAD_AsianPutFixedAmer, &PAD_AsianPutFixedEuro}};
  for (const auto &pr : pairs) {
    const Res e = run(eu, *pr.eu);
    std::printf("  %s: European (Alfonsi) %.5f +- %.5f\n", pr.am->Name, e.price, e.error);
    for (long n : {10000L, 30000L, 100000L}) {
      ls.Par[0].Vvalue.V_LONG = n;
      const Res l = run(ls, *pr.am);
      std::printf("    Longstaff-Schwartz %6ld paths: %d %.5f +- %.5f\n", n, l.status, l.price,
                  l.delta);
    }
    const Res b = run(ab, *pr.am);
    std::printf("    Andersen-Broadie (defaults): %d %.5f\n", b.status, b.price);
  }
}

void report(const char *label) {
  const double S = model(HES1D_SPOT), r = std::log(1 + model(HES1D_INTEREST) / 100);
  const double q = std::log(1 + model(HES1D_DIVIDEND) / 100);
  const Hes1dPadMeanAverage ea = hes1d_pad_discounted_average(S, r, q, 1.0);
  PricingMethod &mc = HES1D_PAD_MC_AsianKusuokaEuler_Heston;
  mc.Par[0].Vvalue.V_LONG = 1000000;
  mc.Par[2].Vvalue.V_INT = 1;
  const Res ref = run(mc, PAD_AsianCallFixedEuro);
  std::printf("%s\n  reference (10^6 Euler paths, 100 steps, control): %.5f +- %.5f delta %.5f\n",
              label, ref.price, ref.error, ref.delta);
  mc.Par[2].Vvalue.V_INT = 0;
  const Res plain = run(mc, PAD_AsianCallFixedEuro);
  std::printf("  the same without the control: %.5f +- %.5f delta %.5f\n", plain.price, plain.error,
              plain.delta);
  mc.Par[0].Vvalue.V_LONG = 10000;
  struct Row {
    const char *name;
    PricingMethod *met;
    int par, value;
  } rows[] = {
      {"MC_AsianFC_Hes optimal (400/100)", &HES1D_PAD_MC_AsianFunctionalQuantization_Heston, 0, 1},
      {"MC_AsianFC_Hes product (966/96)", &HES1D_PAD_MC_AsianFunctionalQuantization_Heston, 0, 0},
      {"MC_Asian_KNN_Hes (10000/100)", &HES1D_PAD_MC_AsianKNN_Heston, -1, 0},
      {"MC_AsianKusouka_Hes Euler", &mc, 3, 0},
      {"MC_AsianKusouka_Hes Euler+Romberg", &mc, 3, 1},
      {"MC_AsianKusouka_Hes Ninomiya-Victoir", &mc, 3, 2},
      {"MC_Alfonsi_Asian (15000/100, order 3)", &HES1D_PAD_MC_AsianAlfonsi_Heston, 4, 2},
      {"MC_Alfonsi_Asian (15000/100, order 2)", &HES1D_PAD_MC_AsianAlfonsi_Heston, 4, 1},
      {"MC_Asian_NV_Hes (10000/100)", &HES1D_PAD_MC_AsianKusuoka_Heston, -1, 0},
      {"AP_FJM_ASIAN_HESTON (call only)", &HES1D_PAD_AP_FJM_ASIAN_HESTON, -1, 0},
  };
  for (const Row &row : rows) {
    if (row.par >= 0) row.met->Par[row.par].Vvalue.V_INT = row.value;
    const Res c = run(*row.met, PAD_AsianCallFixedEuro);
    const Res p = run(*row.met, PAD_AsianPutFixedEuro);
    const double parity = (c.price - p.price) - (ea.value - 100 * std::exp(-r));
    std::printf("  %-38s %d price %.5f (%+.2f%%) delta %.5f  parity residual %.2e", row.name,
                c.status, c.price, 100 * (c.price / ref.price - 1), c.delta, parity);
    if (row.met == &mc || row.met == &HES1D_PAD_MC_AsianAlfonsi_Heston)
      std::printf("  error %.5f", c.error);
    std::printf("\n");
  }
  american();
}

}  // namespace

int main() {
  InitErrorMsg();
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "data");
  reset();
  report("defaults (V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, R 10%)");
  reset();
  model(HES1D_CURRENT_VARIANCE) = 0.04;
  model(HES1D_LONG_RUN_VARIANCE) = 0.04;
  model(HES1D_VOL_OF_VARIANCE) = 0.3;
  model(HES1D_RHO) = -0.5;
  model(HES1D_INTEREST) = 5;
  report("V0 = theta = 0.04, kappa 2, sigma 0.3, rho -0.5, R 5%");
  return 0;
}
