// A make-believe catalogue for the toolbox built into this test program: the
// plug-in's sources are compiled with toolbox_test_assets as their asset
// table (and its lookup by name), so the shipped plug-in keeps the real one.
//
// One asset class, "toolbox_test":
//   models   TBBARE1D (no pricing: never offered by number), TBTEST1D (a
//            parameter of every type code, hidden and read-only ones too);
//   families TBX (option TbOther, which no pricing takes), TBT (TbOption
//            with a payoff, and TbRefused, which every method refuses);
//   pricing  TBTEST1D_TBT with the methods TB_First, TB_Refuse (accepts no
//            option) and TB_Second; TB_First checks its parameters' values,
//            the others accept any. Each prices "Price" = strike + 10
//            maturity + 1000 "Real Value", and a maturity above 50 returns
//            UNTREATED_CASE.
#ifndef QUORVEL_TESTS_TOOLBOX_CATALOGUE_TEST_CATALOGUE_H
#define QUORVEL_TESTS_TOOLBOX_CATALOGUE_TEST_CATALOGUE_H

#include <string>

#include "common/catalogue.h"

extern QuorvelAsset toolbox_test_assets[];
QuorvelAsset *toolbox_test_get_asset_from_name(const char *name);

extern Model tbtest_model;
extern Option tb_option;
extern PricingMethod tb_first;

// Positions of TBTEST1D's parameters.
enum TbModelParam {
  TB_INT = 0,   // "Int Value", code 1
  TB_REAL,      // "Real Value", code 2
  TB_LONG,      // "Long Value", code 3
  TB_HIDDEN,    // "Hidden Value", code 2, hidden
  TB_READONLY,  // "Read Only Value", code 2, read-only
  TB_FILE,      // "Data File", code 24
  TB_ENUM,      // "Scheme", code 25 (members with 0, 2 and 1 parameters)
  TB_LIST,      // "Nested", code 32
  TB_VECT,      // "Weights", code 33
  TB_INTVECT,   // "Indices", code 34
  TB_MAT,       // "Correlation", code 35 (2 by 3)
  TB_PAY1,      // "One Argument", code 29
  TB_PAY2,      // "Two Arguments", code 30
  TB_PAYN,      // "Many Arguments", code 31
  TB_PAYNONE,   // "Bare Payoff", code 29 without visible parameters
  TB_NVAR
};

// Positions inside TBTEST1D's compound parameters: the parameters of the
// "Scheme" members "With Two" (2 parameters) and "With One" (1), the
// entries of "Nested", and the parameters of the payoff records.
enum TbSchemeMemberParam { TB_SCHEME_ORDER = 0, TB_SCHEME_WEIGHT = 1, TB_SCHEME_TOLERANCE = 0 };
enum TbNestedParam {
  TB_NESTED_REAL = 0,  // "Inner Real"
  TB_NESTED_INT,       // "Inner Int"
  TB_NESTED_HIDDEN,    // "Inner Hidden", hidden
  TB_NESTED_READONLY,  // "Inner Read Only", read-only
  TB_NESTED_NVAR
};
enum TbPayoffParam {
  TB_PAY1_STRIKE = 0,  // "Pay Strike"
  TB_PAY1_NVAR = 1,
  TB_PAY2_LOW = 0,   // "Low Strike"
  TB_PAY2_HIGH = 1,  // "High Strike"
  TB_PAY2_NVAR = 2,
  TB_PAYN_STRIKE = 0,  // "Basket Strike"
  TB_PAYN_HIDDEN = 1,  // "Basket Hidden", hidden
  TB_PAYN_NVAR = 2,
  TB_PAYNONE_NVAR = 0
};
// The one result of every method.
enum TbMethodResult { TB_PRICE = 0 };

// The default of "Data File" for the next initialisation of TBTEST1D
// (empty: no path).
void tbtest_set_data_file(const std::string &path);

#endif
