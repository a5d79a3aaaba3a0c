# The tempered stable model from a batch file: a European put by the Fourier
# and real-integral methods (the same price at the defaults, 10.7158), an
# American put above it, and an index of 1, which the Monte Carlo method
# refuses with its message and a non-zero status.
. "$2/common.inc"
run_batch put.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt PutEuro\nm Payoff Strike 100\nAP_Carr_TS\nma\nAP_IAC\n' '-eq 0' "put"
expect_in out.txt "A model has been found: TEMPEREDSTABLE1D"
n=$(grep -c '^Price: 10.7157' out.txt)
[ "$n" -eq 2 ] || { cat out.txt; fail "put: expected two prices 10.7157..., got $n"; }

run_batch amer.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt PutAmer\nAP_FastWHAmer\nm TimeStepNumber 100\n' '-eq 0' "American put"
grep -qE '^Price: 11\.[78]' out.txt || { cat out.txt; fail "American put: price"; }

run_batch bad.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nm AlphaPlus 1\nopt PutEuro\nMC_TankovPoirot\nm N iterations 1000\n' '-ne 0' "index 1"
expect_in out.txt "ALPHA+,ALPHA-,Y SHOULD BE DIFFERENT FROM 1"
