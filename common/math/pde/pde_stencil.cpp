/*
 * Builds finite-difference stencils for six derivatives and applies them at grid nodes. A
 * stencil_operator picks a builder by kind, and the builder fills in the neighbour values and a
 * factor from the grid steps. stencil_apply_into multiplies these by the time weight and the
 * term's coefficient, then sorts each non-zero result by the kind of neighbour it falls on. The
 * pattern it fills can be read slot by slot or walked with its cursor, which has to be started
 * first.
 */
#include "common/math/pde/pde_stencil.h"

#include <cstdlib>

#include "common/math/pde/pde_equation.h"

namespace {

// A new stencil with the weights every builder uses and the term's coefficient.
stencil *NewStencil(pde_term *term, double factor) {
  // The explicit scheme puts full weight on the current level and none on the next; Crank-Nicolson
  // gives each half. The coefficient is only borrowed: stencil_destroy does not release it.
  stencil *s = nullptr;
  if (stencil_create(&s) != 0) return nullptr;
  s->weight[0][0] = 1.0;
  s->weight[0][1] = 0.5;
  s->weight[1][1] = 0.5;
  s->weight[1][0] = 0.0;
  s->factor = factor;
  s->function_factor = term ? term->coefficient : nullptr;
  return s;
}

stencil_builder BuilderOf(int kind) {
  switch (kind) {
    case SOP_U:
      return sop_u;
    case SOP_UY:
      return sop_uy;
    case SOP_UX:
      return sop_ux;
    case SOP_UXY:
      return sop_uxy;
    case SOP_UYY:
      return sop_uyy;
    case SOP_UXX:
      return sop_uxx;
    default:
      return nullptr;
  }
}

}  // namespace

int stencil_create(stencil **out) {
  *out = static_cast<stencil *>(std::calloc(1, sizeof(stencil)));
  return *out ? 0 : 1;
}

int stencil_destroy(stencil **s) {
  // A null pointer or an already released stencil is accepted, since free ignores null.
  if (!s) return 0;
  std::free(*s);
  *s = nullptr;
  return 0;
}

int stencil_set_weight(stencil *s, int level, int scheme, double w) {
  // An index out of range is ignored, and the call still returns 0.
  if (level >= 0 && level <= 1 && scheme >= 0 && scheme <= 1) s->weight[level][scheme] = w;
  return 0;
}

int stencil_set_factor(stencil *s, double f) {
  s->factor = f;
  return 0;
}

int stencil_set_function_factor(stencil *s, cps_function *coefficient) {
  s->function_factor = coefficient;
  return 0;
}

int stencil_set_value(stencil *s, int type, double v) {
  if (type >= 0 && type <= 8) s->values[type] = v;
  return 0;
}

// Each value is weight * factor * coefficient * stencil value. For u_xx with step 0.1, coefficient
// 2 and a weight of 0.5, the common part is 0.5 * 100 * 2 = 100, so the slots get 100, -200 and
// 100.
void stencil_apply_into(stencil *s, grid *g, int level, int scheme, grid_node *node,
                        stencil_pattern *p) {
  p->count = 0;
  p->cursor = 9;
  // Only the flags are cleared. Slots keep old data, so read a slot only when its flag is set.
  for (int t = 0; t < 9; t++) p->filled[t] = 0;
  const double w = s->weight[level & 1][scheme & 1] * s->factor;
  bool haveCoef = false;
  double coef = 0.0;
  for (int type = 0; type < 9; type++) {
    const double v = s->values[type];
    if (v == 0.0) continue;  // a NaN counts as non-zero
    // The coefficient is evaluated at most once, at the node itself and not at the neighbours, and
    // not at all for an empty stencil.
    if (!haveCoef) {
      coef = cps_function_evaluate(s->function_factor, node);
      haveCoef = true;
    }
    const double a = w * coef * v;
    // Leaves out zero products too, so the next level of the explicit scheme, whose weight is 0,
    // gives an empty pattern.
    if (a == 0.0) continue;
    grid_node nb;
    grid_node_neighbour_set(g, type, node, &nb);
    stencil_application &app = p->slot[type];
    app.value = a;
    app.type = type;
    app.order = 0;
    // The boundary test comes first, so a neighbour that passes both tests counts as boundary.
    if (grid_node_is_boundary(&nb)) {
      app.kind = STENCIL_APPLICATION_BOUNDARY;
    } else if (grid_node_is_external(&nb)) {
      app.kind = STENCIL_APPLICATION_EXTERNAL;
    } else {
      app.kind = STENCIL_APPLICATION_INTERNAL;
      app.order = nb.equation;
    }
    p->filled[type] = 1;
    p->count++;
  }
}

