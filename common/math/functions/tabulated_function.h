// Functions tabulated on a uniform grid (discrete_fct) with Gaussian smoothing,
// support search, linear interpolation and text output; minimum bracketing and
// golden-section minimisation of a function object (NumFct1D); products on
// arrays of doubles.
//
// The Gaussian smoothing of f with variance v is the convolution
//   g(x) = integral of f(y) phi_v(x - y) dy,  phi_v(y) = exp(-y^2/(2v))/sqrt(2 pi v),
// computed by the trapezoidal rule over the function's table.
//
// Messages go to the standard output; apart from the file writers (which
// return UNABLE_TO_OPEN_FILE) and SetNf (which returns an error index when no
// support is found), every warning leaves the function's result in place.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_TABULATED_FUNCTION_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_TABULATED_FUNCTION_H

#include <vector>

// A function tabulated at xleft + i xstep, i = 0 .. xnumber - 1. val is owned
// by the record: Set_discrete_fct allocates it (releasing an earlier table),
// Delete_discrete_fct releases it.
struct discrete_fct {
  double xleft = 0.0;
  double xstep = 0.0;
  int xnumber = 0;
  double *val = nullptr;
};

// Stores the grid and allocates n values (set to 0); returns the array, null
// when n < 1 or the allocation fails (then xnumber is 0).
double *Set_discrete_fct(discrete_fct *fct, double xleft, double xstep, int n);
void Delete_discrete_fct(discrete_fct *fct);

// Trapezoidal Gaussian smoothing of f at x over [x - w/2, x + w/2] with n
// panels (kernel taken at the left end of each panel); 0 when n < 1.
double Normal(double x, double v, double (*f)(double), double w, int n);
// Gaussian smoothing of the table at x; 0 when the table has fewer than 2
// values.
double NormalTab(double x, double v, const discrete_fct *fct);
// Tabulates g(x) = NormalTab(x, v, src) with src's number of values on the
// support where g exceeds 1e-7 (lower end searched from -20 to 20). Returns 0,
// or COMPUTATION_FAILED after "Problem in SetNf !" (unless quiet) when no
// support is found, or MEMORY_ALLOCATION_FAILURE. fct may be src itself.
int SetNf(discrete_fct *fct, double v, const discrete_fct *src, bool quiet = false);
// Lower bound of the part of the table whose smoothing at 0 exceeds eps; the
// table itself is left as it is.
double NfLoBound(const discrete_fct *fct, double v, double eps);
// Abscissa above which the table contributes less than eps to its smoothing at
// 0; 20 for eps < 0. The table itself is left as it is.
double NfUpBound(const discrete_fct *fct, double v, double eps);
// 0 outside [xleft, right end], the last value at the right end, else linear
// interpolation between the bracketing nodes.
double InterpolDiscreteFct(const discrete_fct *fct, double x);
void ShowDiscreteFct(const discrete_fct *fct);
// Prints every value, waiting for one character of standard input after the
// values of indices 100, 200, ...
void ShowDiscreteFctVal(const discrete_fct *fct);
// "abscissa  value" per node; 0 or UNABLE_TO_OPEN_FILE.
int SaveDiscreteFctToFile(const discrete_fct *fct, const char *path);
// "index  value" per entry; 0 or UNABLE_TO_OPEN_FILE.
int SaveArrayToFile(const double *array, int n, const char *path);

// A real function of one real variable; callers derive from it.
class NumFct1D {
 public:
  virtual ~NumFct1D() = default;
  virtual double operator()(double x) = 0;
};

void SHFT(double &a, double &b);
void SHFT(double &a, double &b, double &c, double d);
// abs(a) when b > 0, else -abs(a).
double SiGn(double a, double b);

// Downhill bracketing of a minimum from a and b: on return a < b < c with
// f(b) below f(a) and f(c). Returns 0 when that holds, 1 (after the messages)
// when it does not, also when the search gives up after 1000 steps.
int InitialMinBracket(NumFct1D &f, double &a, double &b, double &c);
// Bracketing by small steps to the right of a (for minima near [a, 0.1]);
// returns 0 when f(b) is below f(a) and f(c), else 1 after the message.
int InitialMinBracketSB(NumFct1D &f, double &a, double &b, double &c);
// Golden-section minimisation from the bracket of InitialMinBracketSB started
// at a (b is overwritten by the bracketing); xmin is the best point found.
// Returns 0, or 1 when the bracket is not valid or the search does not reach
// its tolerance within 200 steps.
int GoldenSectionMin1D(NumFct1D &f, double a, double b, double &xmin);

// Sum of a[i] b[i] over the entries of a (of both when b is shorter).
double ScalarProd(const std::vector<double> &a, const std::vector<double> &b);
// b = a a^T, row-major with n = size of a; b grows to n^2 values if needed.
void VectorProd(const std::vector<double> &a, std::vector<double> &b);
// y = A x for the row-major m x n matrix A, n = size of x, m = size(A) / n
// (integer division); empty when x is empty.
std::vector<double> MatrixVectorProd(const std::vector<double> &A, const std::vector<double> &x);

#endif
