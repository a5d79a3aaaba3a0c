// European calls and puts under the Bates model from the characteristic
// function of the log-price: Heston's two probabilities P1 and P2, or the
// single integral of the transform along Im = -1/2, each with a Merton
// jump term, integrated by 10-point Gauss-Legendre rules on consecutive
// sub-intervals.
//
// The Heston part is written with L = log(G/(2d)), G = (beta + d) + (d -
// beta) e^(-dT). The principal logarithm jumps by 2 pi when G/(2d) crosses
// the negative axis (long maturities, large volatility of variance); the
// evaluations are made in increasing order of the frequency, and a jump of
// the imaginary part by more than pi between two evaluations moves a branch
// counter n that adds 2 pi i n back, which keeps the integrand continuous.
#include <algorithm>
#include <cmath>
#include <complex>

#include "common/error_msg.h"
#include "common/math/fourier/fourier_batch.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/levy/levy_complex.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

using cplx = std::complex<double>;

constexpr int kNodes = 10;
// Sub-intervals whose nodes go to the vectorised kernels together: 40
// nodes, five vectors of eight.
constexpr int kBlock = 4, kBlockNodes = kBlock * kNodes;
constexpr double kStopContribution = 1e-12;
// Upper end of every integral.
constexpr double kMaxFrequency = 1000.0;
// Agreement of two successive sums, and the number of times the
// sub-interval length may be halved.
constexpr double kAgreement = 1e-9;
constexpr int kMaxHalvings = 7;

// The 10-point rule on [0, 1], nodes increasing.
struct GaussRule {
  double x[kNodes + 1], w[kNodes + 1];
  GaussRule() { gauleg(x, w, kNodes, 0.0, 1.0); }
};
const GaussRule &gauss_rule() {
  static const GaussRule rule;
  return rule;
}

// The working values of one integral: the inputs, the probability selected
// (1 or 2), the delta flag of the single-integral form, and the continuity
// state of the logarithm.
struct SvjState {
  svj_params p;
  double x = 0.0;  // ln(S/K) + (r - q) T
  int selector = 1;
  bool delta = false;
  long count = 0;
  cplx previous_L;
  int n = 0;

  void reset() {
    count = 0;
    n = 0;
  }

  // L + 2 pi i n after the branch counter has followed L.
  cplx continuous_log(const cplx &L) {
    if (count > 0) {
      const double jump = L.imag() - previous_L.imag();
      if (jump < -M_PI) n++;
      if (jump > M_PI) n--;
    }
    previous_L = L;
    count++;
    return L + cplx(0.0, 2.0 * M_PI * n);
  }

  // C + V0 D of the Heston part for the given beta and the quadratic term
  // w = u^2 - i s u (or u^2 + 1/4) that makes d^2 = beta^2 + sigma^2 w.
  cplx heston_part(const cplx &beta, const cplx &w) {
    const double T = p.T;
    if (p.heston != 1) return -0.5 * T * w * p.V0;
    const double s2 = p.sigma * p.sigma;
    const cplx d = levy_cx::sqrt_principal(beta * beta + s2 * w);
    const cplx E = levy_cx::exp_finite(-d * T);
    const cplx G = (beta + d) + (d - beta) * E;
    const cplx D = -w * (1.0 - E) / G;
    const cplx L = continuous_log(levy_cx::log_principal(G / (2.0 * d)));
    const cplx C = -(p.kappa * p.teta / s2) * ((d - beta) * T + 2.0 * L);
    return C + p.V0 * D;
  }

  double kbar_value = 0.0;  // e^(m0 + v^2/2) - 1, set with the inputs
  double kbar() const { return kbar_value; }

  // Integrand of P_j.
  double charact_func(double u) {
    const cplx i(0.0, 1.0);
    const double J = selector == 1 ? 1.0 : 0.0;
    const double s = selector == 1 ? 1.0 : -1.0;
    const double b = selector == 1 ? p.kappa - p.rho * p.sigma : p.kappa;
    const cplx beta = b - i * p.rho * p.sigma * u;
    cplx e = heston_part(beta, u * u - i * s * u);
    if (p.merton == 1) {
      const double d2 = p.v * p.v;
      e += p.lambda0 * p.T *
           (levy_cx::exp_finite(
                cplx(J * (p.m0 + 0.5 * d2) - 0.5 * d2 * u * u, u * (p.m0 + J * d2))) -
            1.0 - kbar() * (J + i * u));
    }
    // Re(e^X/(i u)) = e^(Re X) sin(Im X)/u with X = e + i u x.
    double sin_x, cos_x;
    fast_math::sincos(e.imag() + u * x, &sin_x, &cos_x);
    return std::exp(e.real()) * sin_x / u;
  }

