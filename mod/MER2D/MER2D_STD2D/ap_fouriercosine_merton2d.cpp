// American (Bermudan) calls and puts on the basket (S1 + S2)/2 by the
// two-dimensional Fourier-cosine method. The value function at each exercise
// date is held as N x N cosine coefficients on the square [a, b]^2 of the
// two log-prices. At each date, on 160 slices of the second asset's axis,
// the first log-price where exercise starts (call) or stops (put) is found
// by comparing the payoff with the continuation value at the slice's middle,
// placed between the two scan points where their difference changes sign
// (taken at the slice's lower edge and at the scan point itself, the
// boundary sat up to a slice off and the put came out 0.3 % low at the
// defaults, 0.13 % at 80 terms); the new coefficients
// are the integrals of the current value function over the exercise part
// and of the continuation value over the other part; with more than one
// date, today the price is the larger of the continuation and the payoff.
// These integrals
// separate into one-axis integrals of cosines against cosines or complex
// exponentials, which have closed forms, so each slice costs a few N x N
// matrix products.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <cstdio>
#include <vector>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/MER2D/MER2D_STD2D/mer2d_std2d.h"
#include "common/method_accepts.h"

namespace {

using cplx = std::complex<double>;
using RMat = std::vector<double>;  // N x N, row-major
using CMat = std::vector<cplx>;

enum Param { COS_TERMS = 0, EXERCISE_DATES = 1 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of integration steps", QUORVEL_ATLEASTTWOTYPE, 40),
                  quorvel_int_var("Number of early-exercise date", QUORVEL_POSINTTYPE, 10)});
constexpr auto kCosTerms = quorvel_param<int>(kParams, COS_TERMS, "Number of integration steps");
constexpr auto kExerciseDates =
    quorvel_param<int>(kParams, EXERCISE_DATES, "Number of early-exercise date");
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

// Samples per axis of the payoff for its coefficients at maturity (the
// left-point rule of spacing (b - a)/kSamples); beyond kSamples terms the
// sampled cosines repeat (alias), so the number of terms is bounded by it.
constexpr int kSamples = 2000;
constexpr int kMaxTerms = kSamples;
// Slices of the second asset's axis and scan points on the first.
constexpr int kSlices = 160;

constexpr char kHelp[] = "ap_fouriercosine_merton2d";

struct Cos2d {
  int N;
  double a, b, L;
  std::vector<double> u;   // k pi / L
  std::vector<double> hw;  // 1/2 for k = 0, else 1

  // (2/L) int_alpha^beta cos(u_k (x - a)) e^{i u_j (x - a)} dx, for every k
  // (rows) and j (columns).
  void interval(double alpha, double beta, CMat &J) const {
    const double t1 = alpha - a, t2 = beta - a;
    auto F = [&](double w) -> cplx {
      if (w == 0.0) return cplx(t2 - t1, 0.0);
      // (e^{i w t2} - e^{i w t1}) / (i w)
      return cplx((std::sin(w * t2) - std::sin(w * t1)) / w,
                  (std::cos(w * t1) - std::cos(w * t2)) / w);
    };
    for (int k = 0; k < N; k++)
      for (int j = 0; j < N; j++) J[k * N + j] = (F(u[j] + u[k]) + F(u[j] - u[k])) / L;
  }
};

// C = A B^T (all N x N); T1, T2 double or complex.
template <class T1, class T2, class T3>
void mul_bt(int N, const std::vector<T1> &A, const std::vector<T2> &B, std::vector<T3> &C) {
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++) {
      T3 s = 0;
      const T1 *ai = &A[i * N];
      const T2 *bj = &B[j * N];
      for (int k = 0; k < N; k++) s += ai[k] * bj[k];
      C[i * N + j] = s;
    }
}

