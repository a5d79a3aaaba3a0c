// American calls and puts by turning the Heston model into a
// regime-switching one: the volatility sqrt(V) becomes a continuous-time
// Markov chain on a geometric grid of states, the log-price a Brownian
// motion with state-dependent drift and variance whose correlated part
// jumps when the chain moves, and the regime-switching American pricer by
// fast Wiener-Hopf factorisation prices it.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum {
  WH_LOGPRICE_SCALE = 0,
  WH_SPACE_STEP = 1,
  WH_TIME_STEPS = 2,
  WH_STATES = 3,
  WH_VOL_SCALE = 4
};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("Number of the states", QUORVEL_ATLEASTTWOTYPE, 10),
                  quorvel_real_var("Scale of volatility range", QUORVEL_REALTYPE, 1.0)});

// The defaults and the help hint are set once per process; values the user
// edits stay in force in later sessions.
bool first = true;

int HES1D_STD_Init(PricingMethod *met, Option *) {
  if (first) {
    first = false;
    for (int i = 0; i < kParams.n; i++) met->Par[i].Vvalue = kParams.v[i].Vvalue;
    met->HelpDocName = "AP_fastwhamer_hes";
  }
  return 0;
}

struct Vects {
  KovaVect *s = nullptr, *h = nullptr, *b = nullptr, *c = nullptr, *jp = nullptr, *jm = nullptr;
  KovaVect *price = nullptr, *delta = nullptr;
  KovaMat *Q = nullptr;
  ~Vects() {
    for (KovaVect **v : {&s, &h, &b, &c, &jp, &jm, &price, &delta}) kova_vect_free(v);
    kova_mat_free(&Q);
  }
};

}  // namespace

Hes1dVolChain hes1d_vol_chain_grid(double V0, int n, double c) {
  Hes1dVolChain g;
  const double s0 = std::sqrt(V0), s_low = 0.125 * s0 / c;
  g.ratio = std::pow(6.0 * s0 * c / s_low, 1.0 / (n - 1));
  g.m = static_cast<int>(std::ceil(std::log(s0 / s_low) / std::log(g.ratio)));
  g.s.resize(n);
  for (int l = 0; l < n; l++) g.s[l] = s0 * std::pow(g.ratio, l + 1 - g.m);
  return g;
}

