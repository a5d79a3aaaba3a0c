// Vasicek closed forms: the model record, reference prices (high-precision
// values of tools/references/short_rate_reference.py), put-call and cap-floor parity,
// and bond options and swaptions priced again by quadrature under the
// forward measure of the expiry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/VASICEK1D/vasicek1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Fixture around the shared Vasicek model record and the interest-rate option family, which the
// tests edit in place through labelled references. A test sets inputs, calls run() to drive one
// pricing method through its record, and compares the price with stored references, with parity
// identities built from m().P, or with forward_expectation, an integration that does not use the
// option formulas.
class Vasicek1dTest : public testing::Test {
 protected:
  // Tests overwrite global records, so the tests that rely on default values need this reset to
  // run before them.
  void SetUp() override {
    InitErrorMsg();
    reset_model(Vasicek1D_model, {STDi_family});
  }
  static double &model(const char *label) { return model_par<double>(Vasicek1D_model, label); }
  static double &opt(Option &o, const char *label) { return option_par<double>(o, label); }
  // The bond options keep their strike inside the payoff's own parameter array, so opt() is not
  // used for it; the floor and swaptions have a "Strike" entry of their own.
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  // Volatility comes before the long term mean, as in the model record; both are doubles, so a
  // swapped pair would compile silently.
  static void set_model(double t, double r0, double a, double sigma, double b) {
    model("Current Date") = t;
    model("Current Rate") = r0;
    model("Speed of Mean Reversion") = a;
    model("Volatility") = sigma;
    model("Long Term Mean") = b;
  }
  // Reads the record afresh at each call, so a result obtained before set_model keeps the old
  // parameters.
  static Vasicek1d m() { return vasicek1d_model_inputs(Vasicek1D_model.ModelParams); }
  struct Run {
    int status;
    double price, delta;
  };
  // The results are marked after Init and before Compute, so the marks are in place when the
  // computation writes. The price means something only when status is 0.
  static Run run(PricingMethod &met, Option &o) {
    met.Init(&met, &o);
    mark_results(met);
    const int status = met.Compute(o.OptionParams, Vasicek1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), result_or(met, "Delta")};
  }

  // P(t, T) E^T[max(g(r_T), 0)] with r_T normal under the forward measure of
  // T, by composite Simpson on both sides of the sign change of g (found by
  // bisection; g is monotone in r).
  static double forward_expectation(double T, const std::function<double(double)> &g) {
    // The density below needs a positive speed, a positive volatility and T later than the current
    // date, otherwise sd is zero or undefined and z divides by it.
    const Vasicek1d v = m();
    const double e = std::exp(-v.a * (T - v.t)), e2 = std::exp(-2 * v.a * (T - v.t));
    const double sa2 = v.sigma * v.sigma / (v.a * v.a);
    // The last two terms together equal -sigma^2 B^2 / 2 with B = (1 - e) / a, the shift from the
    // risk-neutral mean to the forward one. With the default model and T = 1, B is about 0.9286,
    // so the mean falls from 0.05 to about 0.0457, with sd about 0.093.
    const double mean = v.r0 * e + v.b * (1 - e) - sa2 * (1 - e) + sa2 / 2 * (1 - e2);
    const double sd = std::sqrt(v.sigma * v.sigma * (1 - e2) / (2 * v.a));
    // At 14 standard deviations the normal density carries a factor exp(-98), so the cut tails do
    // not affect the tolerances used here.
    double lo = mean - 14 * sd, hi = mean + 14 * sd;
    // Bond payoffs fall with the rate and the payer payoff rises, so the direction decides which
    // end of the bracket moves.
    const bool decreasing = g(lo) > g(hi);
    // If g keeps one sign over the range, the bracket closes on an end point and one of the two
    // integrals shrinks to almost nothing, which still gives the right total.
    for (int i = 0; i < 200; i++) {
      const double mid = (lo + hi) / 2;
      ((g(mid) > 0) == decreasing ? lo : hi) = mid;
    }
    // Simpson's rule loses its order across the corner of max(g, 0), so the range is split there
    // and each side is smooth.
    const double kink = lo;
    auto simpson = [&](double x0, double x1) {
      // Simpson's weights 1, 4, 2, ..., 4, 1 need an even number of intervals.
      const int n = 4000;
      const double h = (x1 - x0) / n;
      double s = 0;
      for (int i = 0; i <= n; i++) {
        const double x = x0 + i * h, z = (x - mean) / sd;
        const double f = std::fmax(g(x), 0.0) * std::exp(-z * z / 2) / (sd * std::sqrt(2 * M_PI));
        s += f * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
      }
      return s * h / 3;
    };
    // An expectation under the forward measure of T is turned into a price today by the bond
    // maturing at T.
    return v.P(T) * (simpson(mean - 14 * sd, kink) + simpson(kink, mean + 14 * sd));
  }
};