// C += A B, A N x N, B N x N.
template <class T1, class T2, class T3>
void mul_add(int N, const std::vector<T1> &A, const std::vector<T2> &B, std::vector<T3> &C) {
  for (int i = 0; i < N; i++)
    for (int k = 0; k < N; k++) {
      const T1 aik = A[i * N + k];
      const T2 *bk = &B[k * N];
      T3 *ci = &C[i * N];
      for (int j = 0; j < N; j++) ci[j] += aik * bk[j];
    }
}

struct Problem {
  Mer2dModelInputs in;
  double T;
  int N, M;
  bool call;
  double K;
  NumFunc_2 *payoff;
  double g(double x, double y) const {
    return payoff->Compute(payoff->Par, std::exp(x), std::exp(y));
  }
};

int refuse(const char *text) {
  Fprintf(2, "%s", text);
  return UNTREATED_CASE;
}

// One step's drifts of the two log-prices (with the jumps' compensators).
struct StepDrifts {
  double dt, m1, m2;
};

StepDrifts step_drifts(const Problem &p) {
  const Mer2dModelInputs &in = p.in;
  const double dt = p.T / p.M, r = in.r, lam = in.lambda;
  const double s1 = in.sigma1, s2 = in.sigma2, d1 = in.delta1, d2 = in.delta2;
  return {dt, r - lam * (std::exp(in.mu1 + d1 * d1 / 2) - 1) - s1 * s1 / 2,
          r - lam * (std::exp(in.mu2 + d2 * d2 / 2) - 1) - s2 * s2 / 2};
}

// The cosine expansion's square [a, b]^2: the truncation from the cumulants
// of one step of each log-price, and the frequencies. 0 or UNTREATED_CASE
// after a message when the log-prices have no spread.
int cosine_range(const Problem &p, const StepDrifts &sd, Cos2d *c) {
  const Mer2dModelInputs &in = p.in;
  const int N = p.N;
  const double dt = sd.dt, lam = in.lambda;
  const double s1 = in.sigma1, s2 = in.sigma2, d1 = in.delta1, d2 = in.delta2;
  const double x1 = std::log(in.S1), x2 = std::log(in.S2);
  // Truncation from the cumulants of one step.
  auto range = [&](double x, double m, double s, double mu, double d, double *lo, double *hi) {
    const double c1 = m * dt + lam * dt * mu;
    const double c2 = s * s * dt + lam * dt * (mu * mu + d * d);
    const double c4 = lam * dt * (std::pow(mu, 4) + 6 * mu * mu * d * d + 3 * std::pow(d, 4));
    const double w = 10 * std::sqrt(c2 + std::sqrt(c4));
    *lo = x + c1 - w;
    *hi = x + c1 + w;
  };
  double a1, b1, a2, b2;
  range(x1, sd.m1, s1, in.mu1, d1, &a1, &b1);
  range(x2, sd.m2, s2, in.mu2, d2, &a2, &b2);
  c->N = N;
  c->a = std::min(a1, a2);
  c->b = std::max(b1, b2);
  c->L = c->b - c->a;
  if (!(c->L > 0.0) || !std::isfinite(c->L))
    return refuse("The basket's log-prices have no spread over one exercise period!\n");
  c->u.resize(N);
  c->hw.resize(N);
  for (int k = 0; k < N; k++) {
    c->u[k] = k * M_PI / c->L;
    c->hw[k] = k == 0 ? 0.5 : 1.0;
  }
  return 0;
}

