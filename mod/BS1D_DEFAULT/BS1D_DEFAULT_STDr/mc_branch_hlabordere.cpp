// A toy semilinear valuation equation solved by a branching-particle Monte
// Carlo (its value is reported as "CVA", though it is no amount of money: the
// terminal value is the sign +1 at or below the strike, -1 above it): the
// non-linearity max(y, 0) of the valuation equation is replaced by a quartic,
// and each of its monomials of degree k becomes a branching of a particle
// into k offspring, chosen at random with the weight that corrects the
// choice. Particles move as the Black-Scholes asset; each sample scores the
// product of the terminal signs of the surviving particles.
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_default_stdr.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, N_SAMPLES_POW, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_int_var("N samples 2^M", QUORVEL_POSINTTYPE, 22)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNSamplesPow = quorvel_param<int>(kParams, N_SAMPLES_POW, "N samples 2^M");

// The adjustment and the standard error of its mean over the samples.
enum Result { CVA = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("CVA"), quorvel_result("Error Price")});
constexpr auto kResultCva = quorvel_param<double>(kResults, CVA, "CVA");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "mc_branch_hlabordere";

// A population larger than this is refused rather than left to grow: every
// branching moves the whole population, so the work of a sample grows with
// the square of its size, and the weight of a sample with that many
// branchings (a power of the coefficients' norm) leaves no usable estimate.
constexpr size_t kMaxParticles = 1024;

struct RngFree {
  void operator()(KovaRng *r) const { kova_rng_free(&r); }
};

// Exponential of the rate (infinite for a zero rate); one uniform draw.
double exponential(double rate, KovaRng *rng) {
  const double u = kova_rng_uni(rng);
  return rate > 0.0 ? -std::log(u) / rate : INFINITY;
}

class Branching {
 public:
  Branching(const BranchingInputs &in, KovaRng *rng) : in_(in), rng_(rng) {
    double norm = 0.0;
    for (double a : BS1D_DEFAULT_BRANCH_COEF) norm += std::fabs(a);
    double cum = 0.0;
    for (int k = 0; k < 5; k++) {
      p_[k] = std::fabs(BS1D_DEFAULT_BRANCH_COEF[k]) / norm;
      cum += p_[k];
      cum_[k] = cum;
    }
    norm_ = norm;
  }

  // One sample's score; error index in *st when the population overflows.
  double sample(int *st) {
    if (in_.provision) return one_generation(st);
    return full_tree(st);
  }

 private:
  double move(double x, double d) {
    const double z = kova_rng_normal(rng_);
    return x * std::exp(in_.sigma * std::sqrt(d) * z + (in_.r - 0.5 * in_.sigma * in_.sigma) * d);
  }
  double sign(double x) const { return x <= in_.K ? 1.0 : -1.0; }
  int offspring() {
    const double u = kova_rng_uni(rng_);
    for (int k = 0; k < 5; k++)
      if (cum_[k] >= u) return k;
    return 4;
  }
  // Particle i replaced, in its place, by k offspring; everyone moved over d.
  void actualisation(int k, size_t i, double d) {
    next_.clear();
    for (size_t j = 0; j < X_.size(); j++) {
      if (j == i) {
        for (int o = 0; o < k; o++) next_.push_back(move(X_[j], d));
      } else {
        next_.push_back(move(X_[j], d));
      }
    }
    X_.swap(next_);
  }
  double product() const {
    double s = 1.0;
    for (double x : X_) s *= sign(x);
    return s;
  }

  double one_generation(int *) {
    const double lambda = in_.beta / (1.0 - in_.R);
    const double tau = exponential(lambda, rng_);
    const double z = kova_rng_normal(rng_);
    const double drift = in_.r - 0.5 * in_.sigma * in_.sigma;
    if (tau > in_.T)
      return sign(in_.S0 * std::exp(in_.sigma * std::sqrt(in_.T) * z + drift * in_.T));
    X_.assign(1, in_.S0 * std::exp(in_.sigma * std::sqrt(tau) * z + drift * tau));
    const int k = offspring();
    actualisation(k, 0, in_.T - tau);
    if (X_.empty()) return 0.0;
    const double a = BS1D_DEFAULT_BRANCH_COEF[k];
    const double w = a != 0.0 ? a / p_[k] : 1.0;
    const double omega = k == 1 ? in_.R / p_[1] + w * (1.0 - in_.R) : w * (1.0 - in_.R);
    return omega * product();
  }

