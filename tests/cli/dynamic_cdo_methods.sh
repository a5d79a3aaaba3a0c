# The dynamic model's tranche pricers and hedge ratios from batch files:
# each prices its option with status 0 and one finite entry per tranche;
# a hedge with fewer names than its calibration needs exits non-zero.
. "$2/common.inc"
check() {  # check NAME BATCH-TEXT PATTERN
  printf "$2" > "$1.in"
  run_cli "$1.out" '' "$1.in"
  [ $status -eq 0 ] || { cat "$1.out"; fail "$1: status $status"; }
  grep -qE "$3" "$1.out" || { cat "$1.out"; fail "$1: no result matching $3"; }
}
# A small entry is printed with six significant digits (1.51737e-06).
num='-?[0-9]+\.[0-9]+(e[-+][0-9]+)?'
four="$num $num $num $num *$"
check rdg 'pro c\nact p\nmod DYNAMIC\nm Number of Companies 40\nopt CDO\nRogersDiGraziano\n' \
  "^#P_leg: $four"
check efvh 'pro c\nact p\nmod DYNAMIC\nm Number of Companies 40\nopt CDO\nm Maturity 2\nEberleinFreyVHammerstein\n' \
  "^#Price\(bp\): $four"
check lcf 'pro c\nact p\nmod DYNAMIC\nm Number of Companies 40\nopt CDO_HEDGING\nm Maturity 2\nHedging_CousinFermanianLaurent\n' \
  "^#Delta\(bp\): $four"
check fb 'pro c\nact p\nmod DYNAMIC\nm Number of Companies 40\nopt CDO_HEDGING\nm Maturity 2\nHedging_FreyBackhaus\n' \
  "^#Delta\(bp\): $four"
printf 'pro c\nact p\nmod DYNAMIC\nm Number of Companies 20\nopt CDO_HEDGING\nHedging_CousinFermanianLaurent\n' > few.in
run_cli few.out '' few.in
[ $status -ne 0 ] || { cat few.out; fail "20 names: status 0"; }
expect_in few.out "needs at least 36"
exit 0
