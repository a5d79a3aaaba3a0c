# Hull-White closed form and bond-option tree from batch files on the curve
# file (last maturity 50 years): a bond maturing after it is refused with the
# range message and a non-zero status; the tree, whose horizon is the option
# maturity, prices an option on that bond; a flat curve prices the bond.
. "$2/common.inc"
head='pro i\nact p\nmod HullWhite1D\nm Initial Yield Curve 1\n'
run_batch far.in "${head}opt ZeroCouponBond\nm Contract Maturity 60\nCF_HullWhite1d_ZCBond\n" '-ne 0' "maturity beyond the curve"
expect_in out.txt "Error : time bigger than the last time value entered in initialyield.dat"
run_batch tree.in "${head}opt ZeroCouponPutBondAmer\nm Contract Maturity 60\nTR_HullWhite1d_ZBO\nm TimeStepNumber 50\n" '-eq 0' "tree within the curve"
expect_in out.txt "Price: "
run_batch flat.in 'pro i\nact p\nmod HullWhite1D\nopt ZeroCouponBond\nm Contract Maturity 60\nCF_HullWhite1d_ZCBond\n' '-eq 0' "flat curve"
expect_in out.txt "Price: 0.165299"
