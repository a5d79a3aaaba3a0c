// Initialiser rules of the catalogue: edits that survive re-initialisation,
// the double-barrier rebate flag, the dimension copied from the model, the
// CDO options under each credit model, the insurance vectors and data files,
// and the model records these families read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "mod/BSND/bsnd.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "mod/COPULA/copula.h"
#include "mod/DYNAMIC/dynamic.h"
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"
#include "mod/MRC30D/mrc30d.h"
#include "mod/SLI/sli.h"
#include "opt/DOUBLIM/DOUBLIM.h"
#include "opt/LIM/LIM.h"
#include "opt/LIMDISC/LIMDISC.h"
#include "opt/PAD/PAD.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDc/STDNDc.h"
#include "opt/STDNDr/STDNDr.h"
#include "opt/STDa/STDa.h"
#include "opt/STDf/STDf.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue/catalogue_util.h"
#include "tests/common/test_util.h"

namespace {

using catalogue_test::data_dir;
using catalogue_test::init_option;
using catalogue_test::option_check;
using catalogue_test::payoff_params;

// Adds the four models that the base fixture does not release. A test here that initialises a
// further model has to add it to this list or to the one in the base fixture.
class Lifecycle : public catalogue_test::Fixture {
 protected:
  void TearDown() override {
    for (Model *m : {&MRC30D_model, &SLI_model, &DYNAMIC_model, &HAWKES_INTENSITY_model})
      if (m->init == 1) free_quorvel_model(m);
    // The base class comes last because it ends by shutting the framework tables down, and the
    // models above are freed while those still exist.
    catalogue_test::Fixture::TearDown();
  }
};

// The entry labelled name of the option's compound parameter labelled record
// (a payoff, a limit or a rebate record).
double &payoff_value(Option *o, const char *record, const char *name) {
  // The result is a reference into the record, so the tests can assign through it as well as read
  // it. The entry is found by its labels, which keeps the tests independent of positions inside
  // the record.
  return sub_value<double>(par_of(o, record), name);
}

// Follows one option through edit, initialise, free and initialise. The init flag decides the
// outcome: while it is set, initialising keeps the values held, and after a free it fills in the
// defaults again.
TEST_F(Lifecycle, EditsSurviveReinitialisationAndFreeRestoresDefaults) {
  Option *o = &LIM_CallUpOutEuro;
  ASSERT_EQ(init_option(o), 0);
  // The three edits cover both kinds of storage, two entries inside compound records and one value
  // held directly in the parameter list.
  payoff_value(o, "Payoff", "Strike") = 120.0;
  payoff_value(o, "Limit", "Limit") = 130.0;
  o->OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE = 2.0;
  ASSERT_EQ(init_option(o), 0);
  EXPECT_EQ(payoff_value(o, "Payoff", "Strike"), 120.0);
  EXPECT_EQ(payoff_value(o, "Limit", "Limit"), 130.0);
  EXPECT_EQ(o->OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE, 2.0);
  // Other options keep their own records.
  ASSERT_EQ(init_option(&LIM_CallUpOutAmer), 0);
  // The European option's strike is 120 at this point. Reading 100 here shows that the two options
  // do not share one payoff record.
  EXPECT_EQ(payoff_value(&LIM_CallUpOutAmer, "Payoff", "Strike"), 100.0);
  free_quorvel_option(o);
  ASSERT_EQ(init_option(o), 0);
  EXPECT_EQ(payoff_value(o, "Payoff", "Strike"), 100.0);
  EXPECT_EQ(payoff_value(o, "Limit", "Limit"), 110.0);
  EXPECT_EQ(o->OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE, 1.0);
}

TEST_F(Lifecycle, ParisianRebateRecordIsReadOnlyOnlyWhileTheRebateFlagIsSet) {
  // The three options cover both outcomes: the Parisian and the discrete barrier give a read-only
  // rebate record, the plain continuous barrier an editable one.
  ASSERT_EQ(init_option(&LIM_ParisianCallUpOutEuro), 0);
  EXPECT_EQ(LIM_ParisianCallUpOutEuro.OptionParams[LIM_REBATE].Vreadonly, 1);
  ASSERT_EQ(init_option(&LIM_CallUpOutEuro), 0);
  EXPECT_EQ(LIM_CallUpOutEuro.OptionParams[LIM_REBATE].Vreadonly, 0);
  ASSERT_EQ(init_option(&LIMDISC_CallDownOutDiscEuro), 0);
  EXPECT_EQ(LIMDISC_CallDownOutDiscEuro.OptionParams[LIMDISC_REBATE].Vreadonly, 1);
}

// The rebate flag of the double-barrier options with a rebate follows the
// rebate both ways, at the next initialisation and at the option check.
TEST_F(Lifecycle, DoubleBarrierRebateFlagFollowsTheRebate) {
  for (Option *o : {&DOUBLIM_DoubleCallOutEuro, &DOUBLIM_DoublePutInEuro,
                    &DOUBLIM_TwoDoubleStepPutOutEuro, &DOUBLIM_TwoDoubleStepPutOutAmer}) {
    SCOPED_TRACE(o->Name);
    // The pointer is taken once and used again after the free and the next initialisation, so it
    // relies on the parameter array staying in place for the life of the option.
    VAR *flag = &o->OptionParams[DOUBLIM_REBATE_FLAG];
    ASSERT_EQ(init_option(o), 0);
    // The flag is 1 when no rebate is paid, and the default rebate is 0.
    EXPECT_EQ(flag->Vvalue.V_INT, 1);
    payoff_value(o, "Const Rebate", "Const Rebate") = 5.0;
    // No initialisation takes place between the edit and this call, so the change from 1 to 0 seen
    // next can come from the check alone.
    EXPECT_EQ(option_check(o), 0);  // the check sees the rebate at once
    EXPECT_EQ(flag->Vvalue.V_INT, 0);
    payoff_value(o, "Const Rebate", "Const Rebate") = 0.0;
    // The option is still initialised here, so this call keeps the edited rebate of 0 and has to
    // derive the flag from it again. A flag that was only ever cleared would stay at 0.
    ASSERT_EQ(init_option(o), 0);
    EXPECT_EQ(flag->Vvalue.V_INT, 1);  // a rebate set back to 0 is no longer paid
    payoff_value(o, "Const Rebate", "Const Rebate") = 2.5;
    ASSERT_EQ(init_option(o), 0);
    EXPECT_EQ(flag->Vvalue.V_INT, 0);
    // The rebate is 2.5 when the option is freed. The flag of 1 and the rebate of 0 read
    // afterwards therefore come from the defaults and not from the last edit.
    free_quorvel_option(o);
    ASSERT_EQ(init_option(o), 0);
    EXPECT_EQ(flag->Vvalue.V_INT, 1);
    EXPECT_EQ(payoff_value(o, "Const Rebate", "Const Rebate"), 0.0);
  }
  // American plain options keep 0; Parisian ones keep 1 and a read-only rebate.
  Option *amer = &DOUBLIM_DoubleCallOutAmer;
  ASSERT_EQ(init_option(amer), 0);
  payoff_value(amer, "Const Rebate", "Const Rebate") = 5.0;
  // The return value is not looked at. The call is made because the check can update the flag, and
  // the expectation below is that for this option it stays at 0.
  option_check(amer);
  ASSERT_EQ(init_option(amer), 0);
  EXPECT_EQ(amer->OptionParams[DOUBLIM_REBATE_FLAG].Vvalue.V_INT, 0);
  EXPECT_EQ(amer->OptionParams[DOUBLIM_REBATE].Vreadonly, 0);
  Option *paris = &DOUBLIM_ParisianDoubleCallOutEuro;
  ASSERT_EQ(init_option(paris), 0);
  EXPECT_EQ(paris->OptionParams[DOUBLIM_REBATE_FLAG].Vvalue.V_INT, 1);
  EXPECT_EQ(paris->OptionParams[DOUBLIM_REBATE].Vreadonly, 1);
}

TEST_F(Lifecycle, BasketSizeFollowsTheModelAtEveryCall) {
  // These tests call the option's initialiser directly instead of going through init_option, so
  // the model has to be initialised by hand before the option reads its size.
  ASSERT_EQ(BSND_model.Init(&BSND_model), 0);
  Option *o = &STDND_CallBasketEuro_nd;
  ASSERT_EQ(o->Init(o, &BSND_model), 0);
  EXPECT_EQ(o->OptionParams[STDND_SIZE].Vvalue.V_INT, 3);
  o->OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = 2.0;
  BSND_model.ModelParams[BSND_SIZE].Vvalue.V_INT = 5;
  // Writing the number alone would leave the model's vectors at their old length. The setter takes
  // the whole parameter array because it resizes entries other than its own.
  BSND_model.ModelParams[BSND_SIZE].Vsetter(BSND_model.ModelParams);
  // The option is already initialised, yet its size goes from 3 to 5 while the edited maturity of
  // 2.0 stays. The size is derived from the model at each call and is not treated as an edit.
  ASSERT_EQ(o->Init(o, &BSND_model), 0);
  EXPECT_EQ(o->OptionParams[STDND_SIZE].Vvalue.V_INT, 5);
  EXPECT_EQ(o->OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE, 2.0);
  // The basket model of thirty stocks gives 30.
  ASSERT_EQ(MRC30D_model.Init(&MRC30D_model), 0);
  // The same option now takes its size from a different model, so the value must not be remembered
  // from the first one.
  ASSERT_EQ(o->Init(o, &MRC30D_model), 0);
  EXPECT_EQ(o->OptionParams[STDND_SIZE].Vvalue.V_INT, 30);
  // The counterparty-risk family reads the model with default risk.
  ASSERT_EQ(BSND_DEFAULT_model.Init(&BSND_DEFAULT_model), 0);
  ASSERT_EQ(STDNDr_CVA_CallGeomAmer_nd.Init(&STDNDr_CVA_CallGeomAmer_nd, &BSND_DEFAULT_model), 0);
  EXPECT_EQ(STDNDr_CVA_CallGeomAmer_nd.OptionParams[STDNDR_SIZE].Vvalue.V_INT, 3);
  // Without a model the option keeps what it holds.
  ASSERT_EQ(o->Init(o, nullptr), 0);
  // The 30 left by the previous model remains, neither cleared nor set back to a default.
  EXPECT_EQ(o->OptionParams[STDND_SIZE].Vvalue.V_INT, 30);
}

TEST_F(Lifecycle, CdoUnderEachCreditModel) {
  struct Case {
    Model *model;
    int companies;
    int readonly;
  };
  // Each row gives the model, the number of companies the option must copy from it, and whether
  // the nominals are then read-only. Only the copula model leaves the choice of nominals open.
  const Case cases[] = {{&COPULA_model, 100, 0},
                        {&DYNAMIC_model, 125, 1},
                        {&HAWKES_INTENSITY_model, 125, 1},
                        {&SLI_model, 125, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model->Name);
    Option *o = &STDNDc_CDO;
    ASSERT_EQ(o->Init(o, c.model), 0);  // runs the model's initialiser itself
    EXPECT_EQ(c.model->init, 1);
    EXPECT_EQ(o->OptionParams[STDNDC_COMPANIES].Vvalue.V_INT, c.companies);
    EXPECT_EQ(o->OptionParams[STDNDC_NOMINALS].Vreadonly, c.readonly);
    EXPECT_EQ(option_check(o), 0);
    ASSERT_EQ(STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, c.model), 0);
    EXPECT_EQ(STDNDc_CDO_HEDGING.OptionParams[STDNDC_COMPANIES].Vvalue.V_INT, c.companies);
    // Both options are reused with the next model, so they are freed to start each case from the
    // defaults instead of from the state the last model left.
    free_quorvel_option(o);
    free_quorvel_option(&STDNDc_CDO_HEDGING);
  }
}

