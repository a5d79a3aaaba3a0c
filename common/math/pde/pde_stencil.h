// Nine-point stencils of the grid-stencil-problem framework. A stencil holds,
// per neighbour type (pde_grid.h), a value, a constant factor from the grid
// steps, the term's coefficient (a cps_function evaluated at the node the
// stencil is applied at) and time weights weight(level, scheme): level 0 the
// current time level, 1 the next; scheme 0 explicit, 1 Crank-Nicolson.
// Applying it at a node gives a stencil_pattern of up to nine applications,
// each classified by the nature of its neighbour: internal (with its equation
// number), boundary or external.
//
// A stencil_operator builds the stencil of one of six derivatives by kind:
// 162 u, 163 u_y, 164 u_x, 165 u_xy, 166 u_yy, 167 u_xx (x: space axis 1,
// y: space axis 2).
#ifndef QUORVEL_COMMON_MATH_PDE_PDE_STENCIL_H
#define QUORVEL_COMMON_MATH_PDE_PDE_STENCIL_H

#include "common/math/pde/pde_grid.h"

constexpr int STENCIL_APPLICATION_BOUNDARY = 26;
constexpr int STENCIL_APPLICATION_INTERNAL = 27;
constexpr int STENCIL_APPLICATION_EXTERNAL = 28;

constexpr int SOP_U = 162;
constexpr int SOP_UY = 163;
constexpr int SOP_UX = 164;
constexpr int SOP_UXY = 165;
constexpr int SOP_UYY = 166;
constexpr int SOP_UXX = 167;

struct pde_term;

struct stencil {
  double weight[2][2];  // weight[level][scheme]
  double factor;
  cps_function *function_factor;
  double values[9];
};

struct stencil_application {
  double value;
  int type;   // neighbour type
  int order;  // equation number of an internal neighbour, else 0
  int kind;   // 26 boundary, 27 internal, 28 external, 0 unset
};

// The nine slots are held in the pattern itself: filling a pattern again
// allocates nothing.
struct stencil_pattern {
  int count;
  int cursor;
  int filled[9];
  stencil_application slot[9];
};

typedef stencil *(*stencil_builder)(pde_term *term, grid *g);

struct stencil_operator {
  int kind;
  int built;
  stencil *st;  // set when built; belongs to the term
  stencil_builder builder;
};

int stencil_create(stencil **out);
int stencil_destroy(stencil **s);
int stencil_set_weight(stencil *s, int level, int scheme, double w);
int stencil_set_factor(stencil *s, double f);
int stencil_set_function_factor(stencil *s, cps_function *coefficient);
int stencil_set_value(stencil *s, int type, double v);
// New pattern in *out (release with stencil_pattern_destroy).
int stencil_apply(stencil *s, grid *g, int level, int scheme, grid_node *node,
                  stencil_pattern **out);
// The same into an existing pattern, which is cleared first.
void stencil_apply_into(stencil *s, grid *g, int level, int scheme, grid_node *node,
                        stencil_pattern *pattern);
int stencil_evaluate(stencil *s, int level, int scheme, int type, grid_node *node, double *out);

// 1 when the kind has no builder (outside 162 ... 167) or memory runs out.
int stencil_operator_create(stencil_operator **out, int kind);
int stencil_operator_apply(stencil_operator *op, pde_term *term, grid *g);
int stencil_operator_destroy(stencil_operator **op);

stencil *sop_u(pde_term *term, grid *g);
stencil *sop_uy(pde_term *term, grid *g);
stencil *sop_ux(pde_term *term, grid *g);
stencil *sop_uxy(pde_term *term, grid *g);
stencil *sop_uyy(pde_term *term, grid *g);
stencil *sop_uxx(pde_term *term, grid *g);

int stencil_pattern_create(stencil_pattern **out);
int stencil_pattern_destroy(stencil_pattern **p);
// Takes the application over (it is released).
int stencil_pattern_put(stencil_pattern *p, int type, stencil_application **application);
int stencil_pattern_start(stencil_pattern *p);
int stencil_pattern_forth(stencil_pattern *p);
int stencil_pattern_after(stencil_pattern *p);
// The application under the cursor (owned by the pattern).
int stencil_pattern_item(stencil_pattern *p, stencil_application **out);

int stencil_application_create(stencil_application **out);
int stencil_application_destroy(stencil_application **a);
int stencil_application_is_internal(stencil_application *a);
int stencil_application_is_external(stencil_application *a);
int stencil_application_is_boundary(stencil_application *a);
int stencil_application_set_internal(stencil_application *a);
int stencil_application_set_external(stencil_application *a);
int stencil_application_set_boundary(stencil_application *a);
int stencil_application_set_order(stencil_application *a, int order);

#endif
