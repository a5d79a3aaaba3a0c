# Squared-Gaussian closed forms from a batch file on the curve file: a bond
# maturing after the file's last maturity (50 years) is refused with the range
# message and a non-zero status; one within the file is priced.
. "$2/common.inc"
head='pro i\nact p\nmod SG1D\nm Initial Yield Curve 1\nopt ZeroCouponBond\n'
printf "${head}m Contract Maturity 60\nCF_SquareGaussian1d_ZCBond\n" > far.in
run_cli out.txt '' far.in
[ $status -ne 0 ] || { cat out.txt; fail "maturity beyond the curve: status 0"; }
expect_in out.txt "Error : time bigger than the last time value entered in initialyield.dat"
printf "${head}m Contract Maturity 30\nCF_SquareGaussian1d_ZCBond\n" > near.in
run_cli out.txt '' near.in
[ $status -eq 0 ] || { cat out.txt; fail "maturity within the curve: status $status"; }
expect_in out.txt "Price: 0.26"
