// European put (and call by put-call parity) by antithetic multilevel Monte
// Carlo on the Ninomiya-Victoir splitting scheme (Al Gerbi, Clement and
// Jourdain): pilot runs on levels 0 to 4 fit the decay of the level means
// and variances, from which the number of levels and of samples per level
// for the requested root-mean-square error follow.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { AJ_GENERATOR = 0, AJ_ERROR = 1 };
enum { AJ_PRICE = 0, AJ_STD_DEV = 1 };

// Caps a path at 2^20 = 1048576 steps, which also keeps the shift 1 << l within an int.
constexpr int kMaxLevel = 20;
// Largest number of path steps the final runs may plan.
constexpr double kMaxWork = 1e10;

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_generator(), quorvel_real_var("Error", QUORVEL_REALTYPE, 0.005)});
constexpr auto kAjGenerator = quorvel_param<int>(kParams, AJ_GENERATOR, "RandomGenerator");
constexpr auto kAjError = quorvel_param<double>(kParams, AJ_ERROR, "Error");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Std_dev")});
constexpr auto kResultAjPrice = quorvel_param<double>(kResults, AJ_PRICE, "Price");
constexpr auto kResultAjStdDev = quorvel_param<double>(kResults, AJ_STD_DEV, "Std_dev");

constexpr char kHelp[] = "mc_algerbijourdain";

// X0 holds the logarithm of the spot while K stays a plain strike, so put_payoff exponentiates
// before it compares them.
struct NvModel {
  double T, X0, V0, kappa, theta, sigma, r, q, rho, K;
};

// The Ninomiya-Victoir steps of one level: 2^l steps of length T/2^l.
void Fine_NV_Scheme(const double *dW1, const double *dW2, const std::vector<char> &flags, int l,
                    const NvModel &m, double &X, double &V) {
  const int n = 1 << l;
  const double h = m.T / n;
  // The level towards which the drift flow pulls the variance: theta less the Stratonovich
  // correction. With theta 0.04, sigma 0.2 and kappa 2 it is 0.04 - 0.005 = 0.035. kappa must not
  // be 0, since it divides here and in drift.
  const double ts = m.theta - m.sigma * m.sigma / (4.0 * m.kappa);
  const double E = std::exp(-m.kappa * h / 2.0), c = m.rho * m.sigma / 4.0;
  const double b = (m.r - m.q - c - ts / 2.0) * (h / 2.0);
  const double a = m.sigma * std::sqrt(1.0 - m.rho * m.rho) / 2.0, rs = m.rho * m.sigma / 2.0;
  // Solves the drift exactly over half a step and runs before and after the Brownian moves, which
  // makes the splitting symmetric. X must move first, because its increment needs the variance
  // from the start of the half step.
  const auto drift = [&]() {
    X += (V - ts) * (E - 1.0) / (2.0 * m.kappa) + b;
    V = ts + (V - ts) * E;
  };
  for (int i = 0; i < n; i++) {
    const double w1 = dW1[i], w2 = dW2[i];
    drift();
    // The flag chooses which Brownian flow goes first: w1 moves X and the root of V together, w2
    // moves the root alone. The root is reflected by fabs between the two flows, and X is updated
    // before V is overwritten.
    if (flags[i]) {
      X += c * w1 * w1 + std::sqrt(V) * w1;
      const double y = rs * w1 + std::sqrt(V);
      const double v = std::fabs(y) + a * w2;
      V = v * v;
    } else {
      const double y = std::sqrt(V) + a * w2;
      X += c * w1 * w1 + std::fabs(y) * w1;
      const double v = rs * w1 + std::fabs(y);
      V = v * v;
    }
    drift();
  }
}

struct Draws {
  std::vector<double> dW1, dW2;
  std::vector<char> flags;
  // Level 2, for example, takes four increments of standard deviation sqrt(T/4) per Brownian
  // motion and four fair coin flips. The order of the three loops fixes which generator numbers
  // each array receives.
  void draw(int l, double T, int gen) {
    const int n = 1 << l;
    const double sh = std::sqrt(T / n);
    dW1.resize(n);
    dW2.resize(n);
    flags.resize(n);
    for (double &w : dW1) w = sh * kova_rand_normal(gen);
    for (double &w : dW2) w = sh * kova_rand_normal(gen);
    for (char &f : flags) f = kova_rand_uni(gen) > 0.5;
  }
};

double put_payoff(const NvModel &m, double X) {
  return std::exp(-m.r * m.T) * std::fmax(m.K - std::exp(X), 0.0);
}

