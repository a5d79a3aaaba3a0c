// European call and put under the Bates model by Monte Carlo with a
// polynomial control variate: the payoff, as a function of the log-spot
// x, is fitted by a polynomial q of degree n; the Bates model being a
// polynomial process, E[q(X_T)] is exact from the exponential of the
// generator's matrix on the monomials x^i V^j of total degree at most n.
// Each Euler path (at most one jump per step) contributes p - (q - E[q]),
// and the delta uses the derivative polynomial the same way.
#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

// Fits the payoff once, obtains the means of the fit and of its derivative from a single matrix
// exponential, and then corrects each simulated payoff and delta with them. The entry point
// validates the settings before narrowing them into PolyMcSettings; the simulation then fits,
// calls merhes_poly_expectations and draws the paths, in that order, since the paths need both the
// coefficients and their means. All three stages work in the unshifted log-spot and with the same
// degree. The enumerators are positions in kParams, so both orders must agree.
enum PolyParam {
  PAR_PATHS = 0,
  PAR_STEPS = 1,
  PAR_DEGREE = 2,
  PAR_GENERATOR = 3,
  PAR_CONFIDENCE = 4
};

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 47000),
                  quorvel_long_var("M TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_int_var("Polynomial Degree", QUORVEL_INTEGERTYPE, 4),
                  hes1d_mc_generator(), hes1d_mc_confidence()});
constexpr auto kParPaths = quorvel_param<long>(kParams, PAR_PATHS, "N iterations");
constexpr auto kParSteps = quorvel_param<long>(kParams, PAR_STEPS, "M TimeStepNumber");
constexpr auto kParDegree = quorvel_param<int>(kParams, PAR_DEGREE, "Polynomial Degree");
constexpr auto kParGenerator = quorvel_param<int>(kParams, PAR_GENERATOR, "RandomGenerator");
constexpr auto kParConfidence = quorvel_param<double>(kParams, PAR_CONFIDENCE, "Confidence Value");

// Raw monomials of the log-spot lose precision beyond this degree.
constexpr int kMaxDegree = 8;
// The step count arrives as a long and is cast to int once checked, so this cap also keeps the
// cast in range.
constexpr long kMaxSteps = 1000000;

// The free function takes the address of a pointer, so the deleter passes that of its own copy.
// Ownership through unique_ptr releases the matrices on the early error returns.
struct MatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

// Monomials are numbered by total degree, then by the power of V: 1, x, V, x^2, xV, V^2 get 0 to
// 5. The k(k + 1)/2 monomials of lower degree come first, so xV, with i = j = 1, is 3 + 1 = 4.
int monomial(int i, int j) {
  const int k = i + j;
  return k * (k + 1) / 2 + j;
}

// Multiplying before dividing keeps each intermediate value a whole number, itself a binomial
// coefficient: for n = 4, k = 2 it runs 1, 3, 6.
double binomial(int n, int k) {
  double c = 1.0;
  for (int i = 1; i <= k; i++) c = c * (n - k + i) / i;
  return c;
}

// Horner's rule with c[i] the coefficient of x^i; an empty vector gives 0.
double poly(const std::vector<double> &c, double x) {
  double s = 0.0;
  for (int i = static_cast<int>(c.size()) - 1; i >= 0; i--) s = s * x + c[i];
  return s;
}

}  // namespace

