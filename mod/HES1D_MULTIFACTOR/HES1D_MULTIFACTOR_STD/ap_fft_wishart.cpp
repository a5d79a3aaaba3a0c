// European call or put under the multifactor Heston model by the Carr-Madan
// transform. The characteristic function is exact: the matrix Riccati
// equation of the Wishart factor is linearised into a 2d x 2d linear system
// whose flow is a matrix exponential.
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_fft.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_vector.h"
#include "mod/HES1D_MULTIFACTOR/HES1D_MULTIFACTOR_STD/hes1d_multifactor_std.h"

namespace {

using cx = std::complex<double>;

constexpr int kN = 4096;                              // transform samples
constexpr double kAlpha = 1.1;                        // damping of the call in the log-strike
constexpr double kLambda = 0.01;                      // log-strike step
constexpr double kEta = 2.0 * M_PI / (kN * kLambda);  // frequency step
// Size, relative to the first, below which a sample of the transform is
// negligible.
constexpr double kNegligible = 1e-12;
// Largest ln(S0/K) priced: a spot 22026 times the strike, where the call and
// the put by parity still hold their digits (1e-10 of the spot).
constexpr double kMaxLogMoneyness = 10.0;

cx to_cx(dcomplex z) { return {z.r, z.i}; }
dcomplex to_dc(cx z) { return dcomplex{z.real(), z.imag()}; }

struct MatDeleter {
  void operator()(KovaMatComplex *m) const { kova_mat_complex_free(&m); }
};
using CMat = std::unique_ptr<KovaMatComplex, MatDeleter>;

CMat zeros(int n) { return CMat(kova_mat_complex_create_from_zero(n, n)); }

// The characteristic function's building blocks that do not depend on the
// frequency, and the working matrices of one evaluation.
class WishartTransform {
 public:
  WishartTransform(const Hes1dMultifactorInputs &in, double T) : in_(in), T_(T), d_(in.sigma0->m) {
    CMat Q(kova_mat_complex_create_from_mat(in.Q));
    CMat R(kova_mat_complex_create_from_mat(in.R));
    S0_ = CMat(kova_mat_complex_create_from_mat(in.sigma0));
    M_ = CMat(kova_mat_complex_create_from_mat(in.M));
    if (!Q || !R || !S0_ || !M_) return;
    CMat Qt(kova_mat_complex_transpose(Q.get()));
    Mt_ = CMat(kova_mat_complex_transpose(M_.get()));
    if (!Qt || !Mt_) return;
    QtQ_ = CMat(kova_mat_complex_mult_mat(Qt.get(), Q.get()));
    RQ_ = CMat(kova_mat_complex_mult_mat(R.get(), Q.get()));
    H_ = zeros(2 * d_);
    E_ = zeros(2 * d_);
    O_ = zeros(d_);
    E21_ = zeros(d_);
    E22_ = zeros(d_);
    inv_ = zeros(d_);
    A_ = zeros(d_);
    AS_ = zeros(d_);
    logE22_ = zeros(d_);
    ok_ = QtQ_ && RQ_ && H_ && E_ && O_ && E21_ && E22_ && inv_ && A_ && AS_ && logE22_;
  }
  bool ok() const { return ok_; }

