// The STDt family table in menu order.
#include "opt/STDt/STDt.h"

Option *STDt_family[] = {&STDt_OptimalExecution, nullptr};
