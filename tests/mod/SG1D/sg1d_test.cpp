// Squared-Gaussian closed forms: the model record, the curve the model
// reprices, reference prices (high-precision values of
// tools/references/short_rate_reference.py), parities, bond options priced again by
// quadrature over the state at the expiry, and the curve file's range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/SG1D/sg1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Sg1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(SG1D_model, {STDi_family}), 0);
  }
  void TearDown() override { free_quorvel_model(&SG1D_model); }

  static VAR *params() { return SG1D_model.ModelParams; }
  static double &model(const char *label) { return model_par<double>(SG1D_model, label); }
  static double &opt(Option &o, const char *label) { return option_par<double>(o, label); }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static void set_model(double t, double R, double a, double sigma) {
    model("Current Date") = t;
    params()[SG1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = SG1D_FLAT_CURVE;
    lookup_quorvel_enum_par(&params()[SG1D_INITIAL_YIELD_CURVE], SG1D_FLAT_CURVE)->Vvalue.V_DOUBLE =
        R;
    model("Speed of Mean Reversion") = a;
    model("Short Rate Volatility") = sigma;
  }
  static void use_curve_file(const std::string &path) {
    params()[SG1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = SG1D_FILE_CURVE;
    snprintf(SG1D_GetCurve(params()), QUORVEL_PATH_SIZE, "%s", path.c_str());
  }
  struct Run {
    int status;
    double price;
  };
  static Run run(PricingMethod &met, Option &o) {
    met.Init(&met, &o);
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, params(), &met);
    return {status, res_value<double>(met, "Price")};
  }
  static double zcb(double S) {
    opt(STDi_ZeroCouponBond, "Contract Maturity") = S;
    const Run r = run(SG1D_STDi_CF_ZCBondSG1D, STDi_ZeroCouponBond);
    EXPECT_EQ(r.status, 0);
    return r.price;
  }
  static Run bond_option(bool call, double T, double S, double K) {
    Option &o = call ? STDi_ZeroCouponCallBondEuro : STDi_ZeroCouponPutBondEuro;
    opt(o, "Option Maturity") = T;
    opt(o, "Contract Maturity") = S;
    strike(o) = K;
    return run(call ? SG1D_STDi_CF_ZCCallBondEuroSG1D : SG1D_STDi_CF_ZCPutBondEuroSG1D, o);
  }
  // The curve of the model as the methods build it.
  static double curve_price(double tau) {
    Sg1dCurve c;
    EXPECT_EQ(sg1d_curve(params(), 0, &c), 0);
    return BondPrice(&c.zc, tau);
  }
  static std::string write_curve(const char *name, double last) {
    const std::string path = testing::TempDir() + name;
    FILE *f = fopen(path.c_str(), "w");
    for (double t = 0.5; t <= last + 1e-9; t += 0.5)
      fprintf(f, "%.8f t=%g\n", std::exp(-0.04 * t), t);
    fclose(f);
    return path;
  }
};

TEST_F(Sg1dTest, ModelRecordAndCurveChoice) {
  EXPECT_STREQ(SG1D_model.ID, "SG1D");
  EXPECT_STREQ(SG1D_model.Name, "SquaredGaussian1d");
  EXPECT_STREQ(SG1D_model.HelpDocName, "SG1D");
  ASSERT_EQ(SG1D_model.nvar, SG1D_NVAR);
  const char *labels[] = {"Current Date", "Initial Yield Curve", "Speed of Mean Reversion",
                          "Short Rate Volatility"};
  const int types[] = {QUORVEL_DATETYPE, QUORVEL_ENUMTYPE, QUORVEL_REALTYPE, QUORVEL_NONNEGTYPE};
  EXPECT_EQ(::labels(model_entries(SG1D_model)),
            std::vector<std::string>(std::begin(labels), std::end(labels)));
  int i = 0;
  for (const VAR &p : model_entries(SG1D_model)) EXPECT_EQ(p.Vtype, types[i++]) << p.Vname;
  EXPECT_EQ(params()[SG1D_INITIAL_YIELD_CURVE].Venum, &QuorvelEnumFlat);
  EXPECT_EQ(SG1D_GetYield(params()), 0.05);
  EXPECT_EQ(std::string(SG1D_GetCurve(params())),
            std::string(QUORVEL_SOURCE_DIR) + "/data" + path_sep + "initialyield.dat");
  const char *names[] = {"CF_SquareGaussian1d_ZCBond",          "CF_SquareGaussian1d_ZBPutEuro",
                         "CF_SquareGaussian1d_ZBCallEuro",      "CF_SquareGaussian1d_Cap",
                         "CF_SquareGaussian1d_Floor",           "CF_SquareGaussian1d_PayerSwaption",
                         "CF_SquareGaussian1d_ReceiverSwaption"};
  const char *hints[] = {"cf_quadratic1d_zcbond",
                         "cf_quadratic1d_zbputeuro",
                         "cf_quadratic1d_zbcalleuro",
                         "cf_quadratic1d_cap",
                         "cf_quadratic1d_cap",
                         "cf_quadratic1d_payerswaption",
                         "cf_quadratic1d_receiverswaption"};
  Option *accepted[] = {
      &STDi_ZeroCouponBond, &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponCallBondEuro, &STDi_Cap,
      &STDi_Floor,          &STDi_PayerSwaption,         &STDi_ReceiverSwaption};
  for (int i = 0; i < 7; i++) {
    PricingMethod *met = find_method(SG1D_STDi_methods, names[i]);
    ASSERT_NE(met, nullptr) << names[i];
    met->Init(met, accepted[i]);
    EXPECT_STREQ(met->HelpDocName, hints[i]);
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &SG1D_model) == 0, *o == accepted[i]) << met->Name;
  }
}

