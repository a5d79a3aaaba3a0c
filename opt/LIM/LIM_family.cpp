// The LIM family table in menu order.
#include "opt/LIM/LIM.h"

// Lists 24 option addresses and a closing null, which marks the end for readers because the header
// gives no array size. Only addresses are stored, so no option has to be initialised first.
Option *LIM_family[] = {&LIM_CallDownOutEuro, &LIM_PutDownOutEuro, &LIM_CallUpOutEuro, &LIM_PutUpOutEuro, &LIM_CallDownInEuro, &LIM_CallUpInEuro, &LIM_PutDownInEuro, &LIM_PutUpInEuro, &LIM_CallDownOutAmer, &LIM_PutDownOutAmer, &LIM_CallUpOutAmer, &LIM_PutUpOutAmer, &LIM_CallDownInAmer, &LIM_PutDownInAmer, &LIM_CallUpInAmer, &LIM_PutUpInAmer, &LIM_ParisianCallDownOutEuro, &LIM_ParisianCallDownInEuro, &LIM_ParisianPutDownOutEuro, &LIM_ParisianPutDownInEuro, &LIM_ParisianCallUpOutEuro, &LIM_ParisianCallUpInEuro, &LIM_ParisianPutUpOutEuro, &LIM_ParisianPutUpInEuro, nullptr};
