// FX option family STDx: one FX call.
#ifndef QUORVEL_OPT_STDX_H
#define QUORVEL_OPT_STDX_H

#include "common/catalogue.h"

extern Option STDx_CallFX;

// Menu order, null-terminated.
extern Option *STDx_family[];

#endif
