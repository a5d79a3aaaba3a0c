// Credit portfolio whose default intensity is a self-exciting process.
#ifndef QUORVEL_MOD_HAWKES_INTENSITY_H
#define QUORVEL_MOD_HAWKES_INTENSITY_H

#include "common/catalogue.h"

extern Model HAWKES_INTENSITY_model;
int HAWKES_INTENSITY_Init(Model *m);

#endif
