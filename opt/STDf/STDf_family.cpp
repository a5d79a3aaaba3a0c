// The STDf family table in menu order.
#include "opt/STDf/STDf.h"

Option *STDf_family[] = {&STDf_InflationIndexedCap, &STDf_InflationIndexedCaplet, &STDf_YearOnYearInflationIndexedSwap, nullptr};