  // log E[S_T^z] (without the discounting), or false when the inverse or
  // the logarithm of the lower-right block fails; *finite is false when the
  // matrix exponential overflows.
  bool log_moment(cx z, cx *L, bool *finite) {
    const int d = d_;
    const double T = T_;
    for (int i = 0; i < d; i++)
      for (int j = 0; j < d; j++) {
        const cx o = to_cx(kova_mat_complex_get(Mt_.get(), i, j)) +
                     2.0 * z * to_cx(kova_mat_complex_get(RQ_.get(), i, j));
        kova_mat_complex_set(O_.get(), i, j, to_dc(o));
        const cx m = to_cx(kova_mat_complex_get(M_.get(), i, j));
        const cx qq = to_cx(kova_mat_complex_get(QtQ_.get(), i, j));
        kova_mat_complex_set(H_.get(), i, j, to_dc(T * m));
        kova_mat_complex_set(H_.get(), i, d + j, to_dc(-2.0 * T * qq));
        kova_mat_complex_set(H_.get(), d + i, j, to_dc(i == j ? T * z * (z - 1.0) / 2.0 : cx(0.0)));
        kova_mat_complex_set(H_.get(), d + i, d + j, to_dc(-T * o));
      }
    kova_mat_complex_exp(E_.get(), H_.get());
    *finite = true;
    for (int k = 0; k < E_->mn; k++)
      if (!std::isfinite(E_->array[k].r) || !std::isfinite(E_->array[k].i)) *finite = false;
    if (!*finite) return true;
    kova_mat_complex_extract_subblock(E21_.get(), E_.get(), d, d, 0, d);
    kova_mat_complex_extract_subblock(E22_.get(), E_.get(), d, d, d, d);
    if (kova_mat_complex_inverse(inv_.get(), E22_.get()) != 0) return false;
    kova_mat_complex_mult_mat_inplace(A_.get(), inv_.get(), E21_.get());
    kova_mat_complex_mult_mat_inplace(AS_.get(), A_.get(), S0_.get());
    if (kova_mat_complex_log(logE22_.get(), E22_.get()) != 0) return false;
    // tr(log E22) = log det E22 up to a multiple of 2 pi i: the principal
    // branch jumps as the frequency grows, and the power beta/2 of det E22
    // needs the continuous branch, followed from the previous frequency.
    cx log_det = to_cx(kova_mat_complex_trace(logE22_.get()));
    if (has_prev_) {
      const double turns = std::round((prev_arg_ - log_det.imag()) / (2.0 * M_PI));
      log_det += cx(0.0, 2.0 * M_PI * turns);
    }
    prev_arg_ = log_det.imag();
    has_prev_ = true;
    const cx trace_term = T * to_cx(kova_mat_complex_trace(O_.get())) + log_det;
    *L = z * std::log(in_.S0) + to_cx(kova_mat_complex_trace(AS_.get())) + in_.r * z * T -
         (in_.beta / 2.0) * trace_term;
    return true;
  }

 private:
  const Hes1dMultifactorInputs &in_;
  double T_;
  int d_;
  bool ok_ = false;
  bool has_prev_ = false;  // the frequencies are visited in increasing order
  double prev_arg_ = 0.0;
  CMat Mt_, M_, S0_, QtQ_, RQ_, H_, E_, O_, E21_, E22_, inv_, A_, AS_, logE22_;
};

bool square(const KovaMat *m, int d) { return m != nullptr && m->m == d && m->n == d; }

constexpr char kHelp[] = "ap_fft";

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

}  // namespace

