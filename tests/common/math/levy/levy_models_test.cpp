// Levy processes and diffusions: martingale normalisation, exponents against
// time differences, consistency between kinds, and independent closed forms
// (deterministic clock, integrated Gamma-OU variance).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/math/levy/levy_process.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "kova/kova_quadrature.h"

namespace {

using cx = std::complex<double>;
// The library passes complex numbers as dcomplex, a plain pair r and i. C and D convert to and
// from std::complex, so reference formulas below can use ordinary operators, std::pow and
// std::abs.
cx C(dcomplex z) { return cx(z.r, z.i); }
dcomplex D(cx z) { return dcomplex{z.real(), z.imag()}; }
// At u = -i, exp(i u X) is exp(X), so a zero of ln phi here says that the exponential has unit
// mean. This is the martingale condition used for both processes and diffusions.
const dcomplex kMinusI = {0.0, -1.0};
const dcomplex kZero = {0.0, 0.0};

struct ProcessCase {
  int type;
  std::vector<double> values;
  double r;  // value of ln phi(0, t) / (-t)
};

// The order inside values is the one Levy_process_create_from_vect reads for that kind. Kinds 1
// and 2 repeat their second entry, 0.03, as r: at t = 5 their ln phi at frequency zero is -0.15,
// while the other kinds give 0.
const ProcessCase kProcesses[] = {
    {1, {0.04, 0.03}, 0.03},        {2, {0.04, 0.03, -0.1, 0.2, 0.5}, 0.03},
    {3, {1.0, 0.5, 5.0, 8.0}, 0.0}, {4, {0.5, 0.7, 6.0, 4.0, 0.8, 1.1}, 0.0},
    {5, {0.2, -0.1, 0.3}, 0.0},     {6, {15.0, -3.0, 0.3}, 0.0},
    {7, {0.3, -0.5, 1.2}, 0.0},     {8, {0.4, 2.0, 3.0, 0.5}, 0.0},
};

TEST(LevyProcess, MartingaleAndZeroFrequencyForEveryKind) {
  for (const ProcessCase &c : kProcesses) {
    Levy_process *p = Levy_process_create_from_vect(c.type, c.values.data());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nb_parameters, static_cast<int>(c.values.size()));
    // The exponent is first called through the record's own pointer with its params, then through
    // the ln phi wrapper, so an error in the wrapper's use of time shows up separately from one in
    // the formula.
    const cx psi = C(p->characteristic_exponent(p->params, kMinusI));
    EXPECT_NEAR(std::abs(psi), 0.0, 1e-12) << "kind " << c.type;
    for (double t : {0.1, 1.0, 5.0}) {
      EXPECT_NEAR(std::abs(C(Levy_process_ln_characteristic_function(p, kMinusI, t))), 0.0, 1e-11)
          << "kind " << c.type << " t " << t;
      const cx l0 = C(Levy_process_ln_characteristic_function(p, kZero, t));
      EXPECT_NEAR(l0.real(), -t * c.r, 1e-12) << "kind " << c.type;
      EXPECT_NEAR(l0.imag(), 0.0, 1e-12) << "kind " << c.type;
    }
    // The free function takes the address of the pointer and resets it to null, which the next
    // line checks.
    Levy_process_free(&p);
    EXPECT_EQ(p, nullptr);
  }
  // Valid kinds run from 1 to 8. Types 9 and 0 lie just outside on either side and must give a
  // null pointer.
  EXPECT_EQ(Levy_process_create_from_vect(9, kProcesses[0].values.data()), nullptr);
  EXPECT_EQ(Levy_process_create_from_vect(0, kProcesses[0].values.data()), nullptr);
}