// n samples of level l: the crude put payoff on 2^l steps for l = 0, the
// antithetic correction for l >= 1. Mean and unbiased variance.
void level_run(int l, long n, const NvModel &m, int gen, double *mean, double *var) {
  Draws d;
  double s = 0.0, s2 = 0.0;
  const int half = l > 0 ? 1 << (l - 1) : 0;
  std::vector<double> a1, a2, c1(half), c2(half);
  std::vector<char> inv, cf(half);
  for (long k = 0; k < n; k++) {
    d.draw(l, m.T, gen);
    double Y;
    if (l == 0) {
      double X = m.X0, V = m.V0;
      Fine_NV_Scheme(d.dW1.data(), d.dW2.data(), d.flags, 0, m, X, V);
      Y = put_payoff(m, X);
    } else {
      inv = d.flags;
      for (char &f : inv) f = !f;
      double fine = 0.0, coarse = 0.0;
      // Both flow orders are run, the drawn flags and their inverse, each on the same Brownian
      // increments.
      for (const std::vector<char> *F : {&d.flags, &inv}) {
        double X = m.X0, V = m.V0;
        Fine_NV_Scheme(d.dW1.data(), d.dW2.data(), *F, l, m, X, V);
        fine += put_payoff(m, X);
        a1 = d.dW1;
        a2 = d.dW2;
        // Swapping the two increments within each pair gives the antithetic fine path. The pair
        // sums do not change, so both fine paths share one coarse path.
        for (int j = 0; j < half; j++) {
          std::swap(a1[2 * j], a1[2 * j + 1]);
          std::swap(a2[2 * j], a2[2 * j + 1]);
        }
        X = m.X0, V = m.V0;
        Fine_NV_Scheme(a1.data(), a2.data(), *F, l, m, X, V);
        fine += put_payoff(m, X);
        for (int j = 0; j < half; j++) {
          // A coarse step takes the flag of the first fine step of its pair and the sum of the
          // pair's increments, so it has the distribution of a level l - 1 draw. The level means
          // therefore telescope.
          cf[j] = (*F)[2 * j];
          c1[j] = d.dW1[2 * j] + d.dW1[2 * j + 1];
          c2[j] = d.dW2[2 * j] + d.dW2[2 * j + 1];
        }
        X = m.X0, V = m.V0;
        Fine_NV_Scheme(c1.data(), c2.data(), cf, l - 1, m, X, V);
        coarse += put_payoff(m, X);
      }
      // Four fine payoffs and two coarse ones were added up, so this is the fine average less the
      // coarse average.
      Y = fine / 4.0 - coarse / 2.0;
    }
    s += Y;
    s2 += Y * Y;
  }
  // Needs n of at least 2. Samples 1 and 3 give s = 4 and s2 = 10, hence a variance of 10 - 16/2 =
  // 2.
  const double nn = static_cast<double>(n);
  *mean = s / nn;
  *var = s2 / (nn - 1.0) - s * s / (nn * (nn - 1.0));
}

// Least-squares line through (1, y1) .. (4, y4).
void fit(const double y[4], double *slope, double *intercept) {
  // The abscissas 1 to 4 have mean 2.5 and squared deviations adding up to 5. Values -2, -4, -6,
  // -8 give sxy = -10, slope -2 and intercept 0.
  double my = 0.0;
  for (int i = 0; i < 4; i++) my += y[i] / 4.0;
  double sxy = 0.0;
  for (int i = 0; i < 4; i++) sxy += (i + 1 - 2.5) * (y[i] - my);
  *slope = sxy / 5.0;
  *intercept = my - *slope * 2.5;
}

}  // namespace

