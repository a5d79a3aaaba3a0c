// The STDx family table in menu order.
#include "STDx/STDx.h"

Option *STDx_family[] = {&STDx_CallFX, nullptr};
