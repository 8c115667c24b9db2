# deruvive_detectable, deruvive_fit and deruvive_simulate against
# deruvive-plan detectable, fit and simulate.

test_that("the detectable differences are the command's", {
  skip_without_command()
  cases <- list(
    c(flag_models[[1]], list(tests = "area", alpha = 0.05, sizes = c(50, 200))),
    c(flag_models[[2]], list(tests = "tpf", tpf_fpf = 0.2, solve_for = "tpf-y", power = 0.9,
                             sizes = 300, method = "both")),
    list(auc_x = 0.85, auc_y = 0.8, r = c(0.4, 0.4), prevalence = 0.3, categories_x = 5,
         categories_y = 5, tests = "area", alpha = 0.05, total_sizes = c(100, 400),
         solve_for = "a-y")
  )
  for (arguments in cases) {
    expect_command(outcome_of(do.call(deruvive_detectable, arguments)),
                   c("detectable", as_command_flags(arguments)))
  }
})

test_that("the fit of a pilot's file is the command's, with its options", {
  skip_without_command()
  skip_without_source()
  pilot <- source_path("examples", "pilot.csv")
  cases <- list(list(), list(categories_x = 6), list(merge_y = c("1,2", "4,5")),
                list(reverse = TRUE, tpf_fpf = c(0.1, 0.2)), list(columns = c("y", "x")))
  for (options in cases) {
    flags <- c(as_command_flags(options[names(options) != "reverse"]),
               if (isTRUE(options$reverse)) "--reverse")
    if (!is.null(options$merge_y)) {
      flags <- c("--merge-y", "1,2", "--merge-y", "4,5")
    }
    expect_command(outcome_of(do.call(deruvive_fit, c(list(pilot), options))),
                   c("fit", pilot, flags))
  }
})

test_that("the fit of a data frame of ratings is the fit of the same rows as a file", {
  skip_without_command()
  skip_without_source()
  pilot <- source_path("examples", "pilot.csv")
  rows <- utils::read.csv(pilot)
  from_file <- outcome_of(deruvive_fit(pilot))
  from_rows <- outcome_of(deruvive_fit(rows))
  expect_identical(from_rows$value, from_file$value)
  expect_identical(from_rows$warnings, from_file$warnings)
  # Text truths, factors and a missing rating, as a spreadsheet has them.
  rows$truth <- factor(ifelse(rows$truth == 1, "positive", "negative"))
  rows$x[3] <- NA
  csv <- tempfile(fileext = ".csv")
  utils::write.csv(rows, csv, row.names = FALSE)
  expect_command(outcome_of(deruvive_fit(csv)), c("fit", csv))
  expect_identical(outcome_of(deruvive_fit(rows))$value, outcome_of(deruvive_fit(csv))$value)
  unlink(csv)
})

test_that("simulated studies are the command's for the same seed, on any number of threads", {
  skip_without_command()
  arguments <- c(flag_models[[1]], list(tests = c("area", "tpf"), tpf_fpf = 0.1, alpha = 0.05,
                                        sizes = c(40, 120), replicates = 200, seed = 11))
  one <- outcome_of(do.call(deruvive_simulate, c(arguments, list(threads = 1))))
  expect_command(one, c("simulate", as_command_flags(arguments), "--threads", "4"))
  expect_identical(outcome_of(do.call(deruvive_simulate, c(arguments, list(threads = 4)))), one)
  null <- outcome_of(do.call(deruvive_simulate, c(arguments, list(null = TRUE, threads = 2))))
  expect_command(null, c("simulate", as_command_flags(arguments), "--null"))
})
