// The inflation-indexed cap as a sum of year-on-year caplets, each a call on
// the log of the index's growth over its period priced by the Fourier-cosine
// expansion of its characteristic function: the Riccati integrals of the
// Heston-Gaussian-rates kit over the period, a Gaussian factor for the two
// rates at the period's start and the moment generating function of the
// variance at the period's start.
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HHW4D/HHW4D_STDf/hhw4d_stdf.h"

namespace {

using cplx = std::complex<double>;

constexpr int kTerms = 1024;
constexpr double kLow = -10.0, kHigh = 10.0;
constexpr int kMaxCaplets = 1000;

enum Result { PRICE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "ap_grzlek_inflation";

// (1 - exp(-x t))/x, t at x = 0.
double decay(double x, double t) { return x == 0.0 ? t : -std::expm1(-x * t) / x; }

struct Caplet {
  HestonHwRiccatiParams m;  // d = nominal, f = real; T the reset period
  SqrtVarianceCurve E;
  double rn, rr, K1, Ta, Tb;
};

// The characteristic function of ln(I(T_b)/I(T_a)) - ln K1, discounted to
// T_b's nominal forward measure, at u.
cplx caplet_chf(double u, const Caplet &c) {
  const HestonHwRiccatiParams &m = c.m;
  const double ln = m.lambda_d, lr = m.lambda_f, en = m.eta_d, er = m.eta_f;
  const double Ta = c.Ta, Tb = c.Tb, tau = Tb - Ta;
  const double b1 = c.E.beta1, b2 = c.E.beta2, b3 = c.E.beta3;
  const double Bn = decay(ln, tau), Br = decay(lr, tau);
  const cplx iu(0.0, u);
  // Deterministic parts of the two forward bonds over the period.
  const double E_Tb = b1 + b2 * std::exp(-b3 * Tb);
  const double Ln =
      -c.rn * tau + Bn * c.rn - en * en / (4.0 * ln) * -std::expm1(-2.0 * ln * Ta) * Bn * Bn;
  const double Lr = -c.rr * tau + Br * c.rr -
                    er * er / (4.0 * lr) * -std::expm1(-2.0 * lr * Ta) * Br * Br +
                    (decay(ln + lr, tau) + tau - Br - Bn) * E_Tb * m.rho14 * er / lr;
  // Riccati integrals over the period.
  const auto [I1, I2, I3, Izeta] = heston_hw_riccati_integrals(m, c.E, u);
  // Gaussian factor of the two rates at the period's start.
  const double an = -std::expm1(-ln * Ta), ar = -std::expm1(-lr * Ta);
  const double mn =
      c.rn + en * en / (2.0 * ln * ln) * an * an +
      en * en / ln * (an / ln - (std::exp(-ln * tau) - std::exp(-ln * (Ta + Tb))) / (2.0 * ln));
  const double mr =
      c.rr + er * er / (2.0 * lr * lr) * ar * ar +
      en * er * m.rho34 / ln *
          (ar / lr - (std::exp(-ln * tau) - std::exp(-lr * Ta - ln * Tb)) / (ln + lr)) -
      m.rho14 * er * (b1 * ar / lr + b2 * std::exp(-b3 * Ta) * decay(lr - b3, Ta));
  const double M = mn * Bn - mr * Br;
  const double sn2 = en * en / (2.0 * ln) * -std::expm1(-2.0 * ln * Ta);
  const double sr2 = er * er / (2.0 * lr) * -std::expm1(-2.0 * lr * Ta);
  const double Var = Br * Br * sr2 + Bn * Bn * sn2 - 2.0 * Bn * Br * m.rho34 * std::sqrt(sn2 * sr2);
  // Moment generating function of the variance at the period's start,
  // E[exp(C V(T_a))]: exp(V0 C) for the first period.
  const cplx C = heston_riccati_C(u, tau, m.kappa, m.gamma, m.rho12);
  const double g2 = m.gamma * m.gamma;
  const double c2 = -std::expm1(-m.kappa * Ta) * g2 / (2.0 * m.kappa);
  const cplx den = 1.0 - c2 * C;
  const cplx lnPsi =
      -(2.0 * m.kappa * m.theta / g2) * std::log(den) + std::exp(-m.kappa * Ta) * m.V0 * C / den;
  return std::exp(iu * (Lr - Ln - std::log(c.K1)) + I1 - iu * I2 + iu * I3 + (u * u + iu) * Izeta +
                  iu * M - 0.5 * u * u * Var + lnPsi);
}

}  // namespace

int hhw4d_inflation_cap(const VAR *model, double contract_maturity, double cap_rate,
                        double reset_period, double first_reset, double nominal, double *price) {
  if (!hhw4d_vectors_complete(model)) {
    Fprintf(0, "The model's vectors are shorter than their entries\n");
    return UNTREATED_CASE;
  }
  const double *rates = kHhw4dRates(model)->array;
  Caplet c{};
  c.m = hhw4d_kit_inputs(model);
  if (c.m.kappa == 0.0 || c.m.gamma == 0.0 || c.m.lambda_d == 0.0 || c.m.lambda_f == 0.0) {
    Fprintf(0, "The speeds of mean reversion and the volatility of the variance must not be 0\n");
    return UNTREATED_CASE;
  }
  if (!(reset_period > 0.0)) {
    Fprintf(0, "\"Reset Period\" must be positive\n");
    return UNTREATED_CASE;
  }
  const double start = first_reset - kHhw4dCurrentDate(model);
  const double periods = std::trunc((contract_maturity - start) / reset_period);
  *price = 0.0;
  if (!(periods > 0.0)) return 0;
  if (periods > kMaxCaplets) {
    Fprintf(0, "The cap has more than %d caplets\n", kMaxCaplets);
    return UNTREATED_CASE;
  }
  c.E = heston_sqrt_variance_curve(c.m.V0, c.m.kappa, c.m.theta, c.m.gamma);
  if (int err = heston_hw_curve_check("AP_HHW4D_INF", "Mean Reversion", c.m, c.E)) return err;
  c.rn = rates[HHW4D_DOMESTIC];
  c.rr = rates[HHW4D_FOREIGN];
  c.K1 = 1.0 + cap_rate;
  const double step = M_PI / (kHigh - kLow);
  double sum = 0.0;
  for (int i = 0; i < static_cast<int>(periods); i++) {
    c.Ta = start + i * reset_period;
    c.Tb = c.Ta + reset_period;
    c.m.T = reset_period;
    double caplet = 0.5 * caplet_chf(0.0, c).real() * cosine_Vk(c.K1, kLow, kHigh, 0.0);
    for (int k = 1; k < kTerms; k++) {
      const double u = k * step;
      caplet += (caplet_chf(u, c) * std::exp(cplx(0.0, -u * kLow))).real() *
                cosine_Vk(c.K1, kLow, kHigh, u);
    }
    sum += std::exp(-c.rn * c.Tb) * caplet;
  }
  const double value = nominal * sum;
  if (int err = quorvel_finite({value})) return err;
  *price = value;
  return QUORVEL_OK;
}

void read_para(Hhw4dInflationKitParams *p, const Hhw4dInflationKitParams &model, double u,
               double T_a, double T_b, std::complex<double> d, std::complex<double> g) {
  *p = model;
  p->u = u;
  p->tau = T_b - T_a;
  p->d = d;
  p->g = g;
}

int CALC_HHW4D_STDf_AP_HHW4D_INF(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  return hhw4d_inflation_cap(static_cast<const VAR *>(Mod), kStdfContractMaturity(opt),
                             kStdfCapRate(opt), kStdfResetPeriod(opt), kStdfFirstResetDate(opt),
                             kStdfNominalValue(opt), &kResultPrice(met->Res));
}

namespace {

static constexpr QuorvelAccepts HHW4D_STDf_AP_HHW4D_INF_accepts =
    quorvel_accepts({"InflationIndexedCap"});

}  // namespace

PricingMethod HHW4D_STDf_AP_HHW4D_INF =
    quorvel_method("AP_HHW4D_INF", quorvel_no_params, CALC_HHW4D_STDf_AP_HHW4D_INF, kResults,
                   quorvel_chk_accepts<HHW4D_STDf_AP_HHW4D_INF_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
