// The STDt family table in menu order.
#include "STDt/STDt.h"

Option *STDt_family[] = {&STDt_OptimalExecution, nullptr};
