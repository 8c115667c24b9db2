# What the R package adds to a call of the library: deruvive_power for a
# 10-by-10 model (9 FPFs each) at the report's twelve sizes (a model whose
# powers need no warning, for a warning costs R some 100 us of its own), and
# the area test at alpha 0.05, against the same
# flags run by the library alone in a loop in C++, in the same compiled
# package (so with the same objects and flags). The two loops alternate, and
# the fastest of the rounds of each is taken, as the time least disturbed by
# whatever else runs on the machine. Prints both means per call and their
# difference: what R adds (the flags written, the call, the table made a data
# frame).
#
#   R_LIBS=LIBRARY Rscript bench/r_binding.R [ROUNDS]     (bench/r_binding.sh)
library(deruvive)

rounds <- as.integer(commandArgs(trailingOnly = TRUE)[1])
if (is.na(rounds)) rounds <- 20L
calls <- 500L

fpfs <- c(0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8)
call_power <- function() {
  deruvive_power(x = c(1, 1), y = c(0.8, 1), r = c(0.3, 0.3), ratio = 1, fpf_x = fpfs,
                 fpf_y = fpfs, tests = "area", alpha = 0.05)
}
stopifnot(nrow(withCallingHandlers(call_power(), warning = function(w) stop(w))) == 12L)
arguments <- list(x = c(1, 1), y = c(0.8, 1), r = c(0.3, 0.3), ratio = 1, fpf_x = fpfs,
                  fpf_y = fpfs, tests = "area", alpha = 0.05)

from_r <- numeric(rounds)
from_cxx <- numeric(rounds)
for (round in seq_len(rounds)) {
  from_cxx[round] <- deruvive:::.deruvive_library_seconds("power", arguments, raw(0), calls)
  start <- proc.time()[["elapsed"]]
  for (i in seq_len(calls)) call_power()
  from_r[round] <- (proc.time()[["elapsed"]] - start) / calls
}
cxx <- min(from_cxx)
r <- min(from_r)
cat(sprintf("library call (C++):         %8.1f us\n", cxx * 1e6))
cat(sprintf("deruvive_power (R):         %8.1f us\n", r * 1e6))
cat(sprintf("added by R per call:        %8.1f us (ratio %.2f)\n", (r - cxx) * 1e6, r / cxx))
