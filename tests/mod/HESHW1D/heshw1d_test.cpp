// Heston with Hull-White rates: the model record and its own curve choice,
// the curve file read from a point at t = 0, and the two hybrid-tree methods
// against Heston's formula (vanishing rate volatility), the Gaussian-rates
// Black-Scholes formula (vanishing volatility of variance), parity, each
// other and their own statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/hybrid_rate_tree.h"
#include "common/paths.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "mod/BSHW1D/bshw1d.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"
#include "mod/HESHW1D/heshw1d.h"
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
  double S = 100, T = 1, q = 0.03, y = 0.04, kr = 1.0, sr = 0.2, V0 = 0.1, kV = 2.0, thV = 0.1,
         sV = 0.3, rSr = -0.5, rSV = -0.5, rrV = 0.0;
  int curve = 0;
  const char *path = nullptr;
};

// The model record of the values in.
Heshw1dModelInputs model(const Inputs &in) {
  Heshw1dModelInputs m{};
  m.S = in.S;
  m.q = in.q;
  m.curve_key = in.curve;
  m.y = in.y;
  m.curve_path = in.path;
  m.kappa_r = in.kr;
  m.sigma_r = in.sr;
  m.V0 = in.V0;
  m.kappa_V = in.kV;
  m.theta_V = in.thV;
  m.sigma_V = in.sV;
  m.rho_Sr = in.rSr;
  m.rho_SV = in.rSV;
  m.rho_rV = in.rrV;
  return m;
}

int fd(const Inputs &in, Option &o, int N, int M, double *price) {
  return Fd_HybridTree_HesHw(o.OptionParams[STD_EXERCISE].Vvalue.V_INT, payoff(o), model(in), in.T,
                             N, M, price);
}

struct McResult {
  double price = -1, inf = -1, sup = -1;
};
int mc(const Inputs &in, Option &o, int N, long n, McResult *r, int gen = 0) {
  return Mc_HybridTree_HesHw(payoff(o), model(in), in.T, {N, n, gen, 0.95}, &r->price, &r->inf,
                             &r->sup);
}

struct CosResult {
  double price = -1, delta = -1;
};
int cosine(const Inputs &in, Option &o, int N, CosResult *r) {
  return AP_FourierCosine_HesHW(o.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Compute == Call,
                                payoff(o), model(in), in.T, N, &r->price, &r->delta);
}

struct FdResult {
  double price = -1, delta = -1;
};
int hout(const Inputs &in, Option &o, int N, int NS, int NV, int Nr, FdResult *r) {
  return Fd_Hout_HesHw(o.OptionParams[STD_EXERCISE].Vvalue.V_INT, payoff(o), model(in), in.T,
                       {.N = N, .NS = NS, .NV = NV, .Nr = Nr}, &r->price, &r->delta);
}

// European option with Black-Scholes equity and Hull-White rates on a flat
// curve y: Black-Scholes with the variance of log S_T under the T-forward
// measure, sigma^2 T + 2 rho sigma sigma_r int B + sigma_r^2 int B^2,
// B(t) = (1 - exp(-a (T - t)))/a.
double gaussian_rates_price(bool call, double S, double K, double T, double q, double sigma,
                            double y, double a, double sr, double rho) {
  const double e1 = std::exp(-a * T), e2 = std::exp(-2 * a * T);
  const double I1 = (T - (1 - e1) / a) / a;
  const double I2 = (T - 2 * (1 - e1) / a + (1 - e2) / (2 * a)) / (a * a);
  const double V = sigma * sigma * T + 2 * rho * sigma * sr * I1 + sr * sr * I2;
  return kova_bs_call_put(call ? 1 : 0, S, K, T, y, q, std::sqrt(V / T));
}

// The finite differences are first order in the time step and second order
// in the space step (with a grid sized for a volatility of 0.5, coarse for
// these options): doubling both at least halves the error, which ends within
// 0.06 at 40 x 160 (0.04 at 50 x 200, 0.01 at 200 x 400 for the Heston call).
void expect_converges(const Inputs &in, Option &o, double ref) {
  double coarse = 0, fine = 0;
  ASSERT_EQ(fd(in, o, 20, 80, &coarse), 0);
  ASSERT_EQ(fd(in, o, 40, 160, &fine), 0);
  EXPECT_LT(std::fabs(fine - ref), 0.5 * std::fabs(coarse - ref)) << coarse << " " << fine;
  EXPECT_NEAR(fine, ref, 0.06) << ref;
}