// With no volatility on a flat curve at R the bond is exp(-R tau) up to the
// trapezoid error; with volatility the model still reprices its curve, flat
// or read from the file. Maturities under 0.002 years use one interval.
TEST_F(Sg1dTest, ZeroCouponBondRepricesTheCurve) {
  for (double R : {0.05, 0.03}) {
    set_model(0, R, 0.1, 0);
    for (double tau : {0.0005, 0.0015, 1.0, 5.0, 12.3})
      EXPECT_NEAR(zcb(tau), std::exp(-R * tau), 1e-8 * std::exp(-R * tau)) << R << " " << tau;
  }
  set_model(0.5, 0.05, 0.1, 0.05);
  EXPECT_NEAR(zcb(1.5), 0.9512294246312617, 1e-12);  // reference, tau = 1
  set_model(0, 0.04, -0.02, 0.02);
  EXPECT_NEAR(zcb(7), std::exp(-0.28), 1e-8);
  // Here 2 f - sigma^2 B turns negative: no price, an error.
  set_model(0, 0.04, -0.2, 0.08);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 7;
  EXPECT_EQ(run(SG1D_STDi_CF_ZCBondSG1D, STDi_ZeroCouponBond).status, COMPUTATION_FAILED);
  use_curve_file(std::string(QUORVEL_SOURCE_DIR) + "/data/initialyield.dat");
  model("Short Rate Volatility") = 0.05;
  model("Speed of Mean Reversion") = 0.1;
  // The forward of a curve interpolated linearly in price jumps at its
  // points, which the trapezoid rule follows less closely.
  for (double tau : {0.6, 2.5, 10.0, 29.0})
    EXPECT_NEAR(zcb(tau) / curve_price(tau), 1, 5e-5) << tau;
}

TEST_F(Sg1dTest, BondOptionReferencePrices) {
  set_model(0, 0.05, 0.1, 0.05);
  struct Case {
    double K, call, put;
  } cases[] = {{0.67, 0.1414803497872191, 3.281131292657092e-6},
               {0.9, 1.191389309709831e-4, 0.07742483791020872}};
  for (const Case &c : cases) {
    const Run call = bond_option(true, 1, 5, c.K), put = bond_option(false, 1, 5, c.K);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    EXPECT_NEAR(call.price, c.call, 1e-11 + 1e-9 * c.call) << c.K;
    EXPECT_NEAR(put.price, c.put, 1e-11 + 1e-9 * c.put) << c.K;
  }
}

// Call minus put is P_S - K P_T when neither is floored; both agree with the
// quadrature of the conditional bond over the normal state at the expiry,
// which also carries the bond forward to P_S / P_T.
TEST_F(Sg1dTest, BondOptionsParityAndQuadrature) {
  struct Case {
    double t, R, a, sigma, T, S, K;
  } cases[] = {{0, 0.05, 0.1, 0.05, 1, 5, 0.82},
               {0, 0.05, 0.1, 0.05, 1, 5, 0.67},
               {0.5, 0.03, 0.4, 0.1, 2.5, 3.5, 0.97},
               {0, 0.06, -0.05, 0.03, 3, 10, 0.6},
               {1, 0.04, 0.2, 0.2, 1.5, 2.0, 0.98}};
  for (const Case &c : cases) {
    SCOPED_TRACE("K " + std::to_string(c.K) + " sigma " + std::to_string(c.sigma));
    set_model(c.t, c.R, c.a, c.sigma);
    const Run call = bond_option(true, c.T, c.S, c.K), put = bond_option(false, c.T, c.S, c.K);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const double tT = c.T - c.t, tS = c.S - c.t;
    const double PT = std::exp(-c.R * tT), PS = std::exp(-c.R * tS);
    if (call.price > 0 && put.price > 0) {
      EXPECT_NEAR(call.price - put.price, PS - c.K * PT, 1e-12);
    }

    Sg1dCurve curve;
    ASSERT_EQ(sg1d_curve(params(), 0, &curve), 0);
    double r0, y0;
    initial_short_rate(&curve.zc, &r0, &y0);
    BondCoeffs bT, bS;
    bond_coeffs(&curve.zc, &bT, tT, c.a, c.sigma, y0);
    bond_coeffs(&curve.zc, &bS, tS, c.a, c.sigma, y0);
    QuadCoeffs q;
    transport(&q, c.a, c.sigma, y0, &bT, &bS);
    ASSERT_GT(q.u, 0);
    const double sd = std::sqrt(q.s2);
    auto integral = [&](double y0_, double y1_, bool payoff) {
      const int n = 20000;
      const double h = (y1_ - y0_) / n;
      double s = 0;
      for (int i = 0; i <= n; i++) {
        const double y = y0_ + i * h, z = (y - q.mu) / sd;
        const double bond = std::exp(-(q.u * y * y / 2 + q.v * y + q.w));
        const double f =
            (payoff ? bond - c.K : bond) * std::exp(-z * z / 2) / (sd * std::sqrt(2 * M_PI));
        s += f * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
      }
      return s * h / 3;
    };
    const double lo = q.mu - 14 * sd, hi = q.mu + 14 * sd;
    EXPECT_NEAR(PT * integral(lo, hi, false), PS, 1e-8 * PS);
    // The bond exceeds K between the roots of u y^2 / 2 + v y + w + ln K.
    const double disc = q.v * q.v - 2 * q.u * (q.w + std::log(c.K));
    double quad_call = 0;
    if (disc > 0) {
      const double y1 = (-q.v - std::sqrt(disc)) / q.u, y2 = (-q.v + std::sqrt(disc)) / q.u;
      if (std::fmin(y2, hi) > std::fmax(y1, lo))
        quad_call = PT * integral(std::fmax(y1, lo), std::fmin(y2, hi), true);
    }
    EXPECT_NEAR(call.price, quad_call, 1e-8 * PS);
  }
}

