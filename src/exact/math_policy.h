// The Boost.Math error policy of this library: domain, pole, overflow and
// evaluation errors return NaN or infinity instead of throwing or setting
// errno (the library is reentrant and reports through Status), and double is
// never promoted to long double internally, so every platform with IEEE double
// evaluates the same operations. (The build defines
// BOOST_MATH_PROMOTE_DOUBLE_POLICY=false as well, for the calls that Boost
// makes with its default policy inside owens_t.)
#pragma once

#include <boost/math/policies/policy.hpp>

namespace deruvive::exact {

using MathPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::denorm_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>,
    boost::math::policies::indeterminate_result_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_float<false>, boost::math::policies::promote_double<false>>;

}  // namespace deruvive::exact
