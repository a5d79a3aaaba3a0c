// Malliavin-calculus Monte Carlo for the American put on the minimum of two
// assets: dynamic programming on the early-exercise premium over the
// European put on the minimum (closed form), every conditional expectation
// estimated as a ratio of sums over all paths of Malliavin weights localised
// by an exponential kernel. Each path is an evaluation point for the
// conditional expectation estimated from all paths, so a date costs N^2
// kernel terms. Paths are generated backwards by a Brownian bridge. The
// standard error is the spread of the paths' premiums over sqrt(paths) (0
// where the premium is floored or immediate exercise wins).
//
// The conditioning variables are the first asset and the second asset with
// the first Brownian motion taken out, Z_1 = S2 exp(s11 W_1 + k drift_1):
// each depends on one Brownian motion only, so the weight of a pair of
// conditioning values is the product of one-dimensional weights.
#include <cmath>
#include <utility>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

enum Param { N_ITERATIONS = 0, RANDOM_GENERATOR, NUMBER_OF_EXERCISE_DATES, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 1000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_int_var("Number of Exercise Dates ", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates ");

// "Price", "Delta1", "Delta2", and the standard error of the price.
enum Result_ { LR2D_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultBs2dResPrice = quorvel_param<double>(kResults, BS2D_RES_PRICE, "Price");
constexpr auto kResultBs2dResDelta1 = quorvel_param<double>(kResults, BS2D_RES_DELTA1, "Delta1");
constexpr auto kResultBs2dResDelta2 = quorvel_param<double>(kResults, BS2D_RES_DELTA2, "Delta2");
constexpr auto kResultLr2dErrorPrice =
    quorvel_param<double>(kResults, LR2D_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

// Per-path storage of one computation, two rows (one per coordinate) where
// the name says so.
struct Workspace {
  std::vector<double> W[2], X[2], Z[2], Dw[2], Delta[2], Pn, P, Obst, normals;
};

// One coordinate's localised weight terms at the difference u = Z(j) - Z(i):
// psi(u) = eta/2 exp(-eta |u|) and H(u) - Psi(u) (H the step function, Psi
// the Laplace law's distribution function).
struct Kernel {
  double psi, hm;
};
inline Kernel kernel(double u, double eta) {
  const double e = std::exp(-eta * std::fabs(u));
  return {0.5 * eta * e, u >= 0.0 ? 0.5 * e : -0.5 * e};
}

constexpr const char *kName = "MC_LionsRegnier2d";

// Refused: no path or no date, inputs for which the weights do not exist
// (a volatility 0, perfect correlation, a spot 0), and a quasi-random
// generator (the bridge draws N successive normals per date from one
// stream). 0 or an error index after a message.
int check_inputs(const Bs2dInputs &in, long N, int gen, int n) {
  const Bs2dModelInputs &m = in.m;
  const char *name = kName;
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (n < 1)
    return quorvel_refuse_param(name, "Number of Exercise Dates ", n, "it must be at least 1");
  if (!(m.sigma1 > 0.0) || !(m.sigma2 > 0.0) || !(std::fabs(m.rho) < 1.0) || !(m.S1 > 0.0) ||
      !(m.S2 > 0.0) || !(in.T > 0.0)) {
    Fprintf(0,
            "%s: the spots, the volatilities and the time to maturity must be positive and "
            "the correlation within (-1, 1) (the Malliavin weights divide by them)\n",
            name);
    return COMPUTATION_FAILED;
  }
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);
  return 0;
}

// The workspace of N paths. 0 or MEMORY_ALLOCATION_FAILURE.
int allocate(Workspace &ws, long N) {
  return quorvel_guard([&] {
    quorvel_reserve(quorvel_size_bytes(quorvel_size_product({N, 14}), sizeof(double)));
    for (int l = 0; l < 2; l++) {
      ws.W[l].assign(N, 0.0);
      ws.X[l].assign(N, 0.0);
      ws.Z[l].assign(N, 0.0);
      ws.Dw[l].assign(N, 0.0);
      ws.Delta[l].assign(N, 0.0);
    }
    ws.Pn.assign(N, 0.0);
    ws.P.assign(N, 0.0);
    ws.Obst.assign(N, 0.0);
    ws.normals.assign(N, 0.0);
    return 0;
  });
}

// The run's constants: spots, strike, dates, the volatility matrix rows
// (s00, 0) and (s10, s11) and the drifts per period.
struct LrSetup {
  double S[2], K, T, r, dt, disc, s00, s10, s11, sig[2], drift[2];
};

LrSetup lr_setup(const Bs2dInputs &in, int n) {
  const Bs2dModelInputs &m = in.m;
  LrSetup u;
  u.S[0] = m.S1;
  u.S[1] = m.S2;
  u.K = in.K();
  u.T = in.T;
  u.r = m.r;
  u.dt = u.T / n;
  u.disc = std::exp(-u.r * u.dt);
  u.s00 = m.sigma1;
  u.s10 = m.rho * m.sigma2;
  u.s11 = m.sigma2 * std::sqrt(1.0 - m.rho * m.rho);
  u.sig[0] = u.s00;
  u.sig[1] = u.s11;
  u.drift[0] = (u.r - m.q1 - 0.5 * u.s00 * u.s00) * u.dt;
  u.drift[1] = (u.r - m.q2 - 0.5 * (u.s10 * u.s10 + u.s11 * u.s11)) * u.dt;
  return u;
}

// The Brownian bridge one date back, to date k: the Brownian values, the
// conditioning variables Z, the Malliavin weights' terms Dw and the prices X.
void bridge_back(Workspace &ws, const LrSetup &u, int k, long N, int gen) {
  const double dt = u.dt, tk = k * dt;
  const double ratio = static_cast<double>(k) / (k + 1);
  const double sd = std::sqrt(dt * ratio);
  std::vector<double> &g = ws.normals;
  for (int l = 0; l < 2; l++) {
    double *W = ws.W[l].data(), *Z = ws.Z[l].data(), *D = ws.Dw[l].data();
    kova_rand_normal_fill(g.data(), N, gen);
    for (long j = 0; j < N; j++) {
      const double w_old = W[j];
      W[j] = ratio * w_old + sd * g[j];
      Z[j] = u.S[l] * std::exp(u.sig[l] * W[j] + k * u.drift[l]);
      D[j] = u.sig[l] * dt * tk + dt * W[j] - (w_old - W[j]) * tk;
    }
  }
  for (long j = 0; j < N; j++) {
    ws.X[0][j] = ws.Z[0][j];
    ws.X[1][j] = u.S[1] * std::exp(u.s10 * ws.W[0][j] + u.s11 * ws.W[1][j] + k * u.drift[1]);
  }
}

// The premium of every path at date k (into P) from the next date's (Pn):
// the larger of the obstacle and the localised conditional expectation,
// with the deltas at the first date.
void premium_step(Workspace &ws, const LrSetup &u, const Bs2dInputs &in, int k, long N) {
  const Bs2dModelInputs &m = in.m;
  const double K = u.K, T = u.T, r = u.r, disc = u.disc, s00 = u.s00, s11 = u.s11;
  const double tk = k * u.dt;
  const double eta = 1.0 / std::sqrt(tk);
  const double c[2] = {1.0 / (s00 * u.dt * tk), 1.0 / (s11 * u.dt * tk)};
  const double tau = T - tk;
  const double *Z0 = ws.Z[0].data(), *Z1 = ws.Z[1].data();
  const double *D0 = ws.Dw[0].data(), *D1 = ws.Dw[1].data();
  const double *Pn = ws.Pn.data();
  double *P = ws.P.data();
  for (long i = 0; i < N; i++) {
    const double x0 = ws.X[0][i], x1 = ws.X[1][i];
    double E, e1, e2;
    PutMinAn({x0, x1, K, tau, r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho}, &E, &e1, &e2);
    const double obst = in.f(x0, x1) - E;
    ws.Obst[i] = obst;
    // Localised weights of every path for the evaluation point of path i.
    double A = 0.0, EP = 0.0;
    double B[2] = {0.0, 0.0}, C[2] = {0.0, 0.0}, Dd[2] = {0.0, 0.0};
    for (long j = 0; j < N; j++) {
      const Kernel k0 = kernel(Z0[j] - Z0[i], eta), k1 = kernel(Z1[j] - Z1[i], eta);
      const double q0 = c[0] * D0[j] / Z0[j], q1 = c[1] * D1[j] / Z1[j];
      const double f0 = k0.psi + k0.hm * q0, f1 = k1.psi + k1.hm * q1;
      const double F = f0 * f1;
      A += F;
      EP += F * Pn[j];
      if (k == 1) {
        // Derivative weights of each coordinate.
        const double g0 = -k0.psi * q0 - k0.hm * c[0] * (c[0] * D0[j] * D0[j] + D0[j] - tk / s00) /
                                             (Z0[j] * Z0[j]);
        const double g1 = -k1.psi * q1 - k1.hm * c[1] * (c[1] * D1[j] * D1[j] + D1[j] - tk / s11) /
                                             (Z1[j] * Z1[j]);
        B[0] += f1 * g0 * Pn[j];
        B[1] += f0 * g1 * Pn[j];
        C[0] += f0;
        C[1] += f1;
        Dd[0] += g0;
        Dd[1] += g1;
      }
    }
    const double cont = disc * EP / A;
    P[i] = obst > cont ? obst : cont;
    if (k == 1) {
      if (P[i] != obst) {
        for (int l = 0; l < 2; l++) ws.Delta[l][i] = disc * (B[l] * C[l] - EP * Dd[l]) / (A * C[l]);
      } else if (x0 < x1) {
        ws.Delta[0][i] = (K >= x0 ? -1.0 : 0.0) - e1;
        ws.Delta[1][i] = -e2;
      } else if (x1 < x0) {
        ws.Delta[1][i] = (K >= x1 ? -1.0 : 0.0) - e2;
        ws.Delta[0][i] = -e1;
      }
    }
  }
}

// The price, the deltas and the standard error from the first date's
// premiums over the European put on the minimum. 0 or COMPUTATION_FAILED
// after a message when the weights cancel out.
int write_results(const Workspace &ws, const LrSetup &u, const Bs2dInputs &in, long N,
                  PricingMethod *met) {
  const Bs2dModelInputs &m = in.m;
  const double disc = u.disc;
  double E0, e10, e20;
  PutMinAn({m.S1, m.S2, u.K, u.T, u.r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho}, &E0, &e10, &e20);
  double sum_p = 0.0, sum_d1 = 0.0, sum_d2 = 0.0, sum_pp = 0.0;
  for (long i = 0; i < N; i++) {
    sum_p += ws.Pn[i];
    sum_pp += ws.Pn[i] * ws.Pn[i];
    sum_d1 += ws.Delta[0][i];
    sum_d2 += ws.Delta[1][i];
  }
  // The early-exercise premium is never negative: a noisy negative estimate
  // (signed weights) is taken as no premium, so that the American price
  // never falls below the European one.
  const double exercise_now = in.f(m.S1, m.S2) - E0;
  double premium = disc * sum_p / N;
  // The spread of the paths' premiums, where their mean is the price's.
  double error = disc * sample_mean_error(sum_p, sum_pp, static_cast<double>(N));
  if (exercise_now > premium) {
    premium = exercise_now;
    error = 0.0;
  }
  if (premium < 0.0) {
    premium = 0.0;
    error = 0.0;
  }
  const double price = E0 + premium;
  const double d1 = sum_d1 / N + e10, d2 = sum_d2 / N + e20;
  // Weights that cancel out (a vanishing kernel sum) give no usable value.
  if (quorvel_finite({price, d1, d2}) != 0) {
    Fprintf(0,
            "%s: the Malliavin weights cancel out (a vanishing kernel sum); more iterations "
            "or exercise dates\n",
            kName);
    return COMPUTATION_FAILED;
  }
  kResultBs2dResPrice(met->Res) = price;
  kResultBs2dResDelta1(met->Res) = d1;
  kResultBs2dResDelta2(met->Res) = d2;
  kResultLr2dErrorPrice(met->Res) = error;
  return 0;
}

}  // namespace

int CALC_BS2D_STD2D_MC_LionsRegnier2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const int n = kNumberOfExerciseDates(met->Par);
  if (in.payoff->Compute != PutMin) return OPTION_IRRELEVANT_TO_THIS_METHOD;
  if (const int err = check_inputs(in, N, gen, n)) return err;
  Workspace ws;
  if (const int err = allocate(ws, N)) return err;
  const LrSetup u = lr_setup(in, n);

  // Maturity: the Brownian values, one coordinate after the other; the
  // premium there is 0.
  const double sqT = std::sqrt(u.T);
  for (int l = 0; l < 2; l++) {
    double *W = ws.W[l].data();
    kova_rand_normal_fill(W, N, gen);
    for (long j = 0; j < N; j++) W[j] *= sqT;
  }
  for (int k = n - 1; k >= 1; k--) {
    bridge_back(ws, u, k, N, gen);
    premium_step(ws, u, in, k, N);
    std::swap(ws.Pn, ws.P);
  }
  return write_results(ws, u, in, N, met);
}

static constexpr QuorvelAccepts BS2D_STD2D_MC_LionsRegnier2D_accepts =
    quorvel_accepts({"PutMinimumAmer"});

PricingMethod BS2D_STD2D_MC_LionsRegnier2D =
    quorvel_method("MC_LionsRegnier2d", kParams, CALC_BS2D_STD2D_MC_LionsRegnier2D, kResults,
                   quorvel_chk_accepts<BS2D_STD2D_MC_LionsRegnier2D_accepts>, CHK_mc,
                   quorvel_method_init<kParams>);
