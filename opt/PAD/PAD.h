// Path-dependent option family PAD: lookback, Asian, moving-average and cliquet options on one asset.
#ifndef QUORVEL_OPT_PAD_H
#define QUORVEL_OPT_PAD_H

#include "common/catalogue.h"

// Makes the path-dependent options and their table available to other code, in the same order as
// PAD_family. Each is one shared, modifiable object, so identity can be tested by address, as
// PAD_price_bounds does for the cliquet.
extern Option PAD_LookBackCallFloatingEuro;
extern Option PAD_LookBackPutFloatingEuro;
extern Option PAD_LookBackPutFixedEuro;
extern Option PAD_LookBackCallFixedEuro;
extern Option PAD_AsianCallFixedEuro;
extern Option PAD_AsianPutFixedEuro;
extern Option PAD_AsianCallFloatingEuro;
extern Option PAD_AsianPutFloatingEuro;
extern Option PAD_LookBackCallFloatingAmer;
extern Option PAD_LookBackPutFloatingAmer;
extern Option PAD_LookBackPutFixedAmer;
extern Option PAD_LookBackCallFixedAmer;
extern Option PAD_AsianCallFixedAmer;
extern Option PAD_AsianPutFixedAmer;
extern Option PAD_AsianCallFloatingAmer;
extern Option PAD_AsianPutFloatingAmer;
// The cliquet sits between the Asian and moving-average groups but stores its maturity as an
// integer, so code that loops over the family cannot treat every maturity alike.
extern Option PAD_Cliquet;
extern Option PAD_MovingAverageCallFixedAmer;
extern Option PAD_MovingAveragePutFixedAmer;
extern Option PAD_MovingAverageCallFloatingAmer;
extern Option PAD_MovingAveragePutFloatingAmer;
extern Option PAD_AsianCallFixedEuroI;
extern Option PAD_AsianPutFixedEuroI;

// Menu order, null-terminated.
extern Option *PAD_family[];

#endif
