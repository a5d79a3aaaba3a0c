// The STD options as rows of one table, served by the family's one
// initialiser: every option holds a payoff record, a maturity and its
// exercise flag ("Euro" 0 or "Amer" 1).
#include "common/payoff.h"
#include "opt/STD/STD.h"
#include "opt/option_rows.h"

namespace {

// The descriptions each parameter position takes: label, type, state, read-only flag,
// value before the first initialisation, default.
constexpr OptionCell kPayoff[] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, QUORVEL_FIXED, 0, {}, option_record(0)}};
constexpr OptionCell kMaturity[] = {
    {"Maturity", QUORVEL_DATETYPE, QUORVEL_ITERABLE, 0, {}, option_real(1.0)},
    {"Maturity", QUORVEL_DATETYPE, QUORVEL_ITERABLE, 0, {}, option_real(0.25)}};
constexpr OptionCell kExercise[] = {
    {"Euro", QUORVEL_BOOLTYPE, QUORVEL_FIXED, 1, {}, option_int(0)},
    {"Amer", QUORVEL_BOOLTYPE, QUORVEL_FIXED, 1, {}, option_int(1)}};
constexpr const OptionCell *kColumns[] = {kPayoff, kMaturity, kExercise};

constexpr OptionCell strike(const char *label, double v) {
  return {label, QUORVEL_NONNEGTYPE, QUORVEL_ITERABLE, 0, {}, option_real(v)};
}

// The payoff records of the options: function, check, parameters.
constexpr OptionRecordRow<NumFunc_1> kPayoffRecords[] = {
    {Call, CHK_call, {strike("Strike", 100.0)}},
    {Put, CHK_call, {strike("Strike", 100.0)}},
    {CallSpread, CHK_callspread, {strike("Strike 1", 95.0), strike("Strike 2", 105.0)}},
    {CallSpread, CHK_callspread, {strike("Strike 1", 100.0), strike("Strike 2", 110.0)}},
    {Digit, CHK_digit, {strike("Strike", 100.0), strike("Rebate", 1.0)}},
    {Digit, CHK_digit, {strike("Strike", 100.0), strike("Rebate", 10.0)}},
    {Butterfly, CHK_callspread, {strike("Strike 1", 90.0), strike("Strike 2", 110.0)}}};
static_assert(option_record_slot_fits(kPayoffRecords, kStdPayoffStrike));
static_assert(option_record_slot_fits(kPayoffRecords, kStdPayoffStrike2));
static_assert(option_record_slot_fits(kPayoffRecords, kStdPayoffRebate));
constexpr const OptionRecordRow<NumFunc_1> *kSlots[] = {kPayoffRecords};

// One row per option in menu order: the option, its parameter and settable counts,
// its help name, its description at each position and its payoff record.
constexpr OptionRow<NumFunc_1> kRows[] = {
    {&STD_CallEuro, STD_NVAR, 2, nullptr, {0, 0, 0}, {0}},
    {&STD_PutEuro, STD_NVAR, 2, nullptr, {0, 0, 0}, {1}},
    {&STD_CallSpreadEuro, STD_NVAR, 2, nullptr, {0, 0, 0}, {2}},
    {&STD_DigitEuro, STD_NVAR, 2, nullptr, {0, 0, 0}, {4}},
    {&STD_CallAmer, STD_NVAR, 2, nullptr, {0, 0, 1}, {0}},
    {&STD_PutAmer, STD_NVAR, 2, nullptr, {0, 0, 1}, {1}},
    {&STD_CallSpreadAmer, STD_NVAR, 2, nullptr, {0, 0, 1}, {3}},
    {&STD_DigitAmer, STD_NVAR, 2, nullptr, {0, 0, 1}, {5}},
    {&STD_ButterflyEuro, STD_NVAR, 2, nullptr, {0, 1, 0}, {6}}};
static_assert(option_slot_fits(kRows, kColumns, kStdPayoff));
static_assert(option_slot_fits(kRows, kColumns, kStdMaturity));
static_assert(option_slot_fits(kRows, kColumns, kStdExercise));

constinit auto g_store = option_rows_store<NumFunc_1, STD_NVAR, 1>(kRows, kColumns, kSlots);
constexpr OptionFamily<NumFunc_1> kFamily = option_family(kRows, kColumns, kSlots, g_store);

int STD_Init(Option *opt, Model *mod) { return option_rows_init(kFamily, opt, mod); }

}  // namespace

Option STD_CallEuro = {"STD", "CallEuro", g_store.par[0], QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                       0,     0,          nullptr};
Option STD_PutEuro = {"STD", "PutEuro", g_store.par[1], QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                      0,     0,         nullptr};
Option STD_CallSpreadEuro = {
    "STD", "CallSpreadEuro", g_store.par[2], QUORVEL_OPTION_GEN_OPS, STD_Init, 0, 0, 0, nullptr};
Option STD_DigitEuro = {"STD", "DigitEuro", g_store.par[3], QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                        0,     0,           nullptr};
Option STD_CallAmer = {"STD", "CallAmer", g_store.par[4], QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                       0,     0,          nullptr};
Option STD_PutAmer = {"STD", "PutAmer", g_store.par[5], QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                      0,     0,         nullptr};
Option STD_CallSpreadAmer = {
    "STD", "CallSpreadAmer", g_store.par[6], QUORVEL_OPTION_GEN_OPS, STD_Init, 0, 0, 0, nullptr};
Option STD_DigitAmer = {"STD", "DigitAmer", g_store.par[7], QUORVEL_OPTION_GEN_OPS, STD_Init, 0,
                        0,     0,           nullptr};
Option STD_ButterflyEuro = {
    "STD", "ButterflyEuro", g_store.par[8], QUORVEL_OPTION_GEN_OPS, STD_Init, 0, 0, 0, nullptr};

// Menu order, null-terminated.
Option *STD_family[] = {&STD_CallEuro,      &STD_PutEuro, &STD_CallSpreadEuro, &STD_DigitEuro,
                        &STD_CallAmer,      &STD_PutAmer, &STD_CallSpreadAmer, &STD_DigitAmer,
                        &STD_ButterflyEuro, nullptr};
