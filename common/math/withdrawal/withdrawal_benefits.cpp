// Withdrawal guarantees under Black-Scholes dynamics of the policy account:
// mortality and yearly tables, the event rules at the withdrawal dates, the
// finite-difference contract values and the fee search.
#include "common/math/withdrawal/withdrawal_benefits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/error_msg.h"

namespace {

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};

// Tridiagonal system with constant rows, factorised once and solved many
// times (Thomas algorithm): lower[i] x[i-1] + diag[i] x[i] + upper[i] x[i+1].
class Tridiagonal {
 public:
  Tridiagonal(std::vector<double> lower, std::vector<double> diag, std::vector<double> upper)
      : lower_(std::move(lower)), upper_(std::move(upper)), inv_(diag.size()), c_(diag.size()) {
    const size_t n = diag.size();
    double d = diag[0];
    for (size_t i = 0; i < n; i++) {
      if (i > 0) d = diag[i] - lower_[i] * c_[i - 1];
      inv_[i] = 1.0 / d;
      c_[i] = upper_[i] * inv_[i];
    }
  }
  // Solves in place: b holds the right-hand side, then the solution.
  void solve(double *b) const {
    const size_t n = inv_.size();
    b[0] *= inv_[0];
    for (size_t i = 1; i < n; i++) b[i] = (b[i] - lower_[i] * b[i - 1]) * inv_[i];
    for (size_t i = n - 1; i-- > 0;) b[i] -= c_[i] * b[i + 1];
  }

 private:
  std::vector<double> lower_, upper_, inv_, c_;
};

// Linear interpolation of J on the nodes S at z: the first node l with
// S_l >= z and the one before; node 0 and the nodes past the last interior
// one take the values of their interior neighbours. With the value v0 of an
// exhausted account given, an account below the first interior node is
// linear between v0 at zero and that node instead.
double interp_nodes(const std::vector<double> &S, const std::vector<double> &J, double z,
                    const double *v0 = nullptr) {
  const int N = static_cast<int>(S.size()) - 1;
  if (v0 != nullptr && z < S[1]) return *v0 + (J[1] - *v0) * std::max(z, 0.0) / S[1];
  const int l = static_cast<int>(std::lower_bound(S.begin(), S.end(), z) - S.begin());
  auto val = [&](int j) { return j <= 0 ? J[1] : (j >= N ? J[N - 1] : J[j]); };
  if (l == 0) return J[1];
  if (l > N) return J[N - 1];
  const double w = (z - S[l - 1]) / (S[l] - S[l - 1]);
  return (1.0 - w) * val(l - 1) + w * val(l);
}

// log(1000): the grid's least depth below the premium, in log-account.
constexpr double kGlwbLowestAccount = 6.907755278982137;

}  // namespace

int stda_read_mortality(const char *path, int count, std::vector<double> *q) {
  std::unique_ptr<FILE, FileCloser> f(path != nullptr ? std::fopen(path, "rb") : nullptr);
  if (!f) {
    Fprintf(2, "Unable to open the mortality table %s.\n", path != nullptr ? path : "");
    return UNABLE_TO_OPEN_FILE;
  }
  q->assign(static_cast<size_t>(count), 0.0);
  int n = 0;
  while (n < count) {
    double x;
    const int got = std::fscanf(f.get(), "%lf", &x);
    if (got == EOF) break;
    if (got != 1) {
      Fprintf(2, "The mortality table %s holds a word that is not a number.\n", path);
      return COMPUTATION_FAILED;
    }
    if (!(x >= 0.0 && x <= 1.0)) {
      Fprintf(2, "The mortality table %s holds a probability outside [0, 1].\n", path);
      return COMPUTATION_FAILED;
    }
    (*q)[static_cast<size_t>(n++)] = x;
  }
  if (n == 0) {
    Fprintf(2, "The mortality table %s holds no number.\n", path);
    return COMPUTATION_FAILED;
  }
  for (int t = n; t < count; t++) (*q)[static_cast<size_t>(t)] = (*q)[static_cast<size_t>(n - 1)];
  return QUORVEL_OK;
}