class Heshw1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(HESHW1D_model, {STD_family}), 0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer}) {
      payoff(*o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
    }
    reset_methods(HESHW1D_STD_methods, &STD_CallEuro);
  }
  void TearDown() override { free_quorvel_model(&HESHW1D_model); }
  static VAR *params() { return HESHW1D_model.ModelParams; }
};

// ---- The model record ------------------------------------------------------

TEST_F(Heshw1dTest, RecordDefaultsAndCurveChoice) {
  EXPECT_EQ(HESHW1D_model.nvar, HESHW1D_NVAR);
  const Heshw1dModelInputs in = heshw1d_model_inputs(params());
  EXPECT_EQ(in.curve_key, HESHW1D_FLAT_CURVE);
  EXPECT_DOUBLE_EQ(in.y, 0.04);
  EXPECT_DOUBLE_EQ(in.q, 0.03);
  EXPECT_DOUBLE_EQ(in.rho_Sr, -0.5);
  EXPECT_DOUBLE_EQ(in.rho_rV, 0.0);
  EXPECT_EQ(params()[HESHW1D_CURRENT_VARIANCE].Vtype, QUORVEL_NONNEGTYPE);
  const std::string path = HESHW1D_GetCurve(params());
  EXPECT_EQ(path, std::string(quorvel_data_dir) + path_sep + "initialyield.dat");

  // A second call while initialised keeps what the user set.
  lookup_quorvel_enum_par(&params()[HESHW1D_INITIAL_YIELD_CURVE], HESHW1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE = 0.05;
  ASSERT_EQ(HESHW1D_model.Init(&HESHW1D_model), 0);
  EXPECT_DOUBLE_EQ(HESHW1D_GetYield(params()), 0.05);

  // Another model offering the same choice keeps its own yield through this
  // model's full initialisation, and this one keeps its own through the other's.
  BSHW1D_model.init = 0;
  ASSERT_EQ(BSHW1D_model.Init(&BSHW1D_model), 0);
  lookup_quorvel_enum_par(&BSHW1D_model.ModelParams[BSHW1D_INITIAL_YIELD_CURVE], 0)
      ->Vvalue.V_DOUBLE = 0.07;
  HESHW1D_model.init = 0;
  ASSERT_EQ(HESHW1D_model.Init(&HESHW1D_model), 0);
  EXPECT_DOUBLE_EQ(HESHW1D_GetYield(params()), 0.04);
  EXPECT_DOUBLE_EQ(BSHW1D_GetYield(BSHW1D_model.ModelParams), 0.07);
  lookup_quorvel_enum_par(&params()[HESHW1D_INITIAL_YIELD_CURVE], HESHW1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE = 0.06;
  BSHW1D_model.init = 0;
  ASSERT_EQ(BSHW1D_model.Init(&BSHW1D_model), 0);
  EXPECT_DOUBLE_EQ(HESHW1D_GetYield(params()), 0.06);
  free_quorvel_model(&BSHW1D_model);
}

TEST_F(Heshw1dTest, MixingCheckRefusesAMaturityNotAfterTheCurrentDate) {
  params()[HESHW1D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(HESHW1D_STD_ChkMix(&STD_CallEuro, &HESHW1D_model), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Current date greater than maturity!"),
            std::string::npos);
  params()[HESHW1D_CURRENT_DATE].Vvalue.V_DOUBLE = 0.5;
  EXPECT_EQ(HESHW1D_STD_ChkMix(&STD_CallEuro, &HESHW1D_model), 0);
}

// ---- The curve file from a point at t = 0 ----------------------------------

// Grid 0, 0.5, ..., 3.5 on the points (0, 1), (1, 0.96), (2, 0.92), (3, 0.87):
// piecewise linear through every point, each maturity taking its own price,
// and past the last maturity the line through the last two points.
TEST(Heshw1dCurve, FileFromTimeZeroIsPiecewiseLinearThroughAllPoints) {
  const std::string path = write_file("heshw1d_curve.dat", "1 t=0\n0.96 t=1\n0.92 t=2\n0.87 t=3\n");
  std::vector<double> Pc;
  testing::internal::CaptureStdout();
  ASSERT_EQ(read_initial_yield(1, 0.04, path.c_str(), 3.5, 0.5, 6, &Pc), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("time bigger than the last time value"),
            std::string::npos);
  const double expected[] = {1.0, 0.98, 0.96, 0.94, 0.92, 0.895, 0.87, 0.845};
  ASSERT_EQ(Pc.size(), 8u);
  for (int k = 0; k < 8; k++) EXPECT_NEAR(Pc[k], expected[k], 1e-15) << k;
}

// ---- Refused inputs ----------------------------------------------------------

TEST_F(Heshw1dTest, RefusedInputsWriteNoResult) {
  const std::string missing = testing::TempDir() + "heshw1d_no_such_curve.dat";
  const struct {
    const char *what;
    double rSr, rSV, rrV, sV;
    int curve, N, M;
    long n;
    int status;
  } cases[] = {
      {"rho r V not 0", -0.5, -0.5, 0.1, 0.3, 0, 4, 10, 10, UNTREATED_CASE},
      {"rho S r^2 + rho S V^2 = 1", 0.6, 0.8, 0.0, 0.3, 0, 4, 10, 10, UNTREATED_CASE},
      {"rho S r^2 + rho S V^2 > 1", -0.9, 0.9, 0.0, 0.3, 0, 4, 10, 10, UNTREATED_CASE},
      {"no volatility of variance", -0.5, -0.5, 0.0, 0.0, 0, 4, 10, 10, UNTREATED_CASE},
      {"no time step", -0.5, -0.5, 0.0, 0.3, 0, 0, 10, 10, STEP_NUMBER_TOO_SMALL},
      {"missing curve file", -0.5, -0.5, 0.0, 0.3, 1, 4, 10, 10, UNABLE_TO_OPEN_FILE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Inputs in;
    in.rSr = c.rSr;
    in.rSV = c.rSV;
    in.rrV = c.rrV;
    in.sV = c.sV;
    in.curve = c.curve;
    in.path = missing.c_str();
    double price = -1;
    McResult r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(fd(in, STD_PutAmer, c.N, c.M, &price), c.status);
    EXPECT_EQ(mc(in, STD_PutEuro, c.N, c.n, &r), c.status);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(price, -1);
    EXPECT_EQ(r.price, -1);
    EXPECT_EQ(r.inf, -1);
    EXPECT_EQ(r.sup, -1);
  }
  // Sizes of the methods' own.
  Inputs in;
  double price = -1;
  McResult r;
  testing::internal::CaptureStdout();
  EXPECT_EQ(fd(in, STD_PutEuro, 4, 1, &price), STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(mc(in, STD_PutEuro, 4, 1, &r), STEP_NUMBER_TOO_SMALL);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(price, -1);
  EXPECT_EQ(r.price, -1);
}

// A long-run variance far above the initial one: the variance grid reaches
// ten times the larger of the two, so the alternating-direction prices stay
// on Heston's formula (no rate volatility); where the mean variance over the
// maturity outgrows the spot grid the method refuses rather than price.
TEST_F(Heshw1dTest, HoutHoldsALongRunVarianceAboveTheInitialOneOrRefuses) {
  Inputs in;
  in.sr = 0.0;
  in.rSr = 0.0;
  for (double theta : {0.5, 2.0}) {
    SCOPED_TRACE(theta);
    in.thV = theta;
    double ref = 0, delta = 0;
    ASSERT_EQ(CFCallHeston({.S = in.S,
                            .K = 100.0,
                            .T = in.T,
                            .r = in.y,
                            .divid = in.q,
                            .v = in.V0,
                            .kappa = in.kV,
                            .theta = in.thV,
                            .sigma = in.sV,
                            .rho = in.rSV},
                           &ref, &delta),
              0);
    FdResult r;
    // The wider law asks more time steps than the default (at least 118 at
    // a long-run variance of 0.5, by the size rule).
    ASSERT_EQ(hout(in, STD_CallEuro, 200, 50, 10, 6, &r), 0);
    EXPECT_NEAR(r.price, ref, 0.01 * ref);
  }
  for (double theta : {4.0, 1e12}) {
    SCOPED_TRACE(theta);
    in.thV = theta;
    FdResult r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(hout(in, STD_CallEuro, 100, 50, 10, 6, &r), UNTREATED_CASE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("it must be at most 2"),
              std::string::npos);
    EXPECT_EQ(r.price, -1);
  }
}

// ---- Prices ------------------------------------------------------------------

// With no rate volatility the short rate is the flat yield and "Rho S r"
// takes no part: both methods approach Heston's formula at the rate y.
TEST_F(Heshw1dTest, VanishingRateVolatilityGivesHestonsFormula) {
  Inputs in;
  in.sr = 0.0;
  in.rSr = 0.0;
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    SCOPED_TRACE(o->Name);
    const bool call = o == &STD_CallEuro;
    double ref = 0, delta = 0;
    ASSERT_EQ((call ? CFCallHeston : CFPutHeston)({.S = in.S,
                                                   .K = 100.0,
                                                   .T = in.T,
                                                   .r = in.y,
                                                   .divid = in.q,
                                                   .v = in.V0,
                                                   .kappa = in.kV,
                                                   .theta = in.thV,
                                                   .sigma = in.sV,
                                                   .rho = in.rSV},
                                                  &ref, &delta),
              0);
    expect_converges(in, *o, ref);
    McResult r;
    ASSERT_EQ(mc(in, *o, 50, 20000, &r), 0);
    EXPECT_NEAR(r.price, ref, 1.2 * (r.sup - r.price) + 0.02) << ref;
  }
}

// With a vanishing volatility of variance (V0 = theta) the equity is
// Black-Scholes with volatility sqrt(V0), and the rate's correlated part is
// checked against the closed form under Gaussian rates, for both signs of
// "Rho S r".
TEST_F(Heshw1dTest, VanishingVolOfVarianceGivesGaussianRatesFormula) {
  for (double rho : {-0.5, 0.5}) {
    // The put with one sign, the call with the other (parity is checked
    // elsewhere).
    Option *o = rho < 0 ? &STD_PutEuro : &STD_CallEuro;
    Inputs in;
    in.V0 = in.thV = 0.04;
    in.sV = 1e-3;
    in.rSV = 0.0;
    in.rSr = rho;
    in.sr = 0.05;
    SCOPED_TRACE(o->Name);
    const double ref = gaussian_rates_price(o == &STD_CallEuro, in.S, 100.0, in.T, in.q, 0.2, in.y,
                                            in.kr, in.sr, rho);
    expect_converges(in, *o, ref);
  }
}

// At the model's defaults: European parity under stochastic rates
// (C - P = S exp(-q T) - K P(0, T)), the American put above the European
// one, and the Monte Carlo interval around the finite-difference price.
TEST_F(Heshw1dTest, ParityEarlyExerciseAndMonteCarloAgreement) {
  Inputs in;
  double call = 0, put = 0, amer = 0;
  ASSERT_EQ(fd(in, STD_CallEuro, 40, 100, &call), 0);
  ASSERT_EQ(fd(in, STD_PutEuro, 40, 100, &put), 0);
  ASSERT_EQ(fd(in, STD_PutAmer, 40, 100, &amer), 0);
  EXPECT_NEAR(call - put, in.S * std::exp(-in.q * in.T) - 100.0 * std::exp(-in.y * in.T), 0.02);
  EXPECT_GT(amer, put + 0.05);
  double camer = 0;
  ASSERT_EQ(fd(in, STD_CallAmer, 40, 100, &camer), 0);
  EXPECT_GE(camer, call - 1e-12);

  McResult r;
  ASSERT_EQ(mc(in, STD_PutEuro, 40, 20000, &r), 0);
  EXPECT_NEAR(r.price, put, 1.2 * (r.sup - r.price) + 0.02);

  // The cosine expansion, whose spot-rate correlation term is approximate,
  // agrees with the tree within the tree's discretisation error.
  CosResult cc, cp;
  ASSERT_EQ(cosine(in, STD_CallEuro, 128, &cc), 0);
  ASSERT_EQ(cosine(in, STD_PutEuro, 128, &cp), 0);
  EXPECT_NEAR(cc.price, call, 0.06);
  EXPECT_NEAR(cp.price, put, 0.06);

  // So do the alternating-direction finite differences, European and
  // American.
  FdResult h, ha;
  ASSERT_EQ(hout(in, STD_PutEuro, 20, 40, 8, 16, &h), 0);
  ASSERT_EQ(hout(in, STD_PutAmer, 20, 40, 8, 16, &ha), 0);
  EXPECT_NEAR(h.price, put, 0.1);
  EXPECT_NEAR(ha.price, amer, 0.1);
}

// The same key gives the same numbers; the interval holds the price and
// halves (roughly) as the path count is multiplied by four.
TEST_F(Heshw1dTest, MonteCarloIsReproducibleAndItsIntervalShrinks) {
  Inputs in;
  McResult a, b, c;
  ASSERT_EQ(mc(in, STD_CallEuro, 20, 4000, &a), 0);
  ASSERT_EQ(mc(in, STD_CallEuro, 20, 4000, &b), 0);
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.inf, b.inf);
  EXPECT_EQ(a.sup, b.sup);
  EXPECT_LT(a.inf, a.price);
  EXPECT_LT(a.price, a.sup);
  EXPECT_NEAR(a.sup - a.price, a.price - a.inf, 1e-12);
  ASSERT_EQ(mc(in, STD_CallEuro, 20, 16000, &c), 0);
  EXPECT_NEAR((a.sup - a.inf) / (c.sup - c.inf), 2.0, 0.2);
}

// A curve file ending before the maturity: the message, then a price from
// the extrapolated curve. On a curve of a flat 4 % yield at its points, the
// price is near the flat-curve price.
TEST_F(Heshw1dTest, CurveFileShorterThanTheMaturityStillPrices) {
  char text[200];
  snprintf(text, sizeof text, "1 t=0\n%.12f t=0.5\n%.12f t=1\n", std::exp(-0.02), std::exp(-0.04));
  const std::string path = write_file("heshw1d_short.dat", text);
  Inputs in;
  in.T = 1.2;
  double flat = 0, file = 0;
  ASSERT_EQ(fd(in, STD_PutEuro, 24, 60, &flat), 0);
  in.curve = 1;
  in.path = path.c_str();
  testing::internal::CaptureStdout();
  ASSERT_EQ(fd(in, STD_PutEuro, 24, 60, &file), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("time bigger than the last time value"),
            std::string::npos);
  EXPECT_NEAR(file, flat, 0.01);
}

// The compute functions read the model and the option through the records.
TEST_F(Heshw1dTest, RecordsPriceThroughTheCatalogue) {
  par_value<int>(HESHW1D_STD_FD_HybridTree, "N steps time") = 20;
  par_value<int>(HESHW1D_STD_FD_HybridTree, "N steps space") = 60;
  ASSERT_EQ(HESHW1D_STD_FD_HybridTree.Compute(STD_PutEuro.OptionParams, params(),
                                              &HESHW1D_STD_FD_HybridTree),
            0);
  double direct = 0;
  ASSERT_EQ(fd(Inputs{}, STD_PutEuro, 20, 60, &direct), 0);
  EXPECT_EQ(res_value<double>(HESHW1D_STD_FD_HybridTree, "Price"), direct);
  EXPECT_EQ(HESHW1D_STD_MC_HybridTree.ChkOpt(&STD_PutAmer, &HESHW1D_model), 1);
  EXPECT_EQ(HESHW1D_STD_MC_HybridTree.ChkOpt(&STD_PutEuro, &HESHW1D_model), 0);
  EXPECT_EQ(HESHW1D_STD_FD_HybridTree.ChkOpt(&STD_CallAmer, &HESHW1D_model), 0);

  PricingMethod &cos = HESHW1D_STD_AP_FOURIERCOSINE_HESHW1D;
  EXPECT_EQ(par_value<int>(cos, "Number of integration steps (power of 2)"), 128);
  ASSERT_EQ(cos.Compute(STD_CallEuro.OptionParams, params(), &cos), 0);
  CosResult r;
  ASSERT_EQ(cosine(Inputs{}, STD_CallEuro, 128, &r), 0);
  EXPECT_EQ(res_value<double>(cos, "Price"), r.price);
  EXPECT_EQ(res_value<double>(cos, "Delta"), r.delta);
  EXPECT_EQ(cos.ChkOpt(&STD_PutAmer, &HESHW1D_model), 1);
  EXPECT_EQ(cos.ChkOpt(&STD_PutEuro, &HESHW1D_model), 0);
}

// ---- The Fourier-cosine expansion --------------------------------------------

// Parity, call - put = S exp(-q T) - K P(0, T), holds to the truncation
// error for every rate speed and volatility and either curve: it needs the
// characteristic function to discount by the curve at u = 0 and to make
// the discounted forward a martingale. The file's P(0, T) is taken at one
// of its maturities, between two of them, and beyond the last (after the
// message, by extrapolation). The put's delta minus the call's is
// exp(-q T).
TEST_F(Heshw1dTest, CosineParityForEveryRateAndCurve) {
  const std::string path =
      write_file("heshw1d_cos_curve.dat", "1 t=0\n0.97 t=0.5\n0.93 t=1\n0.88 t=2\n");
  const struct {
    double kr, sr, rSr, T;
    int curve;
    double P;  // P(0, T)
  } cases[] = {
      {1.0, 0.2, -0.5, 1.0, 0, std::exp(-0.04)},
      {0.1, 0.05, 0.6, 2.0, 0, std::exp(-0.08)},
      {3.0, 0.3, -0.3, 0.5, 0, std::exp(-0.02)},
      {0.0, 0.0, -0.5, 1.0, 0, std::exp(-0.04)},
      {1.0, 0.2, -0.5, 1.0, 1, 0.93},
      {0.5, 0.1, 0.4, 1.5, 1, 0.905},
      {2.0, 0.02, -0.7, 2.5, 1, 0.855},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "a " << c.kr << " eta " << c.sr << " T " << c.T << " curve " << c.curve);
    Inputs in;
    in.kr = c.kr;
    in.sr = c.sr;
    in.rSr = c.rSr;
    in.T = c.T;
    in.curve = c.curve;
    in.path = path.c_str();
    CosResult call, put;
    testing::internal::CaptureStdout();
    ASSERT_EQ(cosine(in, STD_CallEuro, 128, &call), 0);
    ASSERT_EQ(cosine(in, STD_PutEuro, 128, &put), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("time bigger than the last time value") != std::string::npos,
              c.curve == 1 && c.T > 2.0);
    EXPECT_NEAR(call.price - put.price, in.S * std::exp(-in.q * c.T) - 100.0 * c.P, 1e-7);
    EXPECT_NEAR(call.delta - put.delta, std::exp(-in.q * c.T), 1e-7);
    EXPECT_GT(put.price, 0.0);
    EXPECT_GT(call.delta, 0.0);
    EXPECT_LT(put.delta, 0.0);
  }
}

// With no rate volatility the rate is the flat yield: Heston's formula at
// the rate y, in and away from the money, price and delta; a tiny rate
// volatility with a spot-rate correlation (the approximate term in play)
// stays there too. 64 terms already agree with 256.
TEST_F(Heshw1dTest, CosineVanishingRateVolatilityGivesHestonsFormula) {
  for (double sr : {0.0, 1e-8})
    for (double K : {70.0, 100.0, 130.0})
      for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
        SCOPED_TRACE(testing::Message() << o->Name << " K " << K << " eta " << sr);
        Inputs in;
        in.sr = sr;
        in.rSr = sr == 0.0 ? 0.0 : -0.5;
        payoff(*o)->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
        const bool call = o == &STD_CallEuro;
        double ref = 0, ref_delta = 0;
        ASSERT_EQ((call ? CFCallHeston : CFPutHeston)({.S = in.S,
                                                       .K = K,
                                                       .T = in.T,
                                                       .r = in.y,
                                                       .divid = in.q,
                                                       .v = in.V0,
                                                       .kappa = in.kV,
                                                       .theta = in.thV,
                                                       .sigma = in.sV,
                                                       .rho = in.rSV},
                                                      &ref, &ref_delta),
                  0);
        CosResult r, coarse;
        ASSERT_EQ(cosine(in, *o, 256, &r), 0);
        ASSERT_EQ(cosine(in, *o, 64, &coarse), 0);
        EXPECT_NEAR(r.price, ref, 1e-6);
        EXPECT_NEAR(r.delta, ref_delta, 1e-6);
        EXPECT_NEAR(coarse.price, r.price, 1e-4);
      }
}

// With a vanishing volatility of variance (V0 = theta) the equity is
// Black-Scholes and the proxy of E[sqrt(V)] is exact: the closed form under
// Gaussian rates, for both signs of "Rho S r".
TEST_F(Heshw1dTest, CosineVanishingVolOfVarianceGivesGaussianRatesFormula) {
  for (double rho : {-0.5, 0.5})
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      SCOPED_TRACE(testing::Message() << o->Name << " rho " << rho);
      Inputs in;
      in.V0 = in.thV = 0.04;
      in.sV = 1e-3;
      in.rSV = 0.0;
      in.rSr = rho;
      in.sr = 0.05;
      const double ref = gaussian_rates_price(o == &STD_CallEuro, in.S, 100.0, in.T, in.q, 0.2,
                                              in.y, in.kr, in.sr, rho);
      CosResult r;
      ASSERT_EQ(cosine(in, *o, 256, &r), 0);
      EXPECT_NEAR(r.price, ref, 2e-4);
    }
}

