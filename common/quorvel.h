// The pricing framework's public headers in one include.
#ifndef QUORVEL_H
#define QUORVEL_H

#include "catalogue.h"
#include "dynamic_tests.h"
#include "error_msg.h"
#include "lookup.h"
#include "paths.h"
#include "payoff.h"
#include "planning.h"
#include "record_ops.h"
#include "session.h"
#include "var.h"

#endif