// Coefficients of the payoff: the left-point rule on kSamples points per
// axis, (2/P)^2 sum_i sum_l g_il cos(k1 pi i/P) cos(k2 pi l/P), taken one
// axis at a time.
void payoff_coefficients(const Problem &p, const Cos2d &c, RMat &V) {
  const int N = p.N;
  const double a = c.a, L = c.L;
  const int P = kSamples;
  const double dx = L / P;
  // cs holds cos(k pi i / P) at [i N + k]; the payoff samples that are
  // zero (where the option is out of the money) add nothing and are skipped.
  std::vector<double> cs(static_cast<size_t>(P) * N), H(static_cast<size_t>(P) * N, 0.0);
  std::vector<double> price(P);
  for (int i = 0; i < P; i++) price[i] = std::exp(a + i * dx);
  for (int i = 0; i < P; i++)
    for (int k = 0; k < N; k++) cs[static_cast<size_t>(i) * N + k] = std::cos(k * M_PI * i / P);
  for (int i = 0; i < P; i++) {
    double *hi = &H[static_cast<size_t>(i) * N];
    for (int l = 0; l < P; l++) {
      const double g = p.payoff->Compute(p.payoff->Par, price[i], price[l]);
      if (g == 0.0) continue;
      const double *cl = &cs[static_cast<size_t>(l) * N];
      for (int k = 0; k < N; k++) hi[k] += g * cl[k];
    }
  }
  const double scale = 4.0 / (static_cast<double>(P) * P);
  for (int k1 = 0; k1 < N; k1++)
    for (int i = 0; i < P; i++) {
      const double ck = cs[static_cast<size_t>(i) * N + k1] * scale;
      if (ck == 0.0) continue;
      for (int k2 = 0; k2 < N; k2++) V[k1 * N + k2] += ck * H[static_cast<size_t>(i) * N + k2];
    }
}

// Characteristic function of one step at (u_k1, u_k2) into A and at
// (u_k1, -u_k2) into B.
void step_characteristic(const Problem &p, const StepDrifts &sd, const Cos2d &c, CMat &A, CMat &B) {
  const Mer2dModelInputs &in = p.in;
  const int N = p.N;
  const double dt = sd.dt, m1 = sd.m1, m2 = sd.m2, lam = in.lambda;
  const double s1 = in.sigma1, s2 = in.sigma2, d1 = in.delta1, d2 = in.delta2;
  auto phi = [&](double v1, double v2) {
    const cplx I(0.0, 1.0);
    const cplx jump =
        std::exp(I * (in.mu1 * v1 + in.mu2 * v2) -
                 0.5 * (d1 * d1 * v1 * v1 + 2 * in.rhoJ * d1 * d2 * v1 * v2 + d2 * d2 * v2 * v2));
    return std::exp(I * dt * (m1 * v1 + m2 * v2) -
                    0.5 * dt *
                        (s1 * s1 * v1 * v1 + 2 * in.rho * s1 * s2 * v1 * v2 + s2 * s2 * v2 * v2) +
                    lam * dt * (jump - 1.0));
  };
  for (int k1 = 0; k1 < N; k1++)
    for (int k2 = 0; k2 < N; k2++) {
      A[k1 * N + k2] = phi(c.u[k1], c.u[k2]);
      B[k1 * N + k2] = phi(c.u[k1], -c.u[k2]);
    }
}

// The continuation value of the coefficients V over one period: the
// half-weighted coefficients Vh and their discounted products QA, QB with
// the characteristic matrices, so that the value at (x, y) is
// Re sum_j1 e^{i u_j1 (x-a)} sum_j2 (QA e^{i u_j2 (y-a)} + QB e^{-i u_j2 (y-a)}).
struct Continuation {
  const Cos2d &c;
  const CMat &A, &B;
  double D;  // one period's discount factor
  RMat Vh;
  CMat QA, QB;
  std::vector<cplx> ey, w;