TEST_F(Heshw1dTest, CosineRefusedInputsWriteNoResult) {
  const std::string missing = testing::TempDir() + "heshw1d_no_such_curve.dat";
  const std::string early = write_file("heshw1d_cos_early.dat", "1 t=0\n0.9999999 t=0.000001\n");
  const struct {
    const char *what;
    double rrV, kV, sV, kr, sr;
    int curve;
    const char *path;
    int status;
  } cases[] = {
      {"rho r V not 0", 0.1, 2.0, 0.3, 1.0, 0.2, 0, nullptr, UNTREATED_CASE},
      {"no variance speed", 0.0, 0.0, 0.3, 1.0, 0.2, 0, nullptr, UNTREATED_CASE},
      {"no volatility of variance", 0.0, 2.0, 0.0, 1.0, 0.2, 0, nullptr, UNTREATED_CASE},
      {"no rate speed, a rate volatility", 0.0, 2.0, 0.3, 0.0, 0.2, 0, nullptr, UNTREATED_CASE},
      // theta below sigma^2/(8 kappa): no proxy of E[sqrt(V)].
      {"proxy undefined", 0.0, 0.1, 1.0, 1.0, 0.2, 0, nullptr, UNTREATED_CASE},
      {"missing curve file", 0.0, 2.0, 0.3, 1.0, 0.2, 1, missing.c_str(), UNABLE_TO_OPEN_FILE},
      {"curve ends too early", 0.0, 2.0, 0.3, 1.0, 0.2, 1, early.c_str(), UNTREATED_CASE},
  };
  // Too many terms at the defaults: the approximation's characteristic
  // function grows past its bound and the sum would diverge.
  {
    CosResult r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cosine(Inputs{}, STD_PutEuro, 512, &r), UNTREATED_CASE);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r.price, -1);
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Inputs in;
    in.rrV = c.rrV;
    in.kV = c.kV;
    in.sV = c.sV;
    in.kr = c.kr;
    in.sr = c.sr;
    in.curve = c.curve;
    in.path = c.path;
    CosResult r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cosine(in, STD_PutEuro, 128, &r), c.status);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r.price, -1);
    EXPECT_EQ(r.delta, -1);
  }
}

