// The pricing LOCAL_VOL_CALLABLE: callable convertible bonds under the
// defaultable local volatility model, priced by regression Monte Carlo.
//
// The holder receives the coupon c per year continuously, may convert into
// the stock or put the bond back at P at any date (value max(S, P)), is
// repaid max(S, K) at maturity and, at default, receives the larger of the
// stock after its loss and the recovery. The issuer may call at C (the holder
// then still converts: max(S, C)) when its call protection allows. The five
// options of the family differ only in that protection.
#ifndef QUORVEL_MOD_LOCAL_VOL_LOCAL_VOL_CALLABLE_LOCAL_VOL_CALLABLE_H
#define QUORVEL_MOD_LOCAL_VOL_LOCAL_VOL_CALLABLE_LOCAL_VOL_CALLABLE_H

#include "common/catalogue.h"
#include "mod/LOCAL_VOL/local_vol.h"
#include "opt/CALLABLE/CALLABLE.h"

extern Pricing LOCAL_VOL_CALLABLE_pricing;
extern PricingMethod *LOCAL_VOL_CALLABLE_methods[];
extern DynamicTest *LOCAL_VOL_CALLABLE_tests[];
// Every pairing of the model with an option of the family is accepted.
int LOCAL_VOL_CALLABLE_ChkMix(Option *opt, Model *mod);

// A pricer of one option of the family: writes the price at *price and the
// standard error of its mean over the paths at *error and returns 0, or
// returns an error index (after a message) and leaves both alone.
// Arguments: the model's and the option's parameter lists and the
// simulation's sizes: the generator key, the basis key (QuorvelEnumBasis),
// the number of basis functions, the number of paths M and the time steps
// per day.
struct CallableMcSizes {
  int generator, basis, basis_dim;
  long paths;
  int steps_per_day;
};
using CallablePricer = int (*)(double *price, const VAR *model_params, const VAR *option_params,
                               const CallableMcSizes &sizes, double *error);

// The issuer may call at every date.
int callable_no_call_protection(double *price, const VAR *model_params, const VAR *option_params,
                                const CallableMcSizes &sizes, double *error);
// The call opens once the spot first reaches "LowerBarrier".
int callable_std_protection(double *price, const VAR *model_params, const VAR *option_params,
                            const CallableMcSizes &sizes, double *error);
// The call opens once the spot has closed at or above "LowerBarrier" on
// "Window (in days)" consecutive day ends.
int callable_path_dep_proctection(double *price, const VAR *model_params, const VAR *option_params,
                                  const CallableMcSizes &sizes, double *error);
// The call opens once at least "Window (in days)" of the day ends within
// the last "Period (in days)" days closed at or above "LowerBarrier".
int callable_highly_path_dep_protection(double *price, const VAR *model_params,
                                        const VAR *option_params, const CallableMcSizes &sizes,
                                        double *error);
// The call right switches on when the spot reaches "UpperBarrier" and off
// when it falls to "LowerBarrier".
int callable_intermittent_protection(double *price, const VAR *model_params,
                                     const VAR *option_params, const CallableMcSizes &sizes,
                                     double *error);

// The pricer that the method initialiser chose for the last option it was
// given (null before the first); one process-wide choice.
CallablePricer local_vol_callable_pricer(void);

extern PricingMethod LOCAL_VOL_CALLABLE_MC_RIBSDE;

#endif
