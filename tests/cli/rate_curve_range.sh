# Squared-Gaussian closed forms from a batch file on the curve file: a bond
# maturing after the file's last maturity (50 years) is refused with the range
# message and a non-zero status; one within the file is priced.
. "$2/common.inc"
head='pro i\nact p\nmod SG1D\nm Initial Yield Curve 1\nopt ZeroCouponBond\n'
run_batch far.in "${head}m Contract Maturity 60\nCF_SquareGaussian1d_ZCBond\n" '-ne 0' "maturity beyond the curve"
expect_in out.txt "Error : time bigger than the last time value entered in initialyield.dat"
run_batch near.in "${head}m Contract Maturity 30\nCF_SquareGaussian1d_ZCBond\n" '-eq 0' "maturity within the curve"
expect_in out.txt "Price: 0.26"
