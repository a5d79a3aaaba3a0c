// Parisian options by Laplace inversion: published values through the
// method records, parity with the Black-Scholes price, the limit of a
// vanishing window (the barrier closed forms and the double knock-out
// series), windows as long as the maturity, spots beyond a barrier, the
// stopping-time transforms, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <string>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d_parisian_laplace.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

using cplx = std::complex<double>;

const double kR = std::log(1.1);  // the model's default 10 % a year

double bs_call(double S, double K, double T, double r, double q, double sigma) {
  double p = 0, d = 0;
  kova_cf_call_bs(S, K, T, r, q, sigma, &p, &d);
  return p;
}
double bs_put(double S, double K, double T, double r, double q, double sigma) {
  double p = 0, d = 0;
  kova_cf_put_bs(S, K, T, r, q, sigma, &p, &d);
  return p;
}

// Double knock-out call: the payoff against the density of ln S killed at
// ln L and ln U (sine series), by Simpson's rule on both sides of the
// strike.
double killed_call(double S, double K, double L, double U, double T, double r, double q,
                   double sigma) {
  const double nu = r - q - sigma * sigma / 2, l = std::log(L), u = std::log(U), w = u - l;
  const double x = std::log(S), var = sigma * sigma;
  auto f = [&](double y) {
    double sum = 0;
    for (int k = 1; k <= 100; k++)
      sum += std::exp(-var * k * k * M_PI * M_PI * T / (2 * w * w)) *
             std::sin(k * M_PI * (x - l) / w) * std::sin(k * M_PI * (y - l) / w);
    const double density = std::exp(nu * (y - x) / var - nu * nu * T / (2 * var)) * 2 / w * sum;
    return std::max(std::exp(y) - K, 0.0) * density;
  };
  auto simpson = [&](double a, double b) {
    const int n = 1000;
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; i++) sum += f(a + i * h) * (i % 2 == 1 ? 4 : 2);
    return sum * h / 3;
  };
  const double k = std::min(std::max(std::log(K), l), u);
  return std::exp(-r * T) * (simpson(l, k) + simpson(k, u));
}

double single(int code, const parisian_t &p, int N = 15, int M = 15) {
  double v = -777;
  EXPECT_EQ(SingleParisian(code, &p, N, M, &v), 0);
  return v;
}
double dbl(int type, const parisian_double_t &p, int N = 15, int M = 15) {
  double v = -777;
  EXPECT_EQ(DoubleParisian(type, &p, N, M, &v), 0);
  return v;
}

class ParisianLaplace : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {LIM_family, DOUBLIM_family});
  }
  static Option *lim(const std::string &name) {
    for (Option **o = LIM_family; *o != nullptr; o++)
      if (name == (*o)->Name) return *o;
    ADD_FAILURE() << name;
    return nullptr;
  }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *o) {
    met.init = 0;
    met.Init(&met, o);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
};

TEST_F(ParisianLaplace, MethodsAreOfferedAndAcceptTheParisianOptions) {
  EXPECT_EQ(find_method(BS1D_LIM_methods, "AP_Laplace_Parisian"), &BS1D_LIM_AP_LaplaceParisian);
  EXPECT_EQ(find_method(BS1D_DOUBLIM_methods, "AP_Laplace_Double_Parisian"),
            &BS1D_DOUBLIM_AP_LaplaceDoubleParisian);

  for (Option **o = LIM_family; *o != nullptr; o++)
    EXPECT_EQ(BS1D_LIM_AP_LaplaceParisian.ChkOpt(*o, &BS1D_model) == 0,
              std::string((*o)->Name).rfind("Parisian", 0) == 0)
        << (*o)->Name;
  const std::set<std::string> doubles = {"ParisianDoubleCallInEuro", "ParisianDoubleCallOutEuro"};
  for (Option **o = DOUBLIM_family; *o != nullptr; o++)
    EXPECT_EQ(BS1D_DOUBLIM_AP_LaplaceDoubleParisian.ChkOpt(*o, &BS1D_model) == 0,
              doubles.count((*o)->Name) == 1)
        << (*o)->Name;

  // Defaults, and the help document found by the method's own name.
  PricingMethod &m = BS1D_DOUBLIM_AP_LaplaceDoubleParisian;
  run(m, &DOUBLIM_ParisianDoubleCallInEuro);
  EXPECT_EQ(par_value<double>(m, "Delta Increment Rel"), 0.01);
  EXPECT_EQ(par_value<int>(m, "sum truncation"), 15);
  EXPECT_EQ(par_value<int>(m, "window average"), 15);
  EXPECT_EQ(m.HelpDocName, nullptr);
}