TEST_F(Vasicek1dTest, ModelRecord) {
  EXPECT_STREQ(Vasicek1D_model.ID, "Vasicek1D");
  EXPECT_STREQ(Vasicek1D_model.Name, "Vasicek1d");
  // Fatal on mismatch, because the loop below uses this count to index the two local arrays.
  ASSERT_EQ(Vasicek1D_model.nvar, VASICEK1D_NVAR);
  const char *labels[] = {"Current Date", "Current Rate", "Speed of Mean Reversion", "Volatility",
                          "Long Term Mean"};
  const double defaults[] = {0, 0.05, 0.15, 0.1, 0.05};
  // The global qualifier is needed because the local array hides the function of the same name.
  EXPECT_EQ(::labels(model_entries(Vasicek1D_model)),
            std::vector<std::string>(std::begin(labels), std::end(labels)));
  for (int i = 0; i < VASICEK1D_NVAR; i++) EXPECT_EQ(model(labels[i]), defaults[i]) << labels[i];
  // The closed forms divide by the speed: zero is refused by its type.
  EXPECT_EQ(Vasicek1D_model.ModelParams[VASICEK1D_SPEED].Vtype, QUORVEL_POSITIVETYPE);
}

TEST_F(Vasicek1dTest, MethodTableAndOptionChecks) {
  // Entry i here belongs with entry i of accepted, so the two arrays must be reordered together.
  const char *names[] = {"CF_Vasicek1d_ZCBond",          "CF_Vasicek1d_ZBPutEuro",
                         "CF_Vasicek1d_ZBCallEuro",      "CF_Vasicek1d_Cap",
                         "CF_Vasicek1d_Floor",           "CF_Vasicek1d_PayerSwaption",
                         "CF_Vasicek1d_ReceiverSwaption"};
  Option *accepted[] = {
      &STDi_ZeroCouponBond, &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponCallBondEuro, &STDi_Cap,
      &STDi_Floor,          &STDi_PayerSwaption,         &STDi_ReceiverSwaption};
  for (int i = 0; i < 7; i++) {
    PricingMethod *met = find_method(Vasicek1D_STDi_methods, names[i]);
    ASSERT_NE(met, nullptr) << names[i];
    // The family list ends with a null pointer. Each method must accept its own option and refuse
    // every other one in the list.
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &Vasicek1D_model) == 0, *o == accepted[i])
          << met->Name << " " << (*o)->Name;
  }
  EXPECT_STREQ(Vasicek1D_STDi_pricing.ID, "Vasicek1D_STDi");
}