// Both characteristic functions are those of probability laws: |phi(v)| <= 1
// on the real axis, and ln phi is continuous in v (no branch jump) for the
// z-distribution, whose exponent sums complex log-Gamma values.
TEST(LevyProcess, CharacteristicFunctionsAreBoundedOnTheRealAxis) {
  for (const ProcessCase &c : kProcesses) {
    // With r nonzero, phi(0) is exp(-r t) instead of 1, so phi is a discounted transform and not
    // that of a probability law. Kinds 1 and 2 are therefore left out.
    if (c.r != 0.0) continue;
    Levy_process *p = Levy_process_create_from_vect(c.type, c.values.data());
    // The real part of ln phi is ln|phi|, so |phi| <= 1 becomes a bound by zero, with 1e-12 for
    // rounding. The grid steps over zero: the point nearest to it is about -0.03.
    for (double v = -30.0; v <= 30.0; v += 0.37)
      EXPECT_LE(C(Levy_process_ln_characteristic_function(p, dcomplex{v, 0.0}, 1.0)).real(), 1e-12)
          << "kind " << c.type << " v " << v;
    Levy_process_free(&p);
  }
}

// The CGMY and tempered-stable powers take the principal branch also where
// the base has a negative real part (u - 1.75 i with M < 1.75).
TEST(LevyProcess, CgmyPowerTakesThePrincipalBranch) {
  // The status starts at a nonzero value so that reading 0 afterwards proves that the constructor
  // wrote it.
  std::int64_t st = 7;
  CGMY_process *p = CGMY_process_create(&st, 1.0, 5.0, 1.5, 0.6);
  EXPECT_EQ(st, 0);
  // Here i u = 1.75 + 2i, so the base 1.5 - i u is -0.25 - 2i, with a negative real part, while 5
  // + i u = 6.75 + 2i stays in the right half-plane. A power computed from an arctangent of the
  // ratio alone would get the wrong angle for the first base.
  const cx u(2.0, -1.75);
  const cx I(0.0, 1.0);
  const double CgY = 1.0 * std::tgamma(-0.6);
  // This is the drift that makes the exponent vanish at u = -i: there i u = 1, and the two bases
  // become 0.5 and 6, the first and third terms of m.
  const double m =
      std::pow(0.5, 0.6) - std::pow(1.5, 0.6) + std::pow(6.0, 0.6) - std::pow(5.0, 0.6);
  const cx expected = -CgY * (std::pow(1.5 - I * u, 0.6) - std::pow(1.5, 0.6) +
                              std::pow(5.0 + I * u, 0.6) - std::pow(5.0, 0.6) - I * m * u);
  const cx got = C(CGMY_process_characteristic_exponent(p, D(u)));
  EXPECT_NEAR(std::abs(got - expected), 0.0, 1e-12);
  std::free(p);
}

TEST(LevyProcess, ShiftRestoreAndPrint) {
  const double merton[5] = {0.04, 0.03, -0.1, 0.2, 0.5};
  Levy_process *p = Levy_process_create_from_vect(2, merton);
  // mp points into the live record, so later reads through it see each update of the derived
  // constant m without fetching the pointer again.
  const Merton_process *mp = static_cast<const Merton_process *>(p->params);
  const double m0 = mp->m;
  double step = 0;
  Levy_process_set_parameter(p, 4, 0.5);
  // The reported step, 0.02, is twice the actual move from 0.5 to 0.51. A caller that divides by
  // it must allow for that.
  Levy_process_shift_parameter(p, 4, +1, &step);
  EXPECT_EQ(step, 0.02);
  EXPECT_DOUBLE_EQ(Levy_process_get_parameter(p, 4), 0.51);
  // Shifting a parameter must also refresh what is derived from it. The exponent is the jump mean
  // plus half its variance: -0.1 + 0.2 * 0.2 / 2 = -0.08, and the new intensity 0.51 multiplies
  // the result.
  EXPECT_DOUBLE_EQ(mp->m, 0.51 * (std::exp(-0.1 + 0.02) - 1.0));
  Levy_process_restore_parameter(p, 4);
  // The comparison is exact on purpose: undoing the shift by arithmetic could leave a rounding
  // error, whereas parameter and m must both return to their former values bit for bit.
  EXPECT_EQ(Levy_process_get_parameter(p, 4), 0.5);
  EXPECT_EQ(mp->m, m0);
  Levy_process_shift_parameter(p, 1, +1, &step);
  EXPECT_DOUBLE_EQ(Levy_process_get_parameter(p, 1), 0.04);
  Levy_process_restore_parameter_without_restore(p, 1);
  EXPECT_EQ(Levy_process_get_parameter(p, 1), 0.03);
  Levy_process_free(&p);

  const double vg[3] = {0.2, -0.1, 0.3};
  Levy_process *q = Levy_process_create_from_vect(5, vg);
  testing::internal::CaptureStdout();
  Levy_process_print_parameter(q);
  // Each value takes at least seven characters with four decimals and is followed by a comma and a
  // space, the last one included.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " 0.2000, -0.1000,  0.3000, \n");
  Levy_process_free(&q);
}