int stencil_apply(stencil *s, grid *g, int level, int scheme, grid_node *node,
                  stencil_pattern **out) {
  // If this fails, *out is null and there is nothing to release.
  if (stencil_pattern_create(out) != 0) return 1;
  stencil_apply_into(s, g, level, scheme, node, *out);
  return 0;
}

// Gives one entry of what stencil_apply_into computes, without looking at the neighbour. A type
// outside 0 to 8 yields 0.0 and still returns 0.
int stencil_evaluate(stencil *s, int level, int scheme, int type, grid_node *node, double *out) {
  *out = 0.0;
  if (type < 0 || type > 8 || s->values[type] == 0.0) return 0;
  *out = s->weight[level & 1][scheme & 1] * s->factor *
         cps_function_evaluate(s->function_factor, node) * s->values[type];
  return 0;
}

int stencil_operator_create(stencil_operator **out, int kind) {
  *out = static_cast<stencil_operator *>(std::calloc(1, sizeof(stencil_operator)));
  if (!*out) return 1;
  (*out)->kind = kind;
  (*out)->builder = BuilderOf(kind);
  // For an unknown kind the result is 1 but *out holds an allocated operator, which the caller
  // still has to destroy.
  return (*out)->builder ? 0 : 1;
}

int stencil_operator_apply(stencil_operator *op, pde_term *term, grid *g) {
  if (!op->builder) return 1;
  // The builder reads the grid steps now, so the stencil does not follow later changes to them.
  op->st = op->builder(term, g);
  if (!op->st) return 1;
  op->built = 1;
  return 0;
}

int stencil_operator_destroy(stencil_operator **op) {
  if (!op) return 0;
  // Leaves the built stencil alone, as it belongs to the term.
  std::free(*op);
  *op = nullptr;
  return 0;
}

stencil *sop_u(pde_term *term, grid *) {
  stencil *s = NewStencil(term, 1.0);
  if (s) s->values[0] = 1.0;
  return s;
}

stencil *sop_uy(pde_term *term, grid *g) {
  // Central difference on axis 2: with a step of 0.1 the factor is 5, applied to the type 7 value
  // minus the type 3 value.
  stencil *s = NewStencil(term, 0.5 / g->step[2]);
  if (s) {
    s->values[3] = -1.0;
    s->values[7] = 1.0;
  }
  return s;
}

// The same central difference on axis 1, with type 1 as the upper and type 5 as the lower
// neighbour.
stencil *sop_ux(pde_term *term, grid *g) {
  stencil *s = NewStencil(term, 0.5 / g->step[1]);
  if (s) {
    s->values[5] = -1.0;
    s->values[1] = 1.0;
  }
  return s;
}

// Seven-point mixed derivative that uses just two of the four corners, types 4 and 8. The values
// sum to 2 - 4 + 2 = 0, so a constant gives 0. For u = x * y at the origin the two corners add up
// to 2hk, and the factor 0.5 / (hk) turns that into 1.
stencil *sop_uxy(pde_term *term, grid *g) {
  stencil *s = NewStencil(term, 0.5 / (g->step[1] * g->step[2]));
  if (s) {
    s->values[0] = 2.0;
    s->values[1] = s->values[3] = s->values[5] = s->values[7] = -1.0;
    s->values[4] = s->values[8] = 1.0;
  }
  return s;
}