TEST_F(Vasicek1dTest, DefaultsGiveTheReferencePrices) {
  const Run zcb = run(Vasicek1D_STDi_CF_ZCBond, STDi_ZeroCouponBond);
  EXPECT_EQ(zcb.status, 0);
  EXPECT_NEAR(zcb.price, 0.9526493546725132, 1e-13);
  // Rebuilds the price as A exp(-r0 B) from the model's own functions, a tighter check than the
  // stored decimal value.
  EXPECT_NEAR(zcb.price, m().A(0, 1) * std::exp(-0.05 * m().B(0, 1)), 1e-15);

  const Run call = run(Vasicek1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro);
  EXPECT_EQ(call.status, 0);
  EXPECT_NEAR(call.price, 0.2555173670530806, 1e-13);
  EXPECT_NEAR(call.delta, 0.9018595564727299, 1e-13);
  const Run put = run(Vasicek1D_STDi_CF_ZCPutBondEuro, STDi_ZeroCouponPutBondEuro);
  EXPECT_EQ(put.status, 0);
  EXPECT_NEAR(put.price, 0.08530970652511067, 1e-13);
  EXPECT_NEAR(put.delta, -0.4064631551031284, 1e-13);

  const Run cap = run(Vasicek1D_STDi_CF_Cap, STDi_Cap);
  EXPECT_NEAR(cap.price, 0.1663649827063484, 1e-12);
  const Run floor = run(Vasicek1D_STDi_CF_Floor, STDi_Floor);
  EXPECT_NEAR(floor.price, 0.5336303168202673, 1e-12);
  const Run payer = run(Vasicek1D_STDi_CF_PayerSwaption, STDi_PayerSwaption);
  EXPECT_NEAR(payer.price, 0.06058926027224547, 1e-10);
  const Run receiver = run(Vasicek1D_STDi_CF_ReceiverSwaption, STDi_ReceiverSwaption);
  EXPECT_NEAR(receiver.price, 0.3362644398550190, 1e-10);
}

// Call minus put is the forward P(t, S) - K P(t, T); deltas lie in [0, 1] and
// [-1, 0]; the prices match the quadrature under the forward measure.
TEST_F(Vasicek1dTest, BondOptionsParityDeltasAndQuadrature) {
  // T and S are dates, not durations, so the cases with a non-zero t exercise the time
  // differences. In the last one the strike 1.1 exceeds par and pays only if the rate goes
  // negative, which a normal rate allows.
  struct Case {
    double t, r0, a, sigma, b, T, S, K;
  } cases[] = {
      {0, 0.05, 0.15, 0.1, 0.05, 1, 5, 0.67},   {0, 0.05, 0.15, 0.1, 0.05, 1, 5, 0.9},
      {0.5, 0.03, 0.5, 0.02, 0.06, 2, 3, 0.95}, {1, 0.08, 1.2, 0.03, 0.02, 1.25, 11, 0.5},
      {0, 0.0, 0.05, 0.2, 0.1, 4, 4.5, 1.1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("t " + std::to_string(c.t) + " a " + std::to_string(c.a) + " K " +
                 std::to_string(c.K));
    set_model(c.t, c.r0, c.a, c.sigma, c.b);
    // Both options need identical dates and strike, or the parity check below compares different
    // contracts.
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
      opt(*o, "Option Maturity") = c.T;
      opt(*o, "Contract Maturity") = c.S;
      strike(*o) = c.K;
    }
    const Run call = run(Vasicek1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro);
    const Run put = run(Vasicek1D_STDi_CF_ZCPutBondEuro, STDi_ZeroCouponPutBondEuro);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    EXPECT_NEAR(call.price - put.price, m().P(c.S) - c.K * m().P(c.T), 1e-12);
    EXPECT_GE(call.delta, 0);
    EXPECT_LE(call.delta, 1);
    EXPECT_GE(put.delta, -1);
    EXPECT_LE(put.delta, 0);
    const Vasicek1d v = m();
    // The put has no quadrature of its own: its price is tied to the call's by the parity check
    // above.
    const double q = forward_expectation(c.T, [&](double r) { return v.bond(c.T, c.S, r) - c.K; });
    EXPECT_NEAR(call.price, q, 1e-10 + 1e-8 * q);
  }
  // Checks the quadrature itself against a stored value, using the third case, so that it can
  // serve as a yardstick for the formulas.
  set_model(0.5, 0.03, 0.5, 0.02, 0.06);
  EXPECT_NEAR(forward_expectation(2, [&](double r) { return m().bond(2, 3, r) - 0.95; }),
              0.006305179629624752, 1e-11);
}

// With no volatility the option is worth its discounted intrinsic value.
TEST_F(Vasicek1dTest, ZeroVolatilityGivesTheIntrinsicValue) {
  set_model(0, 0.05, 0.15, 0.0, 0.05);
  // The rate stays at 0.05, so P(1) = 0.9512 and P(5) = 0.7788. Strike 0.7 leaves 0.7788 - 0.6659
  // = 0.1129, while 0.9 gives a negative difference and hence zero.
  for (double K : {0.7, 0.9}) {
    strike(STDi_ZeroCouponCallBondEuro) = K;
    const Run call = run(Vasicek1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro);
    EXPECT_EQ(call.status, 0);
    EXPECT_NEAR(call.price, std::fmax(m().P(5) - K * m().P(1), 0), 1e-15);
  }
}

