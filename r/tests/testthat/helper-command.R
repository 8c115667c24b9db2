# The planning command the package's tables are compared with, and the
# project's saved studies and example pilot: paths from the environment the
# test wiring sets (DERUVIVE_PLAN, DERUVIVE_SOURCE, the source tree's root).
command_path <- function() Sys.getenv("DERUVIVE_PLAN")
source_path <- function(...) file.path(Sys.getenv("DERUVIVE_SOURCE"), ...)

skip_without_command <- function() {
  skip_if(command_path() == "",
          "DERUVIVE_PLAN is not set: no equality with deruvive-plan is checked")
}
skip_without_source <- function() {
  skip_if(Sys.getenv("DERUVIVE_SOURCE") == "",
          "DERUVIVE_SOURCE is not set: the project's studies and pilot are not at hand")
}

# deruvive-plan ARGS: its status, standard output and standard error.
run_plan <- function(args) {
  out <- tempfile()
  err <- tempfile()
  on.exit(unlink(c(out, err)))
  status <- system2(command_path(), shQuote(args), stdout = out, stderr = err)
  list(status = status, stdout = readLines(out, warn = FALSE),
       stderr = paste(readLines(err, warn = FALSE), collapse = "\n"))
}

# The value of an expression with the warnings and messages it signalled,
# each kept rather than shown.
outcome_of <- function(expression) {
  warnings <- character(0)
  notes <- character(0)
  value <- withCallingHandlers(expression, warning = function(w) {
    warnings <<- c(warnings, conditionMessage(w))
    invokeRestart("muffleWarning")
  }, message = function(m) {
    notes <<- c(notes, sub("\n$", "", conditionMessage(m)))
    invokeRestart("muffleMessage")
  })
  list(value = value, warnings = warnings, notes = notes)
}

# Every cell of the table of `outcome` (outcome_of) is the command's, and its
# warnings and notes are what the command writes on standard error: the same
# columns in the same order, NA where the CSV prints NA, text as printed,
# true and false as logicals, counts as integers, and each number the very
# double its printed digits stand for.
expect_command <- function(outcome, args) {
  done <- run_plan(c(args, "--format", "csv"))
  expect_identical(done$status, 0L, info = done$stderr)
  csv <- utils::read.csv(text = done$stdout, colClasses = "character",
                         na.strings = character(0), check.names = FALSE)
  frame <- outcome$value
  expect_s3_class(frame, "data.frame")
  expect_identical(names(frame), names(csv))
  expect_identical(nrow(frame), nrow(csv))
  for (column in names(csv)) {
    text <- csv[[column]]
    value <- frame[[column]]
    na <- text == "NA"
    expect_identical(is.na(value), na, label = paste("NA in", column))
    if (is.character(value)) {
      expect_identical(value[!na], text[!na], label = column)
    } else if (is.logical(value)) {
      expect_true(all(text[!na] %in% c("true", "false")), label = column)
      expect_identical(value[!na], text[!na] == "true", label = column)
    } else if (is.integer(value)) {
      expect_identical(value[!na], as.integer(text[!na]), label = column)
    } else {
      expect_type(value, "double")
      expect_identical(value[!na], deruvive:::.deruvive_decimal_value(text[!na]), label = column)
    }
  }
  lines <- strsplit(done$stderr, "\n")[[1]]
  lines <- sub("^deruvive-plan: ", "", lines[lines != ""])
  warned <- startsWith(lines, "warning: ")
  expect_identical(outcome$warnings, sub("^warning: ", "", lines[warned]))
  expect_identical(outcome$notes, sub("^note: ", "", lines[!warned]))
}

# The model of a saved input data file as the function's arguments, each
# value the very word the file holds.
study_arguments <- function(path) {
  lines <- strsplit(trimws(readLines(path)), "[[:space:]]+")
  list(x = lines[[1]], y = lines[[2]], r = lines[[3]], ratio = lines[[4]],
       fpf_x = lines[[6]], fpf_y = lines[[8]])
}

# The same values as the command's flags.
as_command_flags <- function(arguments) {
  flags <- character(0)
  for (name in names(arguments)) {
    value <- arguments[[name]]
    words <- if (is.character(value)) value else deruvive:::shortest_decimal(value)
    flags <- c(flags, paste0("--", gsub("_", "-", name)), paste(words, collapse = ","))
  }
  flags
}

# The message of the error an expression raises, with its class.
error_of <- function(expression) {
  tryCatch({
    expression
    NULL
  }, error = function(e) e)
}

# The models written as arguments (from the Python module's table).
flag_models <- list(
  list(x = c(1.5, 0.8), y = c(1.2, 1.1), r = c(0.3, 0.5), ratio = 1,
       fpf_x = c(0.1, 0.3, 0.6), fpf_y = c(0.2, 0.5)),
  list(x = c(0.7, 1.3), y = c(0.9, 0.6), r = c(-0.2, 0.45), ratio = 0.7, fpf_x = c(0.05, 0.5),
       fpf_y = c(0.02, 0.1, 0.3, 0.5, 0.7, 0.9)),
  list(x = c(2.5, 1.0), y = c(2.5, 1.0), r = c(0.6, 0.6), ratio = 2.5,
       fpf_x = c(0.2, 0.4, 0.6, 0.8), fpf_y = c(0.2, 0.4, 0.6, 0.8)),
  list(x = c("1.25", "0.95"), y = c("0.80", "1.05"), r = c("0.10", "0.20"), ratio = "1.5",
       fpf_x = c("0.01", "0.99"), fpf_y = c("0.3", "0.6"))
)
