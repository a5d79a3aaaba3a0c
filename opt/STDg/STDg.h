// Energy option family STDg: options on futures and a swing option.
#ifndef QUORVEL_OPT_STDG_H
#define QUORVEL_OPT_STDG_H

#include "common/catalogue.h"

extern Option STDg_CallFuture;
extern Option STDg_PutFuture;
extern Option STDg_Swing;

// Menu order, null-terminated.
extern Option *STDg_family[];

#endif
