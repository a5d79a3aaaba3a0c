// CDO tranche family STDNDc: the pool size comes from the credit model.
#ifndef QUORVEL_OPT_STDNDC_H
#define QUORVEL_OPT_STDNDC_H

#include "common/catalogue.h"

// Parameter positions of the STDNDc options.
enum StdndcParam {
  STDNDC_COMPANIES = 0,
  STDNDC_MATURITY = 1,
  STDNDC_NOMINALS = 2,
  STDNDC_TRANCHES = 3,
  STDNDC_COUPONS = 4,
  STDNDC_DATE = 5,
  STDNDC_DEFAULTS = 6,
  STDNDC_NVAR = 7,
};

// Keys of the members of the "Homogeneous Nominals" enumeration of CDO; the
// non-homogeneous member holds the nominal data file as its parameter
// STDNDC_NOMINAL_FILE.
enum StdndcNominals { STDNDC_HOMOGENEOUS = 1, STDNDC_NON_HOMOGENEOUS = 2 };
enum StdndcNominalsParam { STDNDC_NOMINAL_FILE = 0 };

// Check of the CDO options: the framework's checks of the values, then at
// least two attachment points in "Tranches", each in [0, 1] and increasing
// strictly, at least one coupon a year and a maturity that reaches the first
// payment date; each refused value named with its range.
int STDNDc_check_cdo(int mode, Planning *p, Option *o);

extern Option STDNDc_CDO;
extern Option STDNDc_CDO_HEDGING;

// Menu order, null-terminated.
extern Option *STDNDc_family[];

#endif
