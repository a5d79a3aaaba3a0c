# Credit models with default intensities, from batch files: the contagion
# chain's CDS spread and CDO tranches, the self-exciting intensity's CDO
# tranches, and the zone-intensity CDS on both inversion paths. A run
# without a premium date is refused with a non-zero status.
. "$2/common.inc"
check() {  # check NAME BATCH-TEXT PATTERN
  printf "$2" > "$1.in"
  run_cli "$1.out" '' "$1.in"
  [ $status -eq 0 ] || { cat "$1.out"; fail "$1: status $status"; }
  grep -qE "$3" "$1.out" || { cat "$1.out"; fail "$1: no result matching $3"; }
}
check cds 'pro c\nact p\nmod DYNAMIC\nopt CreditDefaultSwap\nHerbertsson\n' "^Price: 41\.71"
check cdo 'pro c\nact p\nmod DYNAMIC\nopt CDO\nHerbertsson\n' \
  "^#Price\(bp\): 2682\.7[0-9]* 165\.77[0-9]* 63\.86[0-9]* 4\.78[0-9]* *$"
check egg 'pro c\nact p\nmod HAWKES_INTENSITY\nopt CDO\nEGG_CDO_Pricing\n' \
  "^#Price\(bp\): 114[0-9]\.[0-9]* 5\.[0-9]* -?0\.[0-9]* -?0\.[0-9]* *$"
for key in 1 2; do
  check "bc$key" \
    "pro c\nact p\nmod BLACK_COX_EXTENDED\nopt CreditDefaultSwap\nAP_Alfonsi_Davure\nm Inversion method $key\n" \
    "^Price: 0\.0824[0-9]"
done
printf 'pro c\nact p\nmod DYNAMIC\nopt CreditDefaultSwap\nm Maturity 0.2\nHerbertsson\n' > short.in
run_cli short.out '' short.in
[ $status -ne 0 ] || { cat short.out; fail "no premium date: status 0"; }
expect_in short.out "no premium date"
exit 0
