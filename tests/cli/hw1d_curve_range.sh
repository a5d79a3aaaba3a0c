# Hull-White closed form and bond-option tree from batch files on the curve
# file (last maturity 50 years): a bond maturing after it is refused with the
# range message and a non-zero status; the tree, whose horizon is the option
# maturity, prices an option on that bond; a flat curve prices the bond.
. "$2/common.inc"
head='pro i\nact p\nmod HullWhite1D\nm Initial Yield Curve 1\n'
printf "${head}opt ZeroCouponBond\nm Contract Maturity 60\nCF_HullWhite1d_ZCBond\n" > far.in
run_cli out.txt '' far.in
[ $status -ne 0 ] || { cat out.txt; fail "maturity beyond the curve: status 0"; }
expect_in out.txt "Error : time bigger than the last time value entered in initialyield.dat"
printf "${head}opt ZeroCouponPutBondAmer\nm Contract Maturity 60\nTR_HullWhite1d_ZBO\nm TimeStepNumber 50\n" > tree.in
run_cli out.txt '' tree.in
[ $status -eq 0 ] || { cat out.txt; fail "tree within the curve: status $status"; }
expect_in out.txt "Price: "
printf 'pro i\nact p\nmod HullWhite1D\nopt ZeroCouponBond\nm Contract Maturity 60\nCF_HullWhite1d_ZCBond\n' > flat.in
run_cli out.txt '' flat.in
[ $status -eq 0 ] || { cat out.txt; fail "flat curve: status $status"; }
expect_in out.txt "Price: 0.165299"