// Floor minus cap is N sum [(1 + X delta) P(T_k + delta) - P(T_k)]; payer
// minus receiver is N [P(T) - sum c_k P(T + k delta)]; a swaption shorter
// than one period has no payment and prices 0.
TEST_F(Sg1dTest, CapFloorAndSwaptionParities) {
  set_model(0.25, 0.05, 0.1, 0.05);
  auto P = [](double tau) { return std::exp(-0.05 * tau); };
  const Run cap = run(SG1D_STDi_CF_CapSG1D, STDi_Cap);
  const Run floor = run(SG1D_STDi_CF_FloorSG1D, STDi_Floor);
  ASSERT_EQ(cap.status, 0);
  ASSERT_EQ(floor.status, 0);
  double swap = 0;  // default cap: resets 0.5, 1.0, ..., 6.5, rate 0.07
  for (int k = 0; k < 13; k++) {
    const double tk = 0.5 + 0.5 * k - 0.25;
    swap += (1 + 0.07 * 0.5) * P(tk + 0.5) - P(tk);
  }
  EXPECT_NEAR(floor.price - cap.price, swap, 1e-12);
  EXPECT_GT(cap.price, 0);

  const Run payer = run(SG1D_STDi_CF_PayerSwaptionSG1D, STDi_PayerSwaption);
  const Run receiver = run(SG1D_STDi_CF_ReceiverSwaptionSG1D, STDi_ReceiverSwaption);
  ASSERT_EQ(payer.status, 0);
  ASSERT_EQ(receiver.status, 0);
  double fwd = P(2 - 0.25);  // default swaption: T 2, S 7, every 0.5, strike 0.0578
  for (int k = 1; k <= 10; k++) fwd -= (0.0578 * 0.5 + (k == 10)) * P(2 - 0.25 + 0.5 * k);
  EXPECT_NEAR(payer.price - receiver.price, fwd, 1e-9);
  EXPECT_GT(payer.price, 0);

  opt(STDi_PayerSwaption, "Contract Maturity") = 2.4;
  const Run none = run(SG1D_STDi_CF_PayerSwaptionSG1D, STDi_PayerSwaption);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.price, 0);
}

// A curve file ending at 10: the bond maturing at 12 is refused with the
// range message; an option expiring at 5 on it is priced on the extended
// curve. A missing file is an error, not a crash.
TEST_F(Sg1dTest, CurveFileRange) {
  use_curve_file(write_curve("sg1d_curve_10.dat", 10));
  testing::internal::CaptureStdout();
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 12;
  const Run far = run(SG1D_STDi_CF_ZCBondSG1D, STDi_ZeroCouponBond);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(far.status, TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  EXPECT_EQ(out, "\nError : time bigger than the last time value entered in initialyield.dat\n");
  const Run option = bond_option(true, 5, 12, 0.9);
  EXPECT_EQ(option.status, 0);
  EXPECT_TRUE(std::isfinite(option.price));
  EXPECT_GT(option.price, 0);
  opt(STDi_Cap, "Contract Maturity") = 10.5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(SG1D_STDi_CF_CapSG1D, STDi_Cap).status, TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  testing::internal::GetCapturedStdout();

  use_curve_file(testing::TempDir() + "sg1d_no_such_curve.dat");
  testing::internal::CaptureStdout();
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 1;
  EXPECT_EQ(run(SG1D_STDi_CF_ZCBondSG1D, STDi_ZeroCouponBond).status, UNABLE_TO_OPEN_FILE);
  testing::internal::GetCapturedStdout();
}

}  // namespace
