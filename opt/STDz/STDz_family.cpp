// The STDz family table in menu order.
#include "opt/STDz/STDz.h"

Option *STDz_family[] = {&STDz_GMDB_RISK, &STDz_GMMB_RISK, nullptr};
