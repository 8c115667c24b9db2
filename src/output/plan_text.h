// The pieces every planning result writer shares, so that power, size,
// fit and simulation results echo their study and print their numbers alike.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "output/plan_output.h"

namespace deruvive::output {

// The shortest text that reads back as the value: as a float for the
// report's arithmetic (kApprox), as a double for the exact method.
std::string Shortest(double value, planning::Method method);
// `text` right-aligned in `width` columns.
std::string Padded(const std::string& text, std::size_t width);
// `text` in lines of at most `width` columns, broken at blanks, each ending
// in a newline.
std::string Wrapped(const std::string& text, std::size_t width);
// The decimal a float parameter was typed as, as a double (0.3f gives 0.3).
double Tidy(float value);
// fpf(2..K) of one condition, each as typed.
std::vector<double> StudyFpfs(const FpfArray& fpf, int categories);
// "BIVARIATE TEST", "AREA TEST", "TPF TEST WITH FPF=.100".
std::string TestTitle(const planning::TestChoice& test);
// "two-sided", "one-sided: Y greater than X", "one-sided: Y less than X".
std::string SidednessTitle(planning::Sidedness sidedness);
// The STUDY lines at the head of every text result.
void WriteStudyHeading(std::ostream& out, const PlanContext& context);
// The "inputs" object of every JSON result.
nlohmann::json StudyInputsJson(const PlanContext& context);

}  // namespace deruvive::output