int MCAlgerbiJourdain(NumFunc_1 *payoff, int gen, double *price, double *std_dev,
                      const Hes1dMcModel &mm, double eps, long pilot) {
  // Only the put is simulated. Parity adds a constant for the call, so the standard deviation is
  // the same for both.
  const bool call = payoff->Compute == Call;
  const NvModel m{mm.T,     std::log(mm.S0),
                  mm.V0,    mm.kappa,
                  mm.theta, mm.sigma,
                  mm.r,     mm.q,
                  mm.rho,   kStdPayoffStrike(payoff->Par)};
  // Each run starts the generator afresh, so that a run repeats.
  kova_rand_init(gen, 1, 0);
  double m0, s0, ml[4], sl[4];
  level_run(0, pilot, m, gen, &m0, &s0);
  // Level 0 stays out of the fits because its mean is a price, not a correction; its variance s0
  // serves the sample counts.
  for (int l = 1; l <= 4; l++) level_run(l, pilot, m, gen, &ml[l - 1], &sl[l - 1]);
  double lb[4], lv[4];
  for (int i = 0; i < 4; i++) {
    lb[i] = std::log2(std::fabs(ml[i]));
    lv[i] = std::log2(sl[i]);
  }
  double slope_b, int_b, slope_v, int_v;
  fit(lb, &slope_b, &int_b);
  fit(lv, &slope_v, &int_v);
  const double alpha = -slope_b, cb = std::exp2(int_b), cv = std::exp2(int_v);
  // The bias left beyond level L is about cb 2^(-alpha L) / (2^alpha - 1), and L is chosen to
  // bring it under eps / sqrt(2). With alpha 1, cb 0.08 and eps 0.005, a is 4.5 and L becomes 5.
  const double a = std::log2(std::sqrt(2.0) * std::fabs(cb / (1.0 - std::exp2(alpha))) / eps);
  const double Lr = std::floor(std::fmax(a / alpha, 0.0)) + 1.0;
  // The negated comparisons also refuse NaN, which a pilot mean of exactly 0 produces through its
  // logarithm. Lr is checked as a double before the cast to int.
  if (!(alpha > 0.0) || !std::isfinite(Lr) || Lr > kMaxLevel || !std::isfinite(slope_v) ||
      !(s0 > 0.0)) {
    Fprintf(0,
            "MC_AlGerbi_Clement_Jourdain: the pilot runs give no usable decay of the levels "
            "(rate %g)\n",
            alpha);
    return COMPUTATION_FAILED;
  }
  const int L = static_cast<int>(Lr);
  // A correction sample costs 5 * 2^l steps: four fine paths of 2^l and two coarse ones of half
  // that. Sample counts proportional to sqrt(variance / cost) then hold the statistical variance
  // near eps^2 / 2, the other half of the squared error. The closed form adds 2^(l e) for l = 1 to
  // L: with e = -1 and L = 2 it gives 0.75.
  const double e = (slope_v + 1.0) / 2.0;
  const double sum = (1.0 - std::exp2((L + 1) * e)) / (1.0 - std::exp2(e)) - 1.0;
  const double A = 2.0 / (eps * eps) * (std::sqrt(s0) + std::sqrt(5.0 * cv) * sum);
  std::vector<double> N(L + 1);
  N[0] = std::trunc(A * std::sqrt(s0));
  for (int l = 1; l <= L; l++)
    N[l] = std::trunc(A * std::sqrt(cv) / std::sqrt(5.0 * std::exp2(l * (1.0 - slope_v))));
  double work = 0.0;
  for (int l = 0; l <= L; l++) {
    if (!(N[l] >= 2.0)) N[l] = 2.0;  // an unbiased variance needs two samples
    work += N[l] * std::exp2(l) * (l == 0 ? 1.0 : 3.0);
  }
  // Tested in doubles, before the counts are cast to long. Halving eps multiplies the planned
  // counts by four at a given L.
  if (!(work <= kMaxWork)) {
    Fprintf(0, "MC_AlGerbi_Clement_Jourdain: \"Error\" %g asks for too many path steps\n", eps);
    return COMPUTATION_FAILED;
  }
  // The final runs continue the generator's stream after the pilots, whose samples are not reused.
  // Level means add up to the price, and the variances of those means add up too.
  double p = 0.0, v = 0.0;
  for (int l = 0; l <= L; l++) {
    double mean, var;
    level_run(l, static_cast<long>(N[l]), m, gen, &mean, &var);
    p += mean;
    v += var / N[l];
  }
  *price = call ? p + mm.S0 * std::exp(-mm.q * mm.T) - m.K * std::exp(-mm.r * mm.T) : p;
  *std_dev = std::sqrt(v);
  return 0;
}

int CALC_HES1D_STD_MC_AlgerbiJourdain(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const int gen = kAjGenerator(met->Par);
  const double eps = kAjError(met->Par);
  if (int err = hes1d_mc_guard(in, 2, gen, true)) return err;
  if (!(eps > 0.0)) {
    Fprintf(0, "\"Error\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  double price = 0, sd = 0;
  const int status = quorvel_guard(
      [&]() { return MCAlgerbiJourdain(in.payoff, gen, &price, &sd, hes1d_mc_model(in), eps); });
  // The results are written only after a zero status, so a refused run leaves them untouched.
  if (status != 0) return status;
  kResultAjPrice(met->Res) = price;
  kResultAjStdDev(met->Res) = sd;
  return quorvel_finite({price, sd});
}

// MCAlgerbiJourdain treats a payoff other than Call as a put, so the acceptance check has to keep
// other payoffs out.
PricingMethod HES1D_STD_MC_AlgerbiJourdain = quorvel_method(
    "MC_AlGerbi_Clement_Jourdain", kParams, CALC_HES1D_STD_MC_AlgerbiJourdain, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
