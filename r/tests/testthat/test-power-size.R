# deruvive_power and deruvive_size against deruvive-plan power and size.

golden_studies <- function() {
  sort(Sys.glob(source_path("tests", "e2e", "golden", "*.DAT")))
}

test_that("the power of every saved study is the command's, or its error", {
  skip_without_command()
  skip_without_source()
  studies <- golden_studies()
  expect_gt(length(studies), 0)
  design <- c("--method", "both", "--sizes", "10,25,60,500")
  for (path in studies) {
    arguments <- study_arguments(path)
    call <- function() {
      do.call(deruvive_power, c(arguments, list(method = "both", sizes = c(10, 25, 60, 500))))
    }
    done <- run_plan(c("power", path, design, "--format", "csv"))
    if (done$status == 1L) {
      error <- error_of(call())
      expect_s3_class(error, "deruvive_no_result")
      expect_identical(paste0("deruvive-plan: ", conditionMessage(error)), done$stderr,
                       label = basename(path))
      next
    }
    expect_command_table(suppressWarnings(call()), c("power", path, design))
  }
})

test_that("the power of a model given as arguments is the command's", {
  skip_without_command()
  design <- list(tests = c("area", "tpf"), tpf_fpf = c(0.1, 0.35), alpha = c(0.05, 0.2),
                 sizes = c(20, 60, 100, 333), method = "both", alternative = "y-less")
  for (model in flag_models) {
    frame <- suppressWarnings(do.call(deruvive_power, c(model, design)))
    expect_command_table(frame, c("power", as_command_flags(c(model, design))))
  }
})

test_that("the size of a saved study is the command's", {
  skip_without_command()
  skip_without_source()
  for (path in golden_studies()[c(TRUE, FALSE, FALSE, FALSE, FALSE)]) {
    frame <- suppressWarnings(do.call(deruvive_size, c(
      study_arguments(path),
      list(method = "both", power = c(0.5, 0.9), tests = c("bivariate", "tpf"), tpf_fpf = 0.1))))
    expect_command_table(frame, c("size", path, "--method", "both", "--power", "0.5,0.9",
                                  "--tests", "bivariate,tpf", "--tpf-fpf", "0.1"))
  }
})

test_that("the power of a fitted model is the command's", {
  skip_without_command()
  skip_without_source()
  fits <- list(character(0), c("--categories-x", "6"), c("--merge-y", "1,2"), "--reverse")
  for (options in fits) {
    saved <- tempfile(fileext = ".DAT")
    done <- run_plan(c("fit", source_path("examples", "pilot.csv"), options, "--save", saved))
    expect_identical(done$status, 0L, info = done$stderr)
    frame <- suppressWarnings(do.call(deruvive_power, c(
      study_arguments(saved), list(method = "both", sizes = c(20, 80, 140, 200)))))
    expect_command_table(frame, c("power", saved, "--method", "both", "--sizes", "20,80,140,200"))
    unlink(saved)
  }
})

test_that("the example of the help page is the command's, with NA and integer counts", {
  skip_without_command()
  frame <- deruvive_power(x = c(1.5, 0.8), y = c(1.2, 1.1), r = c(0.3, 0.5), ratio = 1,
                          fpf_x = c(0.1, 0.3, 0.6), fpf_y = c(0.2, 0.5), sizes = c(50, 100),
                          alpha = 0.05, tests = "area", method = "exact")
  expect_command_table(frame, c("power", as_command_flags(flag_models[[1]]), "--sizes", "50,100",
                                "--alpha", "0.05", "--tests", "area", "--method", "exact"))
  expect_true(all(is.na(frame$fpf)))
  expect_type(frame$negative_cases, "integer")
  expect_type(frame$power, "double")
})

test_that("a margin alternative is the command's, in power and size", {
  skip_without_command()
  for (alternative in c("non-inferior", "equivalent")) {
    design <- list(alternative = alternative, margin = 0.05, method = "both", tpf_fpf = 0.2)
    frame <- suppressWarnings(do.call(deruvive_power, c(flag_models[[2]], design,
                                                         list(sizes = c(50, 400)))))
    expect_command_table(frame, c("power", as_command_flags(c(flag_models[[2]], design)),
                                  "--sizes", "50,400"))
    sizes <- suppressWarnings(do.call(deruvive_size, c(flag_models[[2]], design)))
    expect_command_table(sizes, c("size", as_command_flags(c(flag_models[[2]], design))))
  }
})

test_that("a number is given as its shortest decimal, text as written", {
  skip_without_command()
  # 1e-05 is the decimal 0.00001, which the command reads so; 0.1 + 0.2 is
  # not 0.3, and needs 17 digits to say so.
  expect_identical(deruvive:::shortest_decimal(c(1e-05, 0.1 + 0.2, 0.3, 250, 1e20)),
                   c("0.00001", "0.30000000000000004", "0.3", "250", "100000000000000000000"))
  model <- flag_models[[1]]
  model$r <- c(1e-05, 0.5)
  frame <- do.call(deruvive_power, c(model, list(tests = "area", sizes = 50, method = "both")))
  model$r <- c("0.00001", "0.5")
  expect_command_table(frame, c("power", as_command_flags(model), "--tests", "area", "--sizes",
                                "50", "--method", "both"))
  text <- deruvive_power(x = "1.5,0.8", y = "1.2,1.1", r = "0.3,0.5", ratio = "1",
                         fpf_x = "0.1,0.3,0.6", fpf_y = "0.2,0.5", tests = "area,tpf",
                         tpf_fpf = "0.1", alpha = "0.05", sizes = "25,50,100", method = "both")
  numbers <- do.call(deruvive_power, c(flag_models[[1]], list(
    tests = c("area", "tpf"), tpf_fpf = 0.1, alpha = 0.05, sizes = c(25L, 50L, 100L),
    method = "both")))
  expect_identical(text, numbers)
})

test_that("a value given twice is used once, with the command's note as a warning", {
  expect_warning(
    frame <- do.call(deruvive_power, c(flag_models[[1]], list(tests = "area",
                                                               alpha = c(0.05, 0.05),
                                                               sizes = 50))),
    "--alpha names 0.05 more than once; it is used once", fixed = TRUE, class = "deruvive_warning")
  expect_identical(nrow(frame), 1L)
})
