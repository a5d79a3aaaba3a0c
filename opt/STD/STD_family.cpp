// The STD family table in menu order.
#include "opt/STD/STD.h"

Option *STD_family[] = {&STD_CallEuro,      &STD_PutEuro, &STD_CallSpreadEuro, &STD_DigitEuro,
                        &STD_CallAmer,      &STD_PutAmer, &STD_CallSpreadAmer, &STD_DigitAmer,
                        &STD_ButterflyEuro, nullptr};
