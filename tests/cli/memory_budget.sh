# Working storage over the memory budget is refused before anything is
# allocated: a huge tree, finite-difference grid and American Monte Carlo
# run each print the budget's message and MEMORY_ALLOCATION_FAILURE, and the
# run ends quickly (run_cli fails on its time limit). A small budget from
# QUORVEL_MEMORY_BUDGET refuses a default-size grid the same way. The exit
# status is not checked here.
. "$2/common.inc"

budget_run() { # option method size-lines
  printf 'pro e\nact p\nmod BS1D\nopt %s\n%s\n%b\n' "$1" "$2" "$3" >batch.in
  rm -f quorvel.out
  run_cli out.txt '' batch.in
}

expect_refused() {
  expect_in out.txt "exceeds the memory budget of"
  expect_in out.txt "MEMORY_ALLOCATION_FAILURE"
  if grep -q '^Price: ' out.txt; then cat out.txt; fail "$1: priced over the budget"; fi
}

budget_run PutAmer TR_CoxRossRubinstein 'm StepNumber 1000000000'
expect_refused "tree"
# The grids' own rule refuses more than a minute's node-steps first: these
# sizes stay within it and exceed the budget.
budget_run PutEuro FD_Gauss 'm SpaceStepNumber 100000000\nm TimeStepNumber 10'
expect_refused "FD grid"
budget_run PutAmer FD_Cryer 'm SpaceStepNumber 100000000\nm TimeStepNumber 10'
expect_refused "Cryer grid"
budget_run PutAmer MC_LongstaffSchwartz 'm N iterations 1000000000'
expect_refused "American MC paths"
budget_run PutAmer MC_BroadieGlassermann 'm Mesh Size 1000000000'
expect_refused "American MC mesh"

# The methods with storage of their own, and the trees built by the shared
# lattice code, each refused at a huge size.
budget_run PutAmer FD_FixedPoint 'm TimeStepNumber 50000000\nm SpaceStepNumber 20'
expect_refused "fixed-point grid"
budget_run PutAmer FD_Galerkin_DiscFem 'm SpaceStepNumber 100000000\nm TimeStepNumber 10'
expect_refused "Galerkin grid"
budget_run PutAmer FD_Trasparent 'm SpaceStepNumber 1000000000'
expect_refused "transparent-boundary grid"
budget_run PutEuro FD_Trasparent 'm TimeStepNumber 1000000000'
expect_refused "transparent-boundary time tables"
budget_run PutAmer TR_BBSR 'm StepNumber 1000000000'
expect_refused "smoothed tree"
budget_run PutAmer TR_ChangPalmer 'm StepNumber 1000000000'
expect_refused "tilted tree"
budget_run PutAmer TR_MMSR 'm StepNumber 1000000000'
expect_refused "strike-fitted tree"
budget_run PutEuro TR_Patry 'm StepNumber 1000000'
expect_refused "hedging lattice"
budget_run PutEuro TR_Patry1 'm StepNumber 1000000'
expect_refused "hedging lattice with node deltas"
budget_run PutAmer MC_MLSM_WangCaflisch 'm N Simulations 40000000\nm N Exercise Dates 50'
expect_refused "dispersed-start MC paths"
# A basis that large is refused before its storage is sized: no regression
# takes more than 20 functions.
budget_run PutAmer MC_MLSM_WangCaflisch 'm Dimension Approximation 1000000'
expect_in out.txt '"Dimension Approximation" is 1000000; it takes from 1 to 20'
if grep -q '^Price: ' out.txt; then cat out.txt; fail "dispersed-start MC regression: priced"; fi
# (The most iterations a simulation takes, on the most dates, over a budget
# of 1G.)
QUORVEL_MEMORY_BUDGET=1G budget_run PutAmer MC_BartyRoyStrugarek \
  'm N iterations 1000000000\nm Number of Exercise Dates 100001'
expect_refused "kernel MC"

# A 1K budget refuses the default grid of 100 intervals.
QUORVEL_MEMORY_BUDGET=1K budget_run PutEuro FD_Gauss ''
expect_in out.txt "exceeds the memory budget of 1024 bytes"
expect_in out.txt "MEMORY_ALLOCATION_FAILURE"
echo "memory budget refusals: ok"
