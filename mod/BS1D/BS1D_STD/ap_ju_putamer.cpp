// American put with the early-exercise boundary approximated by n exponential
// pieces (n = 1, 2, 3): each piece's level and exponent solve value matching
// and smooth pasting by a two-dimensional Newton method, the premium has a
// closed form, and the three prices are extrapolated.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

constexpr int kMaxNewtonSteps = 200;
constexpr int kMaxFixedPointSteps = 100000;

struct Market {
  double K, T, r, q, sigma;
};

// nu times the integral over [t1, t2] of e^{-nu u} N(d(u)), with
// d(u) = (ln(x/y) + (r - q - z + phi sigma^2/2) u)/(sigma sqrt(u)); with
// deriv set, its derivative in x.
// One piece of the boundary: the time interval [t1, t2], the level y and
// growth rate z.
struct BoundaryPiece {
  double t1, t2, y, z;
};

double ap_ju_integral(const Market &m, const BoundaryPiece &piece, double x, double phi, double nu,
                      bool deriv) {
  const double t1 = piece.t1, t2 = piece.t2, y = piece.y, z = piece.z;
  if (nu == 0.0) return 0.0;
  const double sg = m.sigma;
  const double a = (m.r - m.q - z + phi * sg * sg / 2.0) / sg, c = std::log(x / y) / sg;
  const double w = std::sqrt(a * a + 2.0 * nu);
  const double k_plus = (1.0 + a / w) / 2.0, k_minus = (a / w - 1.0) / 2.0;
  const double ep = std::exp((w - a) * c), em = std::exp(-(w + a) * c);
  // N-terms A, P, Q at t and, for the derivative, their x-derivatives.
  struct Terms {
    double A, P, Q, dA, dP, dQ;
  };
  auto terms = [&](double t) {
    Terms v{};
    if (t == 0.0) {
      if (x > y)
        v = {1, 1, 0, 0, 0, 0};
      else if (x < y)
        v = {0, 0, 1, 0, 0, 0};
      else
        v = {0.5, 0.5, 0.5, 0, 0, 0};
      return v;
    }
    const double st = std::sqrt(t), dc = 1.0 / (sg * x);
    const double ga = a * st + c / st, gp = c / st + w * st, gq = w * st - c / st;
    v.A = cdf_nor(ga);
    v.P = cdf_nor(gp);
    v.Q = cdf_nor(gq);
    v.dA = kova_normal_density(ga) * dc / st;
    v.dP = kova_normal_density(gp) * dc / st;
    v.dQ = -kova_normal_density(gq) * dc / st;
    return v;
  };
  const Terms T1 = terms(t1), T2 = terms(t2);
  const double e1 = std::exp(-nu * t1), e2 = std::exp(-nu * t2);
  if (!deriv)
    return e1 * T1.A - e2 * T2.A + k_plus * ep * (T2.P - T1.P) + k_minus * em * (T2.Q - T1.Q);
  const double dc = 1.0 / (sg * x);
  return e1 * T1.dA - e2 * T2.dA + k_plus * ep * ((w - a) * dc * (T2.P - T1.P) + T2.dP - T1.dP) +
         k_minus * em * (-(w + a) * dc * (T2.Q - T1.Q) + T2.dQ - T1.dQ);
}

// The boundary of n pieces: piece k (1-based) covers calendar times
// [(k-1)h, kh] and is B[k] e^{b[k] t}.
struct Boundary {
  int n;
  double B[4], b[4];
};

// Value and x-derivative sums of the premium seen from the start of piece j.
struct PieceEquations {
  double E1, E2;
};

