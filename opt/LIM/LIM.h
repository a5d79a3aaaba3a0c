// Single-barrier option family LIM: continuously monitored knock-in and knock-out calls and puts, European, American and Parisian.
#ifndef QUORVEL_OPT_LIM_H
#define QUORVEL_OPT_LIM_H

#include "common/catalogue.h"

// Gives the rest of the program external names for the single-barrier options and for the table
// that lists them. The objects are not const, so what one user changes in an option is seen by the
// others.
extern Option LIM_CallDownOutEuro;
extern Option LIM_PutDownOutEuro;
extern Option LIM_CallUpOutEuro;
extern Option LIM_PutUpOutEuro;
// The European knock-ins put both calls before both puts, while the American ones pair call and
// put by direction. LIM_family keeps the same order.
extern Option LIM_CallDownInEuro;
extern Option LIM_CallUpInEuro;
extern Option LIM_PutDownInEuro;
extern Option LIM_PutUpInEuro;
extern Option LIM_CallDownOutAmer;
extern Option LIM_PutDownOutAmer;
extern Option LIM_CallUpOutAmer;
extern Option LIM_PutUpOutAmer;
extern Option LIM_CallDownInAmer;
extern Option LIM_PutDownInAmer;
extern Option LIM_CallUpInAmer;
extern Option LIM_PutUpInAmer;
extern Option LIM_ParisianCallDownOutEuro;
extern Option LIM_ParisianCallDownInEuro;
extern Option LIM_ParisianPutDownOutEuro;
extern Option LIM_ParisianPutDownInEuro;
extern Option LIM_ParisianCallUpOutEuro;
extern Option LIM_ParisianCallUpInEuro;
extern Option LIM_ParisianPutUpOutEuro;
extern Option LIM_ParisianPutUpInEuro;

// Menu order, null-terminated.
extern Option *LIM_family[];

#endif
