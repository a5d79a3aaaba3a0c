# Two-factor CIR++ credit model from batch files: the Gaussian-mapping CDS
# spread on the shipped market data, with the intensity curve read and
# calibrated to the CDS quotes; a tiny intensity volatility echoed and
# priced; a maturity shorter than a premium period refused; the Monte Carlo
# method is not offered.
. "$2/common.inc"
for key in 0 1; do
  printf 'pro c\nact p\nmod CirPP2D\nm Calibration %s\nopt CreditDefaultSwap\nCF_GaussianMapping_CDS\n' "$key" > cds.in
  run_cli out.txt '' cds.in
  [ $status -eq 0 ] || { cat out.txt; fail "key $key: status $status"; }
  grep -qE '^CDS Spread: 0\.0[0-9]' out.txt || { cat out.txt; fail "key $key: no spread"; }
done
# A tiny intensity volatility is echoed as it is (it printed as 0.000000)
# and prices the spread of the deterministic intensity (it gave -0.044).
run_batch tiny.in 'pro c\nact p\nmod CirPP2D\nm Volatility Intensity 1e-9\nopt CreditDefaultSwap\nCF_GaussianMapping_CDS\n' '-eq 0' "volatility 1e-9"
expect_in out.txt "#Volatility Intensity: 1e-09"
expect_in quorvel.out "#Volatility Intensity: 1e-09"
grep -qE '^CDS Spread: 0\.013' out.txt || { cat out.txt; fail "volatility 1e-9: spread"; }
# A maturity without a premium period says what to change (status 2).
run_batch short.in 'pro c\nact p\nmod CirPP2D\nopt CreditDefaultSwap\nm Maturity 0.01\nCF_GaussianMapping_CDS\n' '-eq 2' "maturity 0.01"
expect_in out.txt 'Take a "Maturity" at least 0.25 years after the "Current Date"'
printf 'pro c\nact p\nmod CirPP2D\nopt CreditDefaultSwap\nMC_CIRPP\n' > mc.in
run_cli out.txt '' mc.in
[ $status -ne 0 ] || { cat out.txt; fail "MC_CIRPP offered"; }
exit 0
