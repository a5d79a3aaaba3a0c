# Pure-jump model from batch files: the fixed-strike Asian call with each
# delta estimator, priced with finite results, and averaging that starts
# after today refused with its message and a non-zero status.
. "$2/common.inc"
head='pro j\nact p\nmod PUREJUMP1D\nopt AsianCallFixedEuro\n'
printf "${head}MC_FixedAsian_Privault\n" > fd.in
run_cli out.txt '' fd.in
[ $status -eq 0 ] || { cat out.txt; fail "finite difference: status $status"; }
expect_in out.txt "Price: 7.0916"
expect_in out.txt "Sup Delta: "
printf "${head}MC_FixedAsian_Privault\nm Delta Method 2\n" > mall.in
run_cli out.txt '' mall.in
[ $status -eq 0 ] || { cat out.txt; fail "Malliavin: status $status"; }
expect_in out.txt "Price: 7.0916"
printf "${head}m PathDep StartingDate 0.5\nMC_FixedAsian_Privault\n" > late.in
run_cli out.txt '' late.in
[ $status -ne 0 ] || { cat out.txt; fail "averaging after today: status 0"; }
exit 0