GlwbTables glwb_tables(const std::vector<double> &q, double T, const double *SC, const double *ST,
                       double bonus, double rate) {
  const size_t size = std::max<size_t>(GLWB_TABLE_YEARS + 1, static_cast<size_t>(T) + 2);
  GlwbTables tab;
  tab.q.assign(size, 0.0);
  tab.Mt.assign(size, 0.0);
  tab.Rt.assign(size, 0.0);
  tab.Kt.assign(size, 0.0);
  tab.Bt.assign(size, 0.0);
  tab.Gt.assign(size, 0.0);
  double alive = 1.0, dead = 0.0;
  for (int t = 0; t <= GLWB_TABLE_YEARS; t++) {
    tab.q[t] = q[t];
    tab.Mt[t] = q[t] * alive;
    alive *= 1.0 - q[t];
    tab.Rt[t] = 1.0 - dead;
    dead += tab.Mt[t];
    int k = 0;
    while (k < 5 && t > ST[k]) k++;
    tab.Kt[t] = SC[k];
    if (t >= 1) {
      tab.Bt[t] = bonus;
      tab.Gt[t] = rate;
    }
  }
  return tab;
}

void glwb_anniversary(const std::vector<double> &S, std::vector<double> *V, double S0, int y,
                      bool ratchet, double gamma, const GlwbTables &tab,
                      std::vector<double> *scratch, double *v0) {
  const int N = static_cast<int>(S.size()) - 1;
  std::vector<double> local;
  std::vector<double> &J = scratch != nullptr ? *scratch : local;
  J = *V;
  if (ratchet) {
    // The benefit base follows the account up: above S0 the value scales.
    const double j0 = interp_nodes(S, *V, S0, v0);
    for (int j = 0; j <= N; j++)
      if (S[j] > S0) J[j] = S[j] / S0 * j0;
  }
  const double B = tab.Bt[y], G = tab.Gt[y], R = tab.Rt[y], K = tab.Kt[y];
  // The best choice at the account s, reading the values after the date.
  auto choose = [&](double s) {
    double best = -100.0;
    if (std::fabs(gamma) < 1e-6)  // no withdrawal: the bonus
      best = std::max(best, (1.0 + B) * interp_nodes(S, J, s / (1.0 + B), v0));
    if (gamma <= 1.0)  // a fraction of the guaranteed amount
      best = std::max(
          best, R * gamma * G * S0 + interp_nodes(S, J, std::max(s - gamma * G * S0, 0.0), v0));
    else {  // the guaranteed amount and an excess, charged
      const double z = std::max(s - G * S0, 0.0);
      best = std::max(best, R * (G * S0 + (1.0 - K) * (gamma - 1.0) * z) +
                                (2.0 - gamma) * interp_nodes(S, J, (2.0 - gamma) * z, v0));
    }
    return best;
  };
  for (int j = 1; j < N; j++) (*V)[j] = choose(S[j]);
  (*V)[0] = (*V)[1];
  (*V)[N] = (*V)[N - 1];
  // At a zero account every choice reads the exhausted account's value.
  if (v0 != nullptr) *v0 = choose(0.0);
}

double glwb_grid_width(const GlwbContract &k, double c) {
  const double mu = k.r - k.q - c - k.alpha_m - 0.5 * k.sigma * k.sigma;
  const double X = std::fabs(k.T * mu) + 4.798525912188081 * k.sigma * std::sqrt(k.T);
  return X + std::max(X, kGlwbLowestAccount);
}