TEST_F(Lifecycle, CdoNominalFileAndTranchesAreRebuiltWhenMissing) {
  Option *o = &STDNDc_CDO;
  ASSERT_EQ(o->Init(o, &COPULA_model), 0);
  VAR *nominals = &o->OptionParams[STDNDC_NOMINALS];
  ASSERT_NE(nominals->Venum, nullptr);
  EXPECT_STREQ(nominals->Venum->label, "NominalType");
  // The file name is not an entry of the option's own list. It is a parameter attached to one
  // member of the nominal enumeration and is reached through that member's key.
  VAR *file = lookup_quorvel_enum_par(nominals, STDNDC_NON_HOMOGENEOUS);
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->Vname, "Nominal data");
  EXPECT_EQ(file->Vtype, QUORVEL_FILETYPE);
  EXPECT_EQ(file->Viterable, QUORVEL_FIXED);
  EXPECT_EQ(file->Vreadonly, 0);
  ASSERT_NE(file->Vvalue.V_FILENAME, nullptr);
  EXPECT_EQ(std::string(file->Vvalue.V_FILENAME), data_dir() + "/cdo_nominal.dat");
  // Choosing the non-homogeneous nominals: the default file passes the check.
  nominals->Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
  // The enumeration and the file parameter attached to it are checked separately, first the choice
  // and then the file it needs.
  EXPECT_EQ(ChkVar1(nullptr, nominals, 1), 0);
  EXPECT_EQ(ChkVar1(nullptr, file, 1), 0);
  // Lost storage is rebuilt at the next call, edits elsewhere kept.
  o->OptionParams[STDNDC_MATURITY].Vvalue.V_DOUBLE = 7.0;
  // The initialiser can recognise lost storage only by a null pointer. The vector's free function
  // is given the address of the pointer, whereas the plain free below leaves the old address
  // behind, so the file name has to be set to null by hand.
  kova_vect_free(&o->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT);
  free(file->Vvalue.V_FILENAME);
  file->Vvalue.V_FILENAME = nullptr;
  ASSERT_EQ(o->Init(o, &COPULA_model), 0);
  ASSERT_NE(o->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(o->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT->size, 5);
  ASSERT_NE(file->Vvalue.V_FILENAME, nullptr);
  // The maturity of 7.0 shows that only the missing pieces were rebuilt. A full reset would have
  // brought the default back.
  EXPECT_EQ(o->OptionParams[STDNDC_MATURITY].Vvalue.V_DOUBLE, 7.0);
  // The hedging variant rebuilds its tranches too.
  Option *h = &STDNDc_CDO_HEDGING;
  ASSERT_EQ(h->Init(h, &COPULA_model), 0);
  kova_vect_free(&h->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT);
  ASSERT_EQ(h->Init(h, &COPULA_model), 0);
  ASSERT_NE(h->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT, nullptr);
  // Index 4 is the last of the five tranche bounds, so the rebuilt vector has to reach its end
  // with the right contents.
  EXPECT_EQ(h->OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT->array[4], 1.0);
  // Initialising again without a free does not leak the file name.
  o->init = 0;
  ASSERT_EQ(o->Init(o, &COPULA_model), 0);
}