// Returns in out, in the order of polys, the mean of each polynomial of the log-spot at T. The
// generator maps monomials of degree at most n to combinations of the same monomials, so their
// means solve a closed linear system. For n = 4 that system has M = 15 unknowns. Coefficients
// beyond x^n are ignored, so callers must pass polynomials of degree at most n.
int merhes_poly_expectations(const Merhes1dModelInputs &m, double T, int n,
                             const std::vector<std::vector<double>> &polys,
                             std::vector<double> *out) {
  const int M = (n + 1) * (n + 2) / 2;
  std::unique_ptr<KovaMat, MatFree> G(kova_mat_create(M, M)), E(kova_mat_create(M, M));
  if (!G || !E) return MEMORY_ALLOCATION_FAILURE;
  for (int k = 0; k < M * M; k++) G->array[k] = 0.0;
  // E[Y^k] for Y ~ N(m, v).
  std::vector<double> mom(n + 1, 0.0);
  for (int k = 0; k <= n; k++) {
    double dfact = 1.0;  // (2i - 1)!!
    for (int i = 0; 2 * i <= k; i++) {
      if (i > 0) dfact *= 2 * i - 1;
      // Only even powers of the centred normal contribute; with m = 0, k = 4 gives 3 v^2.
      mom[k] += binomial(k, 2 * i) * dfact * std::pow(m.m, k - 2 * i) * std::pow(m.v, i);
    }
  }
  const double kbar = std::exp(m.m + m.v / 2.0) - 1.0;
  // The jumps' first-order term, lambda times their mean, is folded into the drift here, which is
  // why the jump loop below starts at k = 2.
  const double mu = m.r - m.q - m.lambda * kbar + m.lambda * m.m;
  auto at = [&](int row, int i, int j) -> double & { return G->array[row * M + monomial(i, j)]; };
  for (int a = 0; a <= n; a++)
    for (int b = 0; a + b <= n; b++) {
      // Row (a, b) holds the generator applied to x^a V^b, one entry per resulting monomial. Terms
      // that raise the power of V lower that of x by at least one, so the total degree stays
      // within n and the index within the matrix.
      const int row = monomial(a, b);
      if (a >= 1) {
        at(row, a - 1, b) += a * (mu + b * m.sigma * m.rho);
        at(row, a - 1, b + 1) += -a / 2.0;
      }
      if (a >= 2) at(row, a - 2, b + 1) += a * (a - 1) / 2.0;
      at(row, a, b) += -b * m.kappa;
      if (b >= 1) at(row, a, b - 1) += b * ((b - 1) * m.sigma * m.sigma / 2.0 + m.kappa * m.theta);
      // Expanding (x + Y)^a - x^a gives C(a, k) E[Y^k] x^(a - k); the power of V is untouched
      // because only the spot jumps.
      for (int k = 2; k <= a; k++) at(row, a - k, b) += m.lambda * binomial(a, k) * mom[k];
    }
  for (int k = 0; k < M * M; k++) G->array[k] *= T;
  if (kova_mat_exp(E.get(), G.get()) != 0) {
    Fprintf(0, "The exponential of the Bates generator's matrix (size %d) failed\n", M);
    return COMPUTATION_FAILED;
  }
  // e = exp(T G) m0 holds E[x^i V^j] at T.
  const double x0 = std::log(m.S);
  std::vector<double> m0(M), e(M, 0.0);
  for (int i = 0; i <= n; i++)
    for (int j = 0; i + j <= n; j++) m0[monomial(i, j)] = std::pow(x0, i) * std::pow(m.V0, j);
  for (int r = 0; r < M; r++)
    for (int c = 0; c < M; c++) e[r] += E->array[r * M + c] * m0[c];
  out->clear();
  for (const std::vector<double> &p : polys) {
    double s = 0.0;
    for (int i = 0; i < static_cast<int>(p.size()) && i <= n; i++) s += p[i] * e[monomial(i, 0)];
    out->push_back(s);
  }
  return 0;
}

// The simulation's sizes: paths, Euler steps, the control polynomial's
// degree, the generator and the confidence value of the bounds.
struct PolyMcSettings {
  long paths;
  int steps, degree, generator;
  double confidence;
};

