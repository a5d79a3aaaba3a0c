// Space-time grid of the grid-stencil-problem framework: axis 0 is time, axes
// 1 and 2 are space (one or two space axes). Each axis has ticks points of
// coordinates minimum + index * step and an iterator kind:
//   17 (GRID_ITERATOR_CORE)  the first and last point are boundary points,
//                            the solved points are 1 ... ticks-2;
//   18 (GRID_ITERATOR_PLAIN) every point 0 ... ticks-1 is solved.
// A grid_node is a point of the grid with its indices, coordinates and, when
// it is internal (solved), its 1-based equation number (axis 1 fastest).
// Steps, tick counts and focus indices are set by a grid_tuner's callbacks:
// phase 1 before the explicit start of a time march, phase 2 before the
// implicit march, phase 3 by grid_rescale.
//
// Every operation returns 0; the creating ones return 1 when memory runs out.
#ifndef QUORVEL_COMMON_MATH_PDE_PDE_GRID_H
#define QUORVEL_COMMON_MATH_PDE_PDE_GRID_H

constexpr int GRID_ITERATOR_CORE = 17;
constexpr int GRID_ITERATOR_PLAIN = 18;

struct grid;
struct grid_tuner;

typedef int (*grid_tuner_proc)(grid_tuner *tuner, grid *g);

struct grid_tuner {
  void *argument;            // handed to the callbacks through the tuner
  grid_tuner_proc phase[4];  // phase 0 is generic_tuner
};

// Per-axis fields have three entries: axis 0 (time), 1 and 2.
struct grid {
  int n;  // space dimensions, 1 or 2
  double min[3];
  double current[3];  // current coordinate
  double max[3];
  double step[3];
  int ticks[3];
  int index[3];        // current index
  int iterator[3];     // iterator kind
  double focus[3];     // coordinate where the solution is read
  int focus_index[3];  // node used for reading (set by the phase-3 tuner)
  grid_tuner *tuner;   // owned
  int tuned;
  int rescaled;
};

// A point of a grid. Entry 0 of the space arrays is unused, so that space
// axis a is entry a.
struct grid_node {
  grid *g;
  int time_index;
  int space_index[3];
  double time;
  double space[3];
  int equation;  // set for internal nodes only
};

// Neighbour types: offsets (axis 1, axis 2) of 0 (0,0), 1 (+1,0), 2 (+1,-1),
// 3 (0,-1), 4 (-1,-1), 5 (-1,0), 6 (-1,+1), 7 (0,+1), 8 (+1,+1).
extern const int grid_neighbour_offset[9][2];

// A function object of the equation's author: coefficient, initial or
// boundary value at a node.
struct cps_function {
  void *argument;
  void *reserved[2];
  double (*evaluate)(cps_function *f, grid_node *node);
};

int grid_create(grid **out);
int grid_destroy(grid **g);
int grid_set_space_dimensions(grid *g, int n);
int grid_set_min_value(grid *g, int axis, double value);
int grid_set_max_value(grid *g, int axis, double value);
int grid_set_ticks(grid *g, int axis, int count);
int grid_set_iterator(grid *g, int axis, int kind);
int grid_set_all_iterators(grid *g, int kind);
int grid_set_focus(grid *g, int axis, double coordinate);
int grid_set_tuner(grid *g, grid_tuner *tuner);
int grid_rescale(grid *g);

int grid_time_initial(grid *g);
int grid_time_start(grid *g);
int grid_time_forth(grid *g);
int grid_time_after(grid *g);

int grid_space_start(grid *g);
int grid_space_forth(grid *g);
int grid_space_after(grid *g);
int grid_guard_start(grid *g);
int grid_guard_forth(grid *g);
int grid_guard_after(grid *g);
int grid_plain_start(grid *g, int axis);
int grid_plain_forth(grid *g, int axis);
int grid_plain_after(grid *g, int axis);
int grid_core_start(grid *g, int axis);
int grid_core_forth(grid *g, int axis);
int grid_core_after(grid *g, int axis);
int grid_iterator_span(grid *g, int axis);
int grid_iterator_first(grid *g, int axis);
int grid_iterator_last(grid *g, int axis);

// Nodes made by these are released with grid_node_destroy.
int grid_item(grid *g, grid_node **out);
int grid_plain_item(grid *g, grid_node **out);
int grid_loose_item(grid *g, int index1, int index2, grid_node **out);
int grid_focus_item(grid *g, grid_node **out);
int grid_node_neighbour(grid *g, int type, grid_node *node, grid_node **out);
int grid_node_create(grid_node **out);
int grid_node_destroy(grid_node **node);
// In-place forms used by the framework's loops (no allocation): the node at
// the given time and space indices, and a neighbour of a node.
void grid_node_set(grid *g, int time_index, int index1, int index2, grid_node *node);
void grid_node_neighbour_set(grid *g, int type, const grid_node *node, grid_node *out);

int grid_node_is_internal(grid_node *node);
int grid_node_is_boundary(grid_node *node);
int grid_node_is_left_boundary(grid_node *node, int axis);
int grid_node_is_right_boundary(grid_node *node, int axis);
int grid_node_is_external(grid_node *node);
int grid_node_is_guard(grid_node *node);
int grid_node_is_initial(grid_node *node);
int grid_node_is_final(grid_node *node);
int grid_node_time_forth(grid_node *node);
int grid_node_time_back(grid_node *node);

int grid_tuner_create(grid_tuner **out);
int grid_tuner_destroy(grid_tuner **tuner);
int grid_tuner_set_argument(grid_tuner *tuner, void *argument);
int grid_tuner_set_tuner(grid_tuner *tuner, int phase, grid_tuner_proc callback);
int grid_tuner_apply(grid_tuner *tuner, int phase, grid *g);
// step(0) = (maximum(0) - minimum(0)) / ticks(0).
int generic_tuner(grid_tuner *tuner, grid *g);

double cps_function_evaluate(cps_function *f, grid_node *node);
int print_debug();
// Reports a broken assertion of the framework's own code on the error stream
// and ends the process (a programming error, never a user input).
int assertion_callback(int kind, const char *file, int line, const char *function,
                       const char *text1, const char *text2, const char *text3);

#endif
