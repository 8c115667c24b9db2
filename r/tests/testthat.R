library(testthat)
library(deruvive)

test_check("deruvive")
