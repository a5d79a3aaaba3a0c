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
budget_run PutEuro FD_Gauss 'm SpaceStepNumber 1000000000'
expect_refused "FD grid"
budget_run PutAmer FD_Cryer 'm SpaceStepNumber 1000000000'
expect_refused "Cryer grid"
budget_run PutAmer MC_LongstaffSchwartz 'm N iterations 2000000000'
expect_refused "American MC paths"
budget_run PutAmer MC_BroadieGlassermann 'm Mesh Size 2000000000'
expect_refused "American MC mesh"

# A 1K budget refuses the default grid of 100 intervals.
QUORVEL_MEMORY_BUDGET=1K budget_run PutEuro FD_Gauss ''
expect_in out.txt "exceeds the memory budget of 1024 bytes"
expect_in out.txt "MEMORY_ALLOCATION_FAILURE"
echo "memory budget refusals: ok"
