// The CALLABLE family table in menu order.
#include "opt/CALLABLE/CALLABLE.h"

Option *CALLABLE_family[] = {&CALLABLE_NoCall, &CALLABLE_StdCall, &CALLABLE_PathDepCall, &CALLABLE_HighlyPathDepCall, &CALLABLE_IntermittentCall, nullptr};
