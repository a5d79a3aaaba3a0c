// Calls and puts on the realised variance of the Bates model by inversion
// of its Laplace transform along the line Re s = c:
//   E[(x - QV)^+] = (1/2 pi) int e^(s x) L(s)/s^2 dy,  s = c + i y,
// sampled at N = 2^n points y_j = -N h/2 + j h with the composite weights
// 1/3, 4/3, 2/3, ..., 4/3, 1/3, at the strike x0 = K^2 T/10000 alone (the
// value a transform over the strikes x0 + k 2 pi/(N h) would give at k = 0).
// The call follows by parity, E[(QV - x)^+] = E[QV] - x + E[(x - QV)^+].
// The discounted value v is reported in annual volatility points,
// 100 sqrt(v/T).
#include <cmath>
#include <complex>

#include "common/compute_guard.h"
#include "common/math/fourier/bromwich_put.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_VOL/vol_inputs.h"

namespace {

enum RealVarParam { PAR_SHIFT = 0, PAR_STEP = 1, PAR_LOG_POINTS = 2 };

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Shifting parameter for Laplace transform:", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("Step of discretization for Laplace transform: ", QUORVEL_UNITRANGETYPE, 0.5),
     quorvel_int_var("The log of Nb of points for Laplace transform", QUORVEL_INTEGERTYPE, 12)});
constexpr auto kParShift =
    quorvel_param<double>(kParams, PAR_SHIFT, "Shifting parameter for Laplace transform:");
constexpr auto kParStep =
    quorvel_param<double>(kParams, PAR_STEP, "Step of discretization for Laplace transform: ");
constexpr auto kParLogPoints =
    quorvel_param<int>(kParams, PAR_LOG_POINTS, "The log of Nb of points for Laplace transform");

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price, in annual volatility points")});
constexpr auto kResultPrice =
    quorvel_param<double>(kResults, RES_PRICE, "Price, in annual volatility points");

// Above 2^22 points the sum takes seconds and gains nothing.
constexpr int kMaxLogPoints = 22;

}  // namespace

double merhes_realvar_put(const MerhesQv &p, double x0, double c, double h, long N) {
  using cplx = std::complex<double>;
  const double a = N * h / 2.0;
  double sum = 0.0;
  for (long j = 0; j < N; j++) {
    const double w = (j == 0 || j == N - 1) ? 1.0 / 3.0 : (j % 2 == 1 ? 4.0 / 3.0 : 2.0 / 3.0);
    const cplx s(c, -a + j * h);
    sum += w * (std::exp(s * x0) * merhes_qv_laplace(p, s) / (s * s)).real();
  }
  return h / (2.0 * M_PI) * sum;
}

int CALC_MERHES1D_VOL_AP_MERHES_REALVAR(void *Opt, void *Mod, PricingMethod *met) {
  MerhesVolInputs in;
  if (int err = merhes_vol_inputs(Opt, Mod, &in)) return err;
  const double c = kParShift(met->Par);
  const double h = kParStep(met->Par);
  const int n = kParLogPoints(met->Par);
  if (!(c > 0.0) || !(h > 0.0) || n < 1 || n > kMaxLogPoints) {
    Fprintf(0,
            "AP_MERHES_REALVAR needs a positive shift and step and between 1 and %d as the log "
            "of the number of points\n",
            kMaxLogPoints);
    return UNTREATED_CASE;
  }
  return quorvel_guard([&] {
    const double T = in.qv.T, D = std::exp(-in.r * T);
    const double x0 = in.K * in.K * T / 10000.0;
    double v = D * merhes_realvar_put(in.qv, x0, c, h, 1L << n);
    // The call less the put, undiscounted.
    const double parity = in.payoff->Compute == Call ? merhes_qv_mean(in.qv) - x0 : 0.0;
    v += parity * D;
    // The points and the step against the transform's decay and the value
    // (a value at or below 0 is reported as 0, below any share of it).
    const auto laplace = [&](std::complex<double> s) { return merhes_qv_laplace(in.qv, s); };
    if (int err = v <= 0.0 ? 0 : quorvel_bromwich_sizes_check(
            "AP_MERHES_REALVAR", "Step of discretization for Laplace transform: ",
            "The log of Nb of points for Laplace transform", laplace, c, x0, h, n, kMaxLogPoints,
            v / D, parity))
      return err;
    // A value the inversion leaves at or below 0 is worth 0.
    const double price = v > 0.0 ? 100.0 * std::sqrt(v / T) : 0.0;
    kResultPrice(met->Res) = price;
    return quorvel_finite({v, price});
  });
}

static constexpr QuorvelAccepts MERHES1D_VOL_AP_MERHES_REALVAR_accepts =
    quorvel_accepts({"CallRealVarEuro", "PutRealVarEuro"});

PricingMethod MERHES1D_VOL_AP_MERHES_REALVAR =
    quorvel_method("AP_MERHES_REALVAR", kParams, CALC_MERHES1D_VOL_AP_MERHES_REALVAR, kResults,
                   quorvel_chk_accepts<MERHES1D_VOL_AP_MERHES_REALVAR_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
