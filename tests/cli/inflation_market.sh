# The inflation models from batch files on the shipped market files: each
# method prices its option at the defaults (both freezing techniques of the
# Fourier caplet); a contract maturity at the files' last maturity (30
# years) is priced, one beyond it is refused with the range message and a
# non-zero status.
. "$2/common.inc"
jy='pro f\nact p\nmod JarrowYildirim1D\n'
run_batch swap.in "${jy}opt YearOnYearInflationIndexedSwap\nCF_JarrowYildirim1d_YYIIS\n" '-eq 0' "swap at the defaults"
expect_in out.txt "Price: 0.0318"
run_batch caplet.in "${jy}opt InflationIndexedCaplet\nCF_JarrowYildirim1d_iiCap\n" '-eq 0' "caplet at the defaults"
expect_in out.txt "Price: 0.0064"
run_batch cap.in 'pro f\nact p\nmod INFLATION_LMM_HESTON1D\nopt InflationIndexedCap\nAP_MercurioMoreni_InflationLMMHeston\nm Freezing Technique 0\nma\nAP_MercurioMoreni_InflationLMMHeston\nm Freezing Technique 1\n' '-eq 0' "Fourier caplet at the defaults"
[ "$(grep -c '^Price: 0.0013' out.txt)" -eq 2 ] || { cat out.txt; fail "two prices near 0.0013 expected"; }
run_batch last.in "${jy}opt YearOnYearInflationIndexedSwap\nm Contract Maturity 30\nCF_JarrowYildirim1d_YYIIS\n" '-eq 0' "swap at the last maturity"
run_batch far.in "${jy}opt InflationIndexedCaplet\nm Contract Maturity 30.25\nCF_JarrowYildirim1d_iiCap\n" '-ne 0' "maturity beyond the market files"
expect_in out.txt "Error : time bigger than the last time value entered in market_inflation_data.txt"
grep -q '^Price:' out.txt && { cat out.txt; fail "a price was printed beyond the market files"; }
exit 0
