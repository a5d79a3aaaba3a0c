// The STDa family table in menu order.
#include "opt/STDa/STDa.h"

Option *STDa_family[] = {&STDa_EquityLinkedSurrenderEndowment, &STDa_Gap, &STDa_GLWB, &STDa_GMWB, &STDa_iCPPI, &STDa_GMMB, &STDa_GMDB, &STDa_GMIB, nullptr};
