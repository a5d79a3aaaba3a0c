// The STDg family table in menu order.
#include "opt/STDg/STDg.h"

Option *STDg_family[] = {&STDg_CallFuture, &STDg_PutFuture, &STDg_Swing, nullptr};
