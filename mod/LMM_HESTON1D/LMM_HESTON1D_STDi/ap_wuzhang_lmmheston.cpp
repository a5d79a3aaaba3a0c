// European payer swaption under the LIBOR market model with Heston
// volatility by freezing the swap rate's weights: the swap rate then follows
// a Heston process under the swap measure with piecewise-constant
// coefficients on the tenor grid, whose characteristic function solves
// Riccati equations step by step; the two exercise probabilities come from
// its Fourier inversion.
#include <cmath>
#include <numbers>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/lmm/libor.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/LMM_HESTON1D/LMM_HESTON1D_STDi/lmm_heston1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultLmmHeston1dPrice =
    quorvel_param<double>(kResults, LMM_HESTON1D_PRICE, "Price");

// What the inversion in unit pieces of ten Gauss-Legendre nodes resolves.
// Strikes within a factor e^10 of the forward swap rate: further out the
// phase turns too fast for the nodes, and above the forward the error of
// the first probability is multiplied by K / S0.
constexpr double kMaxLogMoneyness = 10.0;
// An expected total variance of the log swap rate of at most 20: beyond
// it the integrands narrow to a peak at 0 that the first piece's nodes
// miss (at 40 the price is already off in its fourth digit, at 80 above
// its bound P_m - P_N).
constexpr double kMaxTotalVariance = 20.0;
// The largest uncertainty per unit nominal that an integral stopped after
// its last piece may leave in the price: a quarter of the swaption unit's
// floor of 1e-6.
constexpr double kMaxTailError = 2.5e-7;
constexpr int kMaxPieces = 1000;

// The kit records of one computation, released on every way out.
struct WzRecords {
  Libor *ptLib = nullptr;
  Volatility *ptVol = nullptr;
  Swaption *ptSwpt = nullptr;
  WzRecords() = default;
  WzRecords(const WzRecords &) = delete;
  WzRecords &operator=(const WzRecords &) = delete;
  ~WzRecords() {
    freeLibor(&ptLib);
    freeVolatility(&ptVol);
    freeSwaption(&ptSwpt);
  }
};

// A new principal logarithm made continuous with the one recorded before:
// the counter moves by one whenever the imaginary part jumps by more than pi.
cd continuous_log(cd z, int &first_done, int &counter, cd &previous) {
  const cd lg = std::log(z);
  if (first_done) {
    const double jump = (lg - previous).imag();
    if (jump < -kPi)
      counter++;
    else if (jump > kPi)
      counter--;
  }
  first_done = 1;
  previous = lg;
  return lg + cd(0.0, 2.0 * kPi * counter);
}

// The model's and the option's inputs, the dates from the current date.
void read_inputs(LmmHestonWz &w, const void *Opt, const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const StdiInputs s = stdi_inputs(Opt);
  const double t0 = kLmmHeston1dCurrentDate(mod);
  w.nfactors = kLmmHeston1dNumberOfFactors(mod);
  w.L0 = kLmmHeston1dFlatInitialRate(mod);
  w.sigma = kLmmHeston1dFlatVolatility(mod);
  w.V0 = kLmmHeston1dCurrentVariance(mod);
  w.kappa = kLmmHeston1dMeanReversion(mod);
  w.theta = kLmmHeston1dLongRunVariance(mod);
  w.epsilon = kLmmHeston1dVolOfVol(mod);
  w.rho1_lmm = kLmmHeston1dRho1(mod);
  w.Topt = s.T - t0;
  w.Tsw = s.S - t0;
  w.N0 = s.N;
  w.K = s.X;
  w.delta = s.delta;
}