  // Integrand of the single-integral form (its delta version with the flag).
  double charact_func0(double u) {
    const cplx i(0.0, 1.0);
    const double b0 = p.kappa - 0.5 * p.rho * p.sigma;
    const cplx z(0.5, -u);
    const cplx beta = b0 + i * p.rho * p.sigma * u;
    const double w = u * u + 0.25;
    cplx e = heston_part(beta, cplx(w, 0.0));
    if (p.merton == 1) {
      const double d2 = p.v * p.v;
      e += p.lambda0 * p.T *
           (levy_cx::exp_finite(
                cplx(0.5 * p.m0 - 0.5 * d2 * (u * u - 0.25), -u * (p.m0 + 0.5 * d2))) -
            1.0 - kbar() * z);
    }
    cplx f = levy_cx::exp_finite(e + z * x) / w;
    if (delta) f *= z / p.S;
    return std::real(f);
  }

  // charact_func at the nodes u[0..n-1] (in increasing order) at once: the
  // Heston and jump parts by the vectorised kernels, the branch counter
  // over the nodes in order, then the values. Nodes the kernels leave out go
  // through charact_func (after the ones before them, so the counter sees
  // every logarithm in order).
  void charact_func_nodes(const double *u, int n, double *values) {
    const double d2 = p.v * p.v;
    const bool jumps = p.merton == 1;
    const BatesProbabilityModel model{selector == 1 ? p.kappa - p.rho * p.sigma : p.kappa,
                                      selector == 1 ? 1.0 : -1.0,
                                      p.rho * p.sigma,
                                      p.sigma * p.sigma,
                                      p.kappa * p.teta / (p.sigma * p.sigma),
                                      p.T,
                                      p.V0,
                                      x,
                                      jumps ? p.lambda0 * p.T : 0.0,
                                      selector == 1 ? 1.0 : 0.0,
                                      p.m0,
                                      d2,
                                      jumps ? kbar() : 0.0};
    double br[kBlockNodes], bi[kBlockNodes], Lr[kBlockNodes], Li[kBlockNodes];
    double Xr[kBlockNodes], Xi[kBlockNodes], y[kBlockNodes];
    bool left_out[kBlockNodes];
    bates_probability_parts(model, u, n, br, bi, Lr, Li);
    for (int l = 0; l < n; l++) {
      left_out[l] =
          std::isnan(br[l]) || std::isnan(bi[l]) || std::isnan(Lr[l]) || std::isnan(Li[l]);
      if (left_out[l]) {
        Xr[l] = Xi[l] = 0.0;
        values[l] = charact_func(u[l]);
        continue;
      }
      const cplx L = continuous_log(cplx(Lr[l], Li[l]));
      Xr[l] = br[l] - 2.0 * model.ck * L.real();
      Xi[l] = bi[l] - 2.0 * model.ck * L.imag();
    }
    bates_probability_values(Xr, Xi, u, n, y);
    for (int l = 0; l < n; l++) {
      if (left_out[l]) continue;
      if (std::isnan(y[l])) {
        double sin_x, cos_x;
        fast_math::sincos(Xi[l], &sin_x, &cos_x);
        y[l] = std::exp(Xr[l]) * sin_x / u[l];
      }
      values[l] = y[l];
    }
  }

  // Sum over [0, step], [step, 2 step], ... of the 10-point rule, in
  // increasing order of the nodes, until a sub-interval contributes at most
  // 1e-12 per length `unit` or the frequency reaches 1000. Each sum starts
  // with a fresh continuity state. nodes(u, n, values) writes the integrand
  // at the n increasing nodes u[0..n-1] into values; it is handed the nodes
  // of kBlock sub-intervals at a time (the vectorised kernels run on whole
  // vectors), of which those after the last one summed are left unused.
  template <class Nodes>
  double integrate(double step, double unit, Nodes &&nodes) {
    const GaussRule &g = gauss_rule();
    const int last = static_cast<int>(std::lround(kMaxFrequency / step));
    const double stop = kStopContribution * step / unit;
    reset();
    double sum = 0.0;
    for (int first = 1; first <= last; first += kBlock) {
      const int panels = std::min(kBlock, last - first + 1);
      double u[kBlockNodes], values[kBlockNodes];
      for (int q = 0; q < panels; q++) {
        const double a = (first + q - 1) * step;
        for (int l = 1; l <= kNodes; l++) u[q * kNodes + l - 1] = a + g.x[l] * step;
      }
      nodes(u, panels * kNodes, values);
      for (int q = 0; q < panels; q++) {
        double c = 0.0;
        for (int l = 1; l <= kNodes; l++) c += g.w[l] * values[q * kNodes + l - 1];
        c *= step;
        sum += c;
        if (std::fabs(c) <= stop) return sum;
      }
    }
    return sum;
  }