stencil *sop_uyy(pde_term *term, grid *g) {
  // Second difference on axis 2: with a step of 0.5 the factor is 4, giving 4, -8 and 4.
  stencil *s = NewStencil(term, 1.0 / (g->step[2] * g->step[2]));
  if (s) {
    s->values[3] = 1.0;
    s->values[0] = -2.0;
    s->values[7] = 1.0;
  }
  return s;
}

stencil *sop_uxx(pde_term *term, grid *g) {
  stencil *s = NewStencil(term, 1.0 / (g->step[1] * g->step[1]));
  if (s) {
    s->values[5] = 1.0;
    s->values[0] = -2.0;
    s->values[1] = 1.0;
  }
  return s;
}

int stencil_pattern_create(stencil_pattern **out) {
  *out = static_cast<stencil_pattern *>(std::calloc(1, sizeof(stencil_pattern)));
  // The cursor begins past the end, so a walk without stencil_pattern_start finds nothing.
  if (!*out) return 1;
  (*out)->cursor = 9;
  return 0;
}

int stencil_pattern_destroy(stencil_pattern **p) {
  if (!p) return 0;
  std::free(*p);
  *p = nullptr;
  return 0;
}

int stencil_pattern_put(stencil_pattern *p, int type, stencil_application **application) {
  // On a bad type or a null application nothing is stored or released, so the caller keeps it.
  if (type < 0 || type > 8 || !application || !*application) return 0;
  p->slot[type] = **application;
  // Replacing a filled slot leaves the count as it is.
  if (!p->filled[type]) p->count++;
  p->filled[type] = 1;
  stencil_application_destroy(application);
  return 0;
}

// Begins a walk at the first filled slot: start, then item and forth until after returns 1. An
// empty pattern is at its end at once.
int stencil_pattern_start(stencil_pattern *p) {
  p->cursor = 0;
  while (p->cursor < 9 && !p->filled[p->cursor]) p->cursor++;
  return 0;
}

int stencil_pattern_forth(stencil_pattern *p) {
  if (p->cursor < 9) p->cursor++;
  while (p->cursor < 9 && !p->filled[p->cursor]) p->cursor++;
  return 0;
}

int stencil_pattern_after(stencil_pattern *p) { return p->cursor > 8 ? 1 : 0; }

int stencil_pattern_item(stencil_pattern *p, stencil_application **out) {
  *out = p->cursor >= 0 && p->cursor < 9 && p->filled[p->cursor] ? &p->slot[p->cursor] : nullptr;
  return 0;
}

int stencil_application_create(stencil_application **out) {
  *out = static_cast<stencil_application *>(std::calloc(1, sizeof(stencil_application)));
  return *out ? 0 : 1;
}

int stencil_application_destroy(stencil_application **a) {
  if (!a) return 0;
  std::free(*a);
  *a = nullptr;
  return 0;
}

// A newly created application has kind 0 and answers 0 to all three questions.
int stencil_application_is_internal(stencil_application *a) {
  return a->kind == STENCIL_APPLICATION_INTERNAL;
}
int stencil_application_is_external(stencil_application *a) {
  return a->kind == STENCIL_APPLICATION_EXTERNAL;
}
int stencil_application_is_boundary(stencil_application *a) {
  return a->kind == STENCIL_APPLICATION_BOUNDARY;
}
// The kinds exclude each other: setting one replaces the former, while the order stays as it was.
int stencil_application_set_internal(stencil_application *a) {
  a->kind = STENCIL_APPLICATION_INTERNAL;
  return 0;
}
int stencil_application_set_external(stencil_application *a) {
  a->kind = STENCIL_APPLICATION_EXTERNAL;
  return 0;
}
int stencil_application_set_boundary(stencil_application *a) {
  a->kind = STENCIL_APPLICATION_BOUNDARY;
  return 0;
}
int stencil_application_set_order(stencil_application *a, int order) {
  a->order = order;
  return 0;
}
