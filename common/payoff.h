// Payoff records, the standard payoff functions and the option and method
// checks put in the records' Check slots.
#ifndef QUORVEL_COMMON_PAYOFF_H
#define QUORVEL_COMMON_PAYOFF_H

#include "common/catalogue.h"
#include "common/var.h"

struct Planning;

constexpr int QUORVEL_PAYOFF_NPAR = 15;

// Positions in the Par list of the standard one-argument payoffs: the strike,
// then the second parameter (upper strike of a spread or a butterfly, paid
// amount of a digit).
enum QuorvelPayoffParam { PAYOFF_STRIKE = 0, PAYOFF_SECOND = 1 };

// One layout for three argument kinds; the parameter list ends at the first
// entry of code 0. Compute is called with the address of Par[0].
struct NumFunc_1 {
  double (*Compute)(VAR *par, double x);
  VAR Par[QUORVEL_PAYOFF_NPAR];
  int (*Check)(int mode, Planning *p, NumFunc_1 *f);
};
struct NumFunc_2 {
  double (*Compute)(VAR *par, double x, double y);
  VAR Par[QUORVEL_PAYOFF_NPAR];
  int (*Check)(int mode, Planning *p, NumFunc_2 *f);
};
struct NumFunc_nd {
  double (*Compute)(VAR *par, const KovaVect *x);
  VAR Par[QUORVEL_PAYOFF_NPAR];
  int (*Check)(int mode, Planning *p, NumFunc_nd *f);
};

// One argument.
double Call(VAR *par, double x);
double Put(VAR *par, double x);
double CallSpread(VAR *par, double x);
double Butterfly(VAR *par, double x);
double Digit(VAR *par, double x);
double Zero(VAR *par, double x);
double Const(VAR *par, double x);
double ConstLim(VAR *par, double x);
double DigitSpecialPayoff(VAR *par, double x);

// Two arguments.
double BestOf(VAR *par, double x, double y);
double CallMax(VAR *par, double x, double y);
double Geom(VAR *par, double x, double y);
double Arim(VAR *par, double x, double y);
double CallBasket_2d(VAR *par, double x, double y);
double PutBasket_2d(VAR *par, double x, double y);
double PutMin(VAR *par, double x, double y);
double Exchange(VAR *par, double x, double y);
double Zero2d(VAR *par, double x, double y);
double Const2d(VAR *par, double x, double y);
double Call_2arg(VAR *par, double x, double y);
double Put_2arg(VAR *par, double x, double y);
double Call_OverSpot2(VAR *par, double x, double y);
double Put_OverSpot2(VAR *par, double x, double y);
double Call_StrikeSpot2(VAR *par, double x, double y);
double Put_StrikeSpot2(VAR *par, double x, double y);
double CallSpread2d(VAR *par, double x, double y);
double PutSpread2d(VAR *par, double x, double y);
double Minimum(VAR *par, double x, double y);
double Maximum(VAR *par, double x, double y);
double Asian(VAR *par, double x, double y);

// A vector of arguments (at least one entry; an empty vector gives NaN).
double CallBasket_nd(VAR *par, const KovaVect *x);
double PutBasket_nd(VAR *par, const KovaVect *x);
double CallMax_nd(VAR *par, const KovaVect *x);
double PutMin_nd(VAR *par, const KovaVect *x);
double CallGeom_nd(VAR *par, const KovaVect *x);
double PutGeom_nd(VAR *par, const KovaVect *x);
double CallMultiSpread_nd(VAR *par, const KovaVect *x);
double PutMultiSpread_nd(VAR *par, const KovaVect *x);

// Checks of payoff records and pricing methods. CHK_ok accepts; the others
// return the number of bad parameter values (ChkParVar of the record's
// parameter list); CHK_callspread adds 1 when "Strike 1" exceeds "Strike 2";
// CHK_mc and CHK_mcBaldi add 1 for a number of sampled paths below 2.
// The mode argument is not used. Each exists for every record kind whose
// Check slot it fills.
#define QUORVEL_DECLARE_CHECK(NAME)               \
  int NAME(int mode, Planning *p, NumFunc_1 *f);  \
  int NAME(int mode, Planning *p, NumFunc_2 *f);  \
  int NAME(int mode, Planning *p, NumFunc_nd *f); \
  int NAME(int mode, Planning *p, PricingMethod *met);
QUORVEL_DECLARE_CHECK(CHK_ok)
QUORVEL_DECLARE_CHECK(CHK_call)
QUORVEL_DECLARE_CHECK(CHK_digit)
QUORVEL_DECLARE_CHECK(CHK_callspread)
QUORVEL_DECLARE_CHECK(CHK_tree)
QUORVEL_DECLARE_CHECK(CHK_mc)
QUORVEL_DECLARE_CHECK(CHK_fdiff)
QUORVEL_DECLARE_CHECK(CHK_split)
QUORVEL_DECLARE_CHECK(CHK_psor)
QUORVEL_DECLARE_CHECK(CHK_mcBaldi)
#undef QUORVEL_DECLARE_CHECK
int CHK_ok(int mode, Planning *p, DynamicTest *t);

#endif
