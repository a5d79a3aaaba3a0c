// Laplace transforms in time of first-passage and floating-strike lookback
// quantities of the double-exponential (Kou) jump-diffusion
//   X_t = mu t + sigma W_t + sum of N_t jumps, X_0 = 0,
// N Poisson of intensity lambda, a jump being with probability p an
// exponential of rate eta1 upwards and with probability q = 1 - p an
// exponential of rate eta2 downwards; and their inversions at a time t.
//
// Laplace exponent G(x) = mu x + sigma^2 x^2/2
//   + lambda (p eta1/(eta1 - x) + q eta2/(eta2 + x) - 1), -eta2 < x < eta1.
// For c > 0, G(x) = c has one root beta1 in (0, eta1) and one root
// beta2 > eta1; the transforms are closed forms in these roots. Without
// upward jumps (lambda p = 0) the second root is taken at its limit eta1,
// which gives the transforms of a process that only creeps upwards.
//
// Blocks (arrays of long double owned by the caller, read only):
//   barrier block, 8 slots: mu, sigma, lambda, p, eta1, eta2, a = log(K/S0)
//     (read only by the terminal series), b = log(H/S0) > 0;
//   lookback block, 11 slots: mu, sigma, lambda, p, eta1, eta2, S0, r, tau
//     (not read), M (running extremum), d;
//   KCE block, 8 slots: mu, sigma, lambda, p, eta1, eta2, c, q.
// A lower barrier or a lookback call is handled by the caller through the
// block of the mirrored process -X (drift -mu, p and q swapped, eta1 and
// eta2 swapped).
//
// A transform whose roots cannot be located (parameters outside sigma >= 0,
// lambda >= 0, 0 <= p <= 1, eta1 > 0, eta2 > 0, c > 0, or a search that
// reached its cap) returns a value that is not a number. The wrappers then
// set *status (when given) to COMPUTATION_FAILED; on success it is 0.
#ifndef QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_TRANSFORMS_H
#define QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_TRANSFORMS_H

#include "common/math/kou_laplace/kou_roots.h"

// G(x) - c and its derivative over a KCE block. The block values, c included,
// are rounded to double before use, as are sigma^2, p eta1 and q eta2.
class KCE : public function {
 public:
  explicit KCE(const long double *par) : par(par) {}
  long double f(const long double &x) const override;
  long double Df(const long double &x) const override;

 private:
  const long double *par;
};

// Transforms over a barrier block, tau_b the first time X reaches b or more:
//   LPsiM(s)  = E[e^(-s tau_b)]/s            (of P(tau_b <= t))
//   LdPsiM(s) = E[e^(-s tau_b)]              (of the density of tau_b)
//   LPsiMA(s) = E[e^(-s tau_b); X hits b exactly]
//   LPsiMB(s) = E[e^(-s tau_b); X jumps over b]
// and over a lookback block (with c = s + r):
//   LPLB, DLPLB: floating-strike lookback put value and its derivative in S0;
//   LCLB, DLCLB: the same for the lookback call, over the mirrored block.
class LPsiM : public function {
 public:
  explicit LPsiM(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class LdPsiM : public function {
 public:
  explicit LdPsiM(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class LPsiMA : public function {
 public:
  explicit LPsiMA(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class LPsiMB : public function {
 public:
  explicit LPsiMB(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class LPLB : public function {
 public:
  explicit LPLB(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class DLPLB : public function {
 public:
  explicit DLPLB(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class LCLB : public function {
 public:
  explicit LCLB(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

class DLCLB : public function {
 public:
  explicit DLCLB(const long double *par) : par(par) {}
  long double f(const long double &s) const override;

 private:
  const long double *par;
};

// Roots beta1 < beta2 of G(x) = c for the first six block values (the
// search shared by every transform). Returns 0, or COMPUTATION_FAILED.
int kou_exponent_roots(const long double *par, long double c, long double *beta1,
                       long double *beta2);

// Inversions at time t > 0 (barrier block for the first four, lookback block
// for the others):
//   psiM  = P(tau_b <= t);  dpsiM = density of tau_b at t;
//   psiMA, psiMB = that density on the creeping / overshoot events;
//   PLB   = e^(-rt) E[max(M, S0 e^(max X))] - S0 e^(-dt), dPLB its S0-derivative;
//   CLB   = S0 e^(-dt) - e^(-rt) E[min(M, S0 e^(min X))] over the mirrored
//           block, dCLB its S0-derivative.
long double psiM(const long double *par, const long double &t, int *status = nullptr);
long double dpsiM(const long double *par, const long double &t, int *status = nullptr);
long double psiMA(const long double *par, const long double &t, int *status = nullptr);
long double psiMB(const long double *par, const long double &t, int *status = nullptr);
long double PLB(const long double *par, const long double &t, int *status = nullptr);
long double dPLB(const long double *par, const long double &t, int *status = nullptr);
long double CLB(const long double *par, const long double &t, int *status = nullptr);
long double dCLB(const long double *par, const long double &t, int *status = nullptr);

// Discounted first-passage probability E[e^(-r tau_b); tau_b < T] over a
// barrier block: the sum of e^(-r t_i) times the density of tau_b at
// t_i = 0.01 i, i = 1..m, times 0.01, with m = trunc(T/0.01) less one when T
// is a multiple of 0.01 (0 when m <= 0).
long double rebateproba(const long double *par, const long double &r, const long double &T,
                        int *status = nullptr);

#endif
