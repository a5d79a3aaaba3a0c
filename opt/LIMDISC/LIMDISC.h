// Discretely monitored barrier family LIMDISC: one down-and-out European call.
#ifndef QUORVEL_OPT_LIMDISC_H
#define QUORVEL_OPT_LIMDISC_H

#include "common/catalogue.h"

extern Option LIMDISC_CallDownOutDiscEuro;

// Menu order, null-terminated.
extern Option *LIMDISC_family[];

#endif