TEST(LevyProcessDeathTest, ParameterIndexOutOfRangeIsAProgrammingError) {
  const double vg[3] = {0.2, -0.1, 0.3};
  Levy_process *q = Levy_process_create_from_vect(5, vg);
  // Index 3 is the first one past the three parameters. The death test runs the statement in a
  // child process, so q is still valid here and has to be freed by the parent.
  EXPECT_DEATH(Levy_process_get_parameter(q, 3), "index out of range");
  Levy_process_free(&q);
}

// ---- diffusions ---------------------------------------------------------

const double kHeston[5] = {0.04, 2.0, -0.5, 0.3, 0.2};
// Theta (0.3) comes before rho (-0.5) here, the reverse of kHeston. Swapping them would feed a
// correlation in as a variance level.
const double kBatesVect[8] = {0.04, 2.0, 0.3, -0.5, 0.2, -0.05, 0.1, 0.4};
const double kBns[5] = {1.5, -0.4, 20.0, 1.2, 0.2};
const double kDps[15] = {0.04, 2.0, -0.5,  0.3,   0.2,  -0.05, 0.005, 0.4,
                         0.02, 0.3, 0.005, -0.03, 0.01, 0.2,   -0.3};
// The first four entries belong to the clock, and they are the ones nb_parameters counts for this
// kind. The last three equal the triple used for the VG process above. kGou is laid out in the
// same way.
const double kCir[7] = {1.2, 1.1, 0.8, 1.0, 0.2, -0.1, 0.3};
const double kGou[7] = {1.679, 0.3484, 0.7664, 1.0, 0.2, -0.1, 0.3};

struct DiffusionCase {
  int type;
  const double *values;
};
// Entries must stay in order of type, starting at 1, because the derivative test below looks up a
// kind as kDiffusions[type - 1]. The pointers carry no length, so each array must be as long as
// its kind reads.
const DiffusionCase kDiffusions[] = {{1, kHeston}, {2, kBatesVect}, {3, kBns},
                                     {4, kDps},    {5, kCir},       {6, kGou}};

TEST(LevyDiffusion, MartingaleAndZeroFrequencyForEveryKind) {
  for (const DiffusionCase &c : kDiffusions) {
    Levy_diffusion *d = Levy_diffusion_create_from_vect(c.type, c.values);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sigma_square, 0.01);
    for (double t : {0.1, 1.0, 5.0}) {
      EXPECT_NEAR(std::abs(C(Levy_diffusion_ln_characteristic_function(d, kMinusI, t))), 0.0, 1e-11)
          << "kind " << c.type << " t " << t;
      EXPECT_NEAR(std::abs(C(Levy_diffusion_ln_characteristic_function(d, kZero, t))), 0.0, 1e-11)
          << "kind " << c.type << " t " << t;
    }
    // The value at t = 0 is asserted for kinds 1 to 4 only; the two clocks are not evaluated
    // there. The frequency is an arbitrary complex point, since ln phi must vanish at zero time
    // for any u.
    if (c.type <= 4) {
      EXPECT_NEAR(
          std::abs(C(Levy_diffusion_ln_characteristic_function(d, dcomplex{1.3, -0.4}, 0.0))), 0.0,
          1e-14)
          << "kind " << c.type;
    }
    Levy_diffusion_free(&d);
    EXPECT_EQ(d, nullptr);
  }
  EXPECT_EQ(Levy_diffusion_create_from_vect(7, kHeston), nullptr);
  Levy_diffusion *cir = Levy_diffusion_create_from_vect(5, kCir);
  EXPECT_EQ(cir->nb_parameters, 4);
  Levy_diffusion_free(&cir);
}