// Floor minus cap is N sum [(1 + X delta) P(T_i + delta) - P(T_i)]; a cap
// shorter than one period has no caplet.
TEST_F(Vasicek1dTest, CapsAndFloors) {
  struct Case {
    double t, F, S, delta, X, N;
  } cases[] = {{0, 0.5, 7, 0.5, 0.07, 1}, {0.2, 1, 3.9, 0.25, 0.03, 100}, {0, 2, 12, 1, 0.05, 2}};
  for (const Case &c : cases) {
    set_model(c.t, 0.04, 0.3, 0.02, 0.06);
    for (Option *o : {&STDi_Cap, &STDi_Floor}) {
      opt(*o, "First Reset Date") = c.F;
      opt(*o, "Contract Maturity") = c.S;
      opt(*o, "Reset Period") = c.delta;
      // The same quantity is labelled differently in the two option records.
      opt(*o, o == &STDi_Cap ? "Cap Rate" : "Strike") = c.X;
      opt(*o, "Nominal Value") = c.N;
    }
    const Run cap = run(Vasicek1D_STDi_CF_Cap, STDi_Cap);
    const Run floor = run(Vasicek1D_STDi_CF_Floor, STDi_Floor);
    ASSERT_EQ(cap.status, 0);
    ASSERT_EQ(floor.status, 0);
    double swap = 0;
    // Truncation drops an incomplete last period: in the second case (3.9 - 1) / 0.25 = 11.6 gives
    // 11 periods, the last paid at 3.75.
    const int M = static_cast<int>((c.S - c.F) / c.delta);
    for (int i = 0; i < M; i++) {
      const double Ti = c.F + i * c.delta;
      swap += (1 + c.X * c.delta) * m().P(Ti + c.delta) - m().P(Ti);
    }
    EXPECT_NEAR(floor.price - cap.price, c.N * swap, 1e-12 * c.N);
    EXPECT_GT(cap.price, 0);
  }
  // Here 0.4 / 0.5 truncates to no period, which must succeed with a price of exactly zero rather
  // than be reported as an error.
  opt(STDi_Cap, "First Reset Date") = 1.0;
  opt(STDi_Cap, "Contract Maturity") = 1.4;
  opt(STDi_Cap, "Reset Period") = 0.5;
  const Run none = run(Vasicek1D_STDi_CF_Cap, STDi_Cap);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.price, 0);
}

