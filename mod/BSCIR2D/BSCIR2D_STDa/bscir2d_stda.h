// The pricing BSCIR2D_STDa: the equity-linked endowment of the insurance
// family under the Black-Scholes model with CIR rates.
#ifndef QUORVEL_MOD_BSCIR2D_BSCIR2D_STDA_BSCIR2D_STDA_H
#define QUORVEL_MOD_BSCIR2D_BSCIR2D_STDA_BSCIR2D_STDA_H

#include <vector>

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "mod/BSCIR2D/bscir2d.h"
#include "opt/STDa/STDa.h"

extern Pricing BSCIR2D_STDa_pricing;
extern PricingMethod *BSCIR2D_STDa_methods[];
extern DynamicTest *BSCIR2D_STDa_tests[];
// Accepts every pairing: the method refuses a term under one year itself.
int BSCIR2D_STDa_ChkMix(Option *opt, Model *mod);

// Points a node's piecewise-linear list of the endowment tree may hold.
inline constexpr int CGMZ_LIST_CAPACITY = 2000;
// Ages of the survivors table: l[x], x = 0 .. 119.
inline constexpr int CGMZ_MORTALITY_AGES = 120;

// The endowment contract: premium P paid at the start and at every premium
// date, of which the deemed contribution DC buys fund units; at death or at
// maturity the larger of the fund and the guarantee (contributions
// accumulated at the continuous rate g) is paid; with surrender the holder
// may leave at a premium date with the fund floored by the guarantee.
struct CgmzContract {
  int surrender;  // 1: surrender allowed
  double T;       // time to maturity, years
  double DC, P, g;
  int age;                // initial age, whole years
  std::vector<double> l;  // survivors at each whole age
};

// Reads CGMZ_MORTALITY_AGES survivor counts from the text file at path.
// Returns 0; UNABLE_TO_OPEN_FILE; COMPUTATION_FAILED (after printing why)
// when the file holds fewer numbers, a word that is not a number or a
// negative count.
int bscir2d_cgmz_read_survivors(const char *path, std::vector<double> *l);

// Guaranteed amounts GM[s], s = 0 .. N, for N steps of dt with a premium
// date every m steps.
std::vector<double> bscir2d_cgmz_guarantee(int N, int m, double dt, double DC, double g);

// Value of the contract (benefits less premiums) by the two-factor tree of
// N steps over c.T with premium dates every m steps, lists thinned with tol
// and holding at most capacity points. Returns 0; COMPUTATION_FAILED when
// the inputs leave no tree (printing why); MEMORY_ALLOCATION_FAILURE when a
// list would exceed its capacity or the storage is over the budget. The
// model must be admissible.
int bscir2d_cgmz_tree(const Bscir2dInputs &mod, const CgmzContract &c, int N, int m, double tol,
                      int capacity, double *price);

// The number of steps the method uses for *m steps a year: trunc(T) *m,
// with *m raised by one (up to 16 times) while a rate node would fall within
// 1e-5 of Y = 0 (not at a zero rate, whose start node lies on 0 at any
// step), which is announced on the screen; *m is left at the steps a year
// the tree takes.
int bscir2d_cgmz_steps(const Bscir2dInputs &mod, double T, int *m);

// The method records, in menu order.
extern PricingMethod BSCIR2D_STDa_TR_cgmz;

#endif
