// The EXOi family table in menu order.
#include "opt/EXOi/EXOi.h"

Option *EXOi_family[] = {&EXOi_CallableCappedFloater, &EXOi_CallableInverseFloater, &EXOi_CallableRangeAccrual, &EXOi_CallableCMSSpread, nullptr};
