// The STDc family table in menu order.
#include "STDc/STDc.h"

Option *STDc_family[] = {&STDc_CreditDefaultSwap, nullptr};
