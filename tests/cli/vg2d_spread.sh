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
# A gamma rate outside the law's domain is refused by the model's check.
printf "${head}m a+ 0.5\nopt CallSpread2dEuro\nAP_Spread_HurdZhou_vg\n" > bad.in
run_cli out.txt '' bad.in
[ $status -eq 1 ] || { cat out.txt; fail "a+ 0.5: status $status"; }
expect_in out.txt "Bad value 0.5 for a+: it must be greater than 1"
exit 0
