# Factor-copula CDO tranches from batch files: the Laurent-Gregory method at
# the defaults (four tranches, each spread 10000 D_leg / P_leg), with
# non-homogeneous nominals and uniform recovery (the Fourier branch), with the
# Student copula and a maturity of 2.6 years; the hedging option offers no
# method.
. "$2/common.inc"

. "$2/cdo_check.inc"

run defaults 'pro c\nact p\nmod COPULA\nopt CDO\nLaurent_Gregory\n'
expect_in defaults.txt '#Price(bp): 2979.0'
run fourier 'pro c\nact p\nmod COPULA\nm Recovery type 2\nopt CDO\nm Homogeneous Nominals 2\nm Maturity 2\nLaurent_Gregory\nm N subdvisions 2\n'
run student 'pro c\nact p\nmod COPULA\nm Copula 4\nopt CDO\nm Maturity 2.6\nLaurent_Gregory\n'

printf 'pro c\nact p\nmod COPULA\nopt CDO_HEDGING\nLaurent_Gregory\n' > hedging.in
run_cli hedging.txt '' hedging.in
[ $status -ne 0 ] || { cat hedging.txt; fail "a method offered for CDO_HEDGING"; }
expect_in hedging.txt 'No methods available!'
exit 0
