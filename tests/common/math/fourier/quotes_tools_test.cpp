// Forward-form Black-Scholes and implied volatility, option quotes and their
// grid conditions, the kit's special functions and Romberg integration.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

#include "common/math/fourier/fourier_tools.h"
#include "common/math/fourier/option_eqd.h"
#include "common/math/levy/levy_process.h"
#include "kova/kova_bs.h"
#include "kova/kova_bs_impli.h"
#include "kova/kova_specfun.h"
#include "kova/kova_text_io.h"

namespace {

using cx = std::complex<double>;
// Turns the kit's complex struct into std::complex, so that the checks below can use its
// arithmetic and std::abs.
cx C(dcomplex z) { return cx(z.r, z.i); }

TEST(ForwardBlackScholes, MatchesTheSpotFormAndParity) {
  // At the money with D = 1, d1 = 0.1 and d2 = -0.1, so the call is 100 (2 N(0.1) - 1) = 7.9656.
  // Parity gives call - put = D (F - K) = 0 here, hence the equal put.
  EXPECT_NEAR(kova_bs_impli_call(0.2, 1, 100, 100, 1), 7.9656, 5e-5);
  EXPECT_DOUBLE_EQ(kova_bs_impli_call(0.2, 1, 100, 100, 1), kova_bs_impli_put(0.2, 1, 100, 100, 1));
  const double S = 95, r = 0.04, q = 0.01, T = 1.7, sigma = 0.27;
  // F is about 99.97, so the strikes 60, 100 and 150 put the call in, almost at and out of the
  // money.
  const double D = std::exp(-r * T), F = kova_forward_price(S, r, q, T);
  EXPECT_DOUBLE_EQ(F, S * std::exp((r - q) * T));
  for (double K : {60.0, 100.0, 150.0}) {
    EXPECT_NEAR(kova_bs_impli_call(sigma, D, F, K, T), kova_bs_call(S, K, T, r, q, sigma), 1e-11);
    EXPECT_NEAR(kova_bs_impli_put(sigma, D, F, K, T), kova_bs_put(S, K, T, r, q, sigma), 1e-11);
    // Forward delta times dF/dS is the spot delta.
    double p, dlt;
    kova_cf_call_bs(S, K, T, r, q, sigma, &p, &dlt);
    EXPECT_NEAR(kova_bs_impli_call_delta_forward(sigma, D, F, K, T) * F / S, dlt, 1e-12);
    // Differentiating parity, call - put = D (F - K), by the forward leaves exactly D at every
    // strike.
    EXPECT_NEAR(kova_bs_impli_call_delta_forward(sigma, D, F, K, T) -
                    kova_bs_impli_put_delta_forward(sigma, D, F, K, T),
                D, 1e-14);
    // The second difference divides by h * h = 1e-8, which magnifies the rounding of the prices; a
    // much smaller h would drown the gamma in noise, and the tolerance of 1e-5 allows for what
    // remains.
    const double h = 1e-4;
    EXPECT_NEAR(
        kova_bs_impli_gamma_forward(sigma, D, F, K, T),
        (kova_bs_impli_call(sigma, D, F + h, K, T) - 2 * kova_bs_impli_call(sigma, D, F, K, T) +
         kova_bs_impli_call(sigma, D, F - h, K, T)) /
            (h * h),
        1e-5);
    EXPECT_NEAR(
        kova_bs_impli_vega(sigma, D, F, K, T),
        (kova_bs_impli_call(sigma + h, D, F, K, T) - kova_bs_impli_call(sigma - h, D, F, K, T)) /
            (2 * h),
        1e-5);
    EXPECT_NEAR(kova_bs_impli_s_square_gamma(sigma, 1, F, K, T),
                F * F * kova_bs_impli_gamma_forward(sigma, 1, F, K, T), 1e-10);
  }
  // Degenerate arguments.
  EXPECT_EQ(kova_bs_impli_call(0.2, 0.9, 100, 0, 1), 90.0);
  EXPECT_EQ(kova_bs_impli_put(0.2, 0.9, 100, 0, 1), 0.0);
  // With no volatility the call is its discounted intrinsic value, 0.9 * (100 - 80) = 18.
  EXPECT_EQ(kova_bs_impli_call(0.0, 0.9, 100, 80, 1), 18.0);
  EXPECT_EQ(kova_bs_impli_call_delta_forward(0.0, 0.9, 100, 80, 1), 0.9);
  // At zero volatility the delta jumps at F = K. The convention is that the kink itself counts as
  // out of the money, so both call and put return 0 there rather than half of D.
  EXPECT_EQ(kova_bs_impli_call_delta_forward(0.0, 0.9, 100, 100, 1), 0.0);
  EXPECT_EQ(kova_bs_impli_put_delta_forward(0.0, 0.9, 100, 120, 1), -0.9);
  EXPECT_EQ(kova_bs_impli_put_delta_forward(0.0, 0.9, 100, 100, 1), 0.0);
  EXPECT_EQ(kova_bs_impli_vega(0.2, 0.9, 100, 0, 1), 0.0);
}

TEST(ImpliedVolatility, BoundsAndRoundTrips) {
  const double D = 0.95, F = 103.0, T = 1.5;
  // The price bounds map to fixed volatilities. A call at its intrinsic value, D (103 - 100),
  // gives 0, and one at its upper limit D F gives the cap of 10. For the put the intrinsic value
  // is 0, since F exceeds the strike, and the upper limit is D K = 95.
  EXPECT_EQ(kova_bs_impli_implicit_vol(1, D * 3.0, D, F, 100, T), 0.0);
  EXPECT_EQ(kova_bs_impli_implicit_vol(1, D * F, D, F, 100, T), 10.0);
  EXPECT_EQ(kova_bs_impli_implicit_vol(0, 0.0, D, F, 100, T), 0.0);
  EXPECT_EQ(kova_bs_impli_implicit_vol(0, D * 100, D, F, 100, T), 10.0);
  for (int iscall : {0, 1})
    for (double K : {70.0, 100.0, 140.0})
      for (double sigma : {0.05, 0.2, 0.8}) {
        // The hardest corner is sigma 0.05 at strike 70: ln(103/70) is about 6.3 standard
        // deviations, so the call stands barely above its intrinsic value and little of the price
        // depends on the volatility.
        const double p = kova_bs_impli_call_put(iscall, sigma, D, F, K, T);
        EXPECT_NEAR(kova_bs_impli_implicit_vol(iscall, p, D, F, K, T), sigma, 1e-4)
            << iscall << " " << K << " " << sigma;
      }
  EXPECT_EQ(kova_bs_impli_implicit_vol_2(1, 2.0), 1.0);
}

TEST(ImpliedVolatility, MatrixCountsFailedSearches) {
  const double S = 100, r = 0.03, q = 0.0;
  KovaVect *K = kova_vect_create_from_list(2, 90.0, 110.0);
  KovaVect *T = kova_vect_create_from_list(2, 0.5, 2.0);
  KovaMatInt *flag = kova_mat_int_create_from_scalar(2, 2, 1);
  KovaMat *prices = kova_mat_create(2, 2);
  // Starting from -1, which no search returns here, shows that each entry checked below was really
  // written.
  KovaMat *vols = kova_mat_create_from_scalar(2, 2, -1.0);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double t = T->array[i];
      // Rows run over strikes and columns over maturities, so the strike index j comes first
      // although the maturity is the outer loop.
      kova_mat_set(
          prices, j, i,
          kova_bs_impli_call(0.25, std::exp(-r * t), S * std::exp((r - q) * t), K->array[j], t));
    }
  // Entry (1, 1) at the upper bound D F.
  kova_mat_set(prices, 1, 1, std::exp(-r * 2.0) * S * std::exp(r * 2.0));
  // The return value counts the entries without a proper solution. Only (1, 1) is one, and it
  // still receives the cap of 10.
  EXPECT_EQ(kova_bs_impli_matrix_implicit_vol(flag, prices, K, T, vols, S, r, q), 1);
  EXPECT_NEAR(kova_mat_get(vols, 0, 0), 0.25, 1e-4);
  EXPECT_NEAR(kova_mat_get(vols, 1, 0), 0.25, 1e-4);
  EXPECT_NEAR(kova_mat_get(vols, 0, 1), 0.25, 1e-4);
  EXPECT_EQ(kova_mat_get(vols, 1, 1), 10.0);
  // An output of one row cannot hold the two strikes; the size mismatch is reported as -1,
  // distinct from a count of failures.
  KovaMat *small = kova_mat_create(1, 2);
  EXPECT_EQ(kova_bs_impli_matrix_implicit_vol(flag, prices, K, T, small, S, r, q), -1);
  kova_mat_free(&small);
  kova_vect_free(&K);
  kova_vect_free(&T);
  kova_mat_int_free(&flag);
  kova_mat_free(&prices);
  kova_mat_free(&vols);
}

