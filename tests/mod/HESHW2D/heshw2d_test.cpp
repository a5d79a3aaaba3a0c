// Heston with two Hull-White rates: the model record and its two curve
// choices, the mixing check, and the Fourier-cosine method against Heston's
// formula (vanishing rate volatility), Black-Scholes (vanishing
// volatilities), parity and a curve file.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "common/paths.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESHW1D/heshw1d.h"
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"
#include "mod/HESHW2D/heshw2d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

std::string write_file(const char *name, const char *text) {
  const std::string path = testing::TempDir() + name;
  FILE *f = fopen(path.c_str(), "w");
  fputs(text, f);
  fclose(f);
  return path;
}

NumFunc_1 *payoff(Option &o) { return o.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1; }

// The model's values for a direct call of the pricing functions.
struct Inputs {
  double S = 100, T = 1, V0 = 0.1, theta = 0.1, yd = 0.04, yf = 0.03;
  double speeds[3] = {2.0, 1.0, 1.0};
  double sigmas[3] = {0.3, 0.2, 0.2};
  double rho[6] = {-0.5, -0.5, -0.5, 0.0, 0.0, 0.0};
  int rd_choice = 0, rf_choice = 0;
  const char *rd_path = nullptr, *rf_path = nullptr;
};

struct Vectors {
  KovaVect *k, *s, *r;
  explicit Vectors(const Inputs &in)
      : k(kova_vect_create_from_ptr(3, in.speeds)),
        s(kova_vect_create_from_ptr(3, in.sigmas)),
        r(kova_vect_create_from_ptr(6, in.rho)) {}
  ~Vectors() {
    kova_vect_free(&k);
    kova_vect_free(&s);
    kova_vect_free(&r);
  }
};

// The method inputs of in on the curves given, with the vectors of v.
Heshw2dMethodInputs method_inputs(const Inputs &in, const Vectors &v, int rd_choice,
                                  const char *rd_path, int rf_choice, const char *rf_path) {
  return {.rd_choice = rd_choice,
          .rd_path = rd_path,
          .rf_choice = rf_choice,
          .rf_path = rf_path,
          .S0 = in.S,
          .T = in.T,
          .V0 = in.V0,
          .y_d = in.yd,
          .y_f = in.yf,
          .theta = in.theta,
          .speeds = v.k,
          .sigmas = v.s,
          .correlations = v.r};
}
Heshw2dMethodInputs method_inputs(const Inputs &in, const Vectors &v) {
  return method_inputs(in, v, in.rd_choice, in.rd_path, in.rf_choice, in.rf_path);
}

int cosine(const Inputs &in, Option &o, int N, double *price) {
  Vectors v(in);
  return AP_FourierCosin_HesHw2d(payoff(o)->Compute == Call, payoff(o), method_inputs(in, v), N,
                                 price);
}

int fd(const Inputs &in, Option &o, int N, int M, double *price) {
  Vectors v(in);
  return Fd_HybridTree_HesHw2d(o.OptionParams[STD_EXERCISE].Vvalue.V_INT, payoff(o),
                               method_inputs(in, v), N, M, price);
}

struct McResult {
  double price = -1, inf = -1, sup = -1;
};
int mc(const Inputs &in, Option &o, int N, long n, McResult *r, int gen = 0) {
  Vectors v(in);
  return Mc_HybridTree_HesHw2d(payoff(o), method_inputs(in, v), {N, n, gen, 0.95}, &r->price,
                               &r->inf, &r->sup);
}

class Heshw2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(HESHW2D_model, {STD_family}), 0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer}) {
      payoff(*o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
    }
    reset_methods(HESHW2D_STD_methods, &STD_CallEuro);
  }
  void TearDown() override { free_quorvel_model(&HESHW2D_model); }
  static VAR *params() { return HESHW2D_model.ModelParams; }
};

