# Two-asset Variance Gamma spreads from batch files: the call and the put at
# the defaults, each priced with a finite result.
. "$2/common.inc"
head='pro g\nact p\nmod VARIANCEGAMMA2D\n'
run_batch call.in "${head}opt CallSpread2dEuro\nAP_Spread_HurdZhou_vg\n" '-eq 0' "call spread"
expect_in out.txt "Price: 7.8799"
run_batch put.in "${head}opt PutSpread2dEuro\nAP_Spread_HurdZhou_vg\n" '-eq 0' "put spread"
expect_in out.txt "Delta2: "
# A gamma rate outside the law's domain is refused by the model's check.
run_batch bad.in "${head}m a+ 0.5\nopt CallSpread2dEuro\nAP_Spread_HurdZhou_vg\n" '-eq 1' "a+ 0.5"
expect_in out.txt "Bad value 0.5 for a+: it must be greater than 1"
exit 0
