// Placeholder until the generic record operations land.
#ifndef QUORVEL_RECORD_OPS_H
#define QUORVEL_RECORD_OPS_H
#include "catalogue.h"
#ifndef QUORVEL_MODEL_GEN_OPS
#define QUORVEL_MODEL_GEN_OPS nullptr, nullptr, nullptr, nullptr
#endif
#endif