// Published values at the defaults of the options, the model and the
// methods (4 decimals).
TEST_F(ParisianLaplace, PublishedValuesAtTheDefaults) {
  const struct {
    const char *name;
    double price, delta;
  } rows[] = {
      {"ParisianCallDownInEuro", 1.1682, -0.1445}, {"ParisianCallDownOutEuro", 11.8245, 0.8707},
      {"ParisianCallUpInEuro", 12.7080, 0.7474},   {"ParisianCallUpOutEuro", 0.2847, -0.0212},
      {"ParisianPutDownInEuro", 3.6274, -0.2800},  {"ParisianPutDownOutEuro", 0.2744, 0.0063},
      {"ParisianPutUpInEuro", 0.6467, 0.0518},     {"ParisianPutUpOutEuro", 3.2551, -0.3256}};
  for (const auto &row : rows) {
    const Run r = run(BS1D_LIM_AP_LaplaceParisian, lim(row.name));
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, row.price, 5e-5) << row.name;
    EXPECT_NEAR(r.delta, row.delta, 5e-5) << row.name;
  }
  PricingMethod &m = BS1D_DOUBLIM_AP_LaplaceDoubleParisian;
  Option *in = &DOUBLIM_ParisianDoubleCallInEuro, *out = &DOUBLIM_ParisianDoubleCallOutEuro;
  const Run ci = run(m, in), co = run(m, out);
  EXPECT_NEAR(ci.price, 12.8772, 5e-5);
  EXPECT_NEAR(ci.delta, 0.7301, 5e-5);
  EXPECT_NEAR(co.price, 0.1155, 5e-5);
  EXPECT_NEAR(co.delta, -0.0039, 5e-5);
  // A put payoff is priced by the dual record.
  in->OptionParams[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1->Compute = Put;
  out->OptionParams[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1->Compute = Put;
  const Run pi = run(m, in), po = run(m, out);
  in->OptionParams[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1->Compute = Call;
  out->OptionParams[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1->Compute = Call;
  EXPECT_NEAR(pi.price, 3.7980, 5e-5);
  EXPECT_NEAR(pi.delta, -0.2703, 5e-5);
  EXPECT_NEAR(po.price, 0.1038, 5e-5);
  EXPECT_NEAR(po.delta, -0.0035, 5e-5);
  EXPECT_NEAR(pi.price + po.price, 3.90183, 1e-5);
}

// Knock-in plus knock-out is the inverted plain price, itself the
// Black-Scholes price to the inversion's accuracy, on both sides of the
// barrier and of the strike.
TEST_F(ParisianLaplace, InPlusOutIsThePlainPrice) {
  const struct {
    double K, L, x, D, q;
  } cases[] = {{100, 90, 100, 0.01, 0},    {80, 90, 100, 0.05, 0.03}, {100, 110, 100, 0.01, 0},
               {120, 110, 100, 0.2, 0.03}, {100, 110, 105, 0.02, 0},  {100, 90, 85, 0.02, 0.03}};
  for (const auto &c : cases) {
    SCOPED_TRACE("K " + std::to_string(c.K) + " L " + std::to_string(c.L) + " x " +
                 std::to_string(c.x));
    const parisian_t p{c.K, 0.8, 0, c.D, 0, c.L, 0.25, 0.05, c.q, c.x};
    const double call = bs_call(c.x, c.K, 0.8, 0.05, c.q, 0.25);
    const double put = bs_put(c.x, c.K, 0.8, 0.05, c.q, 0.25);
    EXPECT_NEAR(single(PARISIAN_CALL, p), call, 1e-4 * call);
    EXPECT_NEAR(single(PARISIAN_PUT, p), put, 1e-4 * put);
    for (int in : {1, 3, 5, 7}) {
      const double plain = in < 5 ? single(PARISIAN_CALL, p) : single(PARISIAN_PUT, p);
      const double a = single(in, p), b = single(in + 1, p);
      EXPECT_GE(a, 0) << in;
      EXPECT_GE(b, 0) << in;
      EXPECT_NEAR(a + b, plain, 1e-9 * plain) << in;
    }
    const parisian_double_t d{c.K, 0.8, c.D, 85, 115, 0.25, 0.05, c.q, c.x};
    EXPECT_NEAR(dbl(1, d) + dbl(2, d), call, 1e-4 * call);
    EXPECT_NEAR(dbl(3, d) + dbl(4, d), put, 1e-4 * put);
  }
  // The default contract: inverted plain call and put.
  const parisian_t p{100, 1, 0, 0.01, 0, 90, 0.2, kR, 0, 100};
  EXPECT_NEAR(single(PARISIAN_CALL, p), 12.99278, 5e-6);
  EXPECT_NEAR(single(PARISIAN_PUT, p), 3.90183, 5e-6);
}

// As the window vanishes, a Parisian barrier becomes a plain one: the
// prices tend to the closed forms at the rate sqrt(D), for every code and
// strikes on both sides of the barrier, and the double knock-out to the
// killed-density value.
TEST_F(ParisianLaplace, VanishingWindowGivesTheBarrierClosedForms) {
  const double S = 100, T = 0.75, r = 0.06, q = 0.02, sigma = 0.3;
  for (int code = 1; code <= 8; code++)
    for (double K : {85.0, 100.0, 120.0}) {
      const bool down = code == 1 || code == 2 || code == 5 || code == 6;
      const double L = down ? 90 : 115;
      double cf = 0, unused = 0;
      bs1d_lim_reiner_rubinstein(static_cast<Bs1dLimBarrierKind>(code - 1), S, K, L, 0, T, r, q,
                                 sigma, &cf, &unused);
      const double fine = single(code, {K, T, 0, 1e-10, 0, L, sigma, r, q, S});
      const double coarse = single(code, {K, T, 0, 1e-8, 0, L, sigma, r, q, S});
      EXPECT_NEAR(fine, cf, 5e-4) << "code " << code << " K " << K;
      // The error shrinks tenfold for a window a hundred times shorter.
      if (std::fabs(coarse - cf) > 1e-3) {
        EXPECT_NEAR((coarse - cf) / (fine - cf), 10, 4) << "code " << code << " K " << K;
      }
    }
  for (double K : {85.0, 100.0, 112.0}) {
    const double series = killed_call(S, K, 90, 115, T, r, q, sigma);
    const parisian_double_t d{K, T, 1e-10, 90, 115, sigma, r, q, S};
    EXPECT_NEAR(dbl(PARISIAN_DOUBLE_CALL_OUT, d), series, 2e-4) << "K " << K;
    EXPECT_NEAR(dbl(PARISIAN_DOUBLE_CALL_IN, d), bs_call(S, K, T, r, q, sigma) - series, 2e-4);
  }
}

// A window of the whole time to maturity or longer cannot be filled: the
// knock-in is worth 0 and the knock-out the inverted plain price, single or
// double, call or put.
TEST_F(ParisianLaplace, WindowAsLongAsTheMaturity) {
  for (double D : {1.0, 2.0}) {
    SCOPED_TRACE("D " + std::to_string(D));
    for (const char *name : {"ParisianCallDownInEuro", "ParisianCallUpInEuro",
                             "ParisianPutDownInEuro", "ParisianPutUpInEuro"}) {
      Option *o = lim(name);
      o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_DELAY].Vvalue.V_DOUBLE = D;
      const Run r = run(BS1D_LIM_AP_LaplaceParisian, o);
      EXPECT_EQ(r.price, 0) << name;
      EXPECT_EQ(r.delta, 0) << name;
    }
    Option *out = lim("ParisianCallDownOutEuro");
    out->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_DELAY].Vvalue.V_DOUBLE = D;
    const Run r = run(BS1D_LIM_AP_LaplaceParisian, out);
    EXPECT_NEAR(r.price, 12.99278, 5e-6);
    EXPECT_NEAR(r.delta, 0.72622, 5e-6);

    for (Option *o : {&DOUBLIM_ParisianDoubleCallInEuro, &DOUBLIM_ParisianDoubleCallOutEuro})
      o->OptionParams[DOUBLIM_LOWER_LIMIT]
          .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_LOWER_LIMIT_DELAY]
          .Vvalue.V_DOUBLE = D;
    const Run in = run(BS1D_DOUBLIM_AP_LaplaceDoubleParisian, &DOUBLIM_ParisianDoubleCallInEuro);
    const Run dout = run(BS1D_DOUBLIM_AP_LaplaceDoubleParisian, &DOUBLIM_ParisianDoubleCallOutEuro);
    EXPECT_EQ(in.price, 0);
    EXPECT_NEAR(dout.price, 12.99277, 5e-6);
    EXPECT_NEAR(dout.delta, 0.72622, 5e-6);
  }
  // Just short of the maturity the knock-in is still worth (almost) nothing
  // and never less.
  const parisian_double_t d{100, 1, 0.999, 90, 110, 0.2, kR, 0, 100};
  EXPECT_GE(dbl(PARISIAN_DOUBLE_CALL_IN, d), 0);
  EXPECT_LT(dbl(PARISIAN_DOUBLE_CALL_IN, d), 1e-5);
}

