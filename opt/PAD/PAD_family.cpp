// The PAD family table in menu order.
#include "opt/PAD/PAD.h"

// Holds the addresses of 23 options followed by null, and a loop over the family must stop at that
// null. A new option needs an entry before it as well as a declaration in the header; the position
// decides where it appears in the menu.
Option *PAD_family[] = {&PAD_LookBackCallFloatingEuro, &PAD_LookBackPutFloatingEuro, &PAD_LookBackPutFixedEuro, &PAD_LookBackCallFixedEuro, &PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro, &PAD_AsianCallFloatingEuro, &PAD_AsianPutFloatingEuro, &PAD_LookBackCallFloatingAmer, &PAD_LookBackPutFloatingAmer, &PAD_LookBackPutFixedAmer, &PAD_LookBackCallFixedAmer, &PAD_AsianCallFixedAmer, &PAD_AsianPutFixedAmer, &PAD_AsianCallFloatingAmer, &PAD_AsianPutFloatingAmer, &PAD_Cliquet, &PAD_MovingAverageCallFixedAmer, &PAD_MovingAveragePutFixedAmer, &PAD_MovingAverageCallFloatingAmer, &PAD_MovingAveragePutFloatingAmer, &PAD_AsianCallFixedEuroI, &PAD_AsianPutFixedEuroI, nullptr};
