// European call or put under the double Heston model by Monte Carlo: five
// schemes for the two variance factors, a trapezoidal log-Euler step for the
// log-price and the martingale exp(X) as control variate.
#include <cmath>
#include <memory>

#include "common/error_msg.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"

namespace {

// These positions follow the entries of kParams and kResults below, so a reordering there has to
// be repeated here; the bindings name the label as well as the position.
enum McParam { MC_ITERATIONS = 0, MC_STEPS = 1, MC_GENERATOR = 2, MC_SCHEME = 3 };
enum McResult { MC_PRICE = 0, MC_INF_PRICE = 1, MC_SUP_PRICE = 2 };

// The second column is the DoubleHestonScheme value that reaches the switch in MCDoubleHeston, so
// rows may be reordered but their values must stay matched to its cases. The null row ends the
// table.
QuorvelEnumMember double_heston_order_members[] = {
    {"Exact Zhu", DOUBLEHESTON_EXACT_ZHU, 0, {}},
    {"Second Order Alfonsi", DOUBLEHESTON_ALFONSI2, 0, {}},
    {"Third Order Alfonsi", DOUBLEHESTON_ALFONSI3, 0, {}},
    {"Quadratic Exponential Martingale", DOUBLEHESTON_QE_MARTINGALE, 0, {}},
    {"Euler scheme", DOUBLEHESTON_EULER, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum DoubleHestonOrder = {sizeof(QuorvelEnumMember), double_heston_order_members,
                                 "DoubleHestonOrder"};

// Both counts are long here, whereas the simulation indexes paths and steps with int; guard and
// the compute function check the ranges before any narrowing counts.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 24),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Scheme type", &DoubleHestonOrder, DOUBLEHESTON_EXACT_ZHU)});
constexpr auto kMcIterations = quorvel_param<long>(kParams, MC_ITERATIONS, "N iterations");
constexpr auto kMcSteps = quorvel_param<long>(kParams, MC_STEPS, "TimeStepNumber");
constexpr auto kMcGenerator = quorvel_param<int>(kParams, MC_GENERATOR, "RandomGenerator");
constexpr auto kMcScheme = quorvel_param<int>(kParams, MC_SCHEME, "Scheme type");

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultMcPrice = quorvel_param<double>(kResults, MC_PRICE, "Price");
constexpr auto kResultMcInfPrice = quorvel_param<double>(kResults, MC_INF_PRICE, "Inf Price");
constexpr auto kResultMcSupPrice = quorvel_param<double>(kResults, MC_SUP_PRICE, "Sup Price");

// Largest "TimeStepNumber".
constexpr long kMaxSteps = 1000000;

// As the deleter of MatPtr, this releases the Alfonsi matrices on every early return of
// MCDoubleHeston. The free function takes the address of a pointer, hence the call on the local
// copy m.
struct MatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
using MatPtr = std::unique_ptr<KovaMat, MatFree>;

// The constants of one factor over a step h.
struct FactorStep {
  // Filled by set, which has to run before any other method and again whenever the step h changes.
  DoubleHes1dFactor f;
  // Over one step X gains K0 + K1 V + K2 Vnext + sqrt(K3 (V + Vnext)) Z for this factor. Averaging
  // exp over Z turns the last term into K3 (V + Vnext) / 2, which is why A collects the full
  // weight of Vnext and C that of V.
  double K0, K1, K2, K3, A, C;
  double e, half_e, c, L, Q, P;  // exponentials and the transformed-volatility constants
  void set(const DoubleHes1dFactor &fac, double h) {
    f = fac;
    // Divides by sigma, and c below by kappa; guard has refused non-positive values of both before
    // set is called.
    const double kr = f.kappa * f.rho / f.sigma;
    K0 = -f.kappa * f.rho * f.theta * h / f.sigma;
    K1 = (h / 2.0) * (kr - 0.5) - f.rho / f.sigma;
    K2 = (h / 2.0) * (kr - 0.5) + f.rho / f.sigma;
    K3 = (h / 2.0) * (1.0 - f.rho * f.rho);
    A = K2 + K3 / 2.0;
    C = K1 + K3 / 2.0;
    e = std::exp(-f.kappa * h);
    half_e = std::exp(-f.kappa * h / 2.0);
    // Conditional variance of the volatility y over the step. With kappa 2, sigma 0.3 and h 0.5, e
    // is 0.368 and c is 0.09 * 0.632 / 8 = 0.0071.
    c = f.sigma * f.sigma * (1.0 - e) / (4.0 * f.kappa);
    // For y normal with mean mu and variance c, E[exp(A y^2)] is exp(A mu^2 / j) / sqrt(j), and it
    // is finite only for j > 0. L, Q and P hold minus its logarithm, with C for the V term.
    const double j = 1.0 - 2.0 * c * A;
    if (j > 0.0) {
      L = 0.5 * std::log(j);
      Q = A / j;
      P = C;
    } else {
      // Without a finite expectation no correction exists, so zhu_mean then returns the plain
      // constant K0 whatever mu and V are.
      L = K0;
      Q = 0.0;
      P = 0.0;
    }
  }
  // Transformed volatility: the mean of the next volatility from y, and the
  // step constant that keeps exp(X) a martingale.
  double zhu_mean(double V, double y, double *k0) const {
    // Subtracting c makes the mean of the squared volatility, m^2 + c, equal the expected
    // variance. With V = theta = 0.04 and c = 0.0071, m is 0.181 and m^2 + c gives 0.04 back. The
    // floor at 0 covers an expected variance smaller than c.
    const double m = std::sqrt(std::fmax(0.0, f.theta + (V - f.theta) * e - c));
    // Chooses the level theta_y so that a mean-reverting step from y lands on m; algebraically mu
    // equals m. The division needs h > 0, which holds because the step loop does not run when M is
    // 0.
    const double theta_y = (m - half_e * y) / (1.0 - half_e);
    const double mu = theta_y + (y - theta_y) * half_e;
    *k0 = L - Q * mu * mu - P * V;
    return mu;
  }
  // Quadratic-exponential draw with its martingale constant (K0 when the
  // draw supplies none).
  double qe(double V, int generator, double *k0) const {
    // Exact conditional mean and variance of the square-root process over the step;
    // qem_distribution only needs their ratio s2 / m^2 and the mean.
    const double m = f.theta + (V - f.theta) * e;
    const double s2 = V * f.sigma * f.sigma * e * (1.0 - e) / f.kappa +
                      f.theta * f.sigma * f.sigma * (1.0 - e) * (1.0 - e) / (2.0 * f.kappa);
    double corr = 0.0;
    int corrected = 0;
    const double next = qem_distribution(generator, &corr, &corrected, s2 / (m * m), m, A);
    *k0 = corrected ? corr - C * V : K0;
    return next;
  }
  // The returned variance may be negative and is carried as it is; only the drift and the
  // diffusion use its positive part. A negative V therefore drifts up by kappa * theta * h with no
  // noise.
  double euler(double V, double h, double Z) const {
    const double Vp = std::fmax(V, 0.0);
    return V + f.kappa * (f.theta - Vp) * h + f.sigma * std::sqrt(Vp) * std::sqrt(h) * Z;
  }
};

int guard(long N, int M, int generator, int scheme, const DoubleHes1dFactor &f1,
          const DoubleHes1dFactor &f2) {
  // The negated comparisons refuse a NaN as well as zero and negative values.
  for (const DoubleHes1dFactor *f : {&f1, &f2})
    if (!(f->sigma > 0.0) || !(f->kappa > 0.0)) {
      Fprintf(0,
              "The Monte Carlo method needs a positive \"Volatility of Variance\" and \"Mean "
              "Reversion\" for both factors\n");
      return COMPUTATION_FAILED;
    }
  // The upper bound lets N be narrowed to the int path index.
  if (N < 2 || N > 2147483647L) {
    Fprintf(0, "\"N iterations\" must be between 2 and 2147483647\n");
    return COMPUTATION_FAILED;
  }
  // M = 0 is accepted: no step is simulated, X stays at ln S0 and the price is the discounted
  // payoff on the forward.
  if (M < 0 || M > kMaxSteps) {
    Fprintf(0, "\"TimeStepNumber\" must be between 0 and %ld\n", kMaxSteps);
    return COMPUTATION_FAILED;
  }
  if (generator < 0 || generator > 13) {
    Fprintf(0, "Unknown random generator %d\n", generator);
    return COMPUTATION_FAILED;
  }
  if (scheme < DOUBLEHESTON_EXACT_ZHU || scheme > DOUBLEHESTON_EULER) {
    Fprintf(0, "Unknown \"Scheme type\" %d\n", scheme);
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

double qem_distribution(int generator, double *k0, int *corrected, double psi, double m, double A) {
  if (psi > 1.5) {
    // Mass p sits at zero and the rest is exponential with rate beta, which reproduces mean and
    // variance. For psi = 3, p is 0.5 and the exponential part has mean 2m, so the overall mean is
    // m.
    const double p = (psi - 1.0) / (psi + 1.0);
    const double beta = (1.0 - p) / m;
    // The exponential branch keeps exp(X) a martingale with this constant
    // (its moment generating function at A exists for A < beta).
    if (A < beta) {
      *k0 = -std::log(p + beta * (1.0 - p) / (beta - A));
      *corrected = 1;
    }
    // This branch consumes one or two uniforms and the other one a normal, so the number of draws
    // differs between paths.
    const double U = kova_rand_uni(generator);
    if (p > U) return 0.0;
    const double U2 = kova_rand_uni(generator);
    return -(m / (1.0 - p)) * std::log(U2);
  }
  // Matches a (b + Z)^2 to the mean m and the ratio psi. For psi = 1, t is 2, H is 1.414, a is
  // 0.293 m and b^2 is 2.414, so a (1 + b^2) gives m. The square root needs t >= 1, and psi <= 1.5
  // keeps t at 1.33 or more.
  const double t = 2.0 / psi;
  const double H = std::sqrt(std::fmax(0.0, t * t - t));
  const double a = m / (t + H);
  const double b = std::sqrt(std::fmax(0.0, t - 1.0 + H));
  const double Z = kova_rand_normal(generator);
  // J > 0 is the condition for exp(A times the draw) to have a finite mean; otherwise the caller
  // falls back to K0.
  const double J = 1.0 - 2.0 * A * a;
  if (J > 0.0) {
    *k0 = 0.5 * std::log(J) - A * b * b * a / J;
    *corrected = 1;
  }
  return a * (b + Z) * (b + Z);
}

int MCDoubleHeston(const DoubleHes1dInputs &in, long N, int M, int generator, int scheme,
                   DoubleHes1dMcOut *out) {
  const NumFunc_1 *payoff = in.payoff;
  const double S0 = in.S, T = in.T, r = in.r, q = in.q;
  const DoubleHes1dFactor &f1 = in.f1, &f2 = in.f2;
  if (int err = guard(N, M, generator, scheme, f1, f2)) return err;
  const int n = static_cast<int>(N);
  const double h = M > 0 ? T / M : 0.0;
  FactorStep s1, s2;
  s1.set(f1, h);
  s2.set(f2, h);
  const double K = kStdPayoffStrike(payoff->Par);
  const double disc_K = K * std::exp(-r * T);
  const bool call = payoff->Compute == Call;
  // Must come before the Alfonsi block, whose path simulation draws from the same generator.
  kova_rand_init(generator, 1, static_cast<long>(M) * N);

  // The Alfonsi schemes draw whole variance paths first: factor 1, then 2.
  MatPtr V1mat, V2mat, IV;
  const bool alfonsi = scheme == DOUBLEHESTON_ALFONSI2 || scheme == DOUBLEHESTON_ALFONSI3;
  if (alfonsi && M > 0) {
    // Three matrices of (M + 1) x N doubles: 24 steps and 100000 paths need 7.5 million values, or
    // 60 MB. The 3LL makes the product 64-bit.
    if (int e = quorvel_check_budget(quorvel_bytes(3LL * (M + 1) * N, sizeof(double)))) return e;
    V1mat.reset(kova_mat_create(M + 1, n));
    V2mat.reset(kova_mat_create(M + 1, n));
    IV.reset(kova_mat_create(M + 1, n));
    if (!V1mat || !V2mat || !IV) return MEMORY_ALLOCATION_FAILURE;
    const AlfonsiOrder order =
        scheme == DOUBLEHESTON_ALFONSI2 ? AlfonsiOrder::Second : AlfonsiOrder::Third;
    // M + 1 counts the dates including time 0, so row k holds the variance after k steps. One IV
    // matrix can serve both calls because the path loop reads only the two variance matrices.
    for (auto [f, mat] : {std::pair{&f1, V1mat.get()}, std::pair{&f2, V2mat.get()}}) {
      const AlfonsiPaths paths{.S0 = S0,
                               .T = T,
                               .r = r,
                               .q = q,
                               .V0 = f->V0,
                               .kappa = f->kappa,
                               .theta = f->theta,
                               .sigma = f->sigma,
                               .rho = f->rho,
                               .N = N,
                               .M = M + 1,
                               .L = 1,
                               .gen = generator,
                               .order = order};
      if (int e = HestonSimulation_Alfonsi_Modified(paths, {.V = mat, .IV = IV.get()})) return e;
    }
  }

  double sum = 0.0, sum2 = 0.0;
  const double X0 = std::log(S0);
  for (int i = 0; i < n; i++) {
    double X = X0, V1 = f1.V0, V2 = f2.V0;
    double y1 = std::sqrt(f1.V0), y2 = std::sqrt(f2.V0);
    for (int k = 1; k <= M; k++) {
      // k01 and k02 start at the uncorrected constants; the Zhu and quadratic-exponential cases
      // replace them, while the Alfonsi and Euler cases keep them.
      double V1n = V1, V2n = V2, k01 = s1.K0, k02 = s2.K0;
      switch (scheme) {
        case DOUBLEHESTON_EXACT_ZHU: {
          const double mu1 = s1.zhu_mean(V1, y1, &k01);
          const double mu2 = s2.zhu_mean(V2, y2, &k02);
          // Separate statements fix the order of the draws; changing it changes the results for a
          // given generator.
          const double Za = kova_rand_normal(generator);
          const double Zb = kova_rand_normal(generator);
          y1 = mu1 + std::sqrt(s1.c) * Za;
          y2 = mu2 + std::sqrt(s2.c) * Zb;
          V1n = y1 * y1;
          V2n = y2 * y2;
          break;
        }
        case DOUBLEHESTON_ALFONSI2:
        case DOUBLEHESTON_ALFONSI3:
          V1n = kova_mat_get(V1mat.get(), k, i);
          V2n = kova_mat_get(V2mat.get(), k, i);
          break;
        case DOUBLEHESTON_QE_MARTINGALE:
          V1n = s1.qe(V1, generator, &k01);
          V2n = s2.qe(V2, generator, &k02);
          break;
        default: {  // Euler, full truncation
          const double Za = kova_rand_normal(generator);
          const double Zb = kova_rand_normal(generator);
          V1n = s1.euler(V1, h, Za);
          V2n = s2.euler(V2, h, Zb);
          break;
        }
      }
      const double Zc = kova_rand_normal(generator);
      const double Zd = kova_rand_normal(generator);
      // Uses the variances at both ends of the step, so V1 and V2 may only be advanced afterwards.
      // The floors matter for Euler, where V + Vnext can be negative.
      X += k01 + k02 + s1.K1 * V1 + s1.K2 * V1n + s2.K1 * V2 + s2.K2 * V2n +
           std::sqrt(std::fmax(0.0, s1.K3 * (V1 + V1n))) * Zc +
           std::sqrt(std::fmax(0.0, s2.K3 * (V2 + V2n))) * Zd;
      V1 = V1n;
      V2 = V2n;
    }
    const double E = std::exp(X);
    // X carries no rate drift, so exp(X - q T) is already the discounted spot and is compared with
    // the discounted strike.
    const double Sd = std::exp(X - q * T);
    // exp(X) - S0 is the control, with mean 0 when exp(X) is a martingale; its sign follows the
    // payoff's direction. With S0 100, q 0, discounted strike 95 and E 120, a call sample is 25 -
    // 20 = 5. Single samples can be negative.
    const double Y =
        call ? std::fmax(Sd - disc_K, 0.0) - (E - S0) : std::fmax(disc_K - Sd, 0.0) + (E - S0);
    sum += Y;
    sum2 += Y * Y;
  }
  out->price = sum / N;
  // Standard error of the mean; the floor absorbs a slightly negative variance from rounding.
  const double s = std::sqrt(std::fmax(0.0, sum2 / N - out->price * out->price) / N);
  out->inf_price = out->price - 1.96 * s;
  out->sup_price = out->price + 1.96 * s;
  if (!std::isfinite(out->price) || !std::isfinite(s)) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int CALC_DOUBLEHES1D_STD_MC_DoubleHeston(void *Opt, void *Mod, PricingMethod *met) {
  const DoubleHes1dInputs in = doublehes1d_inputs(Opt, Mod);
  const long steps = kMcSteps(met->Par);
  DoubleHes1dMcOut out;
  // An out-of-range step count becomes -1 before the cast to int, so that guard refuses it instead
  // of seeing a wrapped value.
  const int err = MCDoubleHeston(in, kMcIterations(met->Par),
                                 steps > kMaxSteps || steps < 0 ? -1 : static_cast<int>(steps),
                                 kMcGenerator(met->Par), kMcScheme(met->Par), &out);
  // The outputs may already hold non-finite values when an error is returned, so the record is
  // written only after this test.
  if (err != 0) return err;
  kResultMcPrice(met->Res) = out.price;
  kResultMcInfPrice(met->Res) = out.inf_price;
  kResultMcSupPrice(met->Res) = out.sup_price;
  return 0;
}

PricingMethod DOUBLEHES1D_STD_MC_DoubleHeston = quorvel_method(
    "MC_DoubleHeston", kParams, CALC_DOUBLEHES1D_STD_MC_DoubleHeston, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<kParams>);
