// STDi option PayerBermudanSwaption. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes a payer swaption with Bermudan exercise, represented by a put payoff since a payer
// swaption corresponds to a put on a coupon bond. The parameter table holds the dates, nominal,
// strike and reset schedule, and STDi_Init fills it on the first call. The reset date and count
// are stored as literals that agree with the other defaults, not computed from them.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR PayerBermudanSwaption[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDi_Init(Option *opt, Model *mod) {
  (void)mod;
  // The init flag lives in the Option while the values live in the static table, so clearing the
  // flag makes the next call overwrite every default.
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 8;
  opt->HelpDocName = "payerbermudianswaption";
  PayerBermudanSwaption[0].Vvalue.V_NUMFUNC_1 = &put;
  // The strike is stored twice, here and in entry 5, both 0.0578; only entry 5 is writable.
  put.Par[0].Vvalue.V_DOUBLE = 0.0578;
  PayerBermudanSwaption[1].Vvalue.V_INT = 1;
  PayerBermudanSwaption[2].Vvalue.V_DOUBLE = 2.0;
  PayerBermudanSwaption[3].Vvalue.V_DOUBLE = 7.0;
  PayerBermudanSwaption[4].Vvalue.V_DOUBLE = 1.0;
  PayerBermudanSwaption[5].Vvalue.V_DOUBLE = 0.0578;
  PayerBermudanSwaption[6].Vvalue.V_DOUBLE = 0.5;
  // One reset period after the option maturity: 2.0 + 0.5 = 2.5. The entry is locked, and this
  // function does not update it when the maturity changes.
  PayerBermudanSwaption[7].Vvalue.V_DOUBLE = 2.5;
  PayerBermudanSwaption[8].Vvalue.V_INT = 10;
  PayerBermudanSwaption[0].Vreadonly = 1;
  PayerBermudanSwaption[1].Vreadonly = 1;
  PayerBermudanSwaption[2].Vreadonly = 0;
  PayerBermudanSwaption[3].Vreadonly = 0;
  PayerBermudanSwaption[4].Vreadonly = 0;
  PayerBermudanSwaption[5].Vreadonly = 0;
  PayerBermudanSwaption[6].Vreadonly = 0;
  PayerBermudanSwaption[7].Vreadonly = 1;
  PayerBermudanSwaption[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_PayerBermudanSwaption = {"STDi", "PayerBermudanSwaption", PayerBermudanSwaption, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
