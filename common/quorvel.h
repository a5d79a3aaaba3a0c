// The pricing framework's public headers in one include.
#ifndef QUORVEL_COMMON_QUORVEL_H
#define QUORVEL_COMMON_QUORVEL_H

#include "common/catalogue.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "common/record_ops.h"
#include "common/run_status.h"
#include "common/var.h"

#endif
