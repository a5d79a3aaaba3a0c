# Factor-copula CDO tranches by the Stein, Hull-White, Monte Carlo and
# saddle-point methods from batch files: each prices the defaults and the
# cases it accepts (Student copula, uniform recovery, the control variate)
# with four finite spreads equal to 10000 D_leg / P_leg; the Hull-White
# pricing leaves no file behind; the copulas a method does not handle are
# refused.
. "$2/common.inc"

. "$2/cdo_check.inc"
# Printed legs below 1e-3 have too few digits for the spread check.
CDO_FLOOR=1e-3

run stein 'pro c\nact p\nmod COPULA\nopt CDO\nStein\n'
expect_in stein.txt '#Price(bp): 2978.7'
run stein_uniform 'pro c\nact p\nmod COPULA\nm Recovery type 2\nopt CDO\nm Maturity 2\nStein\n'
run stein_student 'pro c\nact p\nmod COPULA\nm Copula 4\nopt CDO\nm Maturity 2.6\nStein\n'

run hw 'pro c\nact p\nmod COPULA\nopt CDO\nm Maturity 2\nHull_White\n'
[ ! -e cp-hw.dat ] || fail "Hull_White left a cp-hw.dat behind"
run hw_uniform 'pro c\nact p\nmod COPULA\nm Recovery type 2\nopt CDO\nm Maturity 1\nHull_White\nm N subdvisions 1\n'
run hw_student 'pro c\nact p\nmod COPULA\nm Copula 4\nopt CDO\nm Maturity 2\nHull_White\nm N subdvisions 1\n'

run mc 'pro c\nact p\nmod COPULA\nopt CDO\nMonte_Carlo\nm N simulations 2000\n'
run mc_cv 'pro c\nact p\nmod COPULA\nopt CDO\nMonte_Carlo\nm N simulations 2000\nm Use control variate 1\n'
run mc_uniform 'pro c\nact p\nmod COPULA\nm Recovery type 2\nm Copula 4\nopt CDO\nMonte_Carlo\nm N simulations 2000\nm Use control variate 1\n'

run saddle 'pro c\nact p\nmod COPULA\nopt CDO\nm Maturity 2\nSaddlepoint\n'
run saddle_nig 'pro c\nact p\nmod COPULA\nm Copula 3\nopt CDO\nm Maturity 2\nSaddlepoint\nm N subdivisions 1\n'

printf 'pro c\nact p\nmod COPULA\nm Copula 2\nopt CDO\nHull_White\n' > hw_clayton.in
run_cli hw_clayton.txt '' hw_clayton.in
[ $status -ne 0 ] || { cat hw_clayton.txt; fail "Hull_White priced the Clayton copula"; }
expect_in hw_clayton.txt 'THIS TYPE OF COPULA IS NOT HANDLED'
printf 'pro c\nact p\nmod COPULA\nm Copula 4\nopt CDO\nSaddlepoint\n' > sp_student.in
run_cli sp_student.txt '' sp_student.in
[ $status -ne 0 ] || { cat sp_student.txt; fail "Saddlepoint priced the Student copula"; }
expect_in sp_student.txt 'THIS TYPE OF COPULA IS NOT HANDLED'
exit 0