PieceEquations equations(const Market &m, const Boundary &bd, int j) {
  const double h = m.T / bd.n, s = (j - 1) * h, tau = m.T - s;
  const double x = bd.B[j] * std::exp(bd.b[j] * s);
  double p, delta;
  kova_cf_put_bs(x, m.K, tau, m.r, m.q, m.sigma, &p, &delta);
  double V = p + m.K * (1.0 - std::exp(-m.r * tau)) - x * (1.0 - std::exp(-m.q * tau));
  double sum2 = 0.0;
  for (int k = j; k <= bd.n; k++) {
    const double Y = bd.B[k] * std::exp(bd.b[k] * s);
    const double t1 = (k - 1) * h - s, t2 = k * h - s;
    const BoundaryPiece piece{t1, t2, Y, bd.b[k]};
    const double Ir = ap_ju_integral(m, piece, x, -1.0, m.r, false);
    const double Iq = ap_ju_integral(m, piece, x, 1.0, m.q, false);
    const double ISr = ap_ju_integral(m, piece, x, -1.0, m.r, true);
    const double ISq = ap_ju_integral(m, piece, x, 1.0, m.q, true);
    V -= m.K * Ir - x * Iq;
    sum2 += m.K * ISr - Iq - x * ISq;
  }
  const double st = m.sigma * std::sqrt(tau);
  const double d1 = (std::log(x / m.K) + (m.r - m.q) * tau) / st + st / 2.0;
  const double eq = std::exp(-m.q * tau);
  return {m.K - x - V, eq * cdf_nor(-d1) - eq + sum2};
}

// Two-dimensional Newton method on piece j, later pieces fixed. Returns 0,
// or 1 when no step can be taken or the steps do not settle.
int Newton_Raphson(const Market &m, Boundary &bd, int j, double B0, double b0) {
  auto step = [&](double B, double b, double *dB, double *db) {
    bd.B[j] = B;
    bd.b[j] = b;
    const PieceEquations e = equations(m, bd, j);
    bd.B[j] = B + 1e-4;
    const PieceEquations eB = equations(m, bd, j);
    bd.B[j] = B;
    bd.b[j] = b + 1e-4;
    const PieceEquations eb = equations(m, bd, j);
    bd.b[j] = b;
    const double J11 = (eB.E1 - e.E1) / 1e-4, J12 = (eb.E1 - e.E1) / 1e-4;
    const double J21 = (eB.E2 - e.E2) / 1e-4, J22 = (eb.E2 - e.E2) / 1e-4;
    const double Dt = J11 * J22 - J12 * J21;
    if (Dt == 0.0) {
      *dB = *db = 0.0;
      return false;
    }
    *dB = (e.E1 * J22 - e.E2 * J12) / Dt;
    *db = (e.E2 * J11 - e.E1 * J21) / Dt;
    return true;
  };
  double B = B0, b = b0, dB, db;
  if (!step(B, b, &dB, &db)) {
    Fprintf(0, "AP_Ju_PutAmer: the boundary equations of piece %d have a singular Jacobian\n", j);
    return 1;
  }
  for (int it = 0; std::fabs(dB) > 1e-7 || std::fabs(db) > 1e-7; it++) {
    if (it >= kMaxNewtonSteps || !std::isfinite(dB) || !std::isfinite(db)) {
      Fprintf(0, "AP_Ju_PutAmer: the boundary of piece %d did not converge in %d Newton steps\n", j,
              kMaxNewtonSteps);
      return 1;
    }
    B -= dB;
    b -= db;
    step(B, b, &dB, &db);
  }
  bd.B[j] = B;
  bd.b[j] = b;
  return 0;
}

// Quadratic-approximation critical price of the put: start of the boundary
// levels. Returns 0, or 1 when the fixed point does not settle.
int critical_price(const Market &m, double *Bc) {
  const double r = m.r == 0.0 ? 1e-6 : m.r, q = m.q, sg = m.sigma, T = m.T, K = m.K;
  const double M = 2.0 * (r - q) / (sg * sg);
  const double W = 8.0 * r / (sg * sg * (1.0 - std::exp(-r * T)));
  const double q1 = (1.0 - M - std::sqrt((M - 1.0) * (M - 1.0) + W)) / 2.0;
  double x = K, x_prev, p, delta;
  int it = 0;
  do {
    if (++it > kMaxFixedPointSteps) {
      Fprintf(0, "AP_Ju_PutAmer: the critical price did not settle in %d steps\n",
              kMaxFixedPointSteps);
      return 1;
    }
    x_prev = x;
    kova_cf_put_bs(x_prev, K, T, r, q, sg, &p, &delta);
    const double d1 = (std::log(x_prev / K) + (r - q + sg * sg / 2.0) * T) / (sg * std::sqrt(T));
    x = -q1 * (K - p) / (1.0 - std::exp(-q * T) * cdf_nor(-d1) - q1);
    if (!std::isfinite(x)) {
      Fprintf(0, "AP_Ju_PutAmer: the critical price search left the numbers\n");
      return 1;
    }
  } while (std::fabs((x_prev - x) / x) > 1e-5);
  *Bc = x;
  return 0;
}

