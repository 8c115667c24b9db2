// What to tell the reader when the likelihood of the ratings has no maximum
// inside the parameter space because the fit drives to 0 the probability of
// categories that a class never uses: those categories named by their
// ratings, in the condition they belong to, and the merges that join each
// run of them with the nearest neighbour holding cases of both kinds; or,
// when the two classes' ratings of a condition meet in one category at most
// (an area near 1), that no merge helps.
#pragma once

#include <string>

#include "fit/fit.h"
#include "fit/ratings.h"

namespace deruvive::fit {

// The message (a first line, ending with a full stop and a line end) and the
// advice (a second line), for `emptied` from a fit of `table.counts`.
std::string EmptiedCategoriesAdvice(const RatingsTable& table, const EmptiedCategories& emptied);

}  // namespace deruvive::fit
