// The make-believe catalogue of test_catalogue.h.
#include "tests/toolbox/catalogue/test_catalogue.h"

#include <cstdlib>
#include <cstring>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"

namespace {

// Builds an asset class from static records and the init functions that fill them, for tests of
// parameter handling. The asset entry points at null-terminated arrays of models, option families
// and pricings, and the pricing points at its methods. The model and option init functions write
// defaults into static parameter arrays, once for as long as the record's init flag stays 1, and
// close each array with a zeroed VAR. compute_price reads the arrays it is handed by position, so
// the position enums and the init functions must agree. The path kept here matters only when
// tbtest_init runs past its guard.
std::string g_data_file;

// Zeroes the record first, so fields not set here, such as Vreadonly and Venum, start at 0 or
// null.
VAR scalar(const char *name, int type) {
  VAR v{};
  v.Vname = name;
  v.Vtype = type;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}
VAR real(const char *name, int type, double x) {
  VAR v = scalar(name, type);
  v.Vvalue.V_DOUBLE = x;
  return v;
}
VAR integer(const char *name, int type, int x) {
  VAR v = scalar(name, type);
  v.Vvalue.V_INT = x;
  return v;
}

// ---- TBTEST1D.

QuorvelEnumMember scheme_members[] = {
    {"Plain", 1, 0, {}},
    {"With Two", 2, 2, {}},
    {"With One", 3, 1, {}},
    {nullptr, 0, 0, {}},
};
// Keys run 1, 2, 3 while array positions run 0, 1, 2, so key 2 is scheme_members[1]. The null
// label ends the table.
QuorvelEnum scheme = {sizeof(QuorvelEnumMember), scheme_members, "Scheme"};

VAR nested[TB_NESTED_NVAR + 1];
// Par starts zeroed in the four payoff records; tbtest_init writes their parameters and the VAR
// that ends them.
NumFunc_1 one_argument = {Call, {}, nullptr};
NumFunc_2 two_arguments = {CallSpread2d, {}, nullptr};
NumFunc_nd many_arguments = {CallBasket_nd, {}, nullptr};
NumFunc_1 bare_payoff = {Zero, {}, nullptr};
KovaVectInt *shared_indices = nullptr;

VAR tbtest_params[TB_NVAR + 1];

// Does nothing while init is 1, so new defaults need the flag cleared first. Past the guard it
// rewrites the nested list, the scheme members and the payoff records as well as the top-level
// array.
int tbtest_init(Model *m) {
  if (m->init == 1) return 0;
  m->init = 1;
  m->nvar = TB_NVAR;
  VAR *p = tbtest_params;
  p[TB_INT] = integer("Int Value", QUORVEL_INTEGERTYPE, 3);
  p[TB_REAL] = real("Real Value", QUORVEL_REALTYPE, 0.5);
  p[TB_LONG] = scalar("Long Value", QUORVEL_COUNTTYPE);
  // Too large for a 32-bit int, so a truncated copy would show, yet below 2^53, so a double holds
  // it exactly.
  p[TB_LONG].Vvalue.V_LONG = 1234567890123L;
  p[TB_HIDDEN] = real("Hidden Value", QUORVEL_REALTYPE, 9.0);
  p[TB_HIDDEN].Viterable = QUORVEL_HIDDEN;
  p[TB_READONLY] = real("Read Only Value", QUORVEL_REALTYPE, 7.0);
  p[TB_READONLY].Vreadonly = 1;
  p[TB_FILE] = scalar("Data File", QUORVEL_FILETYPE);
  // An empty path becomes a null pointer, not an empty string. Otherwise the parameter gets its
  // own heap copy, which later changes to g_data_file do not reach.
  p[TB_FILE].Vvalue.V_FILENAME = g_data_file.empty() ? nullptr : strdup(g_data_file.c_str());

  QuorvelEnumMember &with_two = scheme_members[1], &with_one = scheme_members[2];
  with_two.Par[TB_SCHEME_ORDER] = integer("Order", QUORVEL_INTEGERTYPE, 4);
  with_two.Par[TB_SCHEME_WEIGHT] = real("Weight", QUORVEL_REALTYPE, 0.25);
  with_one.Par[TB_SCHEME_TOLERANCE] = real("Tolerance", QUORVEL_POSITIVETYPE, 1e-3);
  // The value is a member's key, not its position: 2 selects "With Two", at index 1.
  p[TB_ENUM] = integer("Scheme", QUORVEL_ENUMTYPE, 2);
  p[TB_ENUM].Venum = &scheme;

  nested[TB_NESTED_REAL] = real("Inner Real", QUORVEL_REALTYPE, 1.5);
  nested[TB_NESTED_INT] = integer("Inner Int", QUORVEL_INTEGERTYPE, 2);
  nested[TB_NESTED_HIDDEN] = real("Inner Hidden", QUORVEL_REALTYPE, 8.0);
  nested[TB_NESTED_HIDDEN].Viterable = QUORVEL_HIDDEN;
  nested[TB_NESTED_READONLY] = real("Inner Read Only", QUORVEL_REALTYPE, 6.0);
  nested[TB_NESTED_READONLY].Vreadonly = 1;
  nested[TB_NESTED_NVAR] = VAR{};
  p[TB_LIST] = scalar("Nested", QUORVEL_VARLISTTYPE);
  p[TB_LIST].Vvalue.V_VARLIST = nested;

  const double weights[3] = {1.0, 2.0, 3.0};
  p[TB_VECT] = scalar("Weights", QUORVEL_VECTORTYPE);
  p[TB_VECT].Vvalue.V_VECT = kova_vect_create_from_ptr(3, weights);
  // The integer vector is shared with every copy: it is made once.
  const int indices[2] = {4, 5};
  if (shared_indices == nullptr) shared_indices = kova_vect_int_create_from_ptr(2, indices);
  p[TB_INTVECT] = scalar("Indices", QUORVEL_INTVECTORTYPE);
  p[TB_INTVECT].Vvalue.V_INTVECT = shared_indices;
  const double corr[6] = {1, 2, 3, 4, 5, 6};  // by rows
  p[TB_MAT] = scalar("Correlation", QUORVEL_MATRIXTYPE);
  // Two rows of three: row 0 is 1 2 3 and row 1 is 4 5 6, so row 1, column 0 is array[3] = 4.
  p[TB_MAT].Vvalue.V_MAT = kova_mat_create_from_ptr(2, 3, corr);

  one_argument.Par[TB_PAY1_STRIKE] = real("Pay Strike", QUORVEL_NONNEGTYPE, 90.0);
  one_argument.Par[TB_PAY1_NVAR] = VAR{};
  p[TB_PAY1] = scalar("One Argument", QUORVEL_PAYOFF1TYPE);
  p[TB_PAY1].Vvalue.V_NUMFUNC_1 = &one_argument;
  two_arguments.Par[TB_PAY2_LOW] = real("Low Strike", QUORVEL_NONNEGTYPE, 1.0);
  two_arguments.Par[TB_PAY2_HIGH] = real("High Strike", QUORVEL_NONNEGTYPE, 2.0);
  two_arguments.Par[TB_PAY2_NVAR] = VAR{};
  p[TB_PAY2] = scalar("Two Arguments", QUORVEL_PAYOFF2TYPE);
  p[TB_PAY2].Vvalue.V_NUMFUNC_2 = &two_arguments;
  many_arguments.Par[TB_PAYN_STRIKE] = real("Basket Strike", QUORVEL_NONNEGTYPE, 3.0);
  many_arguments.Par[TB_PAYN_HIDDEN] = real("Basket Hidden", QUORVEL_REALTYPE, 4.0);
  many_arguments.Par[TB_PAYN_HIDDEN].Viterable = QUORVEL_HIDDEN;
  many_arguments.Par[TB_PAYN_NVAR] = VAR{};
  p[TB_PAYN] = scalar("Many Arguments", QUORVEL_PAYOFFNDTYPE);
  p[TB_PAYN].Vvalue.V_NUMFUNC_ND = &many_arguments;
  // The terminator sits at position 0, so this payoff has no parameter to show.
  bare_payoff.Par[TB_PAYNONE_NVAR] = VAR{};
  p[TB_PAYNONE] = scalar("Bare Payoff", QUORVEL_PAYOFF1TYPE);
  p[TB_PAYNONE].Vvalue.V_NUMFUNC_1 = &bare_payoff;
  p[TB_NVAR] = VAR{};
  return 0;
}

// ---- TBBARE1D.

enum TbBareParam { TBBARE_SPOT = 0, TBBARE_NVAR };
VAR tbbare_params[TBBARE_NVAR + 1];

int tbbare_init(Model *m) {
  if (m->init == 1) return 0;
  m->init = 1;
  m->nvar = TBBARE_NVAR;
  tbbare_params[TBBARE_SPOT] = real("Spot", QUORVEL_NONNEGTYPE, 100.0);
  tbbare_params[TBBARE_NVAR] = VAR{};
  return 0;
}

Model tbbare_model = {
    "TBBARE1D", "TbBare1dim", tbbare_params, QUORVEL_MODEL_GEN_OPS, tbbare_init, 0, 0, nullptr};

// ---- Options.

enum TbOptionParam { TBO_PAYOFF = 0, TBO_MATURITY, TBO_NVAR };
enum TbOptionPayoffParam { TBO_PAYOFF_STRIKE = PAYOFF_STRIKE, TBO_PAYOFF_NVAR };

// One payoff record serves tb_option, tb_refused and tb_other, since tb_option_init points each of
// them here; initialising one resets the strike seen by all three.
NumFunc_1 option_call = {Call, {}, nullptr};
VAR tb_option_params[TBO_NVAR + 1];
VAR tb_refused_params[TBO_NVAR + 1];
VAR tb_other_params[TBO_NVAR + 1];

// The guard and the target array both come from o, so each option is initialised separately and
// has its own maturity.
int tb_option_init(Option *o, Model *) {
  if (o->init == 1) return 0;
  o->init = 1;
  o->nvar = TBO_NVAR;
  o->settable_count = TBO_NVAR;
  VAR *p = o->OptionParams;
  p[TBO_PAYOFF] = scalar("Payoff", QUORVEL_PAYOFF1TYPE);
  p[TBO_PAYOFF].Viterable = QUORVEL_FIXED;
  p[TBO_PAYOFF].Vvalue.V_NUMFUNC_1 = &option_call;
  option_call.Par[TBO_PAYOFF_STRIKE] = real("Strike", QUORVEL_NONNEGTYPE, 100.0);
  option_call.Par[TBO_PAYOFF_NVAR] = VAR{};
  p[TBO_MATURITY] = real("Maturity", QUORVEL_DATETYPE, 1.0);
  p[TBO_NVAR] = VAR{};
  return 0;
}

Option tb_refused = {
    "TBT", "TbRefused", tb_refused_params, QUORVEL_OPTION_GEN_OPS, tb_option_init, 0, 0,
    0,     nullptr};
Option tb_other = {"TBX", "TbOther", tb_other_params, QUORVEL_OPTION_GEN_OPS, tb_option_init, 0,
                   0,     0,         nullptr};
Option *tbx_family[] = {&tb_other, nullptr};
Option *tbt_family[] = {&tb_option, &tb_refused, nullptr};

// ---- Methods.

// Price = strike + 10 maturity + 1000 "Real Value": each input shows in the
// result. A maturity above 50 is refused with UNTREATED_CASE; one above 40
// with a message of the method's own and COMPUTATION_FAILED.
int compute_price(void *opt, void *mod, PricingMethod *met) {
  // The casts assume arrays laid out as TbOptionParam and TbModelParam, so the method fits only
  // TBTEST1D with an option filled by tb_option_init.
  const VAR *p = static_cast<VAR *>(opt);
  const VAR *m = static_cast<VAR *>(mod);
  const double maturity = p[TBO_MATURITY].Vvalue.V_DOUBLE;
  // The higher limit is tested first: 60 returns UNTREATED_CASE without a message, 45 falls
  // through to the next test, and exactly 40 is priced.
  if (maturity > 50) return UNTREATED_CASE;
  if (maturity > 40) {
    Fprintf(0, "TB: a maturity above 40 is not priced\n");
    return COMPUTATION_FAILED;
  }
  // With the defaults, strike 100, maturity 1 and "Real Value" 0.5, this gives 100 + 10 + 500 =
  // 610.
  met->Res[TB_PRICE].Vvalue.V_DOUBLE =
      p[TBO_PAYOFF].Vvalue.V_NUMFUNC_1->Par[TBO_PAYOFF_STRIKE].Vvalue.V_DOUBLE + 10 * maturity +
      1000 * m[TB_REAL].Vvalue.V_DOUBLE;
  return 0;
}

// Zero means accepted, which is what strcmp returns for the exact name; "TbRefused" gives a
// non-zero answer.
int accepts_tb_option(Option *o, Model *) { return strcmp(o->Name, "TbOption"); }
int accepts_none(Option *, Model *) { return 1; }
int mix_ok(Option *, Model *) { return 0; }

constexpr QuorvelVarList first_params =
    quorvel_list({quorvel_int_var("N Steps", QUORVEL_POSINTTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_UNITRANGETYPE, 0.5)});
constexpr QuorvelVarList second_params =
    quorvel_list({quorvel_int_var("Paths", QUORVEL_POSINTTYPE, 1000)});
constexpr QuorvelVarList price_only = quorvel_list({quorvel_result("Price")});

int first_init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, first_params);
  return 0;
}
int second_init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, second_params);
  return 0;
}

