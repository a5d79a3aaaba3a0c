# The two-asset hedging test (action t) from a batch file, with the closed
# form of the call on the maximum and the test's default parameters.
. "$2/common.inc"
printf 'pro e\nact t\nmod BS2D\nopt CallMaximumEuro\nCF_CallMax\nbs2d_std2d_test\n' > hedge.in
rm -f quorvel.out
run_cli hedge.txt '' hedge.in
[ $status -eq 0 ] || { cat hedge.txt; fail "status $status"; }
expect_in quorvel.out "#Mean_P&l: "
expect_in quorvel.out "#Var_P&l: "
expect_in quorvel.out "#exerciseTime: 1.000000"
# 250 hedging intervals: 251 rows of series.
rows=$(grep -cE '^[0-9-]' quorvel.out)
[ "$rows" -eq 251 ] || fail "$rows series rows, 251 expected"
! grep -qiE 'nan|inf' quorvel.out || fail "a result is not finite"
