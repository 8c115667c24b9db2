// The deruvive library: power and study size for comparing two correlated
// ROC curves rated on ordinal categories. Include this one header; link
// deruvive::deruvive (CMake) or `pkg-config --cflags --libs deruvive`.
#pragma once

#include "deruvive/commands.h"      // IWYU pragma: export
#include "deruvive/export.h"        // IWYU pragma: export
#include "deruvive/planner.h"       // IWYU pragma: export
#include "vocabulary/vocabulary.h"  // IWYU pragma: export
