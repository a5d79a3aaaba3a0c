# Action t from batch files: every hedging test of the Black-Scholes
# standard options runs with a method that offers it, writes its P&L
# statistics and one table row per date into the results file, and a test
# the method does not offer is refused.
. "$2/common.inc"
head='pro e\nact t\nmod BS1D\nopt CallEuro\nm Payoff Strike 100\n'
# run_test METHOD-LINES TEST ROWS COLUMNS
run_test() {
  printf "$head%b%s\n" "$1" "$2" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$2: status $status"; }
  for s in Mean Var Min Max; do expect_in quorvel.out "#${s}_P&l: "; done
  rows=$(grep -cE '^[0-9-]' quorvel.out)
  [ "$rows" -eq "$3" ] || fail "$2: $rows table rows, expected $3"
  cols=$(grep -E '^[0-9-]' quorvel.out | head -1 | wc -w)
  [ "$cols" -eq "$4" ] || fail "$2: $cols columns, expected $4"
  # Min <= Mean <= Max
  awk -F': ' '/^#Mean_P&l/{m=$2} /^#Min_P&l/{lo=$2} /^#Max_P&l/{hi=$2}
    END{exit !(lo<=m && m<=hi)}' quorvel.out || fail "$2: statistics out of order"
  [ -s gnutofile.plt ] || fail "$2: no plot script"
}
# Generic: Time, three stock and three P&L copies, two marker points.
run_test 'CF_Call\n' bs1d_std_test 251 11
expect_in quorvel.out "#exerciseTime: 1.000000"
run_test 'CF_Call\n' bs1d_std_test1 251 16
expect_in quorvel.out "#Mean of Number hedging: "
run_test 'CF_Call\n' bs1d_std_test2 251 16
run_test 'CF_Call\n' bs1d_std_test3 201 16
expect_in quorvel.out "#Median_P&l: "
run_test 'TR_Patry\nm StepNumber 20\nm HedgeNumber 4\nm HedgeSampling 20\n' bs1d_std_testpatry 21 16
run_test 'TR_Patry1\n' bs1d_std_testpatry1 101 16
# An American put hedged with a tree, exercised at maturity by default.
run_batch amer.in 'pro e\nact t\nmod BS1D\nopt PutAmer\nm Payoff Strike 100\nTR_CoxRossRubinstein\nm StepNumber 30\nbs1d_std_test\n' '-eq 0' "American put"
expect_in quorvel.out "#exerciseTime: 1.000000"
# The Patry tests are not offered with other methods, nor the others with them.
printf "${head}CF_Call\nbs1d_std_testpatry\n" > notoffered.in
run_cli out.txt '' notoffered.in
[ $status -ne 0 ] || fail "bs1d_std_testpatry ran with CF_Call"
expect_in out.txt "No tests found"
printf "${head}TR_Patry\nbs1d_std_test3\n" > notoffered2.in
run_cli out.txt '' notoffered2.in
[ $status -ne 0 ] || fail "bs1d_std_test3 ran with TR_Patry"
exit 0