double glwb_value(const GlwbContract &k, double c, GlwbCounts *counts) {
  const GlwbTables &tab = *k.tables;
  const int N = k.N, spy = k.steps_per_year;
  const int Ns = static_cast<int>(std::floor(spy * k.T));
  const double dt = k.T / Ns, th = k.theta, sig2 = k.sigma * k.sigma;
  const double mu = k.r - k.q - c - k.alpha_m - 0.5 * sig2;
  const double X = std::fabs(k.T * mu) + 4.798525912188081 * k.sigma * std::sqrt(k.T);
  // The withdrawals drain the account whatever its volatility: below S0 the
  // grid reaches S0 / 1000 at least (an account there carries a death
  // benefit under 1e-3 of the premium), and S0 is node j0.
  const double XL = std::max(X, kGlwbLowestAccount);
  const double h = (X + XL) / N;
  const int j0 = std::clamp(static_cast<int>(std::lround(XL / h)), 1, N - 1);
  std::vector<double> S(static_cast<size_t>(N) + 1);
  for (int j = 0; j <= N; j++) S[j] = std::exp(std::log(k.S0) + (j - j0) * h);
  // Upwinding: extra diffusion when the drift dominates on the grid.
  double D = 0.5 * sig2;
  if (std::fabs(mu) * h > 0.5 * sig2) D = 0.5 * sig2 + 0.5 * std::fabs(mu) * h;
  const double al = D / (h * h) - mu / (2.0 * h), au = D / (h * h) + mu / (2.0 * h);
  const double ad = 2.0 * D / (h * h) + k.r;
  const double il = -al * th * dt, id = 1.0 + th * dt * ad, iu = -au * th * dt;
  const double el = al * (1.0 - th) * dt, ed = 1.0 - (1.0 - th) * dt * ad,
               eu = au * (1.0 - th) * dt;
  // Interior rows 1 .. N - 1. The value beyond the last node equals it; the
  // one below the first is linear in the account between the exhausted
  // account's value v0 at zero and node 1 (an account near zero is worth v0
  // plus a death benefit in proportion to it).
  const int n = N - 1;
  const double below = S[0] / S[1];
  std::vector<double> lo(n, il), di(n, id), up(n, iu);
  di[0] += il * below;
  di[n - 1] += iu;
  const Tridiagonal sys(lo, di, up);
  std::vector<double> V(static_cast<size_t>(N) + 1, 0.0), rhs(n), J(V.size());
  // The exhausted account pays the withdrawals only: discounted at r by the
  // same theta scheme, and set by the anniversary rule at a zero account.
  double v0 = 0.0;
  const double v0_step = (1.0 - (1.0 - th) * dt * k.r) / (1.0 + th * dt * k.r);
  int y = static_cast<int>(std::floor(k.T));
  const int last = static_cast<int>(tab.Rt.size()) - 1;
  auto year = [&](double t) { return std::min(static_cast<int>(std::floor(t)), last); };
  for (int step = Ns; step >= 1; step--) {
    const int y1 = year((step - 1) * dt), y2 = year(step * dt);
    const double src = th * (k.alpha_m * tab.Rt[y2] + tab.Mt[y2]) +
                       (1.0 - th) * (k.alpha_m * tab.Rt[y1] + tab.Mt[y1]);
    const double v0_old = v0;
    v0 *= v0_step;
    for (int j = 1; j <= n; j++) {
      const double vl = j == 1 ? v0_old + (V[1] - v0_old) * below : V[j - 1];
      const double vu = j == n ? V[n] : V[j + 1];
      rhs[j - 1] = el * vl + ed * V[j] + eu * vu + dt * S[j] * src;
    }
    rhs[0] -= il * (1.0 - below) * v0;
    sys.solve(rhs.data());
    for (int j = 1; j <= n; j++) V[j] = rhs[j - 1];
    V[0] = v0 + (V[1] - v0) * below;
    V[N] = V[n];
    if (counts) counts->time_steps++;
    // The anniversary falls at the end of the step that reaches its date,
    // (step - 1) dt: applied before that step's solve, it came one step too
    // early, an error first order in the time step (the fee +6.5% high at
    // 40 steps a year).
    if (step - 1 > 0 && (step - 1) % spy == 0) {
      y--;
      glwb_anniversary(S, &V, k.S0, y, k.ratchet, k.gamma, tab, &J, &v0);
      V[0] = v0 + (V[1] - v0) * below;
      if (counts) counts->anniversaries++;
    }
  }
  return V[j0] - k.S0;
}