  void products(const RMat &V) {
    const int N = c.N;
    for (int k1 = 0; k1 < N; k1++)
      for (int k2 = 0; k2 < N; k2++) {
        const size_t at = static_cast<size_t>(k1) * N + k2;
        Vh[at] = c.hw[k1] * c.hw[k2] * V[at];
        QA[at] = A[at] * Vh[at] * (D / 2);
        QB[at] = B[at] * Vh[at] * (D / 2);
      }
  }
  // The continuation row of slice y: w = QA ey + QB conj(ey).
  void slice_row(double y) {
    const int N = c.N;
    for (int j = 0; j < N; j++) ey[j] = std::polar(1.0, c.u[j] * (y - c.a));
    for (int j1 = 0; j1 < N; j1++) {
      cplx s = 0;
      for (int j2 = 0; j2 < N; j2++)
        s += QA[j1 * N + j2] * ey[j2] + QB[j1 * N + j2] * std::conj(ey[j2]);
      w[j1] = s;
    }
  }
  // The value at x on the current slice, e^{i u_j (x - a)} as the j-th power
  // of e^{i u_1 (x - a)}.
  double at(double x) const {
    const cplx step = std::polar(1.0, M_PI * (x - c.a) / c.L);
    cplx e = 1.0;
    double s = 0;
    for (int j = 0; j < c.N; j++) {
      s += (e * w[j]).real();
      e *= step;
    }
    return s;
  }
};

// Exercise boundary on each of the kSlices slices of width h. A slice with
// no switch has no exercise part: the boundary is b for a call, a for a put.
void exercise_boundary(const Problem &p, const Cos2d &c, Continuation &cont, double h,
                       std::vector<double> &beta) {
  const double a = c.a;
  for (int s = 0; s < kSlices; s++) {
    const double y = a + (s + 0.5) * h;
    cont.slice_row(y);
    beta[s] = p.call ? c.b : a;
    double prev_gap = 0.0;
    for (int j = 0; j < kSlices; j++) {
      const double x = a + j * h, g = p.g(x, y), cv = cont.at(x);
      if (p.call ? (g > 0.0 && g >= cv) : (cv >= g || g <= 0.0)) {
        beta[s] = x;
        // The switch lies between this scan point and the previous one:
        // where the gap between exercise and continuation changes sign.
        const double gap = g - cv;
        if (j > 0 && g > 0.0 && (gap > 0.0) != (prev_gap > 0.0) && gap != prev_gap)
          beta[s] = x - h * gap / (gap - prev_gap);
        break;
      }
      prev_gap = g - cv;
    }
  }
}

// Work matrices of the new coefficients.
struct CoefficientWork {
  CMat Jy, Jx, Y;
  RMat Iy, Ix, Y1;
};

// New coefficients Vn: the value function integrated over the exercise part
// and the continuation value over the other, summed over runs of
// consecutive slices that share their boundary (the integrals over the
// run's y-interval are the sums of those over its slices).
void new_coefficients(const Problem &p, const Cos2d &c, const Continuation &cont,
                      const std::vector<double> &beta, double h, CoefficientWork &wk, RMat &Vn) {
  const int N = p.N;
  const double a = c.a;
  const RMat &Vh = cont.Vh;
  const CMat &QA = cont.QA, &QB = cont.QB;
  CMat &Jy = wk.Jy, &Jx = wk.Jx, &Y = wk.Y;
  RMat &Iy = wk.Iy, &Ix = wk.Ix, &Y1 = wk.Y1;
  std::fill(Vn.begin(), Vn.end(), 0.0);
  for (int s = 0; s < kSlices;) {
    int e = s + 1;
    while (e < kSlices && beta[e] == beta[s]) e++;
    const double y0 = a + s * h, y1 = a + e * h, bs = beta[s];
    c.interval(y0, y1, Jy);
    for (size_t i = 0; i < Jy.size(); i++) Iy[i] = Jy[i].real();
    const double ex_lo = p.call ? bs : a, ex_hi = p.call ? c.b : bs;
    const double co_lo = p.call ? a : bs, co_hi = p.call ? bs : c.b;
    if (ex_hi > ex_lo) {
      c.interval(ex_lo, ex_hi, Jx);
      for (size_t i = 0; i < Jx.size(); i++) Ix[i] = Jx[i].real();
      mul_bt(N, Vh, Iy, Y1);
      mul_add(N, Ix, Y1, Vn);
    }
    if (co_hi > co_lo) {
      c.interval(co_lo, co_hi, Jx);
      // Y = QA Jy^T + QB conj(Jy)^T
      for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
          cplx acc = 0;
          for (int k = 0; k < N; k++)
            acc += QA[i * N + k] * Jy[j * N + k] + QB[i * N + k] * std::conj(Jy[j * N + k]);
          Y[i * N + j] = acc;
        }
      for (int i = 0; i < N; i++)
        for (int k = 0; k < N; k++) {
          const cplx xik = Jx[i * N + k];
          for (int j = 0; j < N; j++) Vn[i * N + j] += (xik * Y[k * N + j]).real();
        }
    }
    s = e;
  }
}