int wh_hes_amer(int is_call, int M, int n, double *ptprice, double *ptdelta, double S0, double r,
                double q, double V0, double kappa, double theta, double sigma, double rho, double T,
                double K, double scale, double h, double vol_scale) {
  const Hes1dVolChain grid = hes1d_vol_chain_grid(V0, n, vol_scale);
  quorvel_reserve(
      quorvel_size_product({static_cast<long long>(n) + 1, static_cast<long long>(n) + 9,
                            static_cast<long long>(sizeof(double))}));
  Vects v;
  for (KovaVect **x : {&v.s, &v.h, &v.b, &v.c, &v.jp, &v.jm, &v.price, &v.delta})
    *x = kova_vect_create_from_zero(n + 1);
  v.Q = kova_mat_create_from_zero(n + 1, n + 1);
  if (v.s == nullptr || v.h == nullptr || v.b == nullptr || v.c == nullptr || v.jp == nullptr ||
      v.jm == nullptr || v.price == nullptr || v.delta == nullptr || v.Q == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  double *s = v.s->array, *hh = v.h->array;
  for (int l = 0; l < n; l++) s[l] = grid.s[l];
  for (int l = 0; l + 1 < n; l++) hh[l] = s[l + 1] - s[l];
  hh[n - 1] = 0.0;
  // The chain of the volatility: diffusion variance a, drift mu(s).
  const double a = sigma * sigma / 4.0, thp = theta - sigma * sigma / (4.0 * kappa);
  auto mu = [&](double x) { return kappa / 2.0 * (thp - x * x) / x; };
  auto Q = [&](int i, int j) -> double & { return v.Q->array[i * v.Q->n + j]; };
  for (int l = 1; l <= n - 2; l++) {
    const double hm = hh[l - 1], hp = hh[l], u = mu(s[l]);
    double &down = Q(l, l - 1), &upq = Q(l, l + 1);
    if (thp > s[l] * s[l]) {
      down = (a - u * hp) / ((hm + hp) * hm);
      if (down >= 0.0) {
        upq = (a + u * hm) / ((hm + hp) * hp);
      } else {
        down = a / ((hm + hp) * hm);
        upq = (u + a / (hm + hp)) / hp;
      }
    } else {
      upq = (a + u * hm) / ((hm + hp) * hp);
      if (upq >= 0.0) {
        down = (a - u * hp) / ((hm + hp) * hm);
      } else {
        down = (a / (hm + hp) - u) / hm;
        upq = a / ((hm + hp) * hp);
      }
    }
    Q(l, l) = -down - upq;
  }
  const double mu0 = thp > s[0] * s[0] ? mu(s[0]) : 0.0;
  Q(0, 1) = (mu0 + a / hh[0]) / hh[0];
  Q(0, 0) = -Q(0, 1);
  const double m1 = thp <= s[n - 1] * s[n - 1] ? -mu(s[n - 1]) : 0.0;
  Q(n - 1, n - 2) = (a / hh[n - 2] + m1) / hh[n - 2];
  Q(n - 1, n - 1) = -Q(n - 1, n - 2);
  // Per-state coefficients of the damped log-price; s becomes the variance
  // of the part independent of the volatility.
  const double omega = is_call ? -1.0 : 2.0, kr = kappa * rho / sigma;
  for (int l = 0; l < n; l++) {
    const double bl = r - q - thp * kr - (0.5 - kr) * s[l] * s[l];
    v.jp->array[l] = 2.0 * (rho / sigma) * s[l] * hh[l];
    v.jm->array[l] = l >= 1 ? 2.0 * (rho / sigma) * s[l] * hh[l - 1] : 0.0;
    const double w = (1.0 - rho * rho) * s[l] * s[l];
    v.c->array[l] = r - omega * bl - omega * omega * w / 2.0;
    v.b->array[l] = bl + omega * w;
    s[l] = w;
  }
  const int status =
      fastwienerhopfamer_hs(6, n, v.b, v.c, is_call, v.s, omega, S0, -5.0, 5.0, 0.0, 0.0, r, q,
                            v.jm, v.jp, v.Q, T, h, K, scale, M, v.price, v.delta);
  *ptprice = v.price->array[grid.m - 1];
  *ptdelta = v.delta->array[grid.m - 1];
  return status;
}

int CALC_HES1D_STD_AP_fastwhamer_hes(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  // The chain divides by sigma, kappa and the volatility states.
  if (in.sigma == 0.0 || in.kappa == 0.0) {
    Fprintf(0,
            "\"Volatility of Variance\" and \"Mean Reversion\" must not be 0 for the volatility "
            "chain\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.V0 > 0.0) || !(met->Par[WH_VOL_SCALE].Vvalue.V_DOUBLE > 0.0)) {
    Fprintf(0,
            "The volatility chain needs a positive \"Current Variance\" and a positive "
            "\"Scale of volatility range\"\n");
    return COMPUTATION_FAILED;
  }
  const int M = met->Par[WH_TIME_STEPS].Vvalue.V_INT, n = met->Par[WH_STATES].Vvalue.V_INT;
  if (M < 2 || n < 2) {
    Fprintf(0, "\"TimeStepNumber\" and \"Number of the states\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  return quorvel_guard([&]() {
    return wh_hes_amer(
        in.is_call(), M, n, &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
        &met->Res[RES_DELTA].Vvalue.V_DOUBLE, in.S, in.r, in.q, in.V0, in.kappa, in.theta, in.sigma,
        in.rho, in.T, in.K(), met->Par[WH_LOGPRICE_SCALE].Vvalue.V_DOUBLE,
        met->Par[WH_SPACE_STEP].Vvalue.V_DOUBLE, met->Par[WH_VOL_SCALE].Vvalue.V_DOUBLE);
  });
}

// Offered for the American put only. The chain's log-price jumps,
// 2 (rho/sigma) s h, outgrow the pricer's grid at the upper volatility states
// when rho is away from 0; the put converges regardless, but the American
// call moves away from its value as the grid is refined (59.4 against 9.5 on
// a skewed market), so the menus do not offer it.
int CHK_OPT_HES1D_STD_AP_fastwhamer_hes(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PutAmer") == 0 ? 0 : 1;
}

PricingMethod HES1D_STD_AP_fastwhamer_hes = quorvel_method(
    "AP_FastWHAmer_HES", kParams, CALC_HES1D_STD_AP_fastwhamer_hes, quorvel_price_delta,
    CHK_OPT_HES1D_STD_AP_fastwhamer_hes, CHK_split, HES1D_STD_Init);