std::vector<double> gmwb_surrender_table(int Ns, double T, const double *SC, const double *ST) {
  std::vector<double> kappa(static_cast<size_t>(Ns) + 1);
  for (int j = 0; j <= Ns; j++) {
    const double t = j * T / Ns;
    int k = 0;
    while (k < 6 && t > ST[k]) k++;
    kappa[j] = SC[k];
  }
  return kappa;
}

void gmwb_withdrawal(const std::vector<double> &W, const std::vector<double> &A,
                     const std::vector<double> &Vo, std::vector<double> *V, double Gc,
                     double kappa) {
  const int NW = static_cast<int>(W.size()) - 1, NA = static_cast<int>(A.size()) - 1;
  const size_t stride = static_cast<size_t>(NW) + 1;
  auto at = [&](int i, int l) { return Vo[static_cast<size_t>(l) * stride + i]; };
  // Vo at (w, a): bilinear in the cell whose upper corner (i, l) is the first
  // node of each grid not below the point, linear on the first node lines.
  auto interp = [&](double w, double a, int i, int l) {
    if (i == 0 && l == 0) return at(0, 0);
    if (i == 0) {
      const double v = (a - A[l - 1]) / (A[l] - A[l - 1]);
      return (1.0 - v) * at(0, l - 1) + v * at(0, l);
    }
    const double u = (w - W[i - 1]) / (W[i] - W[i - 1]);
    if (l == 0) return (1.0 - u) * at(i - 1, 0) + u * at(i, 0);
    const double v = (a - A[l - 1]) / (A[l] - A[l - 1]);
    return (1.0 - u) * (1.0 - v) * at(i - 1, l - 1) + u * (1.0 - v) * at(i, l - 1) +
           (1.0 - u) * v * at(i - 1, l) + u * v * at(i, l);
  };
  auto first_w = [&](double w) {
    return std::min(static_cast<int>(std::lower_bound(W.begin(), W.end(), w) - W.begin()), NW);
  };
  auto first_a = [&](double a) {
    return std::min(static_cast<int>(std::lower_bound(A.begin(), A.end(), a) - A.begin()), NA);
  };
  auto cash = [&](double g) { return g <= Gc ? g : g - kappa * (g - Gc) - 1e-8; };
  const double dA = A[NA] / NA;
  for (int l = 0; l <= NA; l++) {
    for (int i = 0; i < NW; i++) {
      double best = at(i, l);
      auto take = [&](double g, int iw, int ia) {
        const double w = std::max(W[i] - g, 0.0);
        best = std::max(best, cash(g) + interp(w, A[l] - g, iw, ia));
      };
      // The amounts grow, so the points move down both grids: the cells are
      // found by walking down from the last ones.
      int iw = i, ia = l;
      for (int m = 0;; m++) {
        const double g = dA / 2.0 + 4.0 * m * dA;
        if (!(g < A[l])) break;
        const double w = std::max(W[i] - g, 0.0), a = A[l] - g;
        while (iw > 0 && W[iw - 1] >= w) iw--;
        while (ia > 0 && A[ia - 1] >= a) ia--;
        take(g, iw, ia);
      }
      if (Gc < A[l]) take(Gc, first_w(std::max(W[i] - Gc, 0.0)), first_a(A[l] - Gc));
      const double w_all = std::max(W[i] - A[l], 0.0);
      best = std::max(best, cash(A[l]) + interp(w_all, 0.0, first_w(w_all), 0));
      (*V)[static_cast<size_t>(l) * stride + i] = best;
    }
  }
}

double gmwb_account_span(double w0) {
  const double s = w0 / 5.0, c0 = std::asinh(-w0 / s);
  return s * std::asinh((2000.0 - w0) / s - c0);
}