PricingMethod tb_refuse = quorvel_method("TB_Refuse", first_params, compute_price, price_only,
                                         accepts_none, CHK_ok, first_init);
PricingMethod tb_second = quorvel_method("TB_Second", second_params, compute_price, price_only,
                                         accepts_tb_option, CHK_ok, second_init);
// The refusing method stands between two accepting ones, so a choice by position among the
// accepted methods must step over it.
PricingMethod *tb_methods[] = {&tb_first, &tb_refuse, &tb_second, nullptr};
Pricing tb_pricing = {"TBTEST1D_TBT", tb_methods, nullptr, mix_ok};

Model *tb_models[] = {&tbbare_model, &tbtest_model, nullptr};
Family tb_families[] = {tbx_family, tbt_family, nullptr};
Pricing *tb_pricings[] = {&tb_pricing, nullptr};

}  // namespace

// Defined outside the unnamed namespace to match the header's extern declaration, which also lets
// the tables above take its address before this point.
Model tbtest_model = {
    "TBTEST1D", "TbTest1dim", tbtest_params, QUORVEL_MODEL_GEN_OPS, tbtest_init, 0, 0, nullptr};
Option tb_option = {"TBT", "TbOption", tb_option_params, QUORVEL_OPTION_GEN_OPS, tb_option_init, 0,
                    0,     0,          nullptr};
PricingMethod tb_first = quorvel_method("TB_First", first_params, compute_price, price_only,
                                        accepts_tb_option, CHK_fdiff, first_init);

QuorvelAsset toolbox_test_assets[] = {
    {"toolbox_test", tb_models, tb_families, tb_pricings, 'z'},
    {nullptr, nullptr, nullptr, nullptr, '\0'},
};

// The match is exact and case-sensitive; a null or unknown name gives null. The loop must stop at
// the entry with the null name before strcmp reads it.
QuorvelAsset *toolbox_test_get_asset_from_name(const char *name) {
  if (name == nullptr) return nullptr;
  for (QuorvelAsset *a = toolbox_test_assets; a->name != nullptr; a++)
    if (strcmp(a->name, name) == 0) return a;
  return nullptr;
}

// Only stores the path. A model already initialised keeps its file until its init flag is cleared
// and tbtest_init runs again.
void tbtest_set_data_file(const std::string &path) { g_data_file = path; }