TEST(OptionQuote, ImpliedVolatilityOfVanillaAndForwardStart) {
  option_eqd *o = option_eqd_create(0, 2, 1, 100, 105, 2.0, 0, 0);
  option_eqd_set_rate(o, 0.04, 0.01);
  EXPECT_EQ(o->price, 0.0);
  o->price = kova_bs_put(100, 105, 2.0, 0.04, 0.01, 0.3);
  EXPECT_EQ(option_eqd_compute_implied_vol(o), 0);
  EXPECT_NEAR(o->implied_vol, 0.3, 1e-4);
  EXPECT_DOUBLE_EQ(option_eqd_forward_price(o), 100 * std::exp(0.03 * 2.0));
  // Forward start: strike relative to the spot at the start date.
  option_eqd *fs = option_eqd_create_forwardstart(0, 1, 7, 100, 1.1, 3.0, 1.0, 0, 0);
  option_eqd_set_rate(fs, 0.04, 0.01);
  // The volatility acts only from the start date 1 to the maturity 3. The option is priced on the
  // ratio of the two spots, whose forward is e^(0.03 * 2), then discounted over the first year;
  // the spot of 100 does not enter.
  const double tau = 2.0;
  fs->price = std::exp(-0.04 * 1.0) *
              kova_bs_impli_call(0.22, std::exp(-0.04 * tau), std::exp(0.03 * tau), 1.1, tau);
  option_eqd_compute_implied_vol(fs);
  EXPECT_NEAR(fs->implied_vol, 0.22, 1e-4);
  // A product without an implied volatility returns 100 and must leave the field alone, which the
  // marker -5 reveals.
  fs->product = 3;
  fs->implied_vol = -5;
  EXPECT_EQ(option_eqd_compute_implied_vol(fs), 100);
  EXPECT_EQ(fs->implied_vol, -5);
  std::free(o);
  std::free(fs);
}