// psi = -d ln phi/dt for Heston, Bates and the two clocks, against a centred
// difference.
TEST(LevyDiffusion, ExponentIsMinusTimeDerivative) {
  // The truncation error of the centred difference is of order h squared, about 1e-10, and the
  // rounding error about 1e-16 / h = 1e-11. Both stay well below the 1e-7 tolerance; a much
  // smaller h would let rounding dominate.
  const double h = 1e-5;
  // Kind 3 cannot join this list, because its exponent returns NaN, as the last test of this file
  // checks.
  for (int type : {1, 2, 5, 6}) {
    Levy_diffusion *d = Levy_diffusion_create_from_vect(type, kDiffusions[type - 1].values);
    for (cx u : {cx(0.7, 0.0), cx(3.0, -1.75), cx(-2.0, -0.5)}) {
      for (double t : {0.25, 1.0, 3.0}) {
        // Both sides go through the record's function pointers with its params, not through the
        // Levy_diffusion wrappers, so the Gaussian term held in sigma_square enters neither of
        // them.
        const cx psi = C(d->characteristic_exponent(d->params, D(u), t));
        const cx fd = -(C(d->ln_characteristic_function(d->params, D(u), t + h)) -
                        C(d->ln_characteristic_function(d->params, D(u), t - h))) /
                      (2.0 * h);
        EXPECT_NEAR(std::abs(psi - fd), 0.0, 1e-7 * (1.0 + std::abs(psi)))
            << "kind " << type << " u " << u << " t " << t;
      }
    }
    Levy_diffusion_free(&d);
  }
}

TEST(LevyDiffusion, ExponentWrapperSubtractsTheGaussianShift) {
  Levy_diffusion *d = Levy_diffusion_create_from_vect(1, kHeston);
  const cx u(1.0, -0.3);
  // The wrapper writes a diagnostic to stderr on this call. It is captured so that the text can be
  // checked and does not clutter the test output.
  testing::internal::CaptureStderr();
  const cx got = C(Levy_diffusion_characteristic_exponent(d, D(u), 1.0));
  const std::string diag = testing::internal::GetCapturedStderr();
  EXPECT_NE(diag.find(" psi = "), std::string::npos);
  const cx psi = C(d->characteristic_exponent(d->params, D(u), 1.0));
  EXPECT_NEAR(std::abs(got - (psi - 0.01 * (u * u - cx(0, 1) * u))), 0.0, 1e-14);
  Levy_diffusion_free(&d);
}

