// The STDc family table in menu order.
#include "opt/STDc/STDc.h"

Option *STDc_family[] = {&STDc_CreditDefaultSwap, nullptr};
