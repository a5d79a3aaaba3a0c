// The DOUBLIM family table in menu order.
#include "opt/DOUBLIM/DOUBLIM.h"

// Lists the double-barrier options as pointers in menu order. The closing nullptr marks the end,
// so a new option goes before it.
Option *DOUBLIM_family[] = {&DOUBLIM_DoubleCallOutEuro, &DOUBLIM_DoublePutOutEuro, &DOUBLIM_DoubleCallInEuro, &DOUBLIM_DoublePutInEuro, &DOUBLIM_DoubleCallOutAmer, &DOUBLIM_DoublePutOutAmer, &DOUBLIM_DoubleCallInAmer, &DOUBLIM_DoublePutInAmer, &DOUBLIM_ParisianDoubleCallOutEuro, &DOUBLIM_ParisianDoubleCallInEuro, &DOUBLIM_TwoDoubleStepPutOutEuro, &DOUBLIM_TwoDoubleStepPutOutAmer, nullptr};
