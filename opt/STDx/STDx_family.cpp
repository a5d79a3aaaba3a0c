// The STDx family table in menu order.
#include "opt/STDx/STDx.h"

Option *STDx_family[] = {&STDx_CallFX, nullptr};
