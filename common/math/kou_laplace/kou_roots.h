// Real functions of one extended-precision variable, three root finders
// bound to such a function, and the ten-term Gaver-Stehfest inversion of a
// Laplace transform. Everything works in long double (80-bit extended on
// x86-64) and is built on the caller's stack for one call.
//
// Failures never end the process. Every finder and the inverter accept an
// optional status address: 0 on success, COMPUTATION_FAILED (common/
// error_msg.h) when the search reached its step cap, met a zero derivative or
// secant slope, a value that is not a number, or a bracket without a sign
// change (the inverter: t not positive and finite, or a transform value that
// is not finite). The returned point is then the last one computed.
#ifndef QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_ROOTS_H
#define QUORVEL_COMMON_MATH_KOU_LAPLACE_KOU_ROOTS_H

#include <vector>

// A real function of one extended-precision variable, with its derivative.
// The base derivative is 0; a function handed to newton overrides it.
class function {
 public:
  virtual ~function() = default;
  virtual long double f(const long double &x) const = 0;
  virtual long double Df(const long double &x) const;
};

// Root finders. racine returns a one-element sequence holding the root.
class solver {
 public:
  virtual ~solver() = default;
  virtual std::vector<long double> racine(int *status = nullptr) const = 0;
};

// Newton's method from x0. Stops when |f| <= eps at the new iterate, or when
// the iterate no longer moves (the root is then located to working
// precision); at most 500 steps.
class newton : public solver {
 public:
  newton(const function *F, long double x0, long double eps) : F(F), x0(x0), eps(eps) {}
  std::vector<long double> racine(int *status = nullptr) const override;

 private:
  const function *F;
  long double x0;
  long double eps;
};

// Secant method started from a and b, with the same stopping rules as newton;
// at most 1000 steps.
class secante : public solver {
 public:
  secante(const function *F, long double a, long double b, long double eps)
      : F(F), a(a), b(b), eps(eps) {}
  std::vector<long double> racine(int *status = nullptr) const override;

 private:
  const function *F;
  long double a;
  long double b;
  long double eps;
};

// Bisection on [a, b]: returns a, b or the midpoint when |f| <= eps there (in
// that order), else halves the bracket, moving the right end when f changes
// sign between the left end and the midpoint and the left end otherwise,
// until |f(midpoint)| <= eps. When the bracket can no longer be halved the
// midpoint is returned: a success if f(a) and f(b) have opposite signs (the
// root is then located to working precision), a failure otherwise. A value
// that is not a number ends the search as a failure. At most 1000 steps.
class dichotomie : public solver {
 public:
  dichotomie(const function *F, long double a, long double b, long double eps)
      : F(F), a(a), b(b), eps(eps) {}
  std::vector<long double> racine(int *status = nullptr) const override;

 private:
  const function *F;
  long double a;
  long double b;
  long double eps;
};

// Inversion of the Laplace transform F(s) by the Gaver-Stehfest formula with
// ten terms and the published rounded weights (the inverse of 1/s is
// 1.0000021, not 1). The transform and its parameters must outlive the call.
class inverselaplace {
 public:
  explicit inverselaplace(const function *F) : F(F) {}
  // Value at time t > 0 of the function whose transform is F: ten
  // evaluations of F at k ln 2 / t, k = 1..10.
  long double InvLF(const long double &t, int *status = nullptr) const;

 private:
  const function *F;
};

#endif
