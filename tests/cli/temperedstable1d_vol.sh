# Volatility products of the tempered stable model from batch files: every
# method on each product it accepts gives a finite result, the closed-form
# variance swap gives 41.36 points, and a refused parameter fails the run.
. "$2/common.inc"
run_batch vs.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt VarianceSwap\nCF_CGMY_VARIANCESWAP\nma\nAP_CGMY_VARSWAP_REPL1\nma\nAP_CGMY_VARSWAP_REP2\n' '-eq 0' "variance swap"
grep -q '^Fair strike in annual volatility points: 41.3616' out.txt || { cat out.txt; fail "closed form"; }
n=$(grep -cE '^Fair strike in annual volatility points: (4[01])\.[0-9]+$' out.txt)
[ "$n" -eq 3 ] || { cat out.txt; fail "variance swap: expected three fair strikes, got $n"; }

run_batch call.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt CallRealVarEuro\nm Payoff Strike in volatilty terms 40\nm Maturity 0.1\nAP_KELLERRESSEL\nma\nAP_TSL_FFT\nma\nAP_CGMY_REALVAR\nm The log of Nb of points for Laplace transform 9\n' '-eq 0' "call on variance"
n=$(grep -cE '^Price(, in annual volatility points| in 10000 variance points): [0-9]+\.[0-9]+$' out.txt)
[ "$n" -eq 3 ] || { cat out.txt; fail "call on variance: expected three prices, got $n"; }

run_batch put.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt PutRealVarEuro\nm Payoff Strike in volatilty terms 40\nAP_CGMY_REALVAR\nm The log of Nb of points for Laplace transform 9\n' '-eq 0' "put on variance"
grep -qE '^Price, in annual volatility points: 20\.89' out.txt || { cat out.txt; fail "put on variance: price"; }

run_batch volswap.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt VolatilitySwap\nm Payoff Strike in volatilty terms 30\nAP_CGMY_VOLATILITYSWAP\n' '-eq 0' "volatility swap"
grep -qE '^Fair strike value in annual volatility points: 3[0-9]\.[0-9]+$' out.txt || { cat out.txt; fail "volatility swap: fair strike"; }

run_batch bad.in 'pro j\nact p\nmod TEMPEREDSTABLE1D\nopt CallRealVarEuro\nAP_TSL_FFT\nm Number of space points (power of two) 1\n' '-ne 0' "one space point"
expect_in out.txt "AP_TSL_FFT needs between 2 and"
