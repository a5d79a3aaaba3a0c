// The pricing record DYNAMIC_STDNDc, its method table and the option check
// of its homogeneous-pool methods.
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"

#include <cstdio>
#include <cstring>

#include "opt/STDNDc/STDNDc.h"

int DYNAMIC_STDNDc_ChkMix(Option *, Model *) { return 0; }

int DYNAMIC_STDNDc_homogeneous_cdo(Option *opt) {
  if (opt == nullptr || opt->Name == nullptr || std::strcmp(opt->Name, "CDO") != 0) return 1;
  if (opt->OptionParams[STDNDC_NOMINALS].Vvalue.V_INT == STDNDC_HOMOGENEOUS) return 0;
  std::fputs("Only homogeneous nominals are accepted\n", stdout);
  std::fflush(stdout);
  return 1;
}

PricingMethod *DYNAMIC_STDNDc_methods[] = {&DYNAMIC_STDNDc_Herbertsson, nullptr};

DynamicTest *DYNAMIC_STDNDc_tests[] = {nullptr};

Pricing DYNAMIC_STDNDc_pricing = {"DYNAMIC_STDNDc", DYNAMIC_STDNDc_methods, DYNAMIC_STDNDc_tests,
                                  DYNAMIC_STDNDc_ChkMix};