// A spot beyond the barrier starts the stretch at once; published values,
// and limits beyond the spot for the double barrier.
TEST_F(ParisianLaplace, SpotBeyondTheBarrier) {
  const parisian_t p{100, 1, 0, 0.01, 0, 110, 0.2, kR, 0, 100};
  EXPECT_NEAR(single(PARISIAN_CALL_DOWN_IN, p), 12.99276, 5e-6);
  EXPECT_NEAR(single(PARISIAN_CALL_DOWN_OUT, p), 0.0000133, 5e-8);
  // An up barrier below the spot, with a vanishing window: knocked at once.
  const parisian_t up{100, 1, 0, 1e-10, 0, 95, 0.2, kR, 0, 100};
  EXPECT_NEAR(single(PARISIAN_PUT_UP_IN, up), bs_put(100, 100, 1, kR, 0, 0.2), 1e-4);
  EXPECT_NEAR(single(PARISIAN_PUT_UP_OUT, up), 0, 1e-4);

  const struct {
    double L, U, K, in, out;
  } rows[] = {{102, 120, 100, 12.9569, 0.0359},
              {102, 120, 95, 16.0919, 0.0476},
              {90, 110, 115, 6.0736, 0.000017},
              {80, 98, 95, 16.1383, 0.0012}};
  for (const auto &row : rows) {
    const parisian_double_t d{row.K, 1, 0.01, row.L, row.U, 0.2, kR, 0, 100};
    EXPECT_NEAR(dbl(PARISIAN_DOUBLE_CALL_IN, d), row.in, 5e-5) << row.L << " " << row.U;
    EXPECT_NEAR(dbl(PARISIAN_DOUBLE_CALL_OUT, d), row.out, row.out < 1e-4 ? 5e-7 : 5e-5);
  }
}

