# A long simulation stopped from R: by the progress function's error, or by
# Ctrl-C (SIGINT), which ends the call with an error of class
# deruvive_interrupted; nothing is returned either way.

# A run far longer than any test: stopped, it is seen to stop early.
long_run <- function(progress) {
  do.call(deruvive_simulate, c(flag_models[[1]], list(sizes = 20, replicates = 1000000,
                                                      threads = 2, progress = progress)))
}

test_that("an error of the progress function stops the run and is the call's error", {
  calls <- list()
  error <- error_of(result <- long_run(function(done, total) {
    calls[[length(calls) + 1L]] <<- c(done, total)
    stop("enough")
  }))
  expect_identical(conditionMessage(error), "enough")
  expect_false(exists("result", inherits = FALSE))
  expect_length(calls, 1L)
  expect_lt(calls[[1]][1], 1000000)
  expect_identical(calls[[1]][2], 1000000)
})

test_that("Ctrl-C stops the run with a deruvive_interrupted error", {
  skip_on_os("windows")
  error <- error_of(result <- long_run(function(done, total) {
    tools::pskill(Sys.getpid(), tools::SIGINT)  # as the terminal sends it
    Sys.sleep(5)  # interrupted at once
  }))
  expect_s3_class(error, "deruvive_interrupted")
  expect_s3_class(error, "interrupt")
  expect_match(conditionMessage(error),
               "^interrupted: [0-9]+ of 1000000 studies simulated; no results are returned$")
  expect_false(exists("result", inherits = FALSE))
})

test_that("the progress rises to the total of the run and leaves the rows as they are", {
  arguments <- c(flag_models[[1]], list(sizes = c(20, 40), replicates = 150,
                                        vary = "r-negative=0.2,0.4"))
  seen <- list()
  plain <- suppressWarnings(do.call(deruvive_simulate, arguments))
  watched <- suppressWarnings(do.call(deruvive_simulate, c(arguments, list(
    progress = function(done, total) seen[[length(seen) + 1L]] <<- c(done, total)))))
  expect_identical(watched, plain)
  done <- vapply(seen, `[`, numeric(1), 1L)
  expect_gt(length(done), 0L)
  expect_false(is.unsorted(done))
  expect_identical(done[length(done)], 600)
  expect_true(all(vapply(seen, `[`, numeric(1), 2L) == 600))
})

test_that("a progress that is not a function is bad input", {
  error <- error_of(long_run("fast"))
  expect_s3_class(error, "deruvive_bad_input")
  expect_match(conditionMessage(error), "progress must be a function")
})