int price_basket(const Problem &p, double *price) {
  const Mer2dModelInputs &in = p.in;
  const int N = p.N, M = p.M;
  const StepDrifts sd = step_drifts(p);
  const double x1 = std::log(in.S1), x2 = std::log(in.S2);
  Cos2d c;
  if (const int err = cosine_range(p, sd, &c)) return err;
  const size_t NN = static_cast<size_t>(N) * N;
  RMat V(NN, 0.0);
  payoff_coefficients(p, c, V);
  CMat A(NN), B(NN);
  step_characteristic(p, sd, c, A, B);
  Continuation cont{c,
                    A,
                    B,
                    std::exp(-in.r * sd.dt),
                    RMat(NN),
                    CMat(NN),
                    CMat(NN),
                    std::vector<cplx>(N),
                    std::vector<cplx>(N)};

  const double h = c.L / kSlices;
  std::vector<double> beta(kSlices);
  CoefficientWork wk{CMat(NN), CMat(NN), CMat(NN), RMat(NN), RMat(NN), RMat(NN)};
  RMat Vn(NN);
  for (int step = 1; step < M; step++) {
    cont.products(V);
    exercise_boundary(p, c, cont, h, beta);
    new_coefficients(p, c, cont, beta, h, wk, Vn);
    V.swap(Vn);
  }
  cont.products(V);
  cont.slice_row(x2);
  // With early exercise (more than one date) today is an exercise date
  // too: the holder of an American option may exercise at once (a deep
  // put's continuation over the first period is below its payoff). One date
  // is the European option.
  const double cv = cont.at(x1);
  *price = M > 1 ? std::max(cv, p.g(x1, x2)) : cv;
  return quorvel_finite({*price});
}

// The cosine terms resolve one exercise period's law: the highest
// frequency, (N - 1) pi / L on the square of side L, reaches 1.5 over the
// narrower Brownian standard deviation over the period, where that part's
// characteristic function has fallen to e^-9/8 (the Merton jumps' part does
// not decay to 0); fewer terms alias the step's density and the price
// swings (41 at 2 terms, 0 at 3, 6% off at 16 against 2.7534 at the
// defaults, which need 38; with 2 dates, reaching only 1 over the deviation
// left the call 11% low, and 48% off at volatilities of 0.4). Whatever the
// law, the basket payoff's kink on the square takes 20 terms (16 left the
// call 8% off with 2 dates at volatilities of 0.4). A log-price
// without a Brownian part is measured by its whole one-period deviation,
// jumps included.
int terms_resolve_step(const Problem &p) {
  const StepDrifts sd = step_drifts(p);
  Cos2d c;
  c.N = 1;
  if (int err = cosine_range(p, sd, &c)) return err;
  const Mer2dModelInputs &in = p.in;
  auto deviation = [&](double s, double mu, double d) {
    if (s > 0.0) return s * std::sqrt(sd.dt);
    return std::sqrt(in.lambda * sd.dt * (mu * mu + d * d));
  };
  const double dev =
      std::min(deviation(in.sigma1, in.mu1, in.delta1), deviation(in.sigma2, in.mu2, in.delta2));
  constexpr double kReach = 1.5;
  constexpr double kFewestTerms = 20.0;
  const double least = std::max(kFewestTerms, 1.0 + std::ceil(kReach * c.L / (M_PI * dev)));
  char why[200];
  std::snprintf(why, sizeof why,
                "(20 at least, and the highest frequency reaches 1.5/%g, 1.5 over the narrower "
                "standard deviation of one exercise period, on the range of width %g)",
                dev, c.L);
  const long long lo = least <= kMaxTerms ? static_cast<long long>(least) : kMaxTerms + 1LL;
  return quorvel_count_range_check("AP_FourierCosine_Merton2d", "Number of integration steps",
                                   p.N, lo, kMaxTerms, why);
}

}  // namespace

