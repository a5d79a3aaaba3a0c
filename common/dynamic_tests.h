// Record names of the dynamic hedging tests that the pricings list in their
// Test tables. The records belong to their models' sources; a pricing adds
// its tests to its table when they are built. Their Name fields:
//   BS1D_STD_test "bs1d_std_test", BS1D_STD_testpatry "bs1d_std_testpatry",
//   BS1D_STD_testpatry1 "bs1d_std_testpatry1", BS1D_STD_test1 "bs1d_std_test1",
//   BS1D_STD_test2 "bs1d_std_test2", BS1D_STD_test3 "bs1d_std_test3",
//   BS1D_LIM_test "bs1d_lim_test", BS1D_LIMDISC_test "Bs1dLimDyn" (no trailing
//   new line, so that batch files can name it), BS1D_PAD_test "bs1d_pad_test", BS1D_DOUBLIM_test
//   "bs1d_doublim_test", BS2D_STD2D_test "bs2d_std2d_test".
// Test order in BS1D_STD_tests: test, testpatry, testpatry1, test1, test2, test3.
#ifndef QUORVEL_COMMON_DYNAMIC_TESTS_H
#define QUORVEL_COMMON_DYNAMIC_TESTS_H

#include "common/catalogue.h"

extern DynamicTest BS1D_STD_test;
extern DynamicTest BS1D_STD_testpatry;
extern DynamicTest BS1D_STD_testpatry1;
extern DynamicTest BS1D_STD_test1;
extern DynamicTest BS1D_STD_test2;
extern DynamicTest BS1D_STD_test3;
extern DynamicTest BS1D_LIM_test;
extern DynamicTest BS1D_LIMDISC_test;
extern DynamicTest BS1D_PAD_test;
extern DynamicTest BS1D_DOUBLIM_test;
extern DynamicTest BS2D_STD2D_test;

#endif
