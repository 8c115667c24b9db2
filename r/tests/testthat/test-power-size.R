# deruvive_power and deruvive_size against deruvive-plan power and size: the
# table, the warnings and the notes.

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
    call <- function() deruvive_power(path, method = "both", sizes = c(10, 25, 60, 500))
    done <- run_plan(c("power", path, design, "--format", "csv"))
    if (done$status == 1L) {
      error <- error_of(outcome_of(call()))
      expect_s3_class(error, "deruvive_no_result")
      expect_identical(paste0("deruvive-plan: ", conditionMessage(error)), done$stderr,
                       label = basename(path))
      next
    }
    expect_command(outcome_of(call()), c("power", path, design))
  }
})

test_that("the power of a model given as arguments is the command's", {
  skip_without_command()
  design <- list(tests = c("area", "tpf"), tpf_fpf = c(0.1, 0.35), alpha = c(0.05, 0.2),
                 sizes = c(20, 60, 100, 333), method = "both", alternative = "y-less")
  for (model in flag_models) {
    expect_command(outcome_of(do.call(deruvive_power, c(model, design))),
                   c("power", as_command_flags(c(model, design))))
  }
})

test_that("the size of a study's values given as arguments is the command's", {
  skip_without_command()
  skip_without_source()
  for (path in golden_studies()[c(TRUE, FALSE, FALSE, FALSE, FALSE)]) {
    # Each value the very word of the file, so the model is the file's.
    arguments <- c(study_arguments(path), list(method = "both", power = c(0.5, 0.9),
                                               tests = c("bivariate", "tpf"), tpf_fpf = 0.1))
    outcome <- outcome_of(do.call(deruvive_size, arguments))
    expect_command(outcome, c("size", as_command_flags(arguments)))
    from_file <- outcome_of(deruvive_size(path, method = "both", power = c(0.5, 0.9),
                                          tests = c("bivariate", "tpf"), tpf_fpf = 0.1))
    expect_identical(outcome$value, from_file$value)
  }
})

test_that("the power and size of a fitted model are the command's", {
  skip_without_command()
  skip_without_source()
  pilot <- source_path("examples", "pilot.csv")
  fits <- list(character(0), c("--categories-x", "6"), c("--merge-y", "1,2"), "--reverse")
  for (options in fits) {
    saved <- tempfile(fileext = ".DAT")
    done <- run_plan(c("fit", pilot, options, "--save", saved))
    expect_identical(done$status, 0L, info = done$stderr)
    expect_command(outcome_of(deruvive_power(saved, method = "both", sizes = c(20, 80, 200))),
                   c("power", saved, "--method", "both", "--sizes", "20,80,200"))
    unlink(saved)
  }
  # The pilot fitted in the call: from its file, and from its rows.
  expect_command(outcome_of(deruvive_size(pilot = pilot, merge_y = "1,2", power = c(0.8, 0.9))),
                 c("size", "--pilot", pilot, "--merge-y", "1,2", "--power", "0.8,0.9"))
  rows <- outcome_of(deruvive_size(pilot = utils::read.csv(pilot), power = c(0.8, 0.9)))
  expect_identical(rows$value, outcome_of(deruvive_size(pilot = pilot, power = c(0.8, 0.9)))$value)
})

test_that("the areas, prevalence, categories and total sizes are the command's", {
  skip_without_command()
  arguments <- list(auc_x = 0.85, b_x = 0.9, auc_y = 0.8, r = c(0.4, 0.4), prevalence = 0.3,
                    categories_x = 5L, categories_y = 4L, total_sizes = "100:400:50",
                    names = c("CT", "MRI"), method = "both")
  expect_command(outcome_of(do.call(deruvive_power, arguments)),
                 c("power", as_command_flags(arguments)))
  arguments$total_sizes <- NULL
  expect_command(outcome_of(do.call(deruvive_size, arguments)),
                 c("size", as_command_flags(arguments)))
})