TEST(LevyDiffusion, KindsReduceToEachOther) {
  std::int64_t st = 5;
  Heston_diffusion *h = Heston_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2);
  EXPECT_EQ(st, 0);
  // b0 keeps nonzero jump sizes and sets only the intensity, the last argument, to zero. It
  // matches Heston only if the jump terms, drift compensation included, are scaled by that
  // intensity.
  Bates_diffusion *b0 = Bates_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2, -0.05, 0.1, 0.0);
  Bates_diffusion *b = Bates_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2, -0.05, 0.1, 0.4);
  // DPS without jumps (d0), and with price jumps only (dy): Heston and Bates.
  DpsParams dps{.eta = 0.04,
                .kappa = 2.0,
                .rho = -0.5,
                .theta = 0.3,
                .sigma = 0.2,
                .mu_y = -0.05,
                .sigma_y = 0.1,
                .lambda_y = 0.0,
                .mu_v = 0.02,
                .lambda_v = 0.0,
                .mu_cy = -0.03,
                .sigma_cy = 0.1,
                .mu_cv = 0.01,
                .lambda_c = 0.0,
                .rho_j = -0.3};
  DPS_diffusion *d0 = DPS_diffusion_create(&st, dps);
  // The parameter set is reused after d0 was built from it. d0 must not follow the change, since
  // it is still compared with Heston below.
  dps.lambda_y = 0.4;
  DPS_diffusion *dy = DPS_diffusion_create(&st, dps);
  for (cx u : {cx(0.5, 0.0), cx(4.0, -1.75), cx(-7.0, 0.3)}) {
    const cx lh = C(Heston_diffusion_ln_characteristic_function(h, D(u), 1.5));
    EXPECT_NEAR(std::abs(C(Bates_diffusion_ln_characteristic_function(b0, D(u), 1.5)) - lh), 0,
                1e-12);
    EXPECT_NEAR(std::abs(C(DPS_diffusion_ln_characteristic_function(d0, D(u), 1.5)) - lh), 0,
                1e-12);
    EXPECT_NEAR(std::abs(C(DPS_diffusion_ln_characteristic_function(dy, D(u), 1.5)) -
                         C(Bates_diffusion_ln_characteristic_function(b, D(u), 1.5))),
                0, 1e-12);
  }
  // The Bates vector holds theta before rho.
  const KovaVect v = kova_vect_wrap_array(kBatesVect, 8);
  Bates_diffusion *bv = Bates_diffusion_create_from_vect(&v);
  // The comparison is bytewise over the whole record. Since b has already been evaluated in the
  // loop and bv has not, it also requires that evaluation leaves a Bates record unchanged.
  EXPECT_EQ(std::memcmp(bv, b, sizeof(Bates_diffusion)), 0);
  // DPS holds sigma_y as a half square and lists it back.
  EXPECT_DOUBLE_EQ(dy->half_sigma_y2, 0.005);
  testing::internal::CaptureStdout();
  DPS_diffusion_list(dy);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" Sigma_y =  0.1000 "), std::string::npos);
  for (void *p : {(void *)h, (void *)b0, (void *)b, (void *)d0, (void *)dy, (void *)bv})
    std::free(p);
}

// With a vanishing volatility of the rate, the CIR clock is deterministic:
// Y_t = eta t + (y_0 - eta)(1 - e^(-kappa t))/kappa.
TEST(LevyDiffusion, CirClockTendsToTheDeterministicClock) {
  std::int64_t st;
  // A null record with null_function leaves the clock without a process to run on it. The
  // volatility is 1e-4, so the variance it adds is of order 1e-8, well inside the 1e-6 tolerance.
  CIR_diffusion *p = CIR_diffusion_create(nullptr, null_function, &st, 1.3, 0.9, 1e-4, 1.4);
  for (double t : {0.1, 1.0, 4.0}) {
    // For t = 1 this is 0.9 + 0.5 * 0.7275 / 1.3, about 1.180. A deterministic clock has ln phi =
    // i v Y, so v = 2 should give about 2.360i.
    const double Y = 0.9 * t + (1.4 - 0.9) * (1.0 - std::exp(-1.3 * t)) / 1.3;
    for (double v : {0.3, 2.0}) {
      const cx l = C(CIR_diffusion_ln_characteristic_function_no_time_levy(p, dcomplex{v, 0.0}, t));
      EXPECT_NEAR(std::abs(l - cx(0.0, v * Y)), 0.0, 1e-6) << "t " << t << " v " << v;
    }
  }
  std::free(p);
}

// Drift constants of a time-changed record are computed once per time.
int g_exponent_calls = 0;
// It has the signature the clock expects of an exponent and forwards to the VG one, so counting
// calls does not alter the numbers.
dcomplex counting_vg(void *params, dcomplex u) {
  ++g_exponent_calls;
  return VG_process_characteristic_exponent(params, u);
}

