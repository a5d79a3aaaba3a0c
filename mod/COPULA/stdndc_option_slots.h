// Checked slots of the CDO tranche options' parameters (family STDNDc),
// shared by the credit models of this folder and mod/DYNAMIC: bound to the
// family's own parameter table, so a label, position or storage that moves
// there fails to compile here.
#ifndef QUORVEL_MOD_COPULA_STDNDC_OPTION_SLOTS_H
#define QUORVEL_MOD_COPULA_STDNDC_OPTION_SLOTS_H

#include "common/param_binder.h"
#include "common/record_builder.h"
#include "opt/STDNDc/STDNDc.h"

// The family's table as a record list (the states do not enter a slot).
constexpr QuorvelVarList stdndc_option_list() {
  const auto vars = STDNDc_vars({QUORVEL_FIXED, 0}, {QUORVEL_FIXED, 0});
  QuorvelVarList list;
  for (int i = 0; i < STDNDC_NVAR; i++) list.v[list.n++] = vars[i];
  return list;
}
inline constexpr QuorvelVarList kStdndcOptionList = stdndc_option_list();

inline constexpr auto kStdndcMaturity =
    quorvel_param<double>(kStdndcOptionList, STDNDC_MATURITY, "Maturity");
inline constexpr auto kStdndcNominals =
    quorvel_param<int>(kStdndcOptionList, STDNDC_NOMINALS, "Homogeneous Nominals");
inline constexpr auto kStdndcTranches =
    quorvel_param<KovaVect *>(kStdndcOptionList, STDNDC_TRANCHES, "Tranches");
inline constexpr auto kStdndcCoupons = quorvel_param<int>(
    kStdndcOptionList, STDNDC_COUPONS, "Number of coupon payments per year");
inline constexpr auto kStdndcDate =
    quorvel_param<double>(kStdndcOptionList, STDNDC_DATE, "Current date");
inline constexpr auto kStdndcDefaults = quorvel_param<int>(
    kStdndcOptionList, STDNDC_DEFAULTS, "Number of defaults at current date");

#endif