double gmwb_value(const GmwbContract &k, double c) {
  const int NW = k.NW, NA = k.NA, Ns = k.Ns;
  const double dt = k.T / Ns, w0 = k.w0;
  std::vector<double> A(static_cast<size_t>(NA) + 1), W(static_cast<size_t>(NW) + 1);
  for (int l = 0; l <= NA; l++) A[l] = l * w0 / NA;
  // Account grid: nodes concentrated around w0 by a sinh map.
  const double s = w0 / 5.0, c0 = std::asinh(-w0 / s), c1 = std::asinh((2000.0 - w0) / s - c0);
  W[0] = 0.0;
  for (int i = 1; i < NW; i++) W[i] = w0 + s * std::sinh(c0 + i * c1 / NW);
  W[NW] = 2.0 * W[NW - 1] - W[NW - 2];
  // Fully implicit operator along W, the same for every A.
  const double mu = k.r - k.alpha_m - c, sig2 = k.sigma * k.sigma;
  std::vector<double> lo(NW + 1, 0.0), di(NW + 1, 1.0), up(NW + 1, 0.0);
  di[0] = 1.0 + k.r * dt;
  for (int i = 1; i < NW; i++) {
    const double hm = W[i] - W[i - 1], hp = W[i + 1] - W[i], h2 = W[i + 1] - W[i - 1];
    const double alo = sig2 * W[i] * W[i] / (hm * h2), aup = sig2 * W[i] * W[i] / (hp * h2);
    double l = alo - W[i] * mu / h2, u = aup + W[i] * mu / h2;
    if (l < 0.0 || u < 0.0) {
      const double b = W[i] * mu / hp;
      if (aup + b >= 0.0) {
        u = aup + b;
        l = alo;
      } else {
        u = aup;
        l = alo - b;
      }
    }
    lo[i] = -l * dt;
    di[i] = 1.0 + (l + u + k.r) * dt;
    up[i] = -u * dt;
  }
  const Tridiagonal sys(lo, di, up);
  const size_t stride = static_cast<size_t>(NW) + 1;
  std::vector<double> V(stride * (static_cast<size_t>(NA) + 1)), Vo;
  for (int l = 0; l <= NA; l++)
    for (int i = 0; i <= NW; i++)
      V[l * stride + i] = std::max(W[i], (1.0 - k.kappa[Ns]) * A[l] - 1e-8);
  const double Gc = k.gr * k.Nf * dt;
  for (int s = 0; s < Ns; s++) {
    Vo = V;
    // Step s leaves the date T - s dt: a withdrawal there pays the charge in
    // force at that date (as at maturity, kappa[Ns]).
    if (s % k.Nf == 0) gmwb_withdrawal(W, A, Vo, &V, Gc, k.kappa[Ns - s]);
    for (int l = 0; l <= NA; l++) {
      double *row = &V[l * stride];
      for (int i = 0; i < NW; i++) row[i] += k.alpha_m * dt * W[i];
      row[NW] = W[NW] * std::exp(-c * (s + 1) * dt);
      sys.solve(row);
    }
  }
  // At A = w0, linear along W.
  const double *row = &V[static_cast<size_t>(NA) * stride];
  const int i = static_cast<int>(std::lower_bound(W.begin(), W.end(), w0) - W.begin());
  if (i == 0) return row[0] - w0;
  if (i > NW) return row[NW] - w0;
  const double u = (w0 - W[i - 1]) / (W[i] - W[i - 1]);
  return (1.0 - u) * row[i - 1] + u * row[i] - w0;
}

int stda_fee_search(const std::function<double(double)> &f, double *fee) {
  const double f1 = f(0.0), f2 = f(0.1);
  double est, fe, other, fo;
  if (std::fabs(f1) < std::fabs(f2)) {
    est = 0.0, fe = f1, other = 0.1, fo = f2;
  } else {
    est = 0.1, fe = f2, other = 0.0, fo = f1;
  }
  for (int it = 0; it < 30; it++) {
    const double step = (other - est) * fe / (fe - fo);
    if (!std::isfinite(step)) break;
    other = est;
    fo = fe;
    est += step;
    fe = f(est);
    if (!std::isfinite(fe)) break;
    if (fe == 0.0 || std::fabs(step) < 1e-8) {
      *fee = est;
      return QUORVEL_OK;
    }
  }
  Fprintf(2, "Maximum number of iterations exceeded in rtsec\n");
  return COMPUTATION_FAILED;
}
