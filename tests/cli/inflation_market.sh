# The inflation models from batch files on the shipped market files: each
# method prices its option at the defaults (both freezing techniques of the
# Fourier caplet); a contract maturity at the files' last maturity (30
# years) is priced, one beyond it is refused with the range message and a
# non-zero status.
. "$2/common.inc"
jy='pro f\nact p\nmod JarrowYildirim1D\n'
printf "${jy}opt YearOnYearInflationIndexedSwap\nCF_JarrowYildirim1d_YYIIS\n" > swap.in
run_cli out.txt '' swap.in
[ $status -eq 0 ] || { cat out.txt; fail "swap at the defaults: status $status"; }
expect_in out.txt "Price: 0.0318"
printf "${jy}opt InflationIndexedCaplet\nCF_JarrowYildirim1d_iiCap\n" > caplet.in
run_cli out.txt '' caplet.in
[ $status -eq 0 ] || { cat out.txt; fail "caplet at the defaults: status $status"; }
expect_in out.txt "Price: 0.0064"
printf 'pro f\nact p\nmod INFLATION_LMM_HESTON1D\nopt InflationIndexedCap\nAP_MercurioMoreni_InflationLMMHeston\nm Freezing Technique 0\nma\nAP_MercurioMoreni_InflationLMMHeston\nm Freezing Technique 1\n' > cap.in
run_cli out.txt '' cap.in
[ $status -eq 0 ] || { cat out.txt; fail "Fourier caplet at the defaults: status $status"; }
[ "$(grep -c '^Price: 0.0013' out.txt)" -eq 2 ] || { cat out.txt; fail "two prices near 0.0013 expected"; }
printf "${jy}opt YearOnYearInflationIndexedSwap\nm Contract Maturity 30\nCF_JarrowYildirim1d_YYIIS\n" > last.in
run_cli out.txt '' last.in
[ $status -eq 0 ] || { cat out.txt; fail "swap at the last maturity: status $status"; }
printf "${jy}opt InflationIndexedCaplet\nm Contract Maturity 30.25\nCF_JarrowYildirim1d_iiCap\n" > far.in
run_cli out.txt '' far.in
[ $status -ne 0 ] || { cat out.txt; fail "maturity beyond the market files: status 0"; }
expect_in out.txt "Error : time bigger than the last time value entered in market_inflation_data.txt"
grep -q '^Price:' out.txt && { cat out.txt; fail "a price was printed beyond the market files"; }
exit 0