  // The sum above on sub-intervals of length `unit`, then of half that
  // length, and so on, until two successive sums agree within kAgreement
  // (or the length has been halved kMaxHalvings times). One rule per
  // sub-interval of length 10 resolves the integrand at ordinary
  // maturities but not at long ones with a large volatility of variance,
  // where the integrand varies over a fraction of a unit near 0.
  template <class F>
  double integrate_refined(double unit, F &&f) {
    double step = unit, I = integrate(step, unit, f);
    for (int h = 0; h < kMaxHalvings; h++) {
      step /= 2.0;
      const double finer = integrate(step, unit, f);
      const bool agreed = std::fabs(finer - I) <= kAgreement;
      I = finer;
      if (agreed) break;
    }
    return I;
  }
};

}  // namespace

int calc_price_svj(const svj_params *p, double *price, double *delta) {
  if (p->type_f != 1 && p->type_f != 2) {
    Fprintf(0, "Erreur dans svj : parametre svj->type_f inconnu.\n");
    return COMPUTATION_FAILED;
  }
  SvjState st;
  st.p = *p;
  st.kbar_value = std::exp(p->m0 + 0.5 * p->v * p->v) - 1.0;
  const double phi = p->phi, T = p->T;
  st.x = std::log(p->S / p->K) + (p->r - p->divid) * T;
  const double Sq = p->S * std::exp(-p->divid * T), Kr = p->K * std::exp(-p->r * T);
  double pr = 0.0, de = 0.0;
  if (p->type_f == 1) {
    double P[2];
    for (int j = 1; j <= 2; j++) {
      st.selector = j;
      const auto nodes = [&](const double *u, int n, double *values) {
        if (p->heston == 1) {
          st.charact_func_nodes(u, n, values);
        } else {
          for (int l = 0; l < n; l++) values[l] = st.charact_func(u[l]);
        }
      };
      P[j - 1] = 0.5 + st.integrate_refined(10.0, nodes) / M_PI;
    }
    const double P1 = phi * P[0] + (1.0 - phi) / 2.0, P2 = phi * P[1] + (1.0 - phi) / 2.0;
    pr = phi * (Sq * P1 - Kr * P2);
    de = phi * std::exp(-p->divid * T) * P1;
  } else {
    st.delta = false;
    const auto nodes0 = [&](const double *u, int n, double *values) {
      for (int l = 0; l < n; l++) values[l] = st.charact_func0(u[l]);
    };
    const double I = st.integrate_refined(1.0, nodes0);
    st.delta = true;
    const double Id = st.integrate_refined(1.0, nodes0);
    pr = 0.5 * (1.0 + phi) * Sq + 0.5 * (1.0 - phi) * Kr - Kr * I / M_PI;
    de = 0.5 * (1.0 + phi) * std::exp(-p->divid * T) - Kr * Id / M_PI;
  }
  if (quorvel_finite({pr, de}) != 0) {
    Fprintf(0, "The Bates closed form gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  *price = pr;
  *delta = de;
  return 0;
}

namespace {

int standalone(double phi, NumFunc_1 *payoff, const Merhes1dModelInputs &in, double T,
               double *price, double *delta) {
  svj_params p{};
  p.phi = phi;
  p.type_f = 1;
  p.S = in.S;
  p.K = kStdPayoffStrike(payoff->Par);
  p.T = T;
  p.r = in.r;
  p.divid = in.q;
  p.heston = 1;
  p.kappa = in.kappa;
  p.teta = in.theta;
  p.sigma = in.sigma;
  p.rho = in.rho;
  p.V0 = in.V0;
  p.merton = 1;
  p.lambda0 = in.lambda;
  p.m0 = in.m;
  p.v = std::sqrt(in.v);
  return calc_price_svj(&p, price, delta);
}

}  // namespace

int CFCallMertonHeston(NumFunc_1 *payoff, const Merhes1dModelInputs &m, double T, double *price,
                       double *delta) {
  return standalone(1.0, payoff, m, T, price, delta);
}

int CFPutMertonHeston(NumFunc_1 *payoff, const Merhes1dModelInputs &m, double T, double *price,
                      double *delta) {
  return standalone(-1.0, payoff, m, T, price, delta);
}
