// Callable-bond family CALLABLE: bonds with increasingly path-dependent call rules.
#ifndef QUORVEL_OPT_CALLABLE_H
#define QUORVEL_OPT_CALLABLE_H

#include "common/catalogue.h"

extern Option CALLABLE_NoCall;
extern Option CALLABLE_StdCall;
extern Option CALLABLE_PathDepCall;
extern Option CALLABLE_HighlyPathDepCall;
extern Option CALLABLE_IntermittentCall;

// Menu order, null-terminated.
extern Option *CALLABLE_family[];

#endif