TEST_F(Lifecycle, InsuranceVectorsAndMortalityFiles) {
  Option *else_ = &STDa_EquityLinkedSurrenderEndowment;
  ASSERT_EQ(init_option(else_), 0);
  ASSERT_NE(else_->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, nullptr);
  EXPECT_EQ(std::string(else_->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME),
            data_dir() + "/Mortality.dat");
  free_quorvel_option(else_);
  // The pointer has to be null after the free, since a stale address would look like a name still
  // held when the option is initialised again.
  EXPECT_EQ(else_->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, nullptr);
  ASSERT_EQ(init_option(else_), 0);
  ASSERT_NE(else_->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, nullptr);

  // A mortality file that does not exist makes the option check fail.
  Option *glwb = &STDa_GLWB;
  ASSERT_EQ(init_option(glwb), 0);
  EXPECT_EQ(option_check(glwb), 0);
  // The name is written into the buffer the option already owns, so that buffer must be at least
  // QUORVEL_PATH_SIZE bytes long.
  snprintf(glwb->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, QUORVEL_PATH_SIZE,
           "%s/no_such_table.dat", data_dir().c_str());
  // Exactly one failure is expected: the other parameters still hold values that passed the check
  // just above.
  EXPECT_EQ(option_check(glwb), 1);
  // Initialising again without a free rebuilds vectors and name, leak-free.
  glwb->init = 0;
  ASSERT_EQ(init_option(glwb), 0);
  EXPECT_EQ(std::string(glwb->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME),
            data_dir() + "/mortalityDAV2004R.dat");
  EXPECT_EQ(option_check(glwb), 0);
  Option *gmwb = &STDa_GMWB;
  ASSERT_EQ(init_option(gmwb), 0);
  gmwb->init = 0;
  ASSERT_EQ(init_option(gmwb), 0);
  EXPECT_EQ(gmwb->OptionParams[STDA_SURRENDER_TIMES].Vvalue.V_VECT->array[6], 100.0);
  // This option is initialised without a mortality file, and the null name is its normal state
  // even after two initialisations.
  EXPECT_EQ(gmwb->OptionParams[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, nullptr);
}

TEST_F(Lifecycle, YearOnYearSwapFirstResetFollowsOptionMaturity) {
  Option *o = &STDf_YearOnYearInflationIndexedSwap;
  ASSERT_EQ(init_option(o), 0);
  // The first reset lies half a year after the option maturity, so a maturity of 0 gives 0.5 and
  // the maturity of 1.0 set below gives 1.5.
  EXPECT_EQ(o->OptionParams[STDF_FIRST_RESET_DATE].Vvalue.V_DOUBLE, 0.5);
  free_quorvel_option(o);
  // The edit is made between the free and the next initialisation because the reset date is worked
  // out while initialising.
  o->OptionParams[STDF_OPTION_MATURITY].Vvalue.V_DOUBLE = 1.0;  // held by the record, never reset
  ASSERT_EQ(init_option(o), 0);
  EXPECT_EQ(o->OptionParams[STDF_FIRST_RESET_DATE].Vvalue.V_DOUBLE, 1.5);
  // The option is a global record and a free does not reset this field, so it is put back by hand.
  // Otherwise later tests in the same process would start from 1.0.
  o->OptionParams[STDF_OPTION_MATURITY].Vvalue.V_DOUBLE = 0.0;
}

// ---- Model records.

TEST_F(Lifecycle, BasketModelSizeSetterRefillsItsVectors) {
  Model *m = &BSND_model;
  ASSERT_EQ(m->Init(m), 0);
  EXPECT_STREQ(m->ID, "BSND");
  EXPECT_STREQ(m->Name, "BlackScholesndim");
  ASSERT_EQ(m->nvar, 7);
  VAR &size = m->ModelParams[BSND_SIZE];
  EXPECT_STREQ(size.Vname, "Model Size");
  EXPECT_EQ(size.Vtype, QUORVEL_POSINTTYPE);
  EXPECT_EQ(size.Vvalue.V_INT, 3);
  // A reference to the pointer itself, not a copy of it. The setter may replace the vector, and
  // the name spot then still refers to the current one.
  KovaVect *&spot = m->ModelParams[BSND_SPOT].Vvalue.V_VECT;
  EXPECT_EQ(spot->size, 3);
  // This edit is meant to be lost: the setter refills the vector, and the first spot must read 100
  // again and not 90.
  spot->array[0] = 90.0;
  size.Vvalue.V_INT = 5;
  size.Vsetter(m->ModelParams);
  for (const char *name : {"Spot", "Volatility", "Annual Dividend Rate"})
    ASSERT_EQ(par_value<KovaVect *>(*m, name)->size, 5) << name;
  EXPECT_EQ(spot->array[0], 100.0);
  // Index 4 exists only after the growth from 3 to 5, so this shows that the new places are filled
  // and not merely allocated.
  EXPECT_EQ(m->ModelParams[BSND_VOLATILITY].Vvalue.V_VECT->array[4], 0.2);
  EXPECT_EQ(m->ModelParams[BSND_DIVIDEND].Vvalue.V_VECT->array[4], 0.0);
  EXPECT_EQ(m->ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE, 5.0);
  // The model behaves like the options here: initialising again while the flag is set keeps the
  // size of 5.
  ASSERT_EQ(m->Init(m), 0);
  EXPECT_EQ(size.Vvalue.V_INT, 5);
  EXPECT_EQ(m->nvar, 7);

  Model *d = &BSND_DEFAULT_model;
  ASSERT_EQ(d->Init(d), 0);
  ASSERT_EQ(d->nvar, 9);
  EXPECT_STREQ(d->ModelParams[BSND_DEFAULT_INTENSITY].Vname, "Default Intensity");
  EXPECT_EQ(d->ModelParams[BSND_DEFAULT_RECOVERY].Vvalue.V_DOUBLE, 0.4);
  d->ModelParams[BSND_DEFAULT_SIZE].Vvalue.V_INT = 2;
  // The opposite direction from the test above, as this model shrinks to 2.
  d->ModelParams[BSND_DEFAULT_SIZE].Vsetter(d->ModelParams);
  EXPECT_EQ(d->ModelParams[BSND_DEFAULT_VOLATILITY].Vvalue.V_VECT->size, 2);
}

TEST_F(Lifecycle, CreditModelRecords) {
  struct Case {
    Model *m;
    const char *id, *name;
    int nvar;
    const char *size;  // the label of the number of names, the first parameter
    int companies;
  };
  const char *kCompanies = "Number of Companies";
  const Case cases[] = {
      {&COPULA_model, "COPULA", "Copula", 5, kCompanies, 100},
      {&DYNAMIC_model, "DYNAMIC", "Dynamic", 3, kCompanies, 125},
      {&HAWKES_INTENSITY_model, "HAWKES_INTENSITY", "Hawkes_Intensity", 6, kCompanies, 125},
      {&SLI_model, "SLI", "sli", 8, kCompanies, 125},
      {&MRC30D_model, "MRC30D", "mrc30d", 11, "Size", 30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(c.m->Init(c.m), 0);
    EXPECT_STREQ(c.m->ID, c.id);
    EXPECT_STREQ(c.m->Name, c.name);
    EXPECT_EQ(c.m->nvar, c.nvar);
    // An empty list has no front element, so this has to stop the test before the next line reads
    // one.
    ASSERT_FALSE(par_entries(*c.m).empty());
    EXPECT_STREQ(par_entries(*c.m).front().Vname, c.size);
    EXPECT_EQ(par_of(*c.m, c.size).Vtype, QUORVEL_POSINTTYPE);
    EXPECT_EQ(par_value<int>(*c.m, c.size), c.companies);
    EXPECT_EQ(par_entries(*c.m).size(), static_cast<size_t>(c.nvar));  // every entry labelled
    free_quorvel_model(c.m);
    // Each model is initialised again after its free, which tests the cycle and also leaves the
    // models ready for the checks after the loop.
    ASSERT_EQ(c.m->Init(c.m), 0);
  }
  // The copula enumerations and their member parameters.
  VAR *p = COPULA_model.ModelParams;
  // The second argument is the key of the enumeration member whose attached parameter is wanted.
  VAR *nig = lookup_quorvel_enum_par(&p[COPULA_COPULA], 3);
  ASSERT_NE(nig, nullptr);
  ASSERT_NE(nig->Vvalue.V_VECT, nullptr);
  EXPECT_EQ(nig->Vvalue.V_VECT->size, 3);
  EXPECT_EQ(nig->Vvalue.V_VECT->array[1], 1.2558);
  VAR *intensity_file = lookup_quorvel_enum_par(&p[COPULA_INTENSITY_TYPE], 0);
  ASSERT_NE(intensity_file, nullptr);
  EXPECT_EQ(std::string(intensity_file->Vvalue.V_FILENAME), data_dir() + "/cdo_intensity.dat");
  // The intensity can be a file or a single number. The constant 0.01 matches the mean that the
  // data file test expects of cdo_intensity.dat.
  EXPECT_EQ(lookup_quorvel_enum_par(&p[COPULA_INTENSITY_TYPE], 1)->Vvalue.V_DOUBLE, 0.01);
  VAR *uniform = lookup_quorvel_enum_par(&p[COPULA_RECOVERY_TYPE], 2);
  ASSERT_NE(uniform->Vvalue.V_VECT, nullptr);
  EXPECT_EQ(uniform->Vvalue.V_VECT->array[0], 0.3);
  EXPECT_EQ(uniform->Vvalue.V_VECT->array[1], 0.5);
  EXPECT_EQ(std::string(MRC30D_model.ModelParams[MRC30D_LOCAL_VOLATILITIES].Vvalue.V_FILENAME),
            data_dir() + "/LocalVolatilities.dat");
  for (const char *file :
       {"InitialStocksWeights", "LocalVolatilities", "Basket_Correlation", "BasketLocalVolatility"})
    EXPECT_EQ(ChkVar1(nullptr, &par_of(MRC30D_model, file), 1), 0) << file;
  EXPECT_EQ(ChkVar1(nullptr, intensity_file, 1), 0);
}

// ---- Data files: every number read in order, with the count and range the
// methods need.

std::vector<double> read_numbers(const std::string &name, bool *clean) {
  // The path comes from the source tree directly and not from the framework's data directory
  // setting, because the data file tests run without the fixture that fills it in.
  std::ifstream in(data_dir() + "/" + name);
  std::vector<double> v;
  *clean = in.good();
  std::string tok;
  while (in >> tok) {
    char *end = nullptr;
    double x = strtod(tok.c_str(), &end);
    // The whole token must be a finite number: "1.5x" leaves the end pointer on the x, and "nan"
    // or "inf" parse but are not finite. The result is still stored, so the count of values
    // matches the count of tokens.
    if (end == tok.c_str() || *end != '\0' || !std::isfinite(x)) *clean = false;
    v.push_back(x);
  }
  return v;
}

TEST(DataFiles, EveryDefaultDataFileParses) {
  bool clean = false;
  std::vector<double> l = read_numbers("Mortality.dat", &clean);
  EXPECT_TRUE(clean);
  ASSERT_EQ(l.size(), 120u);
  EXPECT_EQ(l[0], 100000.0);
  for (size_t x = 1; x < l.size(); x++) {
    EXPECT_GT(l[x], 0.0) << x;
    // The values must fall strictly, so two equal neighbours fail. Together with the test above
    // this keeps each value between 0 and the first.
    EXPECT_LT(l[x], l[x - 1]) << x;
  }
  std::vector<double> q = read_numbers("mortalityDAV2004R.dat", &clean);
  EXPECT_TRUE(clean);
  ASSERT_GE(q.size(), 61u);
  for (size_t t = 0; t < q.size(); t++) {
    EXPECT_GT(q[t], 0.0);
    EXPECT_LE(q[t], 1.0);
    if (t > 0) {
      // Equal neighbours are allowed here, unlike in the first table, but a decrease is not.
      EXPECT_GE(q[t], q[t - 1]);
    }
  }
  std::vector<double> nominal = read_numbers("cdo_nominal.dat", &clean);
  EXPECT_TRUE(clean);
  ASSERT_EQ(nominal.size(), 100u);  // the default copula pool
  // The nominals are shares of the whole, so the hundred values add up to 1 within rounding of the
  // printed digits.
  EXPECT_NEAR(std::accumulate(nominal.begin(), nominal.end(), 0.0), 1.0, 1e-8);
  for (double x : nominal) EXPECT_GT(x, 0.0);
  std::vector<double> intensity = read_numbers("cdo_intensity.dat", &clean);
  EXPECT_TRUE(clean);
  ASSERT_EQ(intensity.size(), 100u);
  EXPECT_NEAR(std::accumulate(intensity.begin(), intensity.end(), 0.0) / 100.0, 0.01, 1e-9);
}

// The four matrices of the thirty-stock basket model: row and column counts
// the model reads, a symmetric correlation matrix in percent.
std::vector<std::vector<double>> read_rows(const std::string &name) {
  std::ifstream in(data_dir() + "/" + name);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream items(line);
    std::vector<double> row;
    double x;
    while (items >> x) row.push_back(x);
    // Extraction stops at the end of the line or at the first text that is not a number, and only
    // the first case sets eof. A line such as "1 2 x" is reported, while a blank line passes and
    // gives an empty row.
    EXPECT_TRUE(items.eof()) << name << ": " << line;
    rows.push_back(row);
  }
  return rows;
}

TEST(DataFiles, BasketModelMatrices) {
  auto w = read_rows("InitialStocksWeights.dat");
  ASSERT_GE(w.size(), 30u);
  double sum = 0.0;
  // The bounds-checked access makes an empty row throw and fail the test instead of reading past
  // it. The sum runs over all the rows read.
  for (const auto &row : w) sum += row.at(0);
  EXPECT_NEAR(sum, 1.0, 1e-8);
  auto lv = read_rows("LocalVolatilities.dat");
  // The file is read as thirty blocks of 16 rows. The last block starts at row 16 * 29 = 464 and
  // its last row used is 464 + 14 = 478, so 479 rows are enough.
  ASSERT_GE(lv.size(), 16u * 29 + 15);
  for (const auto &row : lv) ASSERT_GE(row.size(), 12u);
  for (int k = 0; k < 30; k++) {
    const auto &head = lv[16 * k];
    EXPECT_GT(head[0], 0.0);
    // Starts at 2 because column 0 of the head row is a separate positive value. The increasing
    // grid fills columns 1 to 11.
    for (int j = 2; j <= 11; j++) EXPECT_GT(head[j], head[j - 1]);
    for (int l = 1; l <= 14; l++)
      for (int j = 1; j <= 11; j++) EXPECT_GT(lv[16 * k + l][j], 0.0);
  }
  auto c = read_rows("Basket_Correlation.dat");
  ASSERT_GE(c.size(), 30u);
  for (int i = 0; i < 30; i++) {
    ASSERT_GE(c[i].size(), 30u);
    // The diagonal is compared exactly, as 100 percent is written out in the file and not
    // computed.
    EXPECT_EQ(c[i][i], 100.0);
    for (int j = 0; j < 30; j++) {
      EXPECT_EQ(c[i][j], c[j][i]);
      EXPECT_LE(std::fabs(c[i][j]), 100.0);
    }
  }
  auto grid = read_rows("BasketLocalVolatility.dat");
  ASSERT_GE(grid.size(), 2u);
  // All rows must be as long as the first, which makes the grid rectangular without fixing its
  // width here.
  for (const auto &row : grid) EXPECT_EQ(row.size(), grid[0].size());
}

}  // namespace