int ApFftWishart(const Hes1dMultifactorInputs &in, double K, double T, bool call, double *price) {
  const int d = in.sigma0 != nullptr ? in.sigma0->m : 0;
  if (d < 1 || !square(in.sigma0, d) || !square(in.R, d) || !square(in.Q, d) || !square(in.M, d)) {
    Fprintf(0, "The four matrices of the model must all be d x d\n");
    return UNTREATED_CASE;
  }
  if (!(K > 0.0) || !std::isfinite(K)) {
    Fprintf(0, "The strike must be positive\n");
    return UNTREATED_CASE;
  }
  // The transform carries (S0/K)^(alpha + 1) and the put comes from the call
  // by parity: with the spot far above the strike the samples overflow or
  // the parity cancels every digit (a spot of 1e12 priced the call at
  // -1.9e21). A strike far above the spot is priced: its call is 0.
  const double moneyness = std::log(in.S0 / K);
  if (!(moneyness <= kMaxLogMoneyness)) {
    Fprintf(0, "AP_FFT: ln(Spot/Strike) is %g (spot %g, strike %g); it must be at most %g\n",
            moneyness, in.S0, K, kMaxLogMoneyness);
    return UNTREATED_CASE;
  }
  WishartTransform cf(in, T);
  if (!cf.ok()) return MEMORY_ALLOCATION_FAILURE;
  std::unique_ptr<KovaVectComplex, void (*)(KovaVectComplex *)> x(
      kova_vect_complex_create_from_zero(kN),
      [](KovaVectComplex *v) { kova_vect_complex_free(&v); });
  std::unique_ptr<KovaVectComplex, void (*)(KovaVectComplex *)> X(
      kova_vect_complex_create_from_zero(kN),
      [](KovaVectComplex *v) { kova_vect_complex_free(&v); });
  if (!x || !X) return MEMORY_ALLOCATION_FAILURE;
  // The log-strike grid k_u = ln K + kLambda (u - kN/2) has ln K at u = kN/2,
  // so the strike is priced exactly, whatever its size.
  const int h = kN / 2;
  const double b = kLambda * h - std::log(K);
  const double disc = std::exp(-in.r * T);
  double psi0 = 0.0, last_abs = NAN;
  for (int j = 0; j < kN; j++) {
    const double v = j * kEta;
    const cx z(kAlpha + 1.0, v);
    const cx Dn(kAlpha * kAlpha + kAlpha - v * v, (2.0 * kAlpha + 1.0) * v);
    cx L;
    bool finite = true;
    if (!cf.log_moment(z, &L, &finite)) finite = false;
    const cx psi = finite ? disc * std::exp(L) / Dn : cx(NAN, NAN);
    if (!std::isfinite(psi.real()) || !std::isfinite(psi.imag())) {
      // The matrix functions overflow (and the inverse or the logarithm of
      // the block fails) at high frequencies only, where the transform has
      // decayed: the samples from there on are 0. A failure before that
      // leaves no usable price.
      if (!(last_abs <= kNegligible * psi0)) {
        Fprintf(0, "The characteristic function cannot be computed for these inputs\n");
        return UNTREATED_CASE;
      }
      break;
    }
    if (j == 0) psi0 = std::abs(psi);
    last_abs = std::abs(psi);
    const double w = (j == 0) ? 1.0 : 3.0 + ((j % 2 == 1) ? 1.0 : -1.0);
    const cx xj = std::exp(cx(0.0, v * b)) * psi * (kEta / 3.0) * w;
    x->array[j] = to_dc(xj);
  }
  kova_fft(x.get(), X.get());
  const double c = X->array[h].r * std::exp(-kAlpha * std::log(K)) / M_PI;
  *price = call ? c : c + K * disc - in.S0;
  if (!std::isfinite(*price)) {
    Fprintf(0, "The transform has no finite value for these inputs\n");
    return UNTREATED_CASE;
  }
  return 0;
}

namespace {

int CALC_HES1D_MULTIFACTOR_STD_AP_FFT_Wishart(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  Hes1dMultifactorInputs in{kHes1dMultifactorSpot(mod),
                            std::log(1.0 + kHes1dMultifactorInterest(mod) / 100.0),
                            kHes1dMultifactorSigma0(mod),
                            kHes1dMultifactorCorrelation(mod),
                            kHes1dMultifactorVolOfVariance(mod),
                            kHes1dMultifactorDrift(mod),
                            kHes1dMultifactorBeta(mod)};
  const double T = kStdMaturity(opt) - kHes1dMultifactorCurrentDate(mod);
  double price = 0.0;
  const int err =
      ApFftWishart(in, kStdPayoffStrike(payoff->Par), T, payoff->Compute == Call, &price);
  if (err == 0) kResultPrice(met->Res) = price;
  return err;
}

}  // namespace

PricingMethod HES1D_MULTIFACTOR_STD_AP_FFT_Wishart =
    quorvel_method("AP_FFT", quorvel_no_params, CALC_HES1D_MULTIFACTOR_STD_AP_FFT_Wishart, kResults,
                   quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