// A put is x K times the call on the dual record: rates exchanged,
// reciprocal strike, spot and barrier, down and up exchanged.
TEST_F(ParisianLaplace, PutCallSymmetry) {
  const double x = 100, K = 95, r = 0.07, q = 0.03;
  const int dual[] = {0, 0, 0, 0, 0, 3, 4, 1, 2};
  for (int put = 5; put <= 8; put++) {
    const double L = put <= 6 ? 90 : 110;
    const double p = single(put, {K, 0.6, 0, 0.02, 0, L, 0.25, r, q, x});
    const double c = single(dual[put], {1 / K, 0.6, 0, 0.02, 0, 1 / L, 0.25, q, r, 1 / x});
    EXPECT_NEAR(p, x * K * c, 1e-10) << put;
  }
  for (int type : {3, 4}) {
    const double p = dbl(type, {K, 0.6, 0.02, 90, 110, 0.25, r, q, x});
    const double c = dbl(type - 2, {1 / K, 0.6, 0.02, 1 / 110.0, 1 / 90.0, 0.25, q, r, 1 / x});
    EXPECT_NEAR(p, x * K * c, 1e-10) << type;
  }
}

TEST_F(ParisianLaplace, InversionConvergesInTheNumberOfTerms) {
  const parisian_t p{100, 1, 0, 0.01, 0, 90, 0.2, kR, 0, 100};
  const parisian_double_t d{100, 1, 0.01, 90, 110, 0.2, kR, 0, 100};
  EXPECT_NEAR(single(1, p, 15, 15), single(1, p, 40, 40), 1e-8);
  EXPECT_NEAR(dbl(1, d, 15, 15), dbl(1, d, 40, 40), 1e-8);
}

