// The LIMDISC family table in menu order.
#include "opt/LIMDISC/LIMDISC.h"

Option *LIMDISC_family[] = {&LIMDISC_CallDownOutDiscEuro, nullptr};
