// The STD2Dg family table in menu order.
#include "opt/STD2Dg/STD2Dg.h"

Option *STD2Dg_family[] = {&STD2Dg_CallSpread2dEuro, &STD2Dg_PutSpread2dEuro, nullptr};