// Boundaries of one, two and three pieces. Returns 0, or 1 on a failed solve.
int solve_boundaries(const Market &m, Boundary bd[3]) {
  double Bc;
  if (critical_price(m, &Bc) != 0) return 1;  // reason printed by the callee
  const double B_inf = m.q == 0.0 ? m.K : std::fmin(m.K, m.r * m.K / m.q);
  Boundary one{1, {}, {}};
  if (Newton_Raphson(m, one, 1, Bc, 0.0) != 0) return 1;  // reason printed by the callee
  bd[0] = one;
  const bool multi = std::fabs(B_inf - Bc) >= 0.05 * B_inf;
  for (int n = 2; n <= 3; n++) {
    Boundary &cur = bd[n - 1];
    cur.n = n;
    // A boundary close to flat: every piece keeps the one-piece solution,
    // and the n-piece price is the one-piece price.
    for (int k = 1; k <= n; k++) {
      cur.B[k] = one.B[1];
      cur.b[k] = one.b[1];
    }
    if (!multi) continue;
    double B0 = one.B[1], b0 = one.b[1];
    for (int j = n; j >= 1; j--) {
      if (Newton_Raphson(m, cur, j, B0, b0) != 0) return 1;  // reason printed by the callee
      B0 = cur.B[j];
      b0 = cur.b[j];
    }
  }
  return 0;
}

// The n-piece put at spot S.
double ap_ju_pricing(const Market &m, const Boundary &bd, double S) {
  if (bd.B[1] >= S) return m.K - S;
  const double T = m.T, h = T / bd.n;
  double p, delta;
  kova_cf_put_bs(S, m.K, T, m.r, m.q, m.sigma, &p, &delta);
  double V = p + m.K * (1.0 - std::exp(-m.r * T)) - S * (1.0 - std::exp(-m.q * T));
  for (int k = 1; k <= bd.n; k++) {
    const double t1 = (k - 1) * h, t2 = k * h;
    const BoundaryPiece piece{t1, t2, bd.B[k], bd.b[k]};
    V -= m.K * ap_ju_integral(m, piece, S, -1.0, m.r, false) -
         S * ap_ju_integral(m, piece, S, 1.0, m.q, false);
  }
  return V;
}

double extrapolated(const Market &m, const Boundary bd[3], double S) {
  return 0.5 * ap_ju_pricing(m, bd[0], S) - 4.0 * ap_ju_pricing(m, bd[1], S) +
         4.5 * ap_ju_pricing(m, bd[2], S);
}

}  // namespace

int CALC_BS1D_STD_AP_Ju_PutAmer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const Market m{in.K(), in.T, in.r, in.q, in.sigma};
  // The boundaries do not depend on the spot: they serve the bumped spot too.
  Boundary bd[3];
  if (solve_boundaries(m, bd) != 0) return COMPUTATION_FAILED;  // reason printed by the callee
  const double price = extrapolated(m, bd, in.S);
  const double delta = (extrapolated(m, bd, in.S + 1e-4) - price) / 1e-4;
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts BS1D_STD_AP_Ju_PutAmer_accepts = quorvel_accepts({"PutAmer"});

PricingMethod BS1D_STD_AP_Ju_PutAmer =
    quorvel_method("AP_Ju_PutAmer", quorvel_no_params, CALC_BS1D_STD_AP_Ju_PutAmer,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_STD_AP_Ju_PutAmer_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
