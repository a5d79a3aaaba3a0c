# Volatility products of the tempered stable model from batch files: every
# method on each product it accepts gives a finite result, the closed-form
# variance swap gives 41.36 points, and a refused parameter fails the run.
. "$2/common.inc"
printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt VarianceSwap\nCF_CGMY_VARIANCESWAP\nma\nAP_CGMY_VARSWAP_REPL1\nma\nAP_CGMY_VARSWAP_REP2\n' > vs.in
run_cli out.txt '' vs.in
[ $status -eq 0 ] || { cat out.txt; fail "variance swap: status $status"; }
grep -q '^Fair strike in annual volatility points: 41.3616' out.txt || { cat out.txt; fail "closed form"; }
n=$(grep -cE '^Fair strike in annual volatility points: (4[01])\.[0-9]+$' out.txt)
[ "$n" -eq 3 ] || { cat out.txt; fail "variance swap: expected three fair strikes, got $n"; }

printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt CallRealVarEuro\nm Payoff Strike in volatilty terms 40\nm Maturity 0.1\nAP_KELLERRESSEL\nma\nAP_TSL_FFT\nma\nAP_CGMY_REALVAR\nm The log of Nb of points for Laplace transform 9\n' > call.in
run_cli out.txt '' call.in
[ $status -eq 0 ] || { cat out.txt; fail "call on variance: status $status"; }
n=$(grep -cE '^Price(, in annual volatility points| in 10000 variance points): [0-9]+\.[0-9]+$' out.txt)
[ "$n" -eq 3 ] || { cat out.txt; fail "call on variance: expected three prices, got $n"; }

printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt PutRealVarEuro\nm Payoff Strike in volatilty terms 40\nAP_CGMY_REALVAR\nm The log of Nb of points for Laplace transform 9\n' > put.in
run_cli out.txt '' put.in
[ $status -eq 0 ] || { cat out.txt; fail "put on variance: status $status"; }
grep -qE '^Price, in annual volatility points: 20\.89' out.txt || { cat out.txt; fail "put on variance: price"; }

printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt VolatilitySwap\nm Payoff Strike in volatilty terms 30\nAP_CGMY_VOLATILITYSWAP\n' > volswap.in
run_cli out.txt '' volswap.in
[ $status -eq 0 ] || { cat out.txt; fail "volatility swap: status $status"; }
grep -qE '^Fair strike value in annual volatility points: 3[0-9]\.[0-9]+$' out.txt || { cat out.txt; fail "volatility swap: fair strike"; }

printf 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt CallRealVarEuro\nAP_TSL_FFT\nm Number of space points (power of two) 1\n' > bad.in
run_cli out.txt '' bad.in
[ $status -ne 0 ] || { cat out.txt; fail "one space point: status 0"; }
expect_in out.txt "AP_TSL_FFT needs between 2 and"