// Swaptions: payments every delta from T + delta to S (ten for the default,
// 2.5 to 7.0, the last coupon 1 + 0.0578 * 0.5 = 1.0289); payer minus
// receiver is the forward swap N [P(T) - sum c_i P(t_i)], and both match the
// quadrature of the coupon bond's payoff at the expiry.
TEST_F(Vasicek1dTest, SwaptionsParityAndQuadrature) {
  // NAN in the last two fields marks a case without stored prices, which is then checked by parity
  // and quadrature alone.
  struct Case {
    double t, r0, a, sigma, b, T, S, delta, X, N, payer, receiver;
  } cases[] = {
      {0, 0.05, 0.15, 0.1, 0.05, 2, 7, 0.5, 0.0578, 1, 0.06058926027224547, 0.3362644398550190},
      {0.5, 0.03, 0.5, 0.02, 0.06, 1.5, 4, 0.25, 0.05, 1, 0.007748451225840530,
       0.009017721552467503},
      {0, 0.06, 0.8, 0.015, 0.04, 1, 11, 1, 0.045, 10, NAN, NAN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("T " + std::to_string(c.T) + " S " + std::to_string(c.S));
    set_model(c.t, c.r0, c.a, c.sigma, c.b);
    for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
      opt(*o, "Option Maturity") = c.T;
      opt(*o, "Contract Maturity") = c.S;
      opt(*o, "Reset Period") = c.delta;
      opt(*o, "Strike") = c.X;
      opt(*o, "Nominal Value") = c.N;
    }
    const Run payer = run(Vasicek1D_STDi_CF_PayerSwaption, STDi_PayerSwaption);
    const Run receiver = run(Vasicek1D_STDi_CF_ReceiverSwaption, STDi_ReceiverSwaption);
    ASSERT_EQ(payer.status, 0);
    ASSERT_EQ(receiver.status, 0);
    std::vector<double> ti, ci;
    // The small slack keeps the payment at S when repeated addition of delta lands slightly above
    // it.
    for (double d = c.T + c.delta; d <= c.S + 1e-9; d += c.delta) {
      ti.push_back(d);
      ci.push_back(c.X * c.delta);
    }
    // The principal is repaid with the last coupon, so the list must hold at least one date.
    ci.back() += 1;
    double swap = m().P(c.T);
    for (size_t i = 0; i < ti.size(); i++) swap -= ci[i] * m().P(ti[i]);
    EXPECT_NEAR(payer.price - receiver.price, c.N * swap, 1e-9 * c.N);
    const Vasicek1d v = m();
    // Value at expiry of the remaining payments per unit of nominal, given the rate r; the nominal
    // is applied outside.
    auto coupon_bond = [&](double r) {
      double s = 0;
      for (size_t i = 0; i < ti.size(); i++) s += ci[i] * v.bond(c.T, ti[i], r);
      return s;
    };
    // The payer gives up the coupon bond for par, so its payoff rises with the rate and takes the
    // increasing branch of the bisection.
    EXPECT_NEAR(payer.price,
                c.N * forward_expectation(c.T, [&](double r) { return 1 - coupon_bond(r); }),
                1e-9 * c.N);
    if (!std::isnan(c.payer)) {
      EXPECT_NEAR(payer.price, c.payer, 1e-10);
      EXPECT_NEAR(receiver.price, c.receiver, 1e-10);
    }
  }
}

// A swaption shorter than one period pays once, at T + delta.
TEST_F(Vasicek1dTest, SwaptionOfLessThanOnePeriodPaysOnce) {
  opt(STDi_ReceiverSwaption, "Option Maturity") = 2.0;
  opt(STDi_ReceiverSwaption, "Contract Maturity") = 2.3;
  const Run receiver = run(Vasicek1D_STDi_CF_ReceiverSwaption, STDi_ReceiverSwaption);
  EXPECT_EQ(receiver.status, 0);
  // The payoff max(1.0289 P(2, 2.5) - 1, 0) equals 1.0289 calls on the bond struck at 1 / 1.0289,
  // about 0.9719.
  EXPECT_NEAR(receiver.price, 1.0289 * vasicek1d_zbc(m(), 2.0, 2.5, 1 / 1.0289).price, 1e-9);
}

// Inputs the formulas cannot take are refused with an error, not priced.
TEST_F(Vasicek1dTest, UnusableInputsAreRefused) {
  // The refusals print their reasons to standard output, so capturing starts before the first run.
  testing::internal::CaptureStdout();
  opt(STDi_Cap, "Reset Period") = 0;
  EXPECT_EQ(run(Vasicek1D_STDi_CF_Cap, STDi_Cap).status, COMPUTATION_FAILED);
  // A positive period passes the sign check, yet would split the default five years into about
  // five billion payments.
  opt(STDi_PayerSwaption, "Reset Period") = 1e-9;
  EXPECT_EQ(run(Vasicek1D_STDi_CF_PayerSwaption, STDi_PayerSwaption).status, COMPUTATION_FAILED);
  // Restores a usable period, so that the next refusal can come only from the current date 3 lying
  // past the expiry at 2.
  opt(STDi_PayerSwaption, "Reset Period") = 0.5;
  model("Current Date") = 3;
  EXPECT_EQ(run(Vasicek1D_STDi_CF_PayerSwaption, STDi_PayerSwaption).status, COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  // The three runs share one status code, so the messages are what shows that each was refused for
  // its own reason.
  EXPECT_NE(out.find("Reset Period must be positive!"), std::string::npos);
  EXPECT_NE(out.find("Too many reset periods"), std::string::npos);
  EXPECT_NE(out.find("Current date greater than maturity!"), std::string::npos);
}

}  // namespace