TEST(LevyDiffusion, ClockCachesItsTime) {
  std::int64_t st;
  VG_process *vg = VG_process_create(&st, 0.2, -0.1, 0.3);
  CIR_diffusion *p = CIR_diffusion_create(vg, counting_vg, &st, 1.2, 1.1, 0.8, 1.0);
  // The counter is reset after construction, so any calls made by the constructor are left out.
  // The first evaluation costs two calls, one at u and one for the drift; a new u at the same time
  // adds one (3), and a new time needs both again (5).
  g_exponent_calls = 0;
  CIR_diffusion_ln_characteristic_function(p, dcomplex{1.0, 0.0}, 1.0);
  EXPECT_EQ(g_exponent_calls, 2);
  CIR_diffusion_ln_characteristic_function(p, dcomplex{2.0, 0.0}, 1.0);
  EXPECT_EQ(g_exponent_calls, 3);
  CIR_diffusion_ln_characteristic_function(p, dcomplex{2.0, 0.0}, 2.0);
  EXPECT_EQ(g_exponent_calls, 5);
  // The clock only refers to the VG record, so the two are freed separately, the clock first.
  std::free(p);
  std::free(vg);
}

// With rho = 0 the BNS log-price is W(IV) - IV/2 for the integrated Gamma-OU
// variance IV, whose Laplace transform at s = A/2 is
// exp(-s V eps(t) + lambda alpha int_0^t (beta/(beta + s eps(tau)) - 1) dtau),
// eps(tau) = (1 - e^(-lambda tau))/lambda.
struct BnsRef {
  double lambda, alpha, beta;
  cx s;
  bool imag;
};
double bns_integrand(double tau, void *p) {
  const BnsRef *r = static_cast<const BnsRef *>(p);
  const double eps = (1.0 - std::exp(-r->lambda * tau)) / r->lambda;
  const cx v = r->beta / (r->beta + r->s * eps) - 1.0;
  return r->imag ? v.imag() : v.real();
}

TEST(LevyDiffusion, BnsMatchesTheIntegratedVarianceTransform) {
  std::int64_t st;
  const double lambda = 1.5, beta = 20.0, alpha = 1.2, s0 = 0.2, t = 1.3;
  // The second argument is the correlation. It must be zero for the reference to hold: only then
  // is the log-price normal given the integrated variance.
  BNS_diffusion *p = BNS_diffusion_create(&st, lambda, 0.0, beta, alpha, s0);
  for (cx u : {cx(0.8, 0.0), cx(3.0, -1.75)}) {
    // Averaging exp(i u (W(IV) - IV/2)) over W leaves exp(-s IV) with s = u (u + i) / 2. For u =
    // 0.8 this is 0.32 + 0.4i.
    const cx s = 0.5 * u * (u + cx(0, 1));
    // im is copied from re before its flag is set, so the two differ in that flag alone. Both must
    // outlive the KovaFunc objects, which hold their addresses.
    BnsRef re = {lambda, alpha, beta, s, false}, im = re;
    im.imag = true;
    KovaFunc fr = {bns_integrand, &re}, fi = {bns_integrand, &im};
    double ir, ii, err;
    int n;
    kova_integration_qag(&fr, 0.0, t, 1e-13, 1e-12, 0, &ir, &err, &n);
    kova_integration_qag(&fi, 0.0, t, 1e-13, 1e-12, 0, &ii, &err, &n);
    // s0 is a volatility, so the initial variance V is its square, 0.04. The two real integrals
    // are joined again as real and imaginary parts.
    const cx ref =
        -s * s0 * s0 * (1.0 - std::exp(-lambda * t)) / lambda + lambda * alpha * cx(ir, ii);
    EXPECT_NEAR(std::abs(C(BNS_diffusion_ln_characteristic_function(p, D(u), t)) - ref), 0.0, 1e-10)
        << "u " << u;
  }
  testing::internal::CaptureStderr();
  // This kind offers no usable exponent: the call reports so on stderr and returns NaN, so a
  // caller cannot mistake the result for a number.
  const dcomplex none = BNS_diffusion_characteristic_exponent(p, dcomplex{1.0, 0.0}, 1.0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not return good result"),
            std::string::npos);
  EXPECT_TRUE(std::isnan(none.r));
  std::free(p);
}

}  // namespace