test_that("the help page's example is the command's, with NA and integer counts", {
  skip_without_command()
  outcome <- outcome_of(deruvive_power(x = c(1.5, 0.8), y = c(1.2, 1.1), r = c(0.3, 0.5),
                                       ratio = 1, fpf_x = c(0.1, 0.3, 0.6), fpf_y = c(0.2, 0.5),
                                       sizes = c(50, 100), alpha = 0.05, tests = "area",
                                       method = "exact"))
  expect_command(outcome, c("power", as_command_flags(flag_models[[1]]), "--sizes", "50,100",
                            "--alpha", "0.05", "--tests", "area", "--method", "exact"))
  expect_true(all(is.na(outcome$value$fpf)))
  expect_type(outcome$value$negative_cases, "integer")
  expect_type(outcome$value$power, "double")
  expect_length(outcome$warnings, 1L)  # the power at 50 may be optimistic
})

test_that("a margin alternative is the command's, in power and size", {
  skip_without_command()
  for (alternative in c("non-inferior", "equivalent")) {
    design <- list(alternative = alternative, margin = 0.05, method = "both", tpf_fpf = 0.2)
    expect_command(outcome_of(do.call(deruvive_power, c(flag_models[[2]], design,
                                                         list(sizes = c(50, 400))))),
                   c("power", as_command_flags(c(flag_models[[2]], design)), "--sizes", "50,400"))
    expect_command(outcome_of(do.call(deruvive_size, c(flag_models[[2]], design))),
                   c("size", as_command_flags(c(flag_models[[2]], design))))
  }
})

test_that("scenarios are the command's, as text or a named list", {
  skip_without_command()
  model <- flag_models[[1]]
  as_text <- outcome_of(do.call(deruvive_size, c(model, list(
    tests = "area", vary = c("r-negative=0.2,0.6", "ratio=1,2")))))
  expect_command(as_text, c("size", as_command_flags(model), "--tests", "area",
                            "--vary", "r-negative=0.2,0.6",
                            "--vary", "ratio=1,2"))
  as_list <- outcome_of(do.call(deruvive_size, c(model, list(
    tests = "area", vary = list(r_negative = c(0.2, 0.6), ratio = 1:2)))))
  expect_identical(as_list, as_text)
})

test_that("a number is given as its shortest decimal, text as written", {
  skip_without_command()
  # 1e-05 is the decimal 0.00001, which the command reads so; 0.1 + 0.2 is
  # not 0.3, and needs 17 digits to say so.
  expect_identical(deruvive:::shortest_decimal(c(1e-05, 0.1 + 0.2, 0.3, 250, 1e20, -0.5)),
                   c("0.00001", "0.30000000000000004", "0.3", "250", "100000000000000000000",
                     "-0.5"))
  model <- flag_models[[1]]
  model$r <- c(1e-05, 0.5)
  outcome <- outcome_of(do.call(deruvive_power, c(model, list(tests = "area", sizes = 50,
                                                               method = "both"))))
  model$r <- c("0.00001", "0.5")
  expect_command(outcome, c("power", as_command_flags(model), "--tests", "area", "--sizes", "50",
                            "--method", "both"))
  text <- outcome_of(deruvive_power(x = "1.5,0.8", y = "1.2,1.1", r = "0.3,0.5", ratio = "1",
                                    fpf_x = "0.1,0.3,0.6", fpf_y = "0.2,0.5", tests = "area,tpf",
                                    tpf_fpf = "0.1", alpha = "0.05", sizes = "25,50,100",
                                    method = "both"))
  numbers <- outcome_of(do.call(deruvive_power, c(flag_models[[1]], list(
    tests = factor(c("area", "tpf")), tpf_fpf = 0.1, alpha = 0.05, sizes = c(25L, 50L, 100L),
    method = "both"))))
  expect_identical(text, numbers)
})

test_that("a value given twice is used once, with the command's note as a message", {
  expect_message(
    frame <- suppressWarnings(do.call(deruvive_power, c(flag_models[[1]], list(
      tests = "area", alpha = c(0.05, 0.05), sizes = 100)))),
    "--alpha names 0.05 more than once; it is used once", fixed = TRUE, class = "deruvive_note")
  expect_identical(nrow(frame), 1L)
})
