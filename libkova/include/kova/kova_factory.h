// Object factory: a new, empty object of the numerical library from the
// type identifier its KovaObject header carries.
#ifndef KOVA_FACTORY_H
#define KOVA_FACTORY_H

#include "kova/kova_object.h"

// The header of a new object of type `id`, created by the type's
// argument-free constructor; null for an identifier without one (29, and
// anything outside 2..32) or when the constructor cannot allocate. Identifier
// 3 gives the bare vector object of type 2. The caller releases the object
// with its type's free operation.
KovaObject *kova_object_create(int id);

#endif
