# Two-factor CIR++ credit model from batch files: the Gaussian-mapping CDS
# spread on the shipped market data, with the intensity curve read and
# calibrated to the CDS quotes; the Monte Carlo method is not offered.
. "$2/common.inc"
for key in 0 1; do
  printf 'pro c\nact p\nmod CirPP2D\nm Calibration %s\nopt CreditDefaultSwap\nCF_GaussianMapping_CDS\n' "$key" > cds.in
  run_cli out.txt '' cds.in
  [ $status -eq 0 ] || { cat out.txt; fail "key $key: status $status"; }
  grep -qE '^CDS Spread: 0\.0[0-9]' out.txt || { cat out.txt; fail "key $key: no spread"; }
done
printf 'pro c\nact p\nmod CirPP2D\nopt CreditDefaultSwap\nMC_CIRPP\n' > mc.in
run_cli out.txt '' mc.in
[ $status -ne 0 ] || { cat out.txt; fail "MC_CIRPP offered"; }
exit 0