// The dates on the tenor grid, the factor count, and the vol-of-vol and
// speed the recursion divides by. 0 or COMPUTATION_FAILED after a message.
int check_inputs(const LmmHestonWz &w) {
  const double Topt = w.Topt, Tsw = w.Tsw, delta = w.delta;
  const int nfactors = w.nfactors;
  if (Topt >= Tsw) {
    Fprintf(0, " swaption maturity must be lower than swap maturity !\n");
    return COMPUTATION_FAILED;
  }
  if (nfactors >= 4) Fprintf(0, "number of factors must be lower or equal to 3 \n");
  // The period counts below truncate Topt / delta to an int: a tenor that is
  // not positive, a date before the current one or a count past the largest
  // grid would make that conversion meaningless.
  if (!(delta > 0.0) || !std::isfinite(delta)) {
    Fprintf(0, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  if (!(Topt >= 0.0) || !(Tsw / delta <= RATE_MAX_PERIODS)) {
    Fprintf(0, "The dates must lie between the current date and %.0f reset periods after it!\n",
            RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  if (Topt - static_cast<int>(Topt / delta) * delta != 0.0) {
    Fprintf(0, " swaption maturity must be a multiple of period\n");
    return COMPUTATION_FAILED;
  }
  if (Tsw - static_cast<int>(Tsw / delta) * delta != 0.0) {
    Fprintf(0, " swap maturity must be a multiple of period\n");
    return COMPUTATION_FAILED;
  }
  if (nfactors >= 4) {
    Fprintf(0, "number of factors must be lower or equal to 3 \n");
    return COMPUTATION_FAILED;
  }
  if (nfactors < 1 || nfactors > LMM_MAX_FACTORS) {
    Fprintf(0, "The number of factors must be 1 or 2!\n");
    return COMPUTATION_FAILED;
  }
  // The Riccati recursion divides by the vol-of-vol squared and the swap-
  // measure drift by the speed.
  if (!(w.epsilon > 0.0) || !(w.kappa > 0.0)) {
    Fprintf(0,
            "AP_WuZhang_LMMHeston needs a positive Volatility of Volatility and Mean "
            "Reversion!\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Frozen weights: S = sum omega_j L_j in its variations, and the annuity
// shares alpha_j of the swap measure; with the bond prices P, the annuity
// and the forward swap rate.
void frozen_weights(LmmHestonWz &w, const Libor *L) {
  const int N = w.N, m = w.nb_time;
  const double delta = w.delta;
  const double *rate = L->rate->array;
  std::vector<double> P(N + 1);
  for (int k = 0; k <= N; k++) P[k] = computeZeroCoupon(L, 0, k);
  w.annuity = computeZeroCouponSum(L, 0, m + 1, N);
  w.Pm_minus_PN = P[m] - P[N];
  w.spot = w.Pm_minus_PN / w.annuity;
  w.strike = w.K;
  w.omega.assign(N, 0.0);
  w.alpha.assign(N, 0.0);
  for (int j = m; j < N; j++) {
    const double tail = computeZeroCouponSum(L, 0, j + 1, N);
    w.omega[j] =
        (delta * rate[j] / (1.0 + delta * rate[j])) * (tail / w.annuity + P[N] / w.Pm_minus_PN);
    w.alpha[j] = delta * P[j + 1] / w.annuity;
  }
}

// The piecewise-constant coefficients of the swap rate's Heston process on
// each of the m steps: beta (the variance's drift under the swap measure),
// lambda (the swap rate's volatility) and zeta (its correlation term).
void step_coefficients(LmmHestonWz &w, const Libor *L, Volatility *vol) {
  const int N = w.N, m = w.nb_time, nfactors = w.nfactors;
  const double delta = w.delta;
  const double *rate = L->rate->array;
  const double *T = L->maturity->array;
  w.beta.assign(m, 0.0);
  w.zeta.assign(m, 0.0);
  w.lambda.assign(m, 0.0);
  std::vector<double> corr_vol(N);  // sum_f sigma_f(t_l, T_k) rho_f
  for (int l = 0; l < m; l++) {
    const double t = l * delta;
    for (int k = 0; k < N; k++) {
      double c = 0.0;
      for (int f = 0; f < nfactors; f++) c += evalVolatility(vol, f, t, T[k]) * w.ptCor[f];
      corr_vol[k] = c;
    }
    // The swap-measure drift of the variance, carried in single precision;
    // the inner sum over k = 1 .. j grows with j, so it is kept running.
    double ksum = 0.0;
    float jsum = 0.0f;
    for (int j = 1; j < N; j++) {
      const float fsum = static_cast<float>(corr_vol[j]);
      ksum += static_cast<float>(fsum * delta * rate[j] / (1.0 + delta * rate[j]));
      if (j >= m) jsum = static_cast<float>(jsum + w.alpha[j] * ksum);
    }
    w.beta[l] = static_cast<float>(1.0 + (w.epsilon / w.kappa) * jsum);
    // The swap rate's volatility: sqrt(sum_f (sum_j omega_j sigma_f)^2),
    // the double sum over j and k written as the square of one sum.
    double var = 0.0;
    for (int f = 0; f < nfactors; f++) {
      double sf = 0.0;
      for (int j = m; j < N; j++) sf += w.omega[j] * evalVolatility(vol, f, t, T[j]);
      var += sf * sf;
    }
    w.lambda[l] = std::sqrt(var);
    double z = 0.0;
    for (int j = m; j < N; j++) z += w.omega[j] * corr_vol[j];
    w.zeta[l] = z;
  }
}

// A price at a later date needs the inversion: the strike within the
// moneyness and the swap rate's total variance within what it resolves.
// 0 or COMPUTATION_FAILED after a message.
int check_inversion(const LmmHestonWz &w) {
  const double spot = w.spot, strike = w.strike;
  const double lo = spot * std::exp(-kMaxLogMoneyness), hi = spot * std::exp(kMaxLogMoneyness);
  if (!(strike >= lo && strike <= hi)) {
    Fprintf(0,
            "AP_WuZhang_LMMHeston: the strike %g is too far from the forward swap rate %g: the "
            "Fourier inversion resolves strikes from %g to %g (the forward times e^-10 to "
            "e^10)\n",
            strike, spot, lo, hi);
    return COMPUTATION_FAILED;
  }
  // The bound itself is resolved: allow the rounding of the sum that
  // reaches it.
  const double v = w.total_variance();
  if (!(v <= kMaxTotalVariance * (1 + 1e-12))) {
    Fprintf(0,
            "AP_WuZhang_LMMHeston: the swap rate's expected total variance to the option date "
            "is %g; the Fourier inversion resolves at most %g (lower Current Variance, "
            "Long-Run Variance or Flat Volatility Libor Rates)\n",
            v, kMaxTotalVariance);
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

int LmmHestonWz::setup(const void *Opt, const void *Mod) {
  read_inputs(*this, Opt, Mod);
  if (const int err = check_inputs(*this)) return err;
  nb_time = static_cast<int>(Topt / delta);
  N = static_cast<int>(Tsw / delta);
  const int m = nb_time;
  // Working storage: the LIBOR state and the weights (N entries each), the
  // per-step coefficients and Fourier arrays (m + 1 entries each).
  quorvel_reserve(quorvel_bytes(N + 2, 5 * sizeof(double)) +
                  quorvel_bytes(m + 1, 3 * sizeof(double) + 8 * sizeof(cd) + 4 * sizeof(int)));

  WzRecords rec;
  if (mallocLibor(&rec.ptLib, N + 2, delta, L0) != 0) return MEMORY_ALLOCATION_FAILURE;
  mallocVolatility(&rec.ptVol, nfactors, sigma);
  mallocSwaption(&rec.ptSwpt, Topt, Tsw, 0.25, K, delta);
  if (rec.ptVol == nullptr || rec.ptSwpt == nullptr) return MEMORY_ALLOCATION_FAILURE;
  ptCor.assign(nfactors, 0.0);
  ptCor[0] = rho1_lmm;
  frozen_weights(*this, rec.ptLib);
  step_coefficients(*this, rec.ptLib, rec.ptVol);
  if (m > 0)
    if (const int err = check_inversion(*this)) return err;
  A.assign(m + 1, 0.0);
  B.assign(m + 1, 0.0);
  g.assign(m, 0.0);
  a.assign(m, 0.0);
  d.assign(m, 0.0);
  e.assign(m, 0.0);
  return 0;
}

void LmmHestonWz::init_log(int n) {
  initlog.assign(n, 0);
  initSqrt.assign(n, 0);
  bk.assign(n, 0);
  sk.assign(n, 0);
  lk_1.assign(n, 0.0);
  sk_1.assign(n, 0.0);
}

double LmmHestonWz::func(double u) {
  const int m = nb_time;
  const cd z = int_type == 1 ? cd(0.0, u) : cd(1.0, u);
  const cd w = z * z - z;
  const double eps2 = epsilon * epsilon;
  for (int l = 0; l < m; l++) {
    a[l] = kappa * beta[l] - epsilon * zeta[l] * z;
    const double le = lambda[l] * epsilon;
    const cd D = a[l] * a[l] - le * le * w;
    d[l] = std::exp(0.5 * continuous_log(D, initSqrt[l], sk[l], sk_1[l]));
  }
  // Each period's Riccati step written with e^(-delta d), whose real part
  // of d is positive: the form with e^(+delta d) is the same function, but
  // its exponential overflows (and the price turned to NaN) once delta d
  // passes about 700, at a large mean reversion or volatility of variance.
  B[m] = 0.0;
  for (int l = m - 1; l >= 0; l--) {
    e[l] = std::exp(-delta * d[l]);
    const cd num = a[l] - d[l] - eps2 * B[l + 1];
    g[l] = num / (a[l] + d[l] - eps2 * B[l + 1]);
    B[l] = B[l + 1] + num * (1.0 - e[l]) / (eps2 * (1.0 - g[l] * e[l]));
  }
  A[m] = 0.0;
  const double kt = kappa * theta / eps2;
  for (int l = m - 1; l >= 0; l--) {
    const cd Lg = continuous_log((1.0 - g[l] * e[l]) / (1.0 - g[l]), initlog[l], bk[l], lk_1[l]);
    A[l] = A[l + 1] + kt * (delta * (a[l] - d[l]) - 2.0 * Lg);
  }
  const cd phase = std::exp(cd(0.0, -u * std::log(strike / spot)));
  return (phase * std::exp(A[0] + V0 * B[0])).imag() / u;
}

double LmmHestonWz::integral(int type) {
  int_type = type;
  double x[11], w[11];
  gauleg(x, w, 10, 0.0, 1.0);
  init_log(nb_time);
  double sum = 0.0, piece = 0.0;
  for (int k = 1; k <= kMaxPieces; k++) {
    piece = 0.0;
    // The nodes increase within a piece, so the branch counters follow u.
    for (int i = 1; i <= 10; i++) piece += w[i] * func(k - 1 + x[i]);
    sum += piece;
    if (std::fabs(piece) <= 1e-12) break;
  }
  tail[type - 1] = 0.0;
  if (std::fabs(piece) > 1e-12) {
    Fprintf(0, "tpi %f= \n", piece);
    tail[type - 1] = piece;
  }
  init_log(0);
  return sum;
}

double LmmHestonWz::unit_price() {
  if (nb_time == 0) {
    // The option expires now: the payer swap's value when positive.
    return annuity * std::fmax(spot - strike, 0.0);
  }
  const double P1 = integral(1) / kPi + 0.5;
  const double P2 = integral(2) / kPi + 0.5;
  return Pm_minus_PN * (P2 - P1 * strike / spot);
}

double LmmHestonWz::total_variance() const {
  double v = 0.0;
  for (int l = 0; l < nb_time; l++) {
    const double t = l * delta;
    const double mean_integral =
        theta * delta +
        (V0 - theta) / kappa * (std::exp(-kappa * t) - std::exp(-kappa * (t + delta)));
    v += lambda[l] * lambda[l] * mean_integral;
  }
  return v;
}

int LmmHestonWz::check_tail() const {
  // The integrals enter the price as (P_m - P_N) (I2 - I1 K / S0) / pi; the
  // unresolved rest of a slowly decaying integral is of the order of its
  // last piece.
  const double error =
      Pm_minus_PN / kPi * (std::fabs(tail[1]) + std::fabs(tail[0]) * strike / spot);
  if (error <= kMaxTailError) return QUORVEL_OK;
  Fprintf(0,
          "AP_WuZhang_LMMHeston: the Fourier integrals have not converged within %d unit pieces, "
          "which leaves the price uncertain by about %g per unit nominal (more than %g): the swap "
          "rate's variance to the option date is too small, or too likely to be near 0, for the "
          "inversion (raise Current Variance, Long-Run Variance or Flat Volatility Libor Rates)\n",
          kMaxPieces, error, kMaxTailError);
  return COMPUTATION_FAILED;
}

int CALC_LMM_HESTON1D_STDi_AP_WZ(void *Opt, void *Mod, PricingMethod *met) {
  double *price = &kResultLmmHeston1dPrice(met->Res);
  return quorvel_guard([&]() -> int {
    LmmHestonWz wz;
    if (int err = wz.setup(Opt, Mod)) return err;
    const double unit = wz.unit_price();
    if (int err = wz.check_tail()) return err;
    *price = wz.N0 * unit;
    return quorvel_finite({*price});
  });
}

static constexpr QuorvelAccepts LMM_HESTON1D_STDi_AP_WZ_accepts =
    quorvel_accepts({"PayerSwaption"});

PricingMethod LMM_HESTON1D_STDi_AP_WZ =
    quorvel_method("AP_WuZhang_LMMHeston", quorvel_no_params, CALC_LMM_HESTON1D_STDi_AP_WZ,
                   kResults, quorvel_chk_accepts<LMM_HESTON1D_STDi_AP_WZ_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