  double full_tree(int *st) {
    int count[5] = {0, 0, 0, 0, 0};
    const double tau = exponential(in_.beta, rng_);
    const double z = kova_rng_normal(rng_);
    const double drift = in_.r - 0.5 * in_.sigma * in_.sigma;
    if (tau > in_.T)
      return sign(in_.S0 * std::exp(in_.sigma * std::sqrt(in_.T) * z + drift * in_.T));
    X_.assign(1, in_.S0 * std::exp(in_.sigma * std::sqrt(tau) * z + drift * tau));
    double t = tau;
    while (t < in_.T) {
      const size_t n = X_.size();
      const size_t i = std::min(static_cast<size_t>(n * kova_rng_uni(rng_)), n - 1);
      const int k = offspring();
      count[k]++;
      const size_t n2 = n - 1 + static_cast<size_t>(k);
      if (n2 > kMaxParticles) {
        Fprintf(2, "The particle population exceeds %zu: lower the intensity or the maturity.\n",
                kMaxParticles);
        *st = COMPUTATION_FAILED;
        return 0.0;
      }
      const double s = exponential(static_cast<double>(n2) * in_.beta, rng_);
      actualisation(k, i, std::fmin(s, in_.T - t));
      t += s;
      if (X_.empty()) break;
    }
    if (X_.empty()) return 0.0;
    double w = 1.0;
    for (int k = 0; k < 5; k++)
      w *= std::pow(BS1D_DEFAULT_BRANCH_COEF[k] >= 0.0 ? norm_ : -norm_, count[k]);
    return w * product();
  }

  const BranchingInputs &in_;
  KovaRng *rng_;
  double p_[5], cum_[5], norm_;
  std::vector<double> X_, next_;
};

}  // namespace

int bs1d_default_branching_cva(const BranchingInputs &in, double *cva, double *error) {
  if (error != nullptr) *error = 0.0;
  if (in.M < 1 || in.M > 30) {
    Fprintf(2, "\"N samples 2^M\" must lie between 1 and 30.\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.T > 0.0) || !(in.S0 > 0.0) || !(in.sigma >= 0.0) || !(in.beta >= 0.0) ||
      !(in.R >= 0.0 && in.R <= 1.0) || (in.provision && in.R == 1.0)) {
    Fprintf(2,
            "The branching estimator needs a positive maturity and spot and a recovery rate "
            "in [0, 1] (below 1 with the counterparty provision).\n");
    return COMPUTATION_FAILED;
  }
  std::unique_ptr<KovaRng, RngFree> rng(kova_rng_create(in.generator));
  if (!rng) return MEMORY_ALLOCATION_FAILURE;
  if (rng->rand_or_quasi != KOVA_MC) {
    Fprintf(2, "The branching estimator needs a pseudo-random generator.\n");
    return COMPUTATION_FAILED;
  }
  kova_rng_sseed(rng.get(), 0);
  return quorvel_guard([&]() -> int {
    const long long Ns = static_cast<long long>(std::pow(2.0, in.M));
    Branching b(in, rng.get());
    SampleMoments samples;
    for (long long n = 0; n < Ns; n++) {
      int st = 0;
      samples.add(b.sample(&st));
      if (st != 0) return st;
    }
    *cva = samples.mean();
    if (error != nullptr) *error = samples.error();
    return quorvel_finite({*cva, samples.error()});
  });
}

int CALC_BS1D_DEFAULT_STDr_MC_Branch_HLabordere(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  BranchingInputs in;
  in.S0 = kBs1dDefaultSpot(mod);
  in.r = kBs1dDefaultInterest(mod);
  in.sigma = kBs1dDefaultVolatility(mod);
  in.beta = kBs1dDefaultIntensity(mod);
  in.R = kBs1dDefaultRecovery(mod);
  in.provision = kBs1dDefaultProvision(mod) != 0;
  in.T = kStdrMaturity(opt);
  in.K = kStdrPayoffStrike(kStdrPayoff(opt)->Par);
  in.generator = kRandomGenerator(met->Par);
  in.M = kNSamplesPow(met->Par);
  return bs1d_default_branching_cva(in, &kResultCva(met->Res), &kResultErrorPrice(met->Res));
}

static constexpr QuorvelAccepts BS1D_DEFAULT_STDr_MC_Branch_HLabordere_accepts =
    quorvel_accepts({"CVA"});

PricingMethod BS1D_DEFAULT_STDr_MC_Branch_HLabordere =
    quorvel_method("MC_Branch_HLabordere", kParams, CALC_BS1D_DEFAULT_STDr_MC_Branch_HLabordere,
                   kResults, quorvel_chk_accepts<BS1D_DEFAULT_STDr_MC_Branch_HLabordere_accepts>,
                   CHK_ok, quorvel_method_init_help<kParams, kHelp>);
