// The STDNDc family table in menu order.
#include "opt/STDNDc/STDNDc.h"

Option *STDNDc_family[] = {&STDNDc_CDO, &STDNDc_CDO_HEDGING, nullptr};
