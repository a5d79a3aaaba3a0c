# Pricings that fail on hostile inputs say why: each case below ends with a
# non-zero status and prints the line that names what in the input caused
# the failure and what to change (a bare "COMPUTATION FAILED" or
# "UNTREATED_CASE" is not enough).
. "$2/common.inc"

# reason NAME TEXT MESSAGE: the batch TEXT ends with a non-zero status and
# prints MESSAGE.
reason() {
  run_batch "$1.in" "$2" '-ne 0' "$1"
  expect_in out.txt "$3"
}

kou='pro j\nact p\nmod KOU1D\n'
reason kou_american_boundary "${kou}m Sigma 5\nopt PutAmer\nAP_Kou_Am\n" \
  'AP_Kou_Am: no exercise boundary brackets the smooth-fit equation at volatility 5'
reason kou_wh_spot_below "${kou}m Spot 1e-4\nopt CallAmer\nAP_FastWH_Kou\n" \
  'Spot 0.0001 lies outside the log-price grid, which reaches from'
reason kou_wh_spot_above "${kou}m Spot 1e7\nopt PutAmer\nAP_FastWH_Kou\n" \
  'Spot 1e+07 lies outside the log-price grid, which reaches from'
reason kou_wh_digital "${kou}m Spot 1e-4\nopt DigitAmer\nAP_FastWHDig_Kou\n" \
  'Spot 0.0001 lies outside the log-price grid, which reaches from'
reason kou_wh_barrier "${kou}m Spot 1e-4\nopt CallUpOutEuro\nAP_FastWHBar_Kou\n" \
  'Spot 0.0001 lies outside the log-price grid, which reaches from'
reason kou_wh_lookback "${kou}m Spot 1e-4\nopt LookBackCallFixedEuro\nAP_FastWH_Kou\n" \
  'Spot 0.0001 lies outside the log-price grid, which reaches from'
# Simulations whose paths and jumps would run past a minute are refused
# with the paths that fit (intensity 1e6, or a billion paths); past any
# count, none.
reason kou_mc_jumps "${kou}m Intensity of Jump Lambda 1e19\nopt CallEuro\nMC_Kou\n" \
  'MC_Kou: no "N iterations" resolves these inputs (each path walks its steps and about Intensity of Jump Lambda x Maturity jumps'
reason kou_mc_work "${kou}m Intensity of Jump Lambda 1e6\nopt CallEuro\nMC_Kou\n" \
  'MC_Kou: "N iterations" is 100000; it takes from 1 to 499'
reason kou_mc_paths "${kou}opt CallEuro\nMC_Kou\nm N iterations 1000000000\n" \
  'MC_Kou: "N iterations" is 1000000000; it takes from 1 to'
reason kou_digital_work "${kou}m Intensity of Jump Lambda 1e6\nopt DigitEuro\nMC_Kou_Digital_LRM\n" \
  'MC_Kou_Digital_LRM: "N iterations" is 100000; it takes from 1 to'
reason kou_barrier_work "${kou}m Intensity of Jump Lambda 1e6\nopt CallDownOutEuro\nMC_Kou_Out_LRM\n" \
  'The barrier Monte Carlo: "N iterations" is 100000; it takes from 1 to'
reason kou_icppi_jumps "pro a\nact p\nmod KOU1D\nm Intensity of Jump Lambda 1e300\nopt iCPPI\nMC_iCPPI_KOU\n" \
  'MC_iCPPI_KOU: no jump count is drawn at "Intensity of Jump Lambda" 1e+300'
reason kou_barrier_small_vol "${kou}m Sigma 1e-7\nopt CallDownInEuro\nAP_Kou_Barrier_In\n" \
  'The barrier-crossing probability of the Kou log-price is not finite at volatility 1e-07'
reason kou_lookback_no_sigma "${kou}m Sigma 0\nopt LookBackCallFloatingEuro\nAP_Kou_LookbackFloating\n" \
  'The Laplace inversion of the Kou lookback value needs a Brownian part: "Sigma" is 0; set it above 0'
