// The pricing record UVM1D_STD: its method table and compatibility check.
#include "mod/UVM1D/UVM1D_STD/uvm1d_std.h"

int UVM1D_STD_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *UVM1D_STD_methods[] = {&UVM1D_STD_AP_UVMFOURIERCOSINE, nullptr};

DynamicTest *UVM1D_STD_tests[] = {nullptr};

Pricing UVM1D_STD_pricing = {"UVM1D_STD", UVM1D_STD_methods, UVM1D_STD_tests, UVM1D_STD_ChkMix};
