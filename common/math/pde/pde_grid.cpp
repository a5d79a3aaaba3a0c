/*
 * Stores a grid of one time and up to two space axes, walks it, and turns index pairs into nodes
 * with coordinates and equation numbers. First, Last and Span translate an axis's iterator kind
 * into its solved range; the walks, the numbering and the internal test all rest on them and must
 * agree. The walks share the grid's index and current fields, so only one can run on an axis at a
 * time, and grid_item reads the position they leave. Steps come from tuner callbacks, which have
 * to run before coordinates mean anything.
 */
#include "common/math/pde/pde_grid.h"

#include <cstdio>
#include <cstdlib>

// Types 1 to 8 go round the centre in a ring, so opposite neighbours differ by 4: type 2 is (1,
// -1) and type 6 is (-1, 1).
const int grid_neighbour_offset[9][2] = {{0, 0},  {1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                         {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

namespace {

bool ValidAxis(int axis) { return axis >= 0 && axis <= 2; }

// Space axes in use: 1 ... n (n clamped to 1 ... 2).
int SpaceAxes(const grid *g) { return g->n >= 2 ? 2 : 1; }

// For 5 ticks, CORE gives first 1, last 3, span 3, and PLAIN gives 0, 4 and 5. An axis whose kind
// was not set gives 0 for all three.
int First(const grid *g, int a) { return g->iterator[a] == GRID_ITERATOR_CORE ? 1 : 0; }

int Last(const grid *g, int a) {
  if (g->iterator[a] == GRID_ITERATOR_CORE) return g->ticks[a] - 2;
  if (g->iterator[a] == GRID_ITERATOR_PLAIN) return g->ticks[a] - 1;
  return 0;
}

int Span(const grid *g, int a) {
  if (g->iterator[a] == GRID_ITERATOR_CORE) return g->ticks[a] - 2;
  if (g->iterator[a] == GRID_ITERATOR_PLAIN) return g->ticks[a];
  return 0;
}

void UpdateSpaceCoordinates(grid *g) {
  // Computed afresh from the index rather than by adding steps, so rounding does not build up
  // along the walk.
  for (int a = 1; a <= SpaceAxes(g); a++) g->current[a] = g->min[a] + g->index[a] * g->step[a];
}

// One odometer step of space axis a and the axes above it; false when the walk
// has ended.
bool SpaceStep(grid *g, int a) {
  // With two CORE axes of 5 ticks, (3, 1) goes to (1, 2). From the last node (3, 3) both indices
  // are left at 4, one past their last, which is the state grid_space_after looks for.
  const int old = g->index[a]++;
  if (old < Last(g, a)) return true;
  if (a < SpaceAxes(g) && SpaceStep(g, a + 1)) {
    g->index[a] = First(g, a);
    return true;
  }
  return false;
}

// Solved on every space axis in use; only such nodes get an equation number.
bool Internal(const grid_node *node) {
  const grid *g = node->g;
  for (int a = 1; a <= SpaceAxes(g); a++) {
    const int i = node->space_index[a];
    if (i < First(g, a) || i > Last(g, a)) return false;
  }
  return true;
}

grid_node *NewNode() { return static_cast<grid_node *>(std::calloc(1, sizeof(grid_node))); }

}  // namespace

int grid_create(grid **out) {
  *out = static_cast<grid *>(std::calloc(1, sizeof(grid)));
  return *out ? 0 : 1;
}

// The tuner goes with the grid, so one tuner must not be shared between two grids.
int grid_destroy(grid **g) {
  if (!g || !*g) return 0;
  grid_tuner_destroy(&(*g)->tuner);
  std::free(*g);
  *g = nullptr;
  return 0;
}

int grid_set_space_dimensions(grid *g, int n) {
  g->n = n;
  return 0;
}

// The setters for bounds, ticks and focus only store the value and clear rescaled; the step stays
// as it was until a tuner callback sets it. An invalid axis is ignored with result 0.
int grid_set_min_value(grid *g, int axis, double value) {
  if (!ValidAxis(axis)) return 0;
  g->min[axis] = value;
  g->rescaled = 0;
  return 0;
}

int grid_set_max_value(grid *g, int axis, double value) {
  if (!ValidAxis(axis)) return 0;
  g->max[axis] = value;
  g->rescaled = 0;
  return 0;
}

int grid_set_ticks(grid *g, int axis, int count) {
  if (!ValidAxis(axis)) return 0;
  g->ticks[axis] = count;
  g->rescaled = 0;
  return 0;
}

int grid_set_iterator(grid *g, int axis, int kind) {
  if (ValidAxis(axis)) g->iterator[axis] = kind;
  return 0;
}

// Covers just the space axes in use, so grid_set_space_dimensions must come first: with n still 0
// only axis 1 is set.
int grid_set_all_iterators(grid *g, int kind) {
  for (int a = 1; a <= SpaceAxes(g); a++) g->iterator[a] = kind;
  return 0;
}

int grid_set_focus(grid *g, int axis, double coordinate) {
  if (!ValidAxis(axis)) return 0;
  g->focus[axis] = coordinate;
  g->rescaled = 0;
  return 0;
}

int grid_set_tuner(grid *g, grid_tuner *tuner) {
  g->tuner = tuner;
  return 0;
}

// Without a tuner nothing is recomputed, yet the grid is still marked as rescaled.
int grid_rescale(grid *g) {
  if (g->tuner) grid_tuner_apply(g->tuner, 3, g);
  g->rescaled = 1;
  return 0;
}

int grid_time_initial(grid *g) {
  g->index[0] = 0;
  g->current[0] = g->min[0];
  return 0;
}

// A march begins at index 1, the end of the first time step; index 0 is the initial state set by
// grid_time_initial. step[0] must be known by now.
int grid_time_start(grid *g) {
  g->index[0] = 1;
  g->current[0] = g->min[0] + g->step[0];
  return 0;
}

int grid_time_forth(grid *g) {
  g->index[0]++;
  g->current[0] = g->min[0] + g->index[0] * g->step[0];
  return 0;
}

int grid_time_after(grid *g) {
  // The index bound ends every march, whatever the step; the coordinate test
  // allows for the rounding of minimum + index * step at the last point.
  if (g->index[0] >= g->ticks[0]) return 1;
  // For example, 3 * 0.1 comes out slightly above 0.3 in floating point; with step 0.1 the slack
  // of 1e-10 still accepts that point for a maximum of 0.3.
  const double slack = 1e-9 * (g->step[0] < 0 ? -g->step[0] : g->step[0]);
  return g->current[0] > g->max[0] + slack ? 1 : 0;
}

int grid_space_start(grid *g) {
  for (int a = 1; a <= SpaceAxes(g); a++) g->index[a] = First(g, a);
  UpdateSpaceCoordinates(g);
  return 0;
}

int grid_space_forth(grid *g) {
  SpaceStep(g, 1);
  UpdateSpaceCoordinates(g);
  return 0;
}

// The walk is over only when every axis is past its last index, since a single axis can be past
// its end only after the step that ends the whole walk.
int grid_space_after(grid *g) {
  for (int a = 1; a <= SpaceAxes(g); a++)
    if (g->index[a] <= Last(g, a)) return 0;
  return 1;
}

int grid_guard_start(grid *g) { return grid_space_start(g); }

// Visits the outermost solved nodes once each, axis 1 fastest. Two CORE axes of 5 ticks give
// (1,1), (2,1), (3,1), (1,2), (3,2), (1,3), (2,3), (3,3) and skip the middle node (2,2).
int grid_guard_forth(grid *g) {
  int &i = g->index[1];
  const int f1 = First(g, 1), l1 = Last(g, 1);
  if (SpaceAxes(g) < 2) {  // one axis: its two ends
    // The test l1 > f1 keeps an axis with one solved point from being visited twice.
    if (i == f1 && l1 > f1)
      i = l1;
    else
      i = g->iterator[1] == GRID_ITERATOR_CORE ? g->ticks[1] - 1 : g->ticks[1];
    UpdateSpaceCoordinates(g);
    return 0;
  }
  int &j = g->index[2];
  const int f2 = First(g, 2), l2 = Last(g, 2);
  auto pastEnd = [&]() {
    // Both values are one past Last for their kind, so grid_guard_after, which is the space test,
    // sees the end.
    i = g->iterator[1] == GRID_ITERATOR_CORE ? g->ticks[1] - 1 : g->ticks[1];
    j = g->iterator[2] == GRID_ITERATOR_CORE ? g->ticks[2] - 1 : g->ticks[2];
  };
  if (j == f2 || j == l2) {  // first or last row: every solved node
    if (i < l1) {
      i++;
    } else if (j < l2) {
      i = f1;
      j++;
    } else {
      pastEnd();
    }
  } else if (i == f1 && l1 > f1) {  // middle row: its two end nodes
    // Jumps over the interior of the row. With a single solved column the other branch moves
    // straight to the next row.
    i = l1;
  } else {
    i = f1;
    j++;
  }
  UpdateSpaceCoordinates(g);
  return 0;
}

int grid_guard_after(grid *g) { return grid_space_after(g); }

// The plain and core walks move one axis, time included, whatever its iterator kind, and leave the
// other axes where they are.
int grid_plain_start(grid *g, int axis) {
  if (!ValidAxis(axis)) return 0;
  g->index[axis] = 0;
  g->current[axis] = g->min[axis];
  return 0;
}

int grid_plain_forth(grid *g, int axis) {
  if (!ValidAxis(axis)) return 0;
  g->index[axis]++;
  g->current[axis] = g->min[axis] + g->index[axis] * g->step[axis];
  return 0;
}

// An invalid axis counts as finished, so a loop over it ends at once instead of running forever.
int grid_plain_after(grid *g, int axis) {
  return ValidAxis(axis) && g->index[axis] < g->ticks[axis] ? 0 : 1;
}

int grid_core_start(grid *g, int axis) {
  if (!ValidAxis(axis)) return 0;
  g->index[axis] = 1;
  g->current[axis] = g->min[axis] + g->step[axis];
  return 0;
}

int grid_core_forth(grid *g, int axis) { return grid_plain_forth(g, axis); }

// Stops before index ticks - 1, so the walk covers 1 to ticks - 2 and leaves out both end points.
int grid_core_after(grid *g, int axis) {
  return ValidAxis(axis) && g->index[axis] < g->ticks[axis] - 1 ? 0 : 1;
}

int grid_iterator_span(grid *g, int axis) { return ValidAxis(axis) ? Span(g, axis) : 0; }
int grid_iterator_first(grid *g, int axis) { return ValidAxis(axis) ? First(g, axis) : 0; }
int grid_iterator_last(grid *g, int axis) { return ValidAxis(axis) ? Last(g, axis) : 0; }

// Indices are not checked: a point off the grid gets extrapolated coordinates and equation 0. With
// one space axis index2 is ignored and stored as 0.
void grid_node_set(grid *g, int time_index, int index1, int index2, grid_node *node) {
  node->g = g;
  node->time_index = time_index;
  node->time = g->min[0] + time_index * g->step[0];
  node->space_index[0] = 0;
  node->space[0] = 0.0;
  node->space_index[1] = index1;
  node->space_index[2] = SpaceAxes(g) >= 2 ? index2 : 0;
  for (int a = 1; a <= 2; a++) node->space[a] = g->min[a] + node->space_index[a] * g->step[a];
  node->equation = 0;
  if (Internal(node)) {
    // With two CORE axes of 5 ticks, node (2, 3) gets 2 - 1 + 1 = 2 from axis 1 plus (3 - 1) * 3 =
    // 6 from axis 2, so 8 of 9.
    node->equation = index1 - First(g, 1) + 1;
    if (SpaceAxes(g) >= 2) node->equation += (node->space_index[2] - First(g, 2)) * Span(g, 1);
  }
}

// A type outside 0 to 8 gives the node itself. The indices are read before out is written, so node
// and out may be the same object.
void grid_node_neighbour_set(grid *g, int type, const grid_node *node, grid_node *out) {
  const int t = type >= 0 && type <= 8 ? type : 0;
  grid_node_set(g, node->time_index, node->space_index[1] + grid_neighbour_offset[t][0],
                node->space_index[2] + grid_neighbour_offset[t][1], out);
}

int grid_item(grid *g, grid_node **out) {
  *out = NewNode();
  if (!*out) return 1;
  grid_node_set(g, g->index[0], g->index[1], g->index[2], *out);
  // The grid's current coordinates, as the iterators left them.
  (*out)->time = g->current[0];
  for (int a = 1; a <= SpaceAxes(g); a++) (*out)->space[a] = g->current[a];
  return 0;
}

int grid_plain_item(grid *g, grid_node **out) { return grid_item(g, out); }

// The space indices come from the caller, while the time is the grid's current one.
int grid_loose_item(grid *g, int index1, int index2, grid_node **out) {
  *out = NewNode();
  if (!*out) return 1;
  grid_node_set(g, g->index[0], index1, index2, *out);
  (*out)->time = g->current[0];
  return 0;
}

// The time comes from focus_index[0] too, not from the current position of a running march.
int grid_focus_item(grid *g, grid_node **out) {
  *out = NewNode();
  if (!*out) return 1;
  grid_node_set(g, g->focus_index[0], g->focus_index[1], g->focus_index[2], *out);
  return 0;
}

// The neighbour keeps the time stored in node, which may differ from the one computed from its
// time index.
int grid_node_neighbour(grid *g, int type, grid_node *node, grid_node **out) {
  *out = NewNode();
  if (!*out) return 1;
  grid_node_neighbour_set(g, type, node, *out);
  (*out)->time = node->time;
  return 0;
}

int grid_node_create(grid_node **out) {
  *out = NewNode();
  return *out ? 0 : 1;
}

int grid_node_destroy(grid_node **node) {
  if (!node) return 0;
  std::free(*node);
  *node = nullptr;
  return 0;
}

int grid_node_is_internal(grid_node *node) { return Internal(node) ? 1 : 0; }

int grid_node_is_boundary(grid_node *node) {
  for (int a = 1; a <= SpaceAxes(node->g); a++)
    if (grid_node_is_left_boundary(node, a) || grid_node_is_right_boundary(node, a)) return 1;
  return 0;
}

// Only a CORE axis has boundary faces; on a PLAIN axis the point at index 0 is solved like the
// rest.
int grid_node_is_left_boundary(grid_node *node, int axis) {
  const grid *g = node->g;
  if (axis < 1 || axis > SpaceAxes(g) || g->iterator[axis] != GRID_ITERATOR_CORE) return 0;
  return node->space_index[axis] == 0 ? 1 : 0;
}

int grid_node_is_right_boundary(grid_node *node, int axis) {
  const grid *g = node->g;
  if (axis < 1 || axis > SpaceAxes(g) || g->iterator[axis] != GRID_ITERATOR_CORE) return 0;
  return node->space_index[axis] == g->ticks[axis] - 1 ? 1 : 0;
}

// Boundary nodes still lie on the grid: with 5 ticks, 0 and 4 are not external, but -1 and 5 are.
int grid_node_is_external(grid_node *node) {
  const grid *g = node->g;
  for (int a = 1; a <= SpaceAxes(g); a++)
    if (node->space_index[a] < 0 || node->space_index[a] >= g->ticks[a]) return 1;
  return 0;
}

// Tests whether an index is the first or last solved one on a CORE axis, next to a boundary face:
// 1 or 3 with 5 ticks. One matching axis is enough.
int grid_node_is_guard(grid_node *node) {
  const grid *g = node->g;
  for (int a = 1; a <= SpaceAxes(g); a++) {
    if (g->iterator[a] != GRID_ITERATOR_CORE) continue;
    const int i = node->space_index[a];
    if (i == First(g, a) || i == Last(g, a)) return 1;
  }
  return 0;
}

int grid_node_is_initial(grid_node *node) { return node->time_index == 0 ? 1 : 0; }
int grid_node_is_final(grid_node *node) { return node->time_index == node->g->ticks[0] ? 1 : 0; }

// Moves the time alone, without a range check; space indices and equation number stay valid
// because they do not depend on time.
int grid_node_time_forth(grid_node *node) {
  node->time_index++;
  node->time = node->g->min[0] + node->time_index * node->g->step[0];
  return 0;
}

int grid_node_time_back(grid_node *node) {
  node->time_index--;
  node->time = node->g->min[0] + node->time_index * node->g->step[0];
  return 0;
}

int grid_tuner_create(grid_tuner **out) {
  *out = static_cast<grid_tuner *>(std::calloc(1, sizeof(grid_tuner)));
  if (!*out) return 1;
  (*out)->phase[0] = generic_tuner;
  return 0;
}

int grid_tuner_destroy(grid_tuner **tuner) {
  if (!tuner) return 0;
  std::free(*tuner);
  *tuner = nullptr;
  return 0;
}

int grid_tuner_set_argument(grid_tuner *tuner, void *argument) {
  tuner->argument = argument;
  return 0;
}

// A phase outside 0 to 3 is ignored. Passing null removes a callback, and grid_tuner_apply then
// skips that phase.
int grid_tuner_set_tuner(grid_tuner *tuner, int phase, grid_tuner_proc callback) {
  if (phase >= 0 && phase <= 3) tuner->phase[phase] = callback;
  return 0;
}

// The grid is marked tuned even if no callback ran, and the callback's result is dropped, so
// neither tells a caller that steps were set.
int grid_tuner_apply(grid_tuner *tuner, int phase, grid *g) {
  if (tuner && phase >= 0 && phase <= 3 && tuner->phase[phase]) tuner->phase[phase](tuner, g);
  g->tuned = 1;
  return 0;
}

// Divides by ticks, not ticks - 1, so index ticks[0] falls on the maximum: from 0 to 1 with 4
// ticks the step is 0.25 and index 4 is at 1. That is the index grid_node_is_final tests. Bounds
// and ticks must be set before.
int generic_tuner(grid_tuner *, grid *g) {
  g->step[0] = (g->max[0] - g->min[0]) / g->ticks[0];
  g->tuned = 1;
  return 0;
}

// A missing function counts as the value 0, so optional conditions need no check by the caller.
double cps_function_evaluate(cps_function *f, grid_node *node) {
  return f && f->evaluate ? f->evaluate(f, node) : 0.0;
}

int print_debug() { return 0; }

// Does not return, despite the int result, because it ends in abort. Only text3 may be null; the
// other strings are printed unchecked.
int assertion_callback(int kind, const char *file, int line, const char *function,
                       const char *text1, const char *text2, const char *text3) {
  static const char *const names[] = {"PRECONDITION", "POSTCONDITION", "CHECK"};
  const char *name = kind >= 0 && kind <= 2 ? names[kind] : "UNKNOWN";
  std::fprintf(stderr, "\n*** assertion violation (%s) in %s() (%s,%d)\n\n", name, function, file,
               line);
  std::fprintf(stderr, "%s: (%s)\n", text1, text2);
  if (text3)
    std::fprintf(stderr, " ,%s\n", text3);
  else
    std::fputs("\n", stderr);
  std::fputs("***\n", stderr);
  std::abort();
}