reason kou_fft_lookback_tail "${kou}m LambdaPlus 1.0001\nopt LookBackCallFloatingEuro\nFFT_Kou_LookbackFloating\n" \
  'FFT_Kou_LookbackFloating: no "N Truncation level (a power of 2)" resolves these inputs (the recursion does not settle'

mer='pro j\nact p\nmod MER1D\n'
reason mer_tree_reach "${mer}m Volatility 5\nopt CallEuro\nTR_MSS_MER\n" \
  'TR_MSS_MER: the lattice of 100 steps reaches log-prices 5000 from the spot'
reason mer_hedging_date "${mer}opt CallEuro\nm Maturity 0.002\nAP_STATICHEDGING_CARRWU\n" \
  'AP_STATICHEDGING_CARRWU: "Hedging Maturity" 0.5 lies beyond the option'"'"'s time to maturity 0.002'
reason vg_tree_reach "pro j\nact p\nmod VARIANCEGAMMA1D\nopt CallEuro\nm Maturity 60\nTR_MSS_VG\n" \
  'TR_MSS_VG: the tree of 100 steps reaches log-prices 929.516 from the spot, where prices overflow (at most 600); lower TimeStepNumber to about 74'
reason nig_mc_measure "pro j\nact p\nmod NIG1D\nm Sigma 1e-7\nopt AsianCallFixedEuro\nMC_NIG_AsianFixed\n" \
  'The NIG Levy measure cannot be tabulated for the simulation at alpha 3.3e+13'
reason mer_fd_jumps "${mer}m Lambda 1e4\nopt CallEuro\nFD_Explicit\n" \
  'FD_Explicit: "SpaceStepNumber" is 1000; it takes from 16692 to'
reason mer_asian_jumps "${mer}m Lambda 1e4\nopt AsianCallFixedEuro\nAP_FixedAsian_FusaiMeucci_Mer\n" \
  'The Asian recursion cannot bound the one-period return from its moments'
reason merlocvol_jumps "pro j\nact p\nmod MER1DLOCVOL\nm Lambda 1e4\nopt CallEuro\nAP_BGM_MER\n" \
  'AP_BGM_MER: the expansion about the Merton price is not finite at Lambda 10000'

# Short-rate grids and trees whose rates or discount factors overflow.
reason vasicek_grid "pro i\nact p\nmod Vasicek1D\nm Volatility 5\nopt Floor\nFD_Explicit_Vasicek1d_CapFloor\n" \
  'FD_Explicit_Vasicek1d_CapFloor: the price is not finite: the rates or discount factors of its grid overflow'
reason lrs_tree "pro i\nact p\nmod LRSHJM1D\nm Sigma Parameter 5\nopt ZeroCouponCallBondAmer\nTR_LRS1D_ZBO\n" \
  'TR_LRS1D_ZBO: the price is not finite'

# A method that fails without a word of its own is named with the reason
# the framework can tell: a result that is not finite, or inputs outside
# what it computes; a method that states its reason gets no second one.
# (The grid from the limit to a spot of 1e300 takes 13743 intervals to
# resolve the law; with fewer the method refuses them with their range.)
reason bs1d_fd_spot "pro e\nact p\nmod BS1D\nm Spot 1e300\nopt CallDownOutEuro\nFD_Gauss_DownOut\nm SpaceStepNumber 20000\n" \
  'FD_Gauss_DownOut: a result is not finite with these inputs'
reason bs1d_tree_vol "pro e\nact p\nmod BS1D\nm Volatility 1e3\nopt CallDownOutEuro\nTR_Ritchken_DownOut\n" \
  'TR_Ritchken_DownOut: no price with these inputs, which lie outside what the method computes'
reason hk1d_vol "pro i\nact p\nmod HK1D\nm Volatility for HW 5\nopt PayerBermudanSwaption\nTR_HK1d_BERMUDANSWAPTION\n" \
  '"Volatility for HW" at most 0.5475 with these dates'
grep -qF 'TR_HK1d_BERMUDANSWAPTION: no price' out.txt && { cat out.txt; fail "hk1d_vol: a second reason"; }
grep -qF 'TR_HK1d_BERMUDANSWAPTION: a result' out.txt && { cat out.txt; fail "hk1d_vol: a second reason"; }
exit 0
