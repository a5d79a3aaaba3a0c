// CDS under the extended first-passage model. The Laplace transform in time
// of the default-time distribution F is known in closed form: in each zone
// the transform of the survival solves u''/2 + theta u' - (p + lambda) u = -1,
// and 2 x 2 transfer matrices carry its coefficients across the levels. F is
// recovered on a time grid by the Euler algorithm or by one fast Fourier
// transform, and the legs are integrated on that grid by Simpson's rule
// (premiums accrue quarterly).
//
// The grid always ends at the maturity: h = T/m with m even (Simpson's
// rule), the Euler inversions at the grid times themselves, and the FFT
// values (on 1/128-year steps) interpolated linearly when T is not a
// multiple of 1/128. Quarter dates that fall between two grid times are
// counted at the first grid time after them.
#include <cmath>
#include <complex>
#include <vector>

#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_fft.h"
#include "kova/kova_func.h"
#include "kova/kova_laplace.h"
#include "mod/BLACK_COX_EXTENDED/BLACK_COX_EXTENDED_STDc/black_cox_extended_stdc.h"
#include "opt/STDc/STDc.h"

namespace {

QuorvelEnumMember Inversion_members[] = {
    {"Euler Acceleration", BLACK_COX_EULER, 0, {}},
    {"FFT", BLACK_COX_FFT, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum Inversion = {sizeof(QuorvelEnumMember), Inversion_members, "Inversion"};

enum Param { PAR_INVERSION = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Inversion method", &Inversion, BLACK_COX_FFT)});
static_assert(kParams.n == NPAR);
constexpr auto kParInversion = quorvel_param<int>(kParams, PAR_INVERSION, "Inversion method");

enum Result { RES_DLEG = 0, RES_PLEG, RES_SPREAD, NRES };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Default Leg"), quorvel_result("Premium Leg"), quorvel_result("Price")});
constexpr auto kResultDleg = quorvel_param<double>(kResults, RES_DLEG, "Default Leg");
constexpr auto kResultPleg = quorvel_param<double>(kResults, RES_PLEG, "Premium Leg");
constexpr auto kResultSpread = quorvel_param<double>(kResults, RES_SPREAD, "Price");
static_assert(kResults.n == NRES);

using Cx = std::complex<double>;

Cx to_cx(dcomplex z) { return {z.r, z.i}; }
dcomplex to_dc(Cx z) { return dcomplex{z.real(), z.imag()}; }

struct Mat2 {
  Cx m00, m01, m10, m11;
};
struct Vec2 {
  Cx v0, v1;
};
Mat2 mul(const Mat2 &A, const Mat2 &B) {
  return {A.m00 * B.m00 + A.m01 * B.m10, A.m00 * B.m01 + A.m01 * B.m11,
          A.m10 * B.m00 + A.m11 * B.m10, A.m10 * B.m01 + A.m11 * B.m11};
}
Vec2 mul(const Mat2 &A, const Vec2 &v) {
  return {A.m00 * v.v0 + A.m01 * v.v1, A.m10 * v.v0 + A.m11 * v.v1};
}

// The Euler path: steps per year, series and averaging terms.
constexpr double kEulerPerYear = 32.0;
constexpr int kEulerTerms = 15;
// The FFT path: its damping, its length, its time step and last time.
constexpr double kFftDamping = 0.3597792332787572;
constexpr int kFftLength = 4096;
constexpr double kFftPerYear = 128.0;
constexpr double kFftHorizon = 10.0;
// Grid points beyond which a run would take minutes.
constexpr double kMaxGridPoints = 100000.0;

// F at t_k = k T/m, k = 0 .. m (F[0] = 0).
using Law = std::vector<double>;

int law_euler(const KovaCmplxFunc &f, double T, int m, Law *F) {
  F->assign(m + 1, 0.0);
  for (int k = 1; k <= m; k++) (*F)[k] = kova_ilap_euler(&f, k * T / m, kEulerTerms, kEulerTerms);
  return QUORVEL_OK;
}

int law_fft(const KovaCmplxFunc &f, double T, int m, Law *F) {
  KovaVectComplex *y = kova_vect_complex_create(kFftLength);
  if (y == nullptr) return MEMORY_ALLOCATION_FAILURE;
  const Cx omega = std::polar(1.0, -M_PI / 2048.0);
  for (int j = 0; j < kFftLength; j++) {
    const Cx p(kFftDamping, -(j + 1) * M_PI / 16.0);
    y->array[j] = to_dc(std::pow(omega, j + 1) * to_cx(f.function(to_dc(p), f.params)));
  }
  const int status = kova_fft_inplace(y);
  const double half_at_damping = 0.5 * f.function(dcomplex{kFftDamping, 0.0}, f.params).r;
  // The values at k/128, k = 0 .. last.
  const int last = static_cast<int>(kFftHorizon * kFftPerYear) + 1;
  std::vector<double> grid(last + 1, 0.0);
  for (int k = 1; k <= last; k++) {
    const Cx Yk = to_cx(y->array[k - 1]) * std::pow(omega, k - 1);
    grid[k] = std::exp(kFftDamping * k / kFftPerYear) / 16.0 * (Yk.real() + half_at_damping);
  }
  kova_vect_complex_free(&y);
  if (status != 0) {
    Fprintf(0, "AP_Alfonsi_Davure: the Fourier transform of the default-time law failed\n");
    return COMPUTATION_FAILED;
  }
  F->assign(m + 1, 0.0);
  for (int k = 1; k <= m; k++) {
    const double s = k * T / m * kFftPerYear;
    const int i = std::min(static_cast<int>(std::floor(s)), last - 1);
    const double w = s - i;
    (*F)[k] = (1.0 - w) * grid[i] + w * grid[i + 1];
  }
  return QUORVEL_OK;
}

// The legs from the law on the grid of step h = T/m (m even), rate r,
// recovery Rc: the default leg (1 - Rc) times the integral of e^{-rt} dF,
// by parts; the premium leg the integral of e^{-rt} (1 - F) less the
// discount of each premium from the time it accrues to its quarter date.
void cds_legs(const Law &F, double T, double r, double Rc, double *DL, double *PL) {
  const int m = static_cast<int>(F.size()) - 1;
  const double h = T / m;
  // A time within this of a quarter date is on it.
  const double eps = 1e-9 * (1.0 + T);
  double A = 0.0, B = 0.0, f = 0.0, g = 0.0, e = 1.0;
  int q = 0;
  for (int k = 1; k <= m; k++) {
    const double t = k * h;
    // Quarter dates passed between two grid times.
    while ((q + 1) / 4.0 < t - eps) q++;
    e = std::exp(-r * t);
    f = e * F[k];
    const double w = k % 2 == 1 ? 4.0 : 2.0;
    g = (1.0 - F[k]) * (t - q / 4.0) * r * e;
    A += w * f;
    if (std::fabs(t - (q + 1) / 4.0) <= eps) {
      B += g;
      q++;
    } else {
      B += w * g;
    }
  }
  // The integral of e^{-rt} over [0, T] (T itself at r = 0).
  const double annuity = r != 0.0 ? -std::expm1(-r * T) / r : T;
  *DL = (1.0 - Rc) * (f + r * (h / 3.0) * (A - f));
  *PL = annuity - (h / 3.0) * (A - f) - (h / 3.0) * (B - g);
}

}  // namespace

dcomplex laplace_ext_parasian_cdf(dcomplex pd, void *params) {
  const BlackCoxTransformParams &P = *static_cast<const BlackCoxTransformParams *>(params);
  const Cx p = to_cx(pd);
  const int n = P.n;
  const double *lambda = P.intensities->array;
  // The starting zone: the levels above the firm value.
  int j = 0;
  while (j < n - 1 && P.x[j] > 0.0) j++;
  if (n == 1) return to_dc(1.0 / p - 1.0 / (p + lambda[0]));
  auto roots = [&](int i, Cx *gp, Cx *gm) {
    const Cx s = std::sqrt(P.theta2 + 2.0 * (p + lambda[i]));
    *gp = -P.theta + s;
    *gm = -P.theta - s;
  };
  Mat2 prod{1.0, 0.0, 0.0, 1.0}, prod_j = prod;
  Vec2 off{0.0, 0.0}, off_j = off;
  for (int k = 0; k < n - 1; k++) {
    Cx ap, am, bp, bm;
    roots(k, &ap, &am);
    roots(k + 1, &bp, &bm);
    const double x = P.x[k];
    const Cx d = 1.0 / (p + lambda[k]) - 1.0 / (p + lambda[k + 1]);
    const Cx den = bp - bm;
    const Mat2 Tk{
        (bp - am) * std::exp(x * (am - bm)) / den, (bp - ap) * std::exp(x * (ap - bm)) / den,
        (am - bm) * std::exp(x * (am - bp)) / den, (ap - bm) * std::exp(x * (ap - bp)) / den};
    const Vec2 Ak{bp * std::exp(-x * bm) / den, -bm * std::exp(-x * bp) / den};
    prod = mul(Tk, prod);
    const Vec2 moved = mul(Tk, off);
    off = {moved.v0 + d * Ak.v0, moved.v1 + d * Ak.v1};
    if (k == j - 1) {
      prod_j = prod;
      off_j = off;
    }
  }
  // Bounded in the top zone (no e^{g+ x}) and in the bottom one (no e^{g- x}).
  const Cx a0 = -off.v0 / prod.m00;
  Vec2 coef = mul(prod_j, Vec2{a0, 0.0});
  coef = {coef.v0 + off_j.v0, coef.v1 + off_j.v1};
  if (j == n - 1) coef.v0 = 0.0;
  return to_dc(1.0 / p - 1.0 / (p + lambda[j]) - (coef.v0 + coef.v1));
}

int CALC_BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdcMaturity(opt);
  const double Rc = kStdcRecovery(opt);
  const double S0 = kBlackCoxExtSpot(mod);
  const double r = std::log(1.0 + kBlackCoxExtInterest(mod) / 100.0);
  const double sigma = kBlackCoxExtVolatility(mod);
  const KovaVect *levels = kBlackCoxExtBarrier(mod);
  const KovaVect *intensities = kBlackCoxExtIntensities(mod);
  const double b = kBlackCoxExtDecrease(mod);
  const int key = kParInversion(met->Par);
  const int n = intensities != nullptr ? intensities->size : 0;
  const int nl = levels != nullptr ? levels->size : 0;
  // The model's check refuses these; a direct call gets the same refusal.
  if (n < 1 || nl != n - 1 || !(sigma > 0.0) || !(S0 > 0.0)) {
    Fprintf(0,
            "AP_Alfonsi_Davure: the model needs one level fewer than intensities, a "
            "volatility and a spot above 0\n");
    return COMPUTATION_FAILED;
  }
  if (!(T > 0.0)) {
    Fprintf(0, "AP_Alfonsi_Davure: the maturity must be above 0\n");
    return COMPUTATION_FAILED;
  }
  const bool euler = key == BLACK_COX_EULER || T > kFftHorizon;
  const double per_year = euler ? kEulerPerYear : kFftPerYear;
  double points = std::ceil(per_year * T - 1e-9);
  if (std::fmod(points, 2.0) != 0.0) points += 1.0;
  if (points > kMaxGridPoints) {
    Fprintf(0, "AP_Alfonsi_Davure: maturity %g needs %g grid times, more than %g\n", T, points,
            kMaxGridPoints);
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    BlackCoxTransformParams P;
    P.n = n;
    P.intensities = intensities;
    P.theta = (r - b - sigma * sigma / 2.0) / sigma;
    P.theta2 = P.theta * P.theta;
    P.x.resize(nl);
    for (int i = 0; i < nl; i++) P.x[i] = std::log(levels->array[i] / S0) / sigma;
    KovaCmplxFunc f{laplace_ext_parasian_cdf, &P};
    Law F;
    const int m = static_cast<int>(points);
    if (int err = euler ? law_euler(f, T, m, &F) : law_fft(f, T, m, &F)) return err;
    double DL = 0.0, PL = 0.0;
    cds_legs(F, T, r, Rc, &DL, &PL);
    const double price = DL / PL;
    kResultDleg(met->Res) = DL;
    kResultPleg(met->Res) = PL;
    kResultSpread(met->Res) = price;
    return quorvel_finite({DL, PL, price});
  });
}

int CHK_OPT_BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure(Option *, Model *) { return 0; }

PricingMethod BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure = quorvel_method(
    "AP_Alfonsi_Davure", kParams, CALC_BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure, kResults,
    CHK_OPT_BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure, CHK_ok, quorvel_method_init<kParams>);