TEST(OptionQuote, InitialAndBoundaryConditions) {
  // The state is the log of spot over its reference: 100 * 1.2 - 100 = 20 for the call. Type 3 is
  // the signed difference, so it may go negative, as 90 - 100 does.
  EXPECT_DOUBLE_EQ(init_cond(1, std::log(1.2), 100, 100), 20.0);
  EXPECT_DOUBLE_EQ(init_cond(2, std::log(1.2), 100, 100), 0.0);
  EXPECT_DOUBLE_EQ(init_cond(3, std::log(0.9), 100, 100), -10.0);
  // The first argument chooses what e^x multiplies: the strike when 1, giving 5 - 2 * 2 = 1, and
  // the spot when 0, giving 12 - 5 * 2 = 2 for the put.
  EXPECT_DOUBLE_EQ(init_cond_with_dupire(1, 1, std::log(2.0), 5.0, 2.0), 1.0);
  EXPECT_DOUBLE_EQ(init_cond_with_dupire(0, 2, std::log(2.0), 5.0, 12.0), 2.0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(init_cond(4, 0.0, 100, 100)));
  EXPECT_TRUE(std::isnan(bound_cond(1, 5, 0.0, 100, 100, 0, 0, 1, 0, 0)));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Invalid product number in function finance_tool_box/init_cond"),
            std::string::npos);
  EXPECT_NE(err.find("Invalid option_eqd type in function finance_tool_box/bound_cond"),
            std::string::npos);
  // At the barrier: product 2 gives the discounted payoff, product 3 the rebate.
  const double x = std::log(1.3), r = 0.05, q = 0.02, t = 0.5;
  // Here x excludes the drift, so (r - q) t is added back before the payoff is taken and
  // discounted; the value is about 31.18, well apart from the rebate of 7.
  const double disc = std::exp(-r * t) * (100 * std::exp(x + (r - q) * t) - 100);
  EXPECT_DOUBLE_EQ(bound_cond(1, 2, x, 100, 100, 7.0, 130.0, t, r, q), disc);
  EXPECT_DOUBLE_EQ(bound_cond(1, 3, x, 100, 100, 7.0, 130.0, t, r, q), 7.0);
  // Lowering the barrier to 120, below the level 130 that x stands for, turns product 2 from
  // payoff to rebate, while product 1 still gives the payoff.
  EXPECT_DOUBLE_EQ(bound_cond(1, 2, x, 100, 100, 7.0, 120.0, t, r, q), 7.0);
  EXPECT_DOUBLE_EQ(bound_cond(1, 1, x, 100, 100, 7.0, 120.0, t, r, q), disc);
  EXPECT_DOUBLE_EQ(bound_cond(1, 4, x, 100, 100, 7.0, 120.0, t, r, q), 7.0);
  option_eqd *o = option_eqd_create(0, 1, 3, 100, 100, 1.0, 7.0, 130.0);
  option_eqd_set_rate(o, r, q);
  EXPECT_DOUBLE_EQ(option_eqd_bound_cond(o, x, t), 7.0);
  EXPECT_DOUBLE_EQ(option_eqd_init_cond(o, x), init_cond(1, x, 100, 100));
  std::free(o);
  // The hat-function projection of the log-space put payoff.
  EXPECT_EQ(Compute_Projection_U0(2.0, 0, 0.1, 0.1), 0.0);
  EXPECT_EQ(Compute_Projection_U0(2.0, 0, 0.5, 0.1), 0.0);
  // The hat has area h, so dividing by h gives a local average of the payoff, about 1 - e^(-0.7) =
  // 0.5034. The payoff's curvature shifts it only by order h * h, within the tolerance.
  const double h = 1e-3, y = -0.7;
  EXPECT_NEAR(Compute_Projection_U0(1.0, 0, y, h) / h, 1.0 - std::exp(y), 1e-6);
}

