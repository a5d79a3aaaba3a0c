// Steps of the STDf initialisers beyond storing defaults: the first reset
// date of the year-on-year swap.
#include "opt/STDf/STDf.h"

double STDf_first_reset_date(const VAR *opt) {
  return opt[STDF_OPTION_MATURITY].Vvalue.V_DOUBLE + 0.5;
}
