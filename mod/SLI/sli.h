// Credit-portfolio model whose default intensity follows a jumping factor.
#ifndef QUORVEL_MOD_SLI_H
#define QUORVEL_MOD_SLI_H

#include "common/catalogue.h"

extern Model SLI_model;
int SLI_Init(Model *m);

#endif