// The double-barrier method averages at least 6 partial sums: 5 are
// refused with the range, and 6 price a contract nearly knocked out
// (volatility 0.4) within 5% of 15 terms, the default, where 5 leave 9%.
TEST_F(ParisianLaplace, DoubleBarrierRefusesTooFewAveragedSums) {
  const parisian_double_t d{100, 1, 0.01, 90, 110, 0.4, kR, 0, 100};
  EXPECT_NEAR(dbl(2, d, 15, 6), dbl(2, d, 15, 15), 0.05 * dbl(2, d, 15, 15));
  EXPECT_GT(std::fabs(dbl(2, d, 15, 5) - dbl(2, d, 15, 15)), 0.05 * dbl(2, d, 15, 15));
  PricingMethod &m = BS1D_DOUBLIM_AP_LaplaceDoubleParisian;
  Option *o = &DOUBLIM_ParisianDoubleCallOutEuro;
  m.init = 0;
  m.Init(&m, o);
  par_value<int>(m, "window average") = 5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.Compute(o->OptionParams, BS1D_model.ModelParams, &m), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("it takes from 6 to 1000"),
            std::string::npos);
  EXPECT_EQ(run(m, o).status, 0);  // the default
}

// psi(c) is the integral of rho e^(-rho^2/2 + c rho) over rho > 0, also
// where its closed form cancels (far in the left half-plane).
TEST_F(ParisianLaplace, PsiIsTheRayleighMomentTransform) {
  for (cplx c : {cplx(0.3, 0), cplx(-1, 2), cplx(1.5, -1), cplx(-6, 1), cplx(-12, 0)}) {
    const int n = 200000;
    const double top = 12 + std::max(0.0, c.real()), h = top / n;
    cplx sum = 0;
    for (int i = 1; i < n; i++) {
      const double rho = i * h;
      sum += (i % 2 == 1 ? 4.0 : 2.0) * rho * std::exp(-rho * rho / 2 + c * rho);
    }
    sum += top * std::exp(-top * top / 2 + c * top);
    const cplx integral = sum * h / 3.0;
    EXPECT_LT(std::abs(psi(c) - integral), 1e-9 * std::abs(integral)) << c;
  }
}