// ---- The alternating-direction finite differences ----------------------------

// The European prices and deltas agree with the cosine expansion at the
// model's defaults (whose "Rho r V" is 0), and refining the grids moves the
// price toward it (the rate grid, which spans [-0.5, 0.5], needs the most
// points: the put is 10.51 at Nr = 8, 10.43 at 16, against 10.38). American prices lie above the
// European ones.
TEST_F(Heshw1dTest, HoutAgreesWithCosineAndEarlyExerciseAddsValue) {
  Inputs in;
  for (Option *o : {&STD_PutEuro, &STD_CallEuro}) {
    SCOPED_TRACE(o->Name);
    CosResult ref;
    ASSERT_EQ(cosine(in, *o, 128, &ref), 0);
    FdResult coarse, fine;
    ASSERT_EQ(hout(in, *o, 10, 20, 6, 6, &coarse), 0);
    ASSERT_EQ(hout(in, *o, 20, 40, 8, 16, &fine), 0);
    EXPECT_LT(std::fabs(fine.price - ref.price), std::fabs(coarse.price - ref.price));
    EXPECT_NEAR(fine.price, ref.price, 0.08);
    EXPECT_NEAR(fine.delta, ref.delta, 0.02);
  }
  FdResult put, amer, call, camer;
  ASSERT_EQ(hout(in, STD_PutEuro, 10, 20, 6, 6, &put), 0);
  ASSERT_EQ(hout(in, STD_PutAmer, 10, 20, 6, 6, &amer), 0);
  ASSERT_EQ(hout(in, STD_CallEuro, 10, 20, 6, 6, &call), 0);
  ASSERT_EQ(hout(in, STD_CallAmer, 10, 20, 6, 6, &camer), 0);
  EXPECT_GT(amer.price, put.price + 0.05);
  EXPECT_GE(camer.price, call.price - 1e-12);
}

