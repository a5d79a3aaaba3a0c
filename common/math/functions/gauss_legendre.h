// Gauss-Legendre rules and adaptive quadrature of plain functions.
//
// gauleg fills 1-based node and weight arrays for one interval. init_gauss
// keeps one rule on [0, 1] in this module's storage; integrale_gauss and
// integrale_gauss_vect map it onto any interval until free_gauss releases it.
// The stored rule is process-wide and not re-entrant. intg integrates a plain
// function adaptively through the numerical library's QAG routine.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_GAUSS_LEGENDRE_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_GAUSS_LEGENDRE_H

// Nodes x[1..n] (increasing) and weights w[1..n] of the n-point rule on
// [a, b], by Newton iteration on the Legendre polynomial; entry 0 is not
// touched and nothing is written when n <= 0. Returns 0, or 1 when a Newton
// iteration stopped at its cap of 100 steps before reaching 3e-14 (the nodes
// and weights are then still written from the last iterate).
int gauleg(double *x, double *w, int n, double a, double b);

// Prepares the stored n-point rule on [0, 1], releasing any rule prepared
// before. n = 0 stores an empty rule (integrals are 0). Returns 0; 1 when
// n < 0 and 2 when the arrays cannot be allocated: no rule is stored then.
int init_gauss(int n);

// Releases the stored rule; later integrals report that no rule is prepared
// until init_gauss is called again.
void free_gauss(void);

// (b - a) * sum_i wi[i] f(a + xi[i] (b - a)) with the stored rule. Without a
// prepared rule it prints "Erreur : vous devez initialiser les points de les
// poids de Gauss." and a newline on the standard output, returns 0 and sets
// *status (when given) to 1 (COMPUTATION_FAILED); otherwise *status is 0.
double integrale_gauss(double (*f)(double), double a, double b, int *status = nullptr);

// out[k] = (b - a) * sum_i wi[i] values_i[k], k = 0..n-1, where f(n, values,
// x) fills the n values at x. Returns 0; without a prepared rule the same
// message and 1 (out untouched); 2 when the scratch array cannot be allocated.
int integrale_gauss_vect(void (*f)(int, double *, double), int n, double *out, double a, double b);

// Adaptive integral of f over [a, b] with absolute tolerance epsabs, relative
// tolerance 0 and at most L (truncated to an integer) subintervals, 0 meaning
// the routine's default of 750. L is not a relative tolerance: callers that
// pass L = 1e-10 get the default limit. A negative or NaN L is refused by the
// routine (result 0, status 1). Writes the estimate and its error estimate;
// returns the status of kova_integration_qag (0 when the tolerance was met).
int intg(double a, double b, double (*f)(double), double epsabs, double L, double *result,
         double *abserr);

#endif
