# Dynamic hedging tests (action t) from batch files: one method of each of
# the single-barrier, double-barrier, discrete-barrier and path-dependent
# families, with the tests' default parameters.
. "$2/common.inc"
run_test() {  # option, method, test name, expected series rows (0: none)
  printf 'pro e\nact t\nmod BS1D\nopt %s\n%s\n%s\n' "$1" "$2" "$3" > "$1.in"
  rm -f quorvel.out
  run_cli "$1.txt" '' "$1.in"
  [ $status -eq 0 ] || { cat "$1.txt"; fail "$1 with $2: status $status"; }
  expect_in quorvel.out "#Mean_P&l: "
  expect_in quorvel.out "#Var_P&l: "
  rows=$(grep -cE '^[0-9-]' quorvel.out)
  [ "$rows" -eq "$4" ] || fail "$1: $rows series rows, $4 expected"
  # Every printed number is finite.
  ! grep -qiE 'nan|inf' quorvel.out || fail "$1: a result is not finite"
}
run_test CallDownOutEuro CF_CallDownOut bs1d_lim_test 251
expect_in quorvel.out "#Number_P&l_Breached: "
expect_in quorvel.out "#exerciseTime: 1.000000"
run_test DoubleCallOutEuro CF_CallOut_KunitomoIkeda bs1d_doublim_test 251
run_test CallDownOutDiscEuro AP_BroadieGlassermanKou Bs1dLimDyn 0
expect_in quorvel.out "#Number_P&l_Breached: "
run_test LookBackCallFloatingEuro CF_Floating_CallLookBack bs1d_pad_test 251
expect_in quorvel.out "#exerciseTime: 1.000000"