TEST(OptionQuote, ImpliedVolatilityIterateStep) {
  double x = 0.5, a = 0.2, b = 0.3;
  // One step updates x, a and b in place, and the order matters: x moves by the old a / (1 + b), g
  // uses the old x, and b uses the new x and new a.
  implied_volatility_iterate(&x, &a, &b, 0.1, 99.0, 1.0);
  const double g = std::exp(-((0.1 / 0.5) * (0.1 / 0.5) + 0.25 / 4) / 2) * 0.3989422804014327;
  // The step is 0.2 / 1.3 = 0.154, so the floor of -0.25 does not bind. The floor of -0.75 on b
  // keeps the next divisor 1 + b at 0.25 or more.
  const double x1 = std::fmax(0.2 / 1.3, -0.25) + 0.5;
  EXPECT_DOUBLE_EQ(x, x1);
  const double b1 = (0.1 / x1) * (0.1 / x1) / x1 - x1 / 4 - g;
  EXPECT_DOUBLE_EQ(a, std::fmax(g, -0.25));
  EXPECT_DOUBLE_EQ(b, std::fmax(a * b1 / 2, -0.75));
}

TEST(KitSpecialFunctions, GammaDerivativeAndBeta) {
  // Despite its name the function returns the derivative of Gamma, not its logarithm: at 1 that is
  // minus Euler's constant, where the logarithm would be 0.
  const cx g1 = C(Ctgamma_log(dcomplex{1.0, 0.0}));
  EXPECT_NEAR(g1.real(), -0.5772156649015329, 1e-9);
  EXPECT_NEAR(g1.imag(), 0.0, 1e-12);
  // Gamma'(z) against a centred difference of the complex Gamma function.
  for (cx z : {cx(2.5, 0.7), cx(0.4, -1.2), cx(-0.5, 0.3), cx(-2.3, 0.4)}) {
    const double h = 1e-5;
    const cx fd = (C(Ctgamma(dcomplex{z.real() + h, z.imag()})) -
                   C(Ctgamma(dcomplex{z.real() - h, z.imag()}))) /
                  (2 * h);
    const cx got = C(Ctgamma_log(dcomplex{z.real(), z.imag()}));
    EXPECT_NEAR(std::abs(got - fd), 0.0, 1e-7 * (1 + std::abs(fd))) << z;
  }
  const dcomplex z = {-0.5, 0.3};
  // Differentiating Gamma(z + 1) = z Gamma(z) gives Gamma'(z) = (Gamma'(z + 1) - Gamma(z)) / z,
  // which ties a point left of the imaginary axis to one on its right.
  const cx rec = (C(Ctgamma_log(dcomplex{0.5, 0.3})) - C(Ctgamma(z))) / cx(-0.5, 0.3);
  EXPECT_NEAR(std::abs(C(Ctgamma_log(z)) - rec), 0.0, 1e-14);
  EXPECT_TRUE(std::isnan(Ctgamma_log(dcomplex{-INFINITY, 0.0}).r));
  // B(2, 3) = 1! 2! / 4! = 1/12.
  EXPECT_NEAR(tbeta(2, 3), 1.0 / 12.0, 1e-15);
  const cx b = C(Ctbeta(dcomplex{2, 0}, dcomplex{3, 0}));
  EXPECT_NEAR(std::abs(b - 1.0 / 12.0), 0.0, 1e-14);
}