// With no rate volatility and no spot-rate correlation: Heston's formula
// at the rate y.
TEST_F(Heshw1dTest, HoutVanishingRateVolatilityGivesHestonsFormula) {
  Inputs in;
  in.sr = 0.0;
  in.rSr = 0.0;
  double ref = 0, ref_delta = 0;
  ASSERT_EQ(CFPutHeston({.S = in.S,
                         .K = 100.0,
                         .T = in.T,
                         .r = in.y,
                         .divid = in.q,
                         .v = in.V0,
                         .kappa = in.kV,
                         .theta = in.thV,
                         .sigma = in.sV,
                         .rho = in.rSV},
                        &ref, &ref_delta),
            0);
  FdResult r;
  ASSERT_EQ(hout(in, STD_PutEuro, 20, 40, 10, 6, &r), 0);
  EXPECT_NEAR(r.price, ref, 0.1);
  EXPECT_NEAR(r.delta, ref_delta, 0.02);
}

TEST_F(Heshw1dTest, HoutInputsAndCurveChoice) {
  const std::string missing = testing::TempDir() + "heshw1d_no_such_curve.dat";
  const struct {
    const char *what;
    double S, y, V0;
    int curve, N, NS, NV;
    int status;
  } cases[] = {
      {"three variance steps", 100, 0.04, 0.1, 0, 10, 20, 3, STEP_NUMBER_TOO_SMALL},
      {"no time step", 100, 0.04, 0.1, 0, 0, 20, 6, STEP_NUMBER_TOO_SMALL},
      {"spot at 5 K", 500, 0.04, 0.1, 0, 10, 20, 6, UNTREATED_CASE},
      {"yield at 0.5", 100, 0.5, 0.1, 0, 10, 20, 6, UNTREATED_CASE},
      {"no initial variance", 100, 0.04, 0.0, 0, 10, 20, 6, UNTREATED_CASE},
      {"missing curve file", 100, 0.04, 0.1, 1, 10, 20, 6, UNABLE_TO_OPEN_FILE},
      // The flat choice does not read the file.
      {"flat curve, missing file", 100, 0.04, 0.1, 0, 10, 20, 6, 0},
      // One step carries a standard deviation of the log-price of 0.32, and
      // once priced the put 45% high: refused with the range.
      {"a single step", 100, 0.04, 0.1, 0, 1, 20, 6, COMPUTATION_FAILED},
      {"ten spot steps", 100, 0.04, 0.1, 0, 10, 10, 6, COMPUTATION_FAILED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Inputs in;
    in.S = c.S;
    in.y = c.y;
    in.V0 = c.V0;
    in.curve = c.curve;
    in.path = missing.c_str();
    FdResult r;
    testing::internal::CaptureStdout();
    EXPECT_EQ(hout(in, STD_PutEuro, c.N, c.NS, c.NV, 4, &r), c.status);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.status != 0) {
      EXPECT_NE(out, "");
      EXPECT_EQ(r.price, -1);
      EXPECT_EQ(r.delta, -1);
    } else {
      EXPECT_GT(r.price, 0.0);
      EXPECT_LT(r.price, 100.0);
    }
  }
}