int CALC_MER2D_STD2D_AP_FourierCosine_Merton2d(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Problem p;
  p.in = mer2d_model_inputs(Mod);
  p.T = kStd2dMaturity(opt) - p.in.t0;
  p.payoff = kStd2dPayoff(opt);
  p.call = p.payoff->Compute == CallBasket_2d;
  p.K = kStd2dPayoffStrike(p.payoff->Par);
  p.N = kCosTerms(met->Par);
  // One date is the European option (the rule of the parameter takes 1).
  p.M = kExerciseDates(met->Par);
  if (p.N < 2 || p.N > kMaxTerms) {
    Fprintf(2, "Number of integration steps must lie between 2 and %d!\n", kMaxTerms);
    return UNTREATED_CASE;
  }
  if (p.M < 1) return refuse("Number of early-exercise date must be at least 1!\n");
  // A date multiplies N x N coefficient matrices over each of the slices of
  // the exercise boundary: about N^3 kSlices / 4 node updates' work.
  const double per_date = 0.25 * kSlices * static_cast<double>(p.N) * p.N * p.N;
  if (!(per_date <= QUORVEL_GRID_MAX_WORK)) {
    const long long most =
        static_cast<long long>(std::cbrt(QUORVEL_GRID_MAX_WORK / (0.25 * kSlices)));
    return quorvel_count_range_check("AP_FourierCosine_Merton2d", "Number of integration steps",
                                     p.N, 2, most, "(more would take over a minute a date)");
  }
  if (int err = quorvel_count_range_check(
          "AP_FourierCosine_Merton2d", "Number of early-exercise date", p.M, 1,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK, per_date),
          "(with these integration steps, more dates would take over a minute)"))
    return err;
  if (!(p.in.S1 > 0.0 && p.in.S2 > 0.0)) return refuse("The spots must be positive!\n");
  if (!(p.in.lambda >= 0.0) || !(p.in.delta1 >= 0.0) || !(p.in.delta2 >= 0.0))
    return refuse("Lambda and the jump parameters read as deviations must not be negative!\n");
  if (date_past_maturity(0.0, p.T)) return UNTREATED_CASE;  // reason printed by the callee
  if (int err = terms_resolve_step(p)) return err;
  const long long n2 = static_cast<long long>(p.N) * p.N;
  return quorvel_guard([&] {
    // Real and complex N x N matrices, the payoff sampling tables.
    quorvel_reserve(quorvel_bytes(6 * n2, sizeof(double)) + quorvel_bytes(8 * n2, sizeof(cplx)) +
                    quorvel_bytes(2LL * kSamples * p.N + kSamples, sizeof(double)));
    return price_basket(p, &kResultPrice(met->Res));
  });
}

static constexpr QuorvelAccepts MER2D_STD2D_AP_FourierCosine_Merton2d_accepts = quorvel_accepts({"CallBasketAmer_2d", "PutBasketAmer_2d"});

PricingMethod MER2D_STD2D_AP_FourierCosine_Merton2d =
    quorvel_method("AP_FourierCosine_Merton2d", kParams, CALC_MER2D_STD2D_AP_FourierCosine_Merton2d,
                   kResults, quorvel_chk_accepts<MER2D_STD2D_AP_FourierCosine_Merton2d_accepts>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
