// STDNDr option CVA_PutBasketAmer_nd. American option on a basket of assets, payoff PutBasket_nd.
#include "opt/STDNDr/STDNDr.h"
#include "common/payoff.h"

namespace {

// Describes an American basket put as static data: a payoff with its strike, a parameter table and
// the Option record joining them to the initialiser. Each initialiser call takes the size from the
// model when it has parameters; only the first stores the other defaults.
NumFunc_nd putbasketamer_nd = {
    PutBasket_nd,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

// The size is read-only because the model dictates it; the empty last row ends the table.
VAR CVA_PutBasketAmer_nd[5] = {
    {"Size", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFFNDTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDNDr_Init(Option *opt, Model *mod) {
  (void)mod;
  // The option's dimension follows the model's first parameter at every call.
  if (mod != nullptr && mod->ModelParams != nullptr) CVA_PutBasketAmer_nd[0].Vvalue.V_INT = mod->ModelParams[0].Vvalue.V_INT;
  if (opt->init == 1) return 0;
  opt->nvar = 4;
  opt->init = 1;
  opt->settable_count = 2;
  opt->HelpDocName = "cva_putbasketamer";
  CVA_PutBasketAmer_nd[1].Vvalue.V_DOUBLE = 1.0;
  CVA_PutBasketAmer_nd[2].Vvalue.V_NUMFUNC_ND = &putbasketamer_nd;
  // The strike lives in the payoff object, which the table reaches through the pointer stored
  // above.
  putbasketamer_nd.Par[0].Vvalue.V_DOUBLE = 100.0;
  CVA_PutBasketAmer_nd[3].Vvalue.V_INT = 1;
  return 0;
}

} // namespace

Option STDNDr_CVA_PutBasketAmer_nd = {"STDNDr", "CVA_PutBasketAmer_nd", CVA_PutBasketAmer_nd, QUORVEL_OPTION_GEN_OPS, STDNDr_Init, 0, 0, 0, nullptr};