void expect_vector(const VAR &v, std::initializer_list<double> want) {
  const KovaVect *x = v.Vvalue.V_VECT;
  ASSERT_NE(x, nullptr) << v.Vname;
  ASSERT_EQ(x->size, static_cast<int>(want.size())) << v.Vname;
  int i = 0;
  for (double w : want) EXPECT_EQ(x->array[i++], w) << v.Vname << " " << i;
}

// ---- The model record ------------------------------------------------------

TEST_F(Heshw2dTest, RecordDefaultsKeptValuesAndRestoredDefaults) {
  EXPECT_EQ(HESHW2D_model.nvar, HESHW2D_NVAR);
  auto check_defaults = [] {
    expect_vector(params()[HESHW2D_SPEEDS], {2.0, 1.0, 1.0});
    expect_vector(params()[HESHW2D_SIGMAS], {0.3, 0.2, 0.2});
    expect_vector(params()[HESHW2D_CORRELATIONS], {-0.5, -0.5, -0.5, 0.0, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(HESHW2D_GetYield_rd(params()), 0.04);
    EXPECT_DOUBLE_EQ(HESHW2D_GetYield_rf(params()), 0.03);
    const std::string path = std::string(quorvel_data_dir) + path_sep + "initialyield.dat";
    EXPECT_EQ(std::string(HESHW2D_GetCurve_rd(params())), path);
    EXPECT_EQ(std::string(HESHW2D_GetCurve_rf(params())), path);
    EXPECT_STREQ(lookup_quorvel_enum_par(&params()[HESHW2D_CURVE_RD], 0)->Vname, "Yield Value RD");
    EXPECT_STREQ(lookup_quorvel_enum_par(&params()[HESHW2D_CURVE_RF], 1)->Vname, "Yield Curve RF");
  };
  check_defaults();

  // A second call while initialised keeps what the user set; a vector
  // released meanwhile comes back filled.
  params()[HESHW2D_SIGMAS].Vvalue.V_VECT->array[0] = 0.7;
  lookup_quorvel_enum_par(&params()[HESHW2D_CURVE_RF], 0)->Vvalue.V_DOUBLE = 0.01;
  kova_vect_free(&params()[HESHW2D_CORRELATIONS].Vvalue.V_VECT);
  ASSERT_EQ(HESHW2D_model.Init(&HESHW2D_model), 0);
  EXPECT_EQ(params()[HESHW2D_SIGMAS].Vvalue.V_VECT->array[0], 0.7);
  EXPECT_DOUBLE_EQ(HESHW2D_GetYield_rf(params()), 0.01);
  expect_vector(params()[HESHW2D_CORRELATIONS], {0, 0, 0, 0, 0, 0});

  // After the end of a session every default returns.
  free_quorvel_model(&HESHW2D_model);
  ASSERT_EQ(HESHW2D_model.Init(&HESHW2D_model), 0);
  check_defaults();

  // The full initialisation of another model offering a flat or file curve
  // leaves this model's names and values alone, and the reverse.
  lookup_quorvel_enum_par(&params()[HESHW2D_CURVE_RD], 0)->Vvalue.V_DOUBLE = 0.02;
  HESHW1D_model.init = 0;
  ASSERT_EQ(HESHW1D_model.Init(&HESHW1D_model), 0);
  EXPECT_DOUBLE_EQ(HESHW2D_GetYield_rd(params()), 0.02);
  EXPECT_STREQ(lookup_quorvel_enum_par(&params()[HESHW2D_CURVE_RD], 0)->Vname, "Yield Value RD");
  HESHW2D_model.init = 0;
  ASSERT_EQ(HESHW2D_model.Init(&HESHW2D_model), 0);
  EXPECT_STREQ(
      lookup_quorvel_enum_par(&HESHW1D_model.ModelParams[HESHW1D_INITIAL_YIELD_CURVE], 0)->Vname,
      "Yield Value");
  free_quorvel_model(&HESHW1D_model);
}

TEST_F(Heshw2dTest, MixingCheckRefusesAMaturityNotAfterTheCurrentDate) {
  params()[HESHW2D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(HESHW2D_STD_ChkMix(&STD_CallEuro, &HESHW2D_model), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Current date greater than maturity!"),
            std::string::npos);
  params()[HESHW2D_CURRENT_DATE].Vvalue.V_DOUBLE = 0.5;
  EXPECT_EQ(HESHW2D_STD_ChkMix(&STD_CallEuro, &HESHW2D_model), 0);
}

// ---- The Fourier-cosine method ---------------------------------------------

TEST_F(Heshw2dTest, CosineRefusesUntreatedInputsWithoutWriting) {
  struct Case {
    int entry;  // into the correlation vector, or -1 for another change
    double value;
    int want;
  };
  const Case cases[] = {{HESHW2D_RHO_VD, 0.1, UNTREATED_CASE},
                        {HESHW2D_RHO_VF, -0.2, UNTREATED_CASE},
                        {HESHW2D_RHO_DF, 0.3, UNTREATED_CASE},
                        {-1, 0.0, UNTREATED_CASE}};
  for (const Case &c : cases) {
    Inputs in;
    if (c.entry >= 0) {
      in.rho[c.entry] = c.value;
    } else {
      in.sigmas[0] = 0.0;  // volatility of variance 0
    }
    double price = -7.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cosine(in, STD_PutEuro, 128, &price), c.want) << c.entry;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(price, -7.0);
  }
  double price = -7.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(cosine(Inputs{}, STD_PutEuro, 1, &price), STEP_NUMBER_TOO_SMALL);
  Inputs missing;
  missing.rd_choice = 1;
  missing.rd_path = "/nonexistent/curve.dat";
  EXPECT_EQ(cosine(missing, STD_PutEuro, 128, &price), UNABLE_TO_OPEN_FILE);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(price, -7.0);
}

// Vanishing rate volatilities and no spot-rate correlation: Heston's
// formula with rate y_d and dividend y_f, for calls and puts across strikes.
TEST_F(Heshw2dTest, CosineMatchesHestonWithoutRateVolatility) {
  Inputs in;
  in.sigmas[1] = in.sigmas[2] = 1e-8;
  in.rho[1] = in.rho[2] = 0.0;
  for (double K : {80.0, 100.0, 125.0}) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      payoff(*o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      double got = 0, want = 0, delta = 0;
      ASSERT_EQ(cosine(in, *o, 128, &got), 0);
      const bool call = o == &STD_CallEuro;
      ASSERT_EQ((call ? CFCallHeston : CFPutHeston)({.S = in.S,
                                                     .K = K,
                                                     .T = in.T,
                                                     .r = in.yd,
                                                     .divid = in.yf,
                                                     .v = in.V0,
                                                     .kappa = in.speeds[0],
                                                     .theta = in.theta,
                                                     .sigma = in.sigmas[0],
                                                     .rho = in.rho[0]},
                                                    &want, &delta),
                0);
      // Within Simpson's error on the constant term (about 3e-5 here).
      EXPECT_NEAR(got, want, 5e-5) << o->Name << " K=" << K;
    }
  }
}

// The range follows the spread of the log-moneyness: a low variance or a
// short maturity, whose density a fixed wide range resolves only with many
// more terms, is priced at the default 128 terms, and so is a strike deep
// in or out of the money.
TEST_F(Heshw2dTest, CosineRangeFollowsTheSpread) {
  Inputs in;
  in.sigmas[1] = in.sigmas[2] = 1e-8;
  in.rho[1] = in.rho[2] = 0.0;
  const struct {
    double V0, T, K;
  } cases[] = {{0.01, 0.25, 90}, {0.01, 0.25, 100}, {0.04, 0.25, 100},
               {0.04, 1.0, 100}, {0.1, 1.0, 10},    {0.1, 1.0, 400}};
  for (const auto &c : cases) {
    in.V0 = in.theta = c.V0;
    in.T = c.T;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      payoff(*o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = c.K;
      double got = 0, want = 0, delta = 0;
      ASSERT_EQ(cosine(in, *o, 128, &got), 0);
      const bool call = o == &STD_CallEuro;
      ASSERT_EQ((call ? CFCallHeston : CFPutHeston)({.S = in.S,
                                                     .K = c.K,
                                                     .T = in.T,
                                                     .r = in.yd,
                                                     .divid = in.yf,
                                                     .v = in.V0,
                                                     .kappa = in.speeds[0],
                                                     .theta = in.theta,
                                                     .sigma = in.sigmas[0],
                                                     .rho = in.rho[0]},
                                                    &want, &delta),
                0);
      EXPECT_NEAR(got, want, 5e-5) << o->Name << " V0=" << c.V0 << " T=" << c.T << " K=" << c.K;
    }
  }
}

// Small volatilities of the variance and the rates with theta = V0:
// Black-Scholes with rate y_d, dividend y_f and volatility sqrt(V0),
// whatever the spot-rate correlations.
TEST_F(Heshw2dTest, CosineApproachesBlackScholesForSmallVolatilities) {
  Inputs in;
  in.V0 = in.theta = 0.04;
  in.sigmas[0] = 1e-3;
  in.sigmas[1] = in.sigmas[2] = 1e-5;
  in.T = 2.0;
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    for (double K : {90.0, 110.0}) {
      payoff(*o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      double got = 0;
      ASSERT_EQ(cosine(in, *o, 128, &got), 0);
      const double want =
          kova_bs_call_put(o == &STD_CallEuro, in.S, K, in.T, in.yd, in.yf, std::sqrt(in.V0));
      EXPECT_NEAR(got, want, 2e-3) << o->Name << " K=" << K;
    }
  }
}

// With stochastic rates: put-call parity on the curves (the foreign rate,
// fitted to its curve under the domestic measure and correlated with the
// spot, moves the forward by exp(-rho_Sf eta_f int E(s) B_f(s, T) ds), in the
// approximation E(s) of E[sqrt(V_s)]), the price rising with the rate
// volatilities, and a curve file priced like the flat curve it holds.
TEST_F(Heshw2dTest, CosineParityRatesAndCurveFile) {
  Inputs in;
  double call = 0, put = 0;
  ASSERT_EQ(cosine(in, STD_CallEuro, 128, &call), 0);
  ASSERT_EQ(cosine(in, STD_PutEuro, 128, &put), 0);
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(in.V0, 2.0, in.theta, 0.3);
  const double shift = 0.5 * 0.2 * sqrt_variance_rate_integral(E, 1.0, in.T);
  EXPECT_NEAR(call - put, in.S * std::exp(-in.yf + shift) - 100.0 * std::exp(-in.yd), 1e-10);
  Inputs uncorrelated = in;
  uncorrelated.rho[HESHW2D_RHO_SF] = 0.0;
  double call0 = 0, put0 = 0;
  ASSERT_EQ(cosine(uncorrelated, STD_CallEuro, 128, &call0), 0);
  ASSERT_EQ(cosine(uncorrelated, STD_PutEuro, 128, &put0), 0);
  EXPECT_NEAR(call0 - put0, in.S * std::exp(-in.yf) - 100.0 * std::exp(-in.yd), 1e-10);
  // The series has converged for the put at 128 terms.
  double put256 = 0;
  ASSERT_EQ(cosine(in, STD_PutEuro, 256, &put256), 0);
  EXPECT_NEAR(put, put256, 1e-5);
  // Uncorrelated rates only widen the forward's law: the put is dearer.
  Inputs calm = in;
  calm.rho[1] = calm.rho[2] = 0.0;
  Inputs wild = calm;
  calm.sigmas[1] = calm.sigmas[2] = 1e-8;
  double p_calm = 0, p_wild = 0;
  ASSERT_EQ(cosine(calm, STD_PutEuro, 128, &p_calm), 0);
  ASSERT_EQ(cosine(wild, STD_PutEuro, 128, &p_wild), 0);
  EXPECT_GT(p_wild, p_calm + 0.1);
  // Files holding exp(-0.04 t) and exp(-0.03 t) at the maturity's neighbours.
  char text[200];
  snprintf(text, sizeof text, "1 t=0\n%.12f t=0.5\n%.12f t=1\n%.12f t=2\n", std::exp(-0.02),
           std::exp(-0.04), std::exp(-0.08));
  const std::string rd = write_file("heshw2d_rd.dat", text);
  snprintf(text, sizeof text, "1 t=0\n%.12f t=0.5\n%.12f t=1\n%.12f t=2\n", std::exp(-0.015),
           std::exp(-0.03), std::exp(-0.06));
  const std::string rf = write_file("heshw2d_rf.dat", text);
  Inputs files = in;
  files.rd_choice = files.rf_choice = 1;
  files.rd_path = rd.c_str();
  files.rf_path = rf.c_str();
  files.yd = files.yf = 0.5;  // not used with the files
  double from_files = 0;
  ASSERT_EQ(cosine(files, STD_PutEuro, 128, &from_files), 0);
  EXPECT_NEAR(from_files, put, 1e-9);
}

// ---- The hybrid trees --------------------------------------------------------

// Correlations the trees do not treat are refused by both tree methods
// before anything is written.
TEST_F(Heshw2dTest, TreesRefuseUntreatedCorrelations) {
  const struct {
    int entry;
    double value;
  } cases[] = {{HESHW2D_RHO_VD, 0.1},
               {HESHW2D_RHO_VF, 0.1},
               {HESHW2D_RHO_DF, -0.1},
               {HESHW2D_RHO_SV, -0.6}};  // 0.36 + 0.25 + 0.25 + ... with rho_Sd = rho_Sf
  for (const auto &c : cases) {
    Inputs in;
    in.rho[c.entry] = c.value;
    if (c.entry == HESHW2D_RHO_SV) in.rho[1] = in.rho[2] = -0.6;  // 1.08 >= 1
    double price = -7;
    McResult r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(fd(in, STD_PutEuro, 4, 10, &price), UNTREATED_CASE) << c.entry;
    EXPECT_EQ(mc(in, STD_PutEuro, 4, 10, &r), UNTREATED_CASE) << c.entry;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(price, -7);
    EXPECT_EQ(r.price, -1);
  }
}

// With flat curves each fitted rate tree reprices its own curve at every
// step, and the foreign tree keeps its own speed's successors.
TEST_F(Heshw2dTest, EachRateTreeRepricesItsOwnCurve) {
  Inputs in;
  in.speeds[2] = 3.0;
  in.T = 2.0;
  Vectors v(in);
  Heshw2dFactors f;
  Heshw2dTrees t;
  const int N = 25;
  ASSERT_EQ(
      heshw2d_hybrid_trees("test", method_inputs(in, v, 0, nullptr, 0, nullptr), N, 0, &f, &t), 0);
  const double dt = in.T / N;
  for (int n = 0; n < N; n++) {
    double dom = 0, fgn = 0;
    for (int i = 0; i <= n; i++) {
      dom += t.dom.Q[HybridTree::at(n, i)] * t.dom.discount[HybridTree::at(n, i)];
      fgn += t.fgn.Q[HybridTree::at(n, i)] * t.fgn.discount[HybridTree::at(n, i)];
    }
    EXPECT_NEAR(dom, std::exp(-0.04 * (n + 1) * dt), 1e-13) << n;
    EXPECT_NEAR(fgn, std::exp(-0.03 * (n + 1) * dt), 1e-13) << n;
  }
  // A node far up in the foreign tree reverts faster than in the domestic.
  EXPECT_LT(t.fgn.pu_y[HybridTree::at(N - 1, N - 1)], t.dom.pu_y[HybridTree::at(N - 1, N - 1)]);
}

// Curve files: each tree fits its own file; a flat choice opens nothing,
// even when its path names no file.
TEST_F(Heshw2dTest, EachRateTreeFitsItsOwnCurveFile) {
  const std::string rd = write_file("heshw2d_tree_rd.dat", "1 t=0\n0.97 t=1\n0.93 t=2\n");
  const std::string rf = write_file("heshw2d_tree_rf.dat", "1 t=0\n0.99 t=1\n0.96 t=2\n");
  Inputs in;
  in.T = 2.0;
  Vectors v(in);
  Heshw2dFactors f;
  Heshw2dTrees t;
  const int N = 8;
  ASSERT_EQ(heshw2d_hybrid_trees("test", method_inputs(in, v, 1, rd.c_str(), 1, rf.c_str()), N, 0,
                                 &f, &t),
            0);
  double dom = 0, fgn = 0;
  for (int i = 0; i < N; i++) {
    dom += t.dom.Q[HybridTree::at(N - 1, i)] * t.dom.discount[HybridTree::at(N - 1, i)];
    fgn += t.fgn.Q[HybridTree::at(N - 1, i)] * t.fgn.discount[HybridTree::at(N - 1, i)];
  }
  EXPECT_NEAR(dom, 0.93, 1e-13);
  EXPECT_NEAR(fgn, 0.96, 1e-13);
  Heshw2dTrees flat;
  ASSERT_EQ(
      heshw2d_hybrid_trees("test", method_inputs(in, v, 1, rd.c_str(), 0, "/nonexistent/curve.dat"),
                           N, 0, &f, &flat),
      0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      heshw2d_hybrid_trees("test", method_inputs(in, v, 0, nullptr, 1, "/nonexistent/curve.dat"), N,
                           0, &f, &flat),
      UNABLE_TO_OPEN_FILE);
  testing::internal::GetCapturedStdout();
}

// Small volatilities with theta = V0: the tree methods approach
// Black-Scholes with rate y_d, dividend y_f and volatility sqrt(V0). The
// finite differences are first order in the time step (implicit steps on a
// kinked payoff, a grid sized for a volatility of 0.5): doubling the steps
// shrinks the error, which is 0.12 at 16 x 80 (0.085 at 20 x 100).
TEST_F(Heshw2dTest, TreesApproachBlackScholesForSmallVolatilities) {
  Inputs in;
  in.V0 = in.theta = 0.04;
  in.sigmas[0] = 1e-3;
  in.sigmas[1] = in.sigmas[2] = 1e-5;
  const double put = kova_bs_call_put(0, in.S, 100.0, in.T, in.yd, in.yf, 0.2);
  double coarse = 0, fine = 0;
  ASSERT_EQ(fd(in, STD_PutEuro, 8, 80, &coarse), 0);
  ASSERT_EQ(fd(in, STD_PutEuro, 16, 80, &fine), 0);
  EXPECT_LT(std::fabs(fine - put), std::fabs(coarse - put)) << coarse << " " << fine;
  EXPECT_NEAR(fine, put, 0.15);
  McResult r;
  ASSERT_EQ(mc(in, STD_PutEuro, 20, 20000, &r), 0);
  EXPECT_NEAR(r.price, put, 1.5 * (r.sup - r.inf));
}

// With stochastic rates correlated with the spot, the three methods price
// one model: the foreign rate fitted to its curve under the domestic
// measure, with no drift from its correlation with the spot. They agree on
// the European put with and without that correlation; the American put is
// worth at least as much, and the Monte Carlo interval is symmetric around
// its price with the 95 % quantile.
TEST_F(Heshw2dTest, ThreeMethodsAgreeWithCorrelatedRates) {
  for (double rho_sf : {-0.5, 0.0}) {
    SCOPED_TRACE(rho_sf);
    Inputs in;
    in.rho[HESHW2D_RHO_SF] = rho_sf;
    double cos = 0, p_fd = 0;
    ASSERT_EQ(cosine(in, STD_PutEuro, 128, &cos), 0);
    ASSERT_EQ(fd(in, STD_PutEuro, 16, 60, &p_fd), 0);
    McResult r;
    ASSERT_EQ(mc(in, STD_PutEuro, 30, 20000, &r), 0);
    // The finite differences on this coarse grid lie about 0.1 below.
    EXPECT_NEAR(p_fd, cos, 0.2);
    EXPECT_NEAR(r.price, cos, 0.5 * (r.sup - r.inf));
  }
  Inputs in;
  double p_fd = 0, am = 0;
  ASSERT_EQ(fd(in, STD_PutEuro, 16, 60, &p_fd), 0);
  ASSERT_EQ(fd(in, STD_PutAmer, 16, 60, &am), 0);
  EXPECT_GE(am, p_fd);
  McResult r;
  ASSERT_EQ(mc(in, STD_PutEuro, 30, 20000, &r), 0);
  EXPECT_NEAR(r.sup - r.price, r.price - r.inf, 1e-12);
  // The same generator and settings give the same results.
  McResult again;
  ASSERT_EQ(mc(in, STD_PutEuro, 30, 20000, &again), 0);
  EXPECT_EQ(again.price, r.price);
  EXPECT_EQ(again.sup, r.sup);
}

// At the model's defaults a simulation of the model's equations (Euler
// steps of 1/400 year for the log-spot and the variance, exact
// Ornstein-Uhlenbeck steps for the rate factors, the shifts fitted to the
// flat curves in closed form, 3 x 10^6 paths) gives the call 13.8375 +-
// 0.0131 and the put 11.7615 +- 0.0090. The characteristic function's
// approximation of E[sqrt(V_s)] keeps the Fourier method within 0.3 % of
// both.
TEST_F(Heshw2dTest, CosineAgainstASimulationAtTheDefaults) {
  Inputs in;
  double call = 0, put = 0;
  ASSERT_EQ(cosine(in, STD_CallEuro, 128, &call), 0);
  ASSERT_EQ(cosine(in, STD_PutEuro, 128, &put), 0);
  EXPECT_NEAR(call, 13.8375, 0.003 * 13.8375);
  EXPECT_NEAR(put, 11.7615, 0.003 * 11.7615);
}

TEST_F(Heshw2dTest, RecordsPriceThroughTheCatalogue) {
  PricingMethod &cos = HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D;
  EXPECT_EQ(par_value<int>(cos, "Number of integration steps (power of 2)"), 128);
  ASSERT_EQ(cos.Compute(STD_PutEuro.OptionParams, params(), &cos), 0);
  double direct = 0;
  ASSERT_EQ(cosine(Inputs{}, STD_PutEuro, 128, &direct), 0);
  EXPECT_EQ(res_value<double>(cos, "Price"), direct);
  EXPECT_EQ(cos.ChkOpt(&STD_PutAmer, &HESHW2D_model), 1);
  EXPECT_EQ(cos.ChkOpt(&STD_CallEuro, &HESHW2D_model), 0);
  EXPECT_EQ(HESHW2D_STD_FD_HybridTree.ChkOpt(&STD_PutAmer, &HESHW2D_model), 0);
  EXPECT_EQ(HESHW2D_STD_MC_HybridTree.ChkOpt(&STD_CallAmer, &HESHW2D_model), 1);
  EXPECT_EQ(par_value<int>(HESHW2D_STD_MC_HybridTree, "N steps time"), 300);
  EXPECT_EQ(par_value<int>(HESHW2D_STD_FD_HybridTree, "N steps space"), 100);
}

}  // namespace
