// Primal-dual pricing of American options on several assets: a regression
// pass backwards in time gives an exercise policy and a lower price; a
// forward pass with nested simulations builds the martingale of that policy
// and gives the upper price, the method's result. Optionally the nested
// simulations run in full only on the outer paths that come near the
// exercise boundary and on a subsample of the others, the subsample size
// chosen from pilot runs that measure variances and computing times.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/rand_start.h"
#include "common/math/utilities/checked_size.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_simulation.h"

namespace {

enum Param {
  N_PRIMAL = 0,
  RANDOM_GENERATOR,
  BASIS,
  APPROXIMATION_ORDER,
  NUMBER_OF_EXERCISE_DATES,
  PAYOFF_REGRESSOR,
  ANTITHETIC,
  NORMALISED,
  N_DUAL,
  N_DUAL_INTERNAL,
  GROUPING,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations Primal", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Use Payoff as Regressor", &QuorvelEnumBool, 1),
                  quorvel_enum_var("Use Antithetic Variables", &QuorvelEnumBool, 0),
                  quorvel_enum_var("Use Normalised Regressors", &QuorvelEnumBool, 0),
                  quorvel_long_var("N iterations Dual", QUORVEL_COUNTTYPE, 500),
                  quorvel_long_var("N iterations Dual Internal", QUORVEL_COUNTTYPE, 100),
                  quorvel_enum_var("Use Boundary Distance Grouping as Regressor", &QuorvelEnumBool,
                                   0, QUORVEL_FIXED)});
static_assert(kParams.n == NPAR);
constexpr auto kNPrimal = quorvel_param<long>(kParams, N_PRIMAL, "N iterations Primal");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kApproximationOrder =
    quorvel_param<int>(kParams, APPROXIMATION_ORDER, "Approximation order");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
constexpr auto kPayoffRegressor =
    quorvel_param<int>(kParams, PAYOFF_REGRESSOR, "Use Payoff as Regressor");
constexpr auto kAntithetic = quorvel_param<int>(kParams, ANTITHETIC, "Use Antithetic Variables");
constexpr auto kNormalised = quorvel_param<int>(kParams, NORMALISED, "Use Normalised Regressors");
constexpr auto kNDual = quorvel_param<long>(kParams, N_DUAL, "N iterations Dual");
constexpr auto kNDualInternal =
    quorvel_param<long>(kParams, N_DUAL_INTERNAL, "N iterations Dual Internal");
constexpr auto kGrouping =
    quorvel_param<int>(kParams, GROUPING, "Use Boundary Distance Grouping as Regressor");
enum Result_ { PRICE = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

struct BasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};

