// The pricing record UVM1D_PAD: its method table and compatibility check.
#include "mod/UVM1D/UVM1D_PAD/uvm1d_pad.h"

int UVM1D_PAD_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *UVM1D_PAD_methods[] = {&UVM1D_PAD_FD_UVM, nullptr};

DynamicTest *UVM1D_PAD_tests[] = {nullptr};

Pricing UVM1D_PAD_pricing = {"UVM1D_PAD", UVM1D_PAD_methods, UVM1D_PAD_tests, UVM1D_PAD_ChkMix};