// Counts integrand evaluations; a test must reset it before the integration it measures.
int g_calls = 0;
double cubic(double x, void *) {
  ++g_calls;
  return 2 * x * x * x - x + 3;
}
// NaN fails every comparison with a tolerance, so the integration can never converge and runs into
// its step limit.
double not_a_number(double, void *) { return NAN; }

TEST(FourierTools, RombergGridAndInterpolation) {
  const fourier_integrand f = {cubic};
  g_calls = 0;
  // int_0^2 (2x^3 - x + 3) dx = 8 - 2 + 6 = 12, exact at the first
  // extrapolation: five trapezoid levels, 17 evaluations.
  EXPECT_NEAR(qromb(&f, nullptr, 0.0, 2.0), 12.0, 1e-13);
  // Each level adds only the new midpoints: 2 ends, then 1 + 2 + 4 + 8, makes 17.
  EXPECT_EQ(g_calls, 17);
  // Level 1 uses the two ends alone, (2 - 0) / 2 * (f(0) + f(2)) = 20.
  EXPECT_DOUBLE_EQ(trapzd(&f, nullptr, 1, 0.0, 2.0, 0.0), (3.0 + 17.0));
  const fourier_integrand nan_f = {not_a_number};
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(qromb(&nan_f, nullptr, 0.0, 1.0)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Too many steps in routine qromb"),
            std::string::npos);

  // The three-point quadratic and Neville's tableau agree on the same points.
  double v, dv;
  quadratic_interpolation(&v, &dv, 1.0, 4.0, 25.0, -1.0, 0.5, 2.0, 1.3);
  const double xs[3] = {-1.0, 0.5, 2.0}, ys[3] = {1.0, 4.0, 25.0};
  double pv, pe;
  // Only one parabola passes through three distinct points, so both methods must give the same
  // value.
  ASSERT_EQ(fourier_tools::polint(xs, ys, 3, 1.3, &pv, &pe), 0);
  EXPECT_NEAR(v, pv, 1e-13);
  // A parabola is reproduced with its derivative.
  const double q0[3] = {2 * 1 - 3 + 1, 2 * 0.25 + 1.5 + 1, 2 * 4 + 6 + 1};  // 2x^2 + 3x + 1
  quadratic_interpolation(&v, &dv, q0[0], q0[1], q0[2], -1.0, 0.5, 2.0, 0.8);
  EXPECT_NEAR(v, 2 * 0.64 + 2.4 + 1, 1e-13);
  EXPECT_NEAR(dv, 4 * 0.8 + 3, 1e-13);
  // Equal abscissae make a divisor in Neville's tableau zero. The call returns 1 and overwrites
  // the finite pv left by the earlier call with NaN.
  const double dup[2] = {1.0, 1.0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(fourier_tools::polint(dup, ys, 2, 0.3, &pv, &pe), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in routine polint"),
            std::string::npos);
  EXPECT_TRUE(std::isnan(pv));

  // Eleven points make ten steps of 0.4, counted from 0: point 1 is -0.6 and point 10 is the right
  // end.
  x_grid *g = x_grid_create(11, -1.0, 3.0);
  EXPECT_NEAR(x_grid_point(g, 10), 3.0, 1e-15);
  EXPECT_DOUBLE_EQ(x_grid_point(g, 1), -0.6);
  std::free(g);
}

}  // namespace
