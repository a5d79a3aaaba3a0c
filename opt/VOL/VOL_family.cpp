// The VOL family table in menu order.
#include "opt/VOL/VOL.h"

Option *VOL_family[] = {&VOL_CallRealVarEuro, &VOL_PutRealVarEuro, &VOL_CallVixEuro, &VOL_PutVixEuro, &VOL_VarianceSwap, &VOL_CorrelationSwap, &VOL_CallVolatilityEuro, &VOL_PutVolatilityEuro, &VOL_VolatilitySwap, &VOL_Timer, &VOL_VolatilityIndex, nullptr};
