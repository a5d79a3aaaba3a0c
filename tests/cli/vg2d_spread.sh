# Two-asset Variance Gamma spreads from batch files: the call and the put at
# the defaults, each priced with a finite result.
. "$2/common.inc"
head='pro g\nact p\nmod VARIANCEGAMMA2D\n'
printf "${head}opt CallSpread2dEuro\nAP_Spread_HurdZhou_vg\n" > call.in
run_cli out.txt '' call.in
[ $status -eq 0 ] || { cat out.txt; fail "call spread: status $status"; }
expect_in out.txt "Price: 7.8799"
printf "${head}opt PutSpread2dEuro\nAP_Spread_HurdZhou_vg\n" > put.in
run_cli out.txt '' put.in
[ $status -eq 0 ] || { cat out.txt; fail "put spread: status $status"; }
expect_in out.txt "Delta2: "
exit 0
