// CDO tranche family STDNDc: the pool size comes from the credit model.
#ifndef QUORVEL_OPT_STDNDC_STDNDC_H
#define QUORVEL_OPT_STDNDC_STDNDC_H

#include <array>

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

// State and read-only flag of a parameter of a CDO option.
struct StdndcVarState {
  int state;
  int readonly;
};

// The parameter table of a CDO option (the null entry last): "Homogeneous
// Nominals" takes `nominals`, the current date and the defaults at that date
// take `current`; every other entry is the same for both options.
constexpr std::array<VAR, STDNDC_NVAR + 1> STDNDc_vars(StdndcVarState nominals,
                                                       StdndcVarState current) {
  return {{
      {"Number of Companies", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
      {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
      {"Homogeneous Nominals",
       QUORVEL_ENUMTYPE,
       {},
       nullptr,
       nominals.state,
       nominals.readonly,
       nullptr},
      {"Tranches", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
      {"Number of coupon payments per year",
       QUORVEL_INTEGERTYPE,
       {},
       nullptr,
       QUORVEL_ITERABLE,
       0,
       nullptr},
      {"Current date", QUORVEL_DATETYPE, {}, nullptr, current.state, current.readonly, nullptr},
      {"Number of defaults at current date",
       QUORVEL_INTEGERTYPE,
       {},
       nullptr,
       current.state,
       current.readonly,
       nullptr},
      {},
  }};
}

// Start of a CDO option's initialiser: runs the model's initialiser and takes
// the pool size from it (at every call); on the first call also stores the
// defaults shared by the CDO options (maturity 5, 4 coupons a year,
// homogeneous nominals, the given current date, defaults at that date and
// settable count) and drops the tranches. Returns true on that first call.
bool STDNDc_init_defaults(VAR *vars, Option *opt, Model *mod, int settable, double date,
                          int defaults);

// Puts the default attachment points 0, 3%, 6%, 10%, 100% in an empty
// "Tranches"; 1 when they cannot be allocated, else 0.
int STDNDc_default_tranches(VAR *vars);

// Check of the CDO options: the framework's checks of the values, then at
// least two attachment points in "Tranches", each in [0, 1] and increasing
// strictly, at least one coupon a year and a maturity that reaches the first
// payment date; each refused value named with its range.
int STDNDc_check_cdo(int mode, Planning *p, Option *o);

// The record of a CDO option: its name, parameter table and initialiser, the
// framework's generic operations and the CDO check.
constexpr Option STDNDc_option(const char *name, VAR *vars, int (*init)(Option *, Model *)) {
  return {"STDNDc",
          name,
          vars,
          Get_option_gen,
          FGet_option_gen,
          Show_option_gen,
          STDNDc_check_cdo,
          init,
          0,
          0,
          0,
          nullptr};
}

extern Option STDNDc_CDO;
extern Option STDNDc_CDO_HEDGING;

// Menu order, null-terminated.
extern Option *STDNDc_family[];

#endif