// A curve file of a flat 4 % yield prices near the flat curve (the forward
// of a curve linear between its points rises by f^2 within each piece, which
// lifts the rate drift by about 0.0016 here); a maturity beyond its last
// point prints the message and still prices.
TEST_F(Heshw1dTest, HoutCurveFileOfAFlatYieldPricesAsTheFlatCurve) {
  std::string text = "1 t=0\n";
  for (int m = 1; m <= 4; m++) {
    char line[64];
    snprintf(line, sizeof line, "%.12f t=%g\n", std::exp(-0.04 * 0.25 * m), 0.25 * m);
    text += line;
  }
  const std::string path = write_file("heshw1d_hout_flat.dat", text.c_str());
  Inputs in;
  FdResult flat, file;
  ASSERT_EQ(hout(in, STD_PutEuro, 10, 20, 6, 6, &flat), 0);
  in.curve = 1;
  in.path = path.c_str();
  ASSERT_EQ(hout(in, STD_PutEuro, 10, 20, 6, 6, &file), 0);
  EXPECT_NEAR(file.price, flat.price, 0.05);
  in.T = 1.2;
  testing::internal::CaptureStdout();
  const int status = hout(in, STD_PutEuro, 12, 20, 6, 6, &file);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("time bigger than the last time value"), std::string::npos);
}

}  // namespace
