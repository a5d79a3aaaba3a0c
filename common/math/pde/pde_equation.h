// The equation of the grid-stencil-problem framework: a pde is a list of up to
// ten terms (coefficient x derivative stencil), an optional source term and an
// optional jump integral term; a boundary_description gives the initial
// condition and the Dirichlet value of each boundary face. Coefficients and
// conditions are cps_function objects owned by the equation's author.
//
// The jump integral is that of a log-normal jump of the price when space axis
// 1 carries the compactified price y = S / (S + S0) in [0, 1].
#ifndef QUORVEL_COMMON_MATH_PDE_PDE_EQUATION_H
#define QUORVEL_COMMON_MATH_PDE_PDE_EQUATION_H

#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/pde/pde_grid.h"
#include "common/math/pde/pde_stencil.h"

constexpr int PDE_MAX_TERMS = 10;

// Term kinds (stored only).
constexpr int PDE_TERM_UX = 209;
constexpr int PDE_TERM_UY = 210;
constexpr int PDE_TERM_UXX = 211;
constexpr int PDE_TERM_UYY = 212;
constexpr int PDE_TERM_UXY = 213;
constexpr int PDE_TERM_U = 214;

struct pde_term {
  cps_function *coefficient;
  int zero;
  int kind;
  stencil_operator *op;  // owned
  stencil *st;           // owned, set by pde_term_create_stencil
};

struct pde_integral_term {
  double lambda;  // jump intensity
  double alpha;   // standard deviation of the log jump
  double m;       // mean of the log jump
  grid *g;
  void *kernel;  // owned table of the kernel on the grid's axis 1, made on first use
};

struct pde {
  pde_term *terms[PDE_MAX_TERMS];  // owned
  cps_function *source;
  pde_integral_term *integral;  // owned
  int count;
  int cursor;
};

struct boundary_description {
  cps_function *initial;
  cps_function *left[3];  // per axis; entry 0 unused
  cps_function *right[3];
};

int pde_create(pde **out);
int pde_destroy(pde **p);
// 1 when the equation already holds ten terms (the term stays with the caller).
int pde_add_term(pde *p, pde_term *term);
int pde_set_source_term(pde *p, cps_function *f);
int pde_set_integral_term(pde *p, pde_integral_term *term);
int pde_has_source_term(pde *p);
int pde_has_integral_term(pde *p);
int pde_term_start(pde *p);
int pde_term_after(pde *p);
int pde_term_forth(pde *p);
int pde_term_item(pde *p, pde_term **out);

int pde_term_create(pde_term **out, int kind, cps_function *coefficient, stencil_operator *op);
int pde_term_destroy(pde_term **term);
int pde_term_set_function_factor(pde_term *term, cps_function *coefficient);
int pde_term_set_stencil_operator(pde_term *term, stencil_operator *op);
// 1 when the term's operator cannot build a stencil.
int pde_term_create_stencil(pde_term *term, grid *g);

int pde_integral_term_create(pde_integral_term **out);
int pde_integral_term_destroy(pde_integral_term **term);
int pde_integral_term_set_lambda(pde_integral_term *term, double lambda);
int pde_integral_term_set_alpha(pde_integral_term *term, double alpha);
int pde_integral_term_set_m(pde_integral_term *term, double m);
int pde_integral_term_set_grid(pde_integral_term *term, grid *g);
// The jump integral at a node from a solution indexed by equation numbers.
// The kernel's values depend only on the two points of axis 1: they are
// tabulated once for the grid's axis (up to 2048 points; made again when
// the axis, alpha or m change) and the sum reads the table.
double pde_integral_term_evaluate(pde_integral_term *term, grid_node *node, Vector *U);

int boundary_description_create(boundary_description **out);
int boundary_description_destroy(boundary_description **bd);
int boundary_description_set_initial(boundary_description *bd, cps_function *condition);
int boundary_description_set_left(boundary_description *bd, int axis, cps_function *condition);
int boundary_description_set_right(boundary_description *bd, int axis, cps_function *condition);
// Initial condition at time index 0; otherwise the condition of the first face
// the node lies on (axes from 1 up, left before right); 0 on no face.
double boundary_description_evaluate(boundary_description *bd, grid *g, grid_node *node);

#endif
