// The arguments of an R function as the planning command's flags: each name
// with "-" for "_", each value the words the command would be given on its
// command line, so that every number reaches the planner as the decimal a
// user would type, read there as the command reads it.
#pragma once

#include <Rinternals.h>
#include <deruvive/deruvive.h>

#include <string>
#include <vector>

namespace deruvive::r {

// The shortest positional decimal that reads back as `value` (std::to_chars
// in fixed notation without a precision, as Python's repr finds the digits):
// 0.00001, not 1e-05, as the command reads numbers (digits, an optional
// leading minus sign and at most one decimal point); R's words for NA, NaN
// and the infinities, for the command to refuse in its own words.
std::string ShortestDecimal(double value);

// The flags of a named list of arguments: NULL and FALSE leave a flag out,
// TRUE is a switch (no words); text is given as written, whole numbers
// (integer vectors) as integers, numbers as their shortest decimals, the
// items of a vector joined by commas into one word, but each item a flag of
// its own for the flags a command takes once per item (vary, merge-x,
// merge-y: merge_y = c("1,2", "4,5") is --merge-y 1,2 --merge-y 4,5); vary
// may also be a named list, list(auc_y = c(0.7, 0.8)) being
// --vary auc-y=0.7,0.8. A value R cannot give the command is a bad-input error
// naming its flag.
Result<Flags> FlagsOf(SEXP arguments);

}  // namespace deruvive::r
