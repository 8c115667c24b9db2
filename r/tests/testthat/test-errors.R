# Bad input: an R error of class deruvive_bad_input with the command's
# message, and nothing returned.

bad_inputs <- list(
  list(name = "x", value = 1.5, flag = c("--x", "1.5")),
  list(name = "x", value = c(1.5, -0.8), flag = c("--x", "1.5,-0.8")),
  list(name = "x", value = c("1.5", "1e-05"), flag = c("--x", "1.5,1e-05")),
  list(name = "r", value = c(0.3, 1), flag = c("--r", "0.3,1")),
  list(name = "ratio", value = 0, flag = c("--ratio", "0")),
  list(name = "fpf_x", value = c(0.6, 0.3), flag = c("--fpf-x", "0.6,0.3")),
  list(name = "fpf_y", value = 0.5, flag = c("--fpf-y", "0.5")),
  list(name = "fpf_y", value = c(0.5, 1.5), flag = c("--fpf-y", "0.5,1.5")),
  list(name = "alpha", value = c(0.05, 2), flag = c("--alpha", "0.05,2")),
  list(name = "sizes", value = 0, flag = c("--sizes", "0")),
  list(name = "sizes", value = "10:5:1", flag = c("--sizes", "10:5:1")),
  list(name = "tests", value = "roc", flag = c("--tests", "roc")),
  list(name = "method", value = "best", flag = c("--method", "best")),
  list(name = "tpf_fpf", value = 1.5, flag = c("--tpf-fpf", "1.5")),
  list(name = "margin", value = 0.05, flag = c("--margin", "0.05")),
  list(name = "alternative", value = "equivalent", flag = c("--alternative", "equivalent")),
  list(name = "ratio", value = NA_real_, flag = c("--ratio", "NA")),
  list(name = "alpha", value = Inf, flag = c("--alpha", "Inf"))
)

test_that("bad input raises the command's message", {
  skip_without_command()
  for (case in bad_inputs) {
    arguments <- flag_models[[1]]
    arguments[[case$name]] <- case$value
    model_flags <- as_command_flags(flag_models[[1]][setdiff(names(flag_models[[1]]), case$name)])
    done <- run_plan(c("power", model_flags, case$flag, "--format", "csv"))
    expect_identical(done$status, 2L, label = paste(case$flag, collapse = " "))
    expect_identical(done$stdout, character(0))
    error <- error_of(do.call(deruvive_power, arguments))
    expect_s3_class(error, "deruvive_bad_input")
    expect_identical(paste0("deruvive-plan: ", conditionMessage(error)), done$stderr,
                     label = paste(case$flag, collapse = " "))
  }
})

test_that("arguments R cannot give the command are refused before it runs", {
  model <- flag_models[[1]]
  cases <- list(
    list(arguments = c(model, list(alpha = list(0.05))), message = "--alpha: give numbers or text"),
    list(arguments = c(model, list(large = c(TRUE, FALSE))), message = "--large: give TRUE or FALSE"),
    list(arguments = c(model, list(sizes = numeric(0))), message = "--sizes: the value given is empty"),
    list(arguments = c(model, list(study = 50)),
         message = "give the input data file as one file name")
  )
  for (case in cases) {
    error <- error_of(do.call(deruvive_power, case$arguments))
    expect_s3_class(error, "deruvive_bad_input")
    expect_true(startsWith(conditionMessage(error), case$message), label = case$message)
  }
})

test_that("an argument without a name is refused", {
  error <- error_of(deruvive:::run_command("power", c(flag_models[[1]], list(50))))
  expect_s3_class(error, "deruvive_bad_input")
  expect_identical(conditionMessage(error),
                   "every argument must be named after one of the command's options, e.g. sizes = 50")
})

test_that("a file that cannot be read is the command's error", {
  skip_without_command()
  missing <- file.path(tempdir(), "MISSING.DAT")
  cases <- list(
    list(call = function() deruvive_power(missing), args = c("power", missing)),
    list(call = function() deruvive_size(tempdir()), args = c("size", tempdir())),
    list(call = function() deruvive_power(pilot = missing), args = c("power", "--pilot", missing)),
    list(call = function() deruvive_fit(missing), args = c("fit", missing)),
    list(call = function() deruvive_fit(tempdir()), args = c("fit", tempdir()))
  )
  for (case in cases) {
    done <- run_plan(c(case$args, "--format", "csv"))
    expect_identical(done$status, 2L)
    error <- error_of(case$call())
    expect_s3_class(error, "deruvive_bad_input")
    expect_identical(paste0("deruvive-plan: ", conditionMessage(error)), done$stderr)
  }
})

test_that("the options that write files or formats are refused", {
  for (arguments in list(list(format = "json"), list(plot = "power.png"))) {
    error <- error_of(do.call(deruvive_power, c(flag_models[[1]], arguments)))
    expect_s3_class(error, "deruvive_bad_input")
    expect_match(conditionMessage(error), paste0("^--", names(arguments), ": "))
  }
})
