#' deruvive: power and study size for comparing two correlated ROC curves
#'
#' The planning command \code{deruvive-plan} as R functions returning data
#' frames with the columns of its CSV: \code{\link{deruvive_power}},
#' \code{\link{deruvive_size}}, \code{\link{deruvive_detectable}},
#' \code{\link{deruvive_fit}} and \code{\link{deruvive_simulate}}. The
#' planner's C++ code is compiled into the package with the command's
#' floating-point flags, so the numbers are the command's to the last bit.
#'
#' @keywords internal
#' @useDynLib deruvive, .registration = TRUE
#' @importFrom Rcpp evalCpp
"_PACKAGE"
