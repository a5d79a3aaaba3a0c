// The STDr family table in menu order.
#include "opt/STDr/STDr.h"

Option *STDr_family[] = {&STDr_VaRisk, &STDr_CreditVaRisk, &STDr_CVA, &STDr_CVA_CallEuro, &STDr_CVA_PutEuro, &STDr_CVA_CallAmer, &STDr_CVA_PutAmer, nullptr};