double seconds_since(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// One run of the kernel.
class PrimalDual {
 public:
  PrimalDual(const BsndInputs &m, const BsndOptionInputs &o, const BsndAbSettings &s)
      : m_(m), o_(o), s_(s), d_(m.d), n_(s.dates), gen_(s.generator) {}

  int run(BsndAbResult *out);

 private:
  // Which mode a martingale pass runs in.
  enum class Pass { PLAIN, PILOT, FINAL };
  struct PassOutput {
    std::vector<double> MM;
    std::vector<char> flag;
    std::vector<double> time;
    double outer_time = 0.0, check_time = 0.0;
  };

  double payoff(const double *x) const { return bsnd_payoff_at(o_.payoff, x, d_); }
  // Continuation estimate of date k at the state x (whitened form y).
  double continuation(int k, const double *x, const double *y) {
    if (k >= n_ - 1) return 0.0;
    bsnd_regressors(B_.get(), o_.payoff, x, y, d_, s_.order, s_.payoff_regressor, phi_.data());
    const double *c = &coef_[static_cast<size_t>(k) * s_.order];
    double v = 0.0;
    for (int j = 0; j < s_.order; j++) v += c[j] * phi_[j];
    return v;
  }
  // European lower bound of the state x at time t.
  double european(const double *x, double t);
  // Sets the whitening of the states of date k (a no-op without
  // normalisation).
  int prepare_whitening(int k) {
    if (!s_.normalised || k == 0) return 0;
    const KovaVect sv = kova_vect_wrap_array(m_.spot.data(), d_);
    const KovaVect qv = kova_vect_wrap_array(m_.q.data(), d_);
    return sim_.Compute_Inv_Sqrt_BS_Dispersion(d_, &sv, &qv, k * dt_, m_.r);
  }
  // y := the whitened x (count points) or x itself.
  const double *whiten(const double *x, double *y, long count) {
    if (!s_.normalised) return x;
    sim_.NormalisedPaths(x, y, static_cast<int>(count), d_);
    return y;
  }
  void outer_draws(double *W, long count) {
    if (s_.antithetic)
      Compute_Brownian_Paths_A(W, d_, static_cast<int>(count), gen_, std::sqrt(dt_));
    else
      Compute_Brownian_Paths(W, d_, static_cast<int>(count), gen_, std::sqrt(dt_));
  }
  bool near(int k, const double *x, const double *y, double thr) {
    const double h = payoff(x), c = k == 0 ? V0_ : continuation(k, x, y);
    const double e = european(x, k * dt_);
    return h > c && h > e && h - std::max(c, e) < thr;
  }

  int primal();
  // The martingale pass over the outer paths listed in sel, with `inner`
  // paths per nested simulation. PILOT: nearness flags and timing; FINAL:
  // the outer states replayed from S_.
  int dual(Pass mode, const std::vector<long> &sel, long inner, double thr, PassOutput *out);
  int policy_values(int k, const double *X, long N, long inner, double *Q);
  int grouping(BsndAbResult *out);

  const BsndInputs &m_;
  const BsndOptionInputs &o_;
  const BsndAbSettings &s_;
  const int d_, n_, gen_;
  double dt_ = 0.0, disc_ = 1.0, V0_ = 0.0, L0_ = 0.0;
  double L0_error_ = 0.0;  // standard error of the lower price L0_
  std::vector<double> C_, DF_, coef_, phi_;
  BsndSimulation sim_;
  std::unique_ptr<KovaBasis, BasisFree> B_;
  std::vector<double> S_;  // outer states of every date (final grouped run)
};

double PrimalDual::european(const double *x, double t) {
  const auto f = o_.payoff->Compute;
  const double tau = o_.T - t, K = o_.K, r = m_.r;
  const bool geometric = f == CallBasket_nd || f == PutGeom_nd;
  if (!geometric && f != CallMax_nd) return 0.0;
  if (tau <= 0.0) {
    // The limits of the closed forms at maturity.
    if (f == CallMax_nd) {
      double s = 0.0;
      for (int j = 0; j < d_; j++) s += std::max(x[j] - K, 0.0);
      return s / d_;
    }
    double lg = 0.0;
    for (int j = 0; j < d_; j++) lg += std::log(x[j]);
    const double G = std::exp(lg / d_);
    return f == CallBasket_nd ? std::max(G - K, 0.0) : std::max(K - G, 0.0);
  }
  const KovaVect xv = kova_vect_wrap_array(x, d_);
  const KovaVect qv = kova_vect_wrap_array(m_.q.data(), d_);
  if (f == CallMax_nd) return sim_.European_call_price_average(&xv, d_, &qv, 0.0, tau, K, r);
  return European_call_put_geometric_mean(
      {.S0 = &xv, .d = d_, .delta = &qv, .sigma = m_.sigma.data(), .C = C_.data()},
      f == CallBasket_nd ? 1 : 0, 0.0, tau, K, r);
}

int PrimalDual::primal() {
  const long N = s_.primal;
  const int m = s_.order;
  quorvel_reserve(quorvel_size_product({N, 3LL * d_ + 2, 8}));
  std::vector<double> W(N * d_), X(N * d_), Y(s_.normalised ? N * d_ : 0), FP(N), pay(N);
  std::vector<double> rhs(m);
  std::unique_ptr<KovaMat, void (*)(KovaMat *)> M(kova_mat_create_from_zero(m, m),
                                                  [](KovaMat *x) { kova_mat_free(&x); });
  KovaVect *sol = kova_vect_create_from_zero(m);
  std::unique_ptr<KovaVect, void (*)(KovaVect *)> Sol(sol, [](KovaVect *v) { kova_vect_free(&v); });
  if (M == nullptr || sol == nullptr) return MEMORY_ALLOCATION_FAILURE;
  const double T = o_.T;
  const int n = static_cast<int>(N);
  if (s_.antithetic)
    Init_Brownian_Bridge_A(W.data(), n, d_, gen_, T);
  else
    Init_Brownian_Bridge(W.data(), n, d_, gen_, T);
  sim_.Backward_Path(X.data(), W.data(), m_.spot.data(), n, d_, T);
  for (long i = 0; i < N; i++) {
    const double p = payoff(&X[i * d_]);
    FP[i] = p > 0.0 ? disc_ * p : p;
  }
  for (int k = n_ - 2; k >= 1; k--) {
    const double t = k * dt_;
    if (s_.antithetic)
      Compute_Brownian_Bridge_A(W.data(), d_, n, gen_, t, dt_);
    else
      Compute_Brownian_Bridge(W.data(), d_, n, gen_, t, dt_);
    sim_.Backward_Path(X.data(), W.data(), m_.spot.data(), n, d_, t);
    if (const int st = prepare_whitening(k); st != 0) return st;
    const double *Yp = whiten(X.data(), Y.data(), N);
    std::fill(M->array, M->array + m * m, 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    long itm = 0;
    for (long i = 0; i < N; i++) {
      pay[i] = payoff(&X[i * d_]);
      if (!(pay[i] > 0.0)) continue;
      itm++;
      bsnd_regressors(B_.get(), o_.payoff, &X[i * d_], Yp + i * d_, d_, m, s_.payoff_regressor,
                      phi_.data());
      for (int a = 0; a < m; a++) {
        rhs[a] += FP[i] * phi_[a];
        for (int b = 0; b < m; b++) M->array[a * m + b] += phi_[a] * phi_[b];
      }
    }
    double *c = &coef_[static_cast<size_t>(k) * m];
    if (itm == 0) {
      std::fill(c, c + m, 0.0);
    } else {
      for (int a = 0; a < m; a++) sol->array[a] = rhs[a];
      kova_mat_ls(M.get(), sol);
      for (int a = 0; a < m; a++) c[a] = sol->array[a];
    }
    for (long i = 0; i < N; i++) {
      if (pay[i] > 0.0 && continuation(k, &X[i * d_], Yp + i * d_) < pay[i]) FP[i] = pay[i];
      FP[i] *= disc_;
    }
  }
  double sum = 0.0, squares = 0.0;
  for (long i = 0; i < N; i++) {
    sum += FP[i];
    squares += FP[i] * FP[i];
  }
  V0_ = sum / N;
  coef_[0] = V0_;
  L0_ = std::max(V0_, payoff(m_.spot.data()));
  L0_error_ = L0_ > V0_ ? 0.0 : sample_mean_error(sum, squares, static_cast<double>(N));
  return 0;
}

// The value at date k of following the policy from date k + 1 on (the
// policy stops at the first later date whose payoff is positive and above
// the continuation estimate, at the maturity at the latest), discounted to
// date k, for each of the N states of X (date k < n - 1): the mean over
// `inner` paths simulated from each state, with a control variate. The
// noise of these means enters the martingale at every date and the upper
// bound takes the largest excess over the dates, so it adds a high bias
// that grows with the dates; the control is the mean of the assets at the
// stopping date, discounted with their dividends added back, whose
// expectation is the mean of the assets at date k by optional stopping, and
// its coefficient is fitted on the inner paths of each state.
int PrimalDual::policy_values(int k, const double *X, long N, long inner, double *Q) {
  const long P = N * inner;
  quorvel_reserve(quorvel_size_product({P, 3LL * d_ + 3, 8}));
  std::vector<double> Xin(P * d_), Yin(s_.normalised ? P * d_ : 0), W(P * d_);
  std::vector<double> paid(P, 0.0), control(P, 0.0), growth(d_);
  std::vector<char> alive(P, 1);
  for (long e = 0; e < P; e++) Xcopy(&X[(e / inner) * d_], &Xin[e * d_], d_);
  for (int m = k + 1; m < n_; m++) {
    outer_draws(W.data(), P);
    for (long e = 0; e < P; e++)
      if (alive[e])
        sim_.BlackScholes_Transformation(&Xin[e * d_], &W[e * d_], d_, &Xin[e * d_], dt_);
    if (const int st = prepare_whitening(m); st != 0) return st;
    const double *Yi = whiten(Xin.data(), Yin.data(), P);
    for (int j = 0; j < d_; j++) growth[j] = DF_[m - k] * std::exp(m_.q[j] * (m - k) * dt_) / d_;
    for (long e = 0; e < P; e++) {
      if (!alive[e]) continue;
      const double *x = &Xin[e * d_];
      const double h = payoff(x);
      if (m == n_ - 1 || (h > 0.0 && h > continuation(m, x, Yi + e * d_))) {
        paid[e] = DF_[m - k] * h;
        for (int j = 0; j < d_; j++) control[e] += growth[j] * x[j];
        alive[e] = 0;
      }
    }
  }
  for (long i = 0; i < N; i++) {
    double mean0 = 0.0;
    for (int j = 0; j < d_; j++) mean0 += X[i * d_ + j] / d_;
    double sy = 0, sc = 0, scc = 0, syc = 0;
    for (long e = i * inner; e < (i + 1) * inner; e++) {
      sy += paid[e];
      sc += control[e];
      scc += control[e] * control[e];
      syc += paid[e] * control[e];
    }
    const double n = static_cast<double>(inner);
    const double my = sy / n, mc = sc / n;
    const double vc = scc / n - mc * mc, cyc = syc / n - my * mc;
    const double beta = inner > 2 && vc > 1e-14 * (mc * mc + 1.0) ? cyc / vc : 0.0;
    Q[i] = my - beta * (mc - mean0);
  }
  return 0;
}

int PrimalDual::dual(Pass mode, const std::vector<long> &sel, long inner, double thr,
                     PassOutput *out) {
  const long N = static_cast<long>(sel.size());
  const bool pilot = mode == Pass::PILOT;
  quorvel_reserve(quorvel_size_product({N, 2LL * d_ + 8, 8}));
  std::vector<double> X(N * d_), Y(s_.normalised ? N * d_ : 0), Wout(N * d_);
  std::vector<double> PI(N), Qprev(N), Q(N), h(N), c(N);
  std::vector<char> stop(N);
  out->MM.assign(N, 0.0);
  out->flag.assign(N, 0);
  out->time.assign(N, 0.0);
  out->outer_time = out->check_time = 0.0;
  const double *spot = m_.spot.data();
  const double P0 = payoff(spot);
  bool near0 = false;
  if (pilot) {
    const std::clock_t c0 = std::clock();
    near0 = near(0, spot, spot, thr);
    out->check_time += seconds_since(c0);
  }
  // The martingale is that of the policy's value process L: L_k is the
  // payoff where the policy stops at date k, else the value Q_k of
  // following it from date k + 1 on, and every increment is
  // DF(k) L_k - DF(k-1) Q_{k-1}, whose conditional mean is 0 whether the
  // policy stopped at date k - 1 or not. Q is estimated by nested
  // simulation of the policy (the primal mean at date 0). Taking the
  // regression's max(payoff, continuation) for L at the dates where the
  // policy continues instead gives increments of positive mean, and a
  // "bound" below the Bermudan value (13.11 against 13.27 on the
  // three-asset put on the minimum). Without inner paths Q is the
  // continuation estimate itself.
  for (long i = 0; i < N; i++) {
    const std::clock_t c0 = std::clock();
    Xcopy(spot, &X[i * d_], d_);
    PI[i] = L0_;
    Qprev[i] = V0_;
    out->MM[i] = P0 - L0_;
    if (pilot) {
      out->time[i] += seconds_since(c0);
      out->flag[i] = near0 ? 1 : 0;
    }
  }
  for (int k = 1; k < n_; k++) {
    if (const int st = prepare_whitening(k); st != 0) return st;
    // Outer step.
    {
      const std::clock_t c0 = std::clock();
      if (mode == Pass::FINAL) {
        for (long i = 0; i < N; i++)
          Xcopy(&S_[(static_cast<size_t>(k) * s_.dual + sel[i]) * d_], &X[i * d_], d_);
      } else {
        outer_draws(Wout.data(), N);
        for (long i = 0; i < N; i++)
          sim_.BlackScholes_Transformation(&X[i * d_], &Wout[i * d_], d_, &X[i * d_], dt_);
      }
      if (pilot) out->outer_time += seconds_since(c0);
    }
    const double *Yp = whiten(X.data(), Y.data(), N);
    for (long i = 0; i < N; i++) {
      const std::clock_t c0 = std::clock();
      const double *x = &X[i * d_];
      h[i] = payoff(x);
      c[i] = continuation(k, x, Yp + i * d_);
      stop[i] = k == n_ - 1 || (h[i] > 0.0 && h[i] > c[i]);
      if (pilot) out->time[i] += seconds_since(c0);
    }
    // The policy's value from date k + 1 on; the nested simulation is timed
    // as a whole and shared equally among the paths.
    if (k < n_ - 1) {
      if (inner > 0) {
        const std::clock_t c0 = std::clock();
        if (const int st = policy_values(k, X.data(), N, inner, Q.data()); st != 0) return st;
        if (pilot)
          for (long i = 0; i < N; i++) out->time[i] += seconds_since(c0) / N;
      } else {
        for (long i = 0; i < N; i++) Q[i] = c[i];
      }
    }
    for (long i = 0; i < N; i++) {
      const std::clock_t c0 = std::clock();
      const double L = stop[i] ? h[i] : Q[i];
      PI[i] += DF_[k] * L - DF_[k - 1] * Qprev[i];
      Qprev[i] = Q[i];
      out->MM[i] = std::max(out->MM[i], DF_[k] * h[i] - PI[i]);
      if (pilot) {
        out->time[i] += seconds_since(c0);
        if (out->flag[i] == 0) {
          const std::clock_t c1 = std::clock();
          out->flag[i] = near(k, &X[i * d_], Yp + i * d_, thr) ? 1 : 0;
          out->check_time += seconds_since(c1);
        }
      }
    }
  }
  return 0;
}

int PrimalDual::grouping(BsndAbResult *out) {
  const long N = s_.dual;
  const double *spot = m_.spot.data();
  const double h0 = payoff(spot);
  quorvel_reserve(quorvel_size_product({n_ + 2LL, N, d_, 16}));
  std::vector<double> X(N * d_), Y(s_.normalised ? N * d_ : 0), W(N * d_);

  // Mean distance to the boundary over every path and date.
  double dist = N * std::fabs(std::max(V0_, european(spot, 0.0)) - h0);
  for (long i = 0; i < N; i++) Xcopy(spot, &X[i * d_], d_);
  for (int k = 1; k < n_; k++) {
    if (const int st = prepare_whitening(k); st != 0) return st;
    outer_draws(W.data(), N);
    for (long i = 0; i < N; i++)
      sim_.BlackScholes_Transformation(&X[i * d_], &W[i * d_], d_, &X[i * d_], dt_);
    const double *Yp = whiten(X.data(), Y.data(), N);
    for (long i = 0; i < N; i++) {
      const double *x = &X[i * d_];
      const double c = continuation(k, x, Yp + i * d_), e = european(x, k * dt_);
      dist += std::fabs(std::max(c, e) - payoff(x));
    }
  }
  dist /= static_cast<double>(n_) * N;
  double dist_test[15];
  for (int j = 0; j < 15; j++) dist_test[j] = (15 - j) / 100.0 * dist;

  // Pilot runs on a tenth of the inner paths.
  std::vector<long> all(N);
  for (long i = 0; i < N; i++) all[i] = i;
  double acc_ratio = 1.0, acc_thr = 1000.0, ratio = acc_ratio, thr = acc_thr;
  for (int j = 0; j < 15; j++) {
    PassOutput po;
    if (const int st = dual(Pass::PILOT, all, s_.dual_internal / 10, dist_test[j], &po); st != 0)
      return st;
    double n1 = 0, m1 = 0, q1 = 0, t1 = 0, m0 = 0, q0 = 0, t0 = 0;
    for (long i = 0; i < N; i++) {
      const double v = po.MM[i];
      if (po.flag[i]) {
        n1++;
        m1 += v;
        q1 += v * v;
        t1 += po.time[i];
      } else {
        m0 += v;
        q0 += v * v;
        t0 += po.time[i];
      }
    }
    const double n0 = N - n1;
    double rho = NAN;
    if (n1 > 0 && n0 > 0) {
      m1 /= n1;
      m0 /= n0;
      const double s1 = q1 / n1 - m1 * m1, s0 = q0 / n0 - m0 * m0;
      const double tau1 = t1 / n1, tau0 = t0 / n0;
      const double p = n1 / N, q = 1.0 - p;
      const double tau_out = po.outer_time / N, tau_chk = po.check_time / N;
      rho = std::sqrt(((tau1 * p + tau_out + tau_chk) * q * q * s0) /
                      ((q * (m1 - m0) * (m1 - m0) + s1) * p * tau0));
    }
    if (rho > 0.01 && rho < acc_ratio) {
      ratio = rho;
      thr = dist_test[j];
    } else {
      ratio = acc_ratio;
      thr = acc_thr;
    }
    if (ratio < 0.2) break;
    acc_ratio = ratio;
    acc_thr = thr;
  }

  // Final run: every outer path simulated and stored, the near ones and a
  // subsample of the others run in full.
  S_.assign(static_cast<size_t>(n_) * N * d_, 0.0);
  std::vector<char> flag(N, near(0, spot, spot, thr) ? 1 : 0);
  for (long i = 0; i < N; i++) Xcopy(spot, &S_[static_cast<size_t>(i) * d_], d_);
  for (int k = 1; k < n_; k++) {
    if (const int st = prepare_whitening(k); st != 0) return st;
    outer_draws(W.data(), N);
    double *Sk = &S_[static_cast<size_t>(k) * N * d_];
    const double *Sprev = Sk - static_cast<size_t>(N) * d_;
    for (long i = 0; i < N; i++)
      sim_.BlackScholes_Transformation(&Sk[i * d_], &W[i * d_], d_, &Sprev[i * d_], dt_);
    const double *Yp = whiten(Sk, Y.data(), N);
    for (long i = 0; i < N; i++)
      if (!flag[i] && near(k, &Sk[i * d_], Yp + i * d_, thr)) flag[i] = 1;
  }
  long n_flag = 0;
  for (long i = 0; i < N; i++) n_flag += flag[i];
  long n_sub = static_cast<long>(std::floor(ratio * N));
  // The estimator scales the run unflagged paths up to all of them: at least
  // one must run when any exists.
  if (n_sub < 1 && n_flag < N) n_sub = 1;
  std::vector<long> sel;
  long taken = 0;
  for (long i = 0; i < N; i++) {
    if (flag[i])
      sel.push_back(i);
    else if (taken < n_sub) {
      sel.push_back(i);
      taken++;
    }
  }
  PassOutput po;
  if (const int st = dual(Pass::FINAL, sel, s_.dual_internal, thr, &po); st != 0) return st;
  double sf = 0, qf = 0, su = 0, qu = 0;
  for (size_t a = 0; a < sel.size(); a++) {
    const double v = po.MM[a];
    if (flag[sel[a]]) {
      sf += v;
      qf += v * v;
    } else {
      su += v;
      qu += v * v;
    }
  }
  const double rest = static_cast<double>(N - n_flag);
  const double scaled = taken > 0 ? rest / taken * su : 0.0;
  out->price = L0_ + (sf + scaled) / N;
  double var = 0.0;
  if (n_flag > 1) var += n_flag * std::max(qf / n_flag - (sf / n_flag) * (sf / n_flag), 0.0);
  if (taken > 1)
    var += rest * rest / taken * std::max(qu / taken - (su / taken) * (su / taken), 0.0);
  out->std_error = std::sqrt(var) / N;
  out->flagged = n_flag;
  out->used = taken;
  return 0;
}

int PrimalDual::run(BsndAbResult *out) {
  if (int err = quorvel_rand_start("MC_AndersenBroadie_ND", gen_, d_, s_.primal)) return err;
  C_ = bsnd_equicorrelation(d_, m_.rho);
  if (const int st = sim_.Init_BS(d_, m_.sigma.data(), C_.data(), m_.q.data(), m_.r); st != 0)
    return st;
  B_.reset(kova_basis_create_from_degree(s_.basis, s_.order, d_));
  if (B_ == nullptr) {
    Fprintf(0,
            "MC_AndersenBroadie_ND: no regression basis of \"Approximation order\" %d in %d "
            "variables (the order must not be negative, and its functions must fit the memory "
            "budget); a smaller order\n",
            s_.order, d_);
    return MEMORY_ALLOCATION_FAILURE;
  }
  dt_ = o_.T / (n_ - 1);
  disc_ = std::exp(-m_.r * dt_);
  DF_.resize(n_);
  for (int k = 0; k < n_; k++) DF_[k] = std::pow(disc_, k);
  coef_.assign(static_cast<size_t>(n_ - 1) * s_.order, 0.0);
  phi_.assign(s_.order, 0.0);

  if (const int st = primal(); st != 0) return st;
  out->lower = L0_;
  if (s_.dual == 0) {
    out->price = L0_;
    out->std_error = L0_error_;
  } else if (s_.grouping) {
    if (const int st = grouping(out); st != 0) return st;
  } else {
    std::vector<long> all(s_.dual);
    for (long i = 0; i < s_.dual; i++) all[i] = i;
    PassOutput po;
    if (const int st = dual(Pass::PLAIN, all, s_.dual_internal, 0.0, &po); st != 0) return st;
    double sum = 0.0, sq = 0.0;
    for (double v : po.MM) {
      sum += v;
      sq += v * v;
    }
    const double N = static_cast<double>(s_.dual);
    out->price = N > 0 ? L0_ + sum / N : L0_;
    out->std_error = N > 1 ? std::sqrt(std::max(sq / N - (sum / N) * (sum / N), 0.0) / N) : 0.0;
  }
  return quorvel_finite({out->price, out->lower});
}

}  // namespace

int bsnd_andersen_broadie(const BsndInputs &m, const BsndOptionInputs &o, const BsndAbSettings &s,
                          BsndAbResult *out) {
  *out = BsndAbResult{};
  if (s.primal < 1 || s.order < 1 || s.dates < 2 || s.dual < 0 || s.dual_internal < 0) {
    Fprintf(0,
            "N iterations Primal and Approximation order must be at least 1, the Number of "
            "Exercise Dates at least 2, and the dual path counts not negative\n");
    return COMPUTATION_FAILED;
  }
  PrimalDual kernel(m, o, s);
  return kernel.run(out);
}

int CALC_BSND_STDND_MC_AndersenBroadieND(void *Opt, void *Mod, PricingMethod *met) {
  BsndAbSettings s;
  s.primal = kNPrimal(met->Par);
  s.generator = kRandomGenerator(met->Par);
  s.basis = kBasis(met->Par);
  s.order = kApproximationOrder(met->Par);
  s.dates = kNumberOfExerciseDates(met->Par);
  s.payoff_regressor = kPayoffRegressor(met->Par) != 0;
  s.antithetic = kAntithetic(met->Par) != 0;
  s.normalised = kNormalised(met->Par) != 0;
  s.dual = kNDual(met->Par);
  s.dual_internal = kNDualInternal(met->Par);
  s.grouping = kGrouping(met->Par) != 0;
  return bsnd_stdnd_compute<NRES>(Opt, Mod, met,
                                  [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
                                    BsndAbResult r;
                                    const int st = bsnd_andersen_broadie(m, o, s, &r);
                                    out[PRICE] = r.price;
                                    out[ERROR_PRICE] = r.std_error;
                                    return st;
                                  });
}

PricingMethod BSND_STDND_MC_AndersenBroadieND =
    quorvel_method("MC_AndersenBroadie_ND", kParams, CALC_BSND_STDND_MC_AndersenBroadieND, kResults,
                   bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init<kParams>);