// The stopping-time transforms: continuous where the start crosses the
// level, and at lambda (z) near 0 the total mass 1.
TEST_F(ParisianLaplace, StoppingTimeTransforms) {
  const double D = 0.04;
  const cplx lambda(2, 5), z(0.7, -0.4);
  for (double eps : {1e-12, -1e-12}) {
    EXPECT_LT(std::abs(Laplace_T_b_minus(lambda, eps, D) - Laplace_T_b_minus(lambda, -eps, D)),
              1e-9);
    EXPECT_LT(std::abs(Laplace_T_b_plus(lambda, eps, D) - Laplace_T_b_plus(lambda, -eps, D)), 1e-9);
    EXPECT_LT(std::abs(Laplace_Z_T_b_minus(z, eps, D) - Laplace_Z_T_b_minus(z, -eps, D)), 1e-9);
    EXPECT_LT(std::abs(Laplace_Z_T_b_plus(z, eps, D) - Laplace_Z_T_b_plus(z, -eps, D)), 1e-9);
  }
  for (double b : {-0.3, 0.0, 0.3}) {
    EXPECT_NEAR(std::abs(Laplace_T_b_minus(1e-12, b, D)), 1, 1e-5) << b;
    EXPECT_NEAR(std::abs(Laplace_T_b_plus(1e-12, b, D)), 1, 1e-5) << b;
    EXPECT_NEAR(std::abs(Laplace_Z_T_b_minus(0.0, b, D)), 1, 1e-12) << b;
    EXPECT_NEAR(std::abs(Laplace_Z_T_b_plus(0.0, b, D)), 1, 1e-12) << b;
  }
}

TEST_F(ParisianLaplace, InputsThatChangeNothingAndRefusals) {
  Option *o = lim("ParisianCallDownInEuro");
  const Run base = run(BS1D_LIM_AP_LaplaceParisian, o);
  // The rebate is not paid.
  o->OptionParams[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = 3;
  EXPECT_EQ(run(BS1D_LIM_AP_LaplaceParisian, o).price, base.price);
  // One window, the lower limit's, serves both limits of the double barrier.
  Option *d = &DOUBLIM_ParisianDoubleCallInEuro;
  const Run dbase = run(BS1D_DOUBLIM_AP_LaplaceDoubleParisian, d);
  d->OptionParams[DOUBLIM_UPPER_LIMIT]
      .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_UPPER_LIMIT_DELAY]
      .Vvalue.V_DOUBLE = 0.3;
  EXPECT_EQ(run(BS1D_DOUBLIM_AP_LaplaceDoubleParisian, d).price, dbase.price);

  // A zero delta increment leaves the price and gives no delta.
  PricingMethod &m = BS1D_LIM_AP_LaplaceParisian;
  m.init = 0;
  m.Init(&m, o);
  par_value<double>(m, "Delta Increment Rel") = 0;
  ASSERT_EQ(m.Compute(o->OptionParams, BS1D_model.ModelParams, &m), 0);
  EXPECT_EQ(m.Res[RES_PRICE].Vvalue.V_DOUBLE, base.price);
  EXPECT_TRUE(std::isnan(m.Res[RES_DELTA].Vvalue.V_DOUBLE));

  // Sums too long for the binomial weights are refused.
  par_value<double>(m, "Delta Increment Rel") = 0.01;
  par_value<int>(m, "window average") = PARISIAN_MAX_TERMS + 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.Compute(o->OptionParams, BS1D_model.ModelParams, &m), COMPUTATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Too many terms of the inversion sum (at most 1000)!\n");

  // Codes outside the tables.
  const parisian_t p{100, 1, 0, 0.01, 0, 90, 0.2, kR, 0, 100};
  const parisian_double_t q{100, 1, 0.01, 90, 110, 0.2, kR, 0, 100};
  double v = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(SingleParisian(11, &p, 15, 15, &v), COMPUTATION_FAILED);
  EXPECT_EQ(DoubleParisian(0, &q, 15, 15, &v), COMPUTATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "wrong choice in SingleParisian\nwrong choice in DoubleParisian\n");
}

}  // namespace