int MCCuchieroKellerResselTeichmann(NumFunc_1 *payoff, const PolyMcSettings &set,
                                    const Merhes1dModelInputs &m, double T, Hes1dMcOut *out) {
  const long paths = set.paths;
  const int steps = set.steps, degree = set.degree, generator = set.generator;
  const double confidence = set.confidence;
  const int n = degree;
  // Least-squares fit of the payoff on 1, x, ..., x^n over log-spots from
  // S0/10 to 10 S0 in steps of 0.01.
  const double lo = std::log(m.S / 10.0);
  // The width is log(100), about 4.605, whatever the spot, so this gives 461 points.
  const int npts = static_cast<int>((std::log(10.0 * m.S) - lo) / 0.01 + 0.5);
  std::unique_ptr<KovaMat, MatFree> A(kova_mat_create(npts, n + 1));
  std::unique_ptr<KovaVect, VectFree> y(kova_vect_create(npts));
  if (!A || !y) return MEMORY_ALLOCATION_FAILURE;
  for (int k = 0; k < npts; k++) {
    const double x = lo + 0.01 * k;
    y->array[k] = payoff->Compute(payoff->Par, k == 0 ? m.S / 10.0 : std::exp(x));
    for (int i = 0; i <= n; i++) A->array[k * (n + 1) + i] = std::pow(x, i);
  }
  if (kova_mat_ls(A.get(), y.get()) != 0) {
    Fprintf(0, "The least-squares fit of the payoff by a polynomial of degree %d failed\n", n);
    return COMPUTATION_FAILED;
  }
  // The solver leaves the coefficients in the first n + 1 entries of y.
  std::vector<double> a(y->array, y->array + n + 1), b(n + 1, 0.0);
  // Derivative coefficients: a = {1, 2, 3} gives b = {2, 6, 0}. The trailing zero keeps both
  // vectors the same length.
  for (int k = 0; k < n; k++) b[k] = (k + 1) * a[k + 1];
  std::vector<double> expect;
  if (int err = merhes_poly_expectations(m, T, n, {a, b}, &expect)) return err;
  const double Ep = expect[0], Epd = expect[1];

  if (const int status = kova_rand_init(generator, 1, paths)) return status;
  const double dt = T / steps, sdt = std::sqrt(dt);
  const double kbar = std::exp(m.m + m.v / 2.0) - 1.0;
  const double drift = m.r - m.q - m.lambda * kbar;
  const double jump_sd = std::sqrt(m.v), rho2 = std::sqrt(1.0 - m.rho * m.rho);
  const bool put = payoff->Compute == Put;
  double sp = 0, sp2 = 0, sd = 0, sd2 = 0;
  for (long path = 0; path < paths; path++) {
    double X = std::log(m.S), V = m.V0;
    for (int s = 0; s < steps; s++) {
      // Four numbers are drawn in each step, jump or not, so the position in the random stream
      // does not depend on earlier jumps.
      const double Z1 = kova_rand_normal(generator), Z2 = kova_rand_normal(generator);
      const double U = kova_rand_uni(generator), Z3 = kova_rand_normal(generator);
      // The Euler variance can go negative; only the square root is floored at zero, while both
      // drifts use V as it stands.
      const double sv = std::sqrt(std::max(V, 0.0));
      const double J = U < m.lambda * dt ? 1.0 : 0.0;
      // X moves before V so that both use the variance from the start of the step.
      X += (drift - V / 2.0) * dt + sv * sdt * Z1 + J * (m.m + jump_sd * Z3);
      V += m.kappa * (m.theta - V) * dt + m.sigma * sv * sdt * (m.rho * Z1 + rho2 * Z2);
    }
    const double ST = std::exp(X), p = payoff->Compute(payoff->Par, ST);
    const double s = p - (poly(a, X) - Ep);
    const double cd = poly(b, X) - Epd;
    // X shifts one for one with log S0, so a derivative in X divided by S0 is one in the spot. In
    // the money the payoff's is ST for a call and -ST for a put; elsewhere it is zero and only the
    // control remains.
    const double d = (p > 0.0 ? (put ? -ST : ST) - cd : -cd) / m.S;
    sp += s;
    sp2 += s * s;
    sd += d;
    sd2 += d * d;
  }
  const double N = static_cast<double>(paths), D = std::exp(-m.r * T);
  const double z = kova_inv_cdfnor(1.0 - (1.0 - confidence) / 2.0);
  const double mp = sp / N, md = sd / N;
  out->price = D * mp;
  out->delta = D * md;
  // The variance divides by N, so the N - 1 here needs at least two paths, which the entry point
  // enforces.
  out->err_price = D * std::sqrt(std::max(sp2 / N - mp * mp, 0.0)) / std::sqrt(N - 1.0);
  out->err_delta = D * std::sqrt(std::max(sd2 / N - md * md, 0.0)) / std::sqrt(N - 1.0);
  out->inf_price = out->price - z * out->err_price;
  out->sup_price = out->price + z * out->err_price;
  out->inf_delta = out->delta - z * out->err_delta;
  out->sup_delta = out->delta + z * out->err_delta;
  return 0;
}

int CALC_MERHES1D_STD_MC_Polynomial(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  if (int err = merhes1d_check_inputs(in.m)) return err;
  const long paths = kParPaths(met->Par);
  const long steps = kParSteps(met->Par);
  const int degree = kParDegree(met->Par);
  const double conf = kParConfidence(met->Par);
  // The negated comparisons also refuse NaN.
  if (paths < 2 || steps < 1 || steps > kMaxSteps || degree < 1 || degree > kMaxDegree ||
      !(conf > 0.0 && conf < 1.0) || !(in.T > 0.0) || !(in.m.S > 0.0)) {
    Fprintf(0,
            "MC_Polynomial needs at least 2 paths, 1 to %ld steps, a degree from 1 to %d, a "
            "confidence value strictly between 0 and 1 and a positive spot and maturity\n",
            kMaxSteps, kMaxDegree);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&] {
    Hes1dMcOut out;
    const PolyMcSettings set{paths, static_cast<int>(steps), degree, kParGenerator(met->Par), conf};
    const int status = MCCuchieroKellerResselTeichmann(in.payoff, set, in.m, in.T, &out);
    if (status != 0) return status;
    return hes1d_mc_finish(met, out, 0);
  });
}

PricingMethod MERHES1D_STD_MC_Polynomial = quorvel_method(
    "MC_Polynomial", kParams, CALC_MERHES1D_STD_MC_Polynomial, quorvel_mc_results,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
