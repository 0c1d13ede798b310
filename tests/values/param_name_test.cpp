/*
 * Checks ParamNameOf. Each name gets "p_" in front and "_0" behind. Marks are replaced by
 * underscores and line breaks dropped, and a '/' ends the name. The body is cut to 26 characters
 * without splitting a multi-byte character: 25 x's and "ä" keep the "ä".
 */
#include <gtest/gtest.h>

#include <string>

#include "values/param_name.h"

namespace tessaport {
namespace {

TEST(ParamNameTest, TurnsColumnNamesIntoParameterNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"Unit Price ($)", "p_Unit_Price_____0"},
        {"a.b-c:d\"e\\f?g|h`i~j!k@l#m", "p_a_b_c_d_e_f_g_h_i_j_k_l_m_0"},
        {"%^&*()[]<>'", "p_" + std::string(11, '_') + "_0"},
        {"line\r\nbreak", "p_linebreak_0"},
        // Signs that would end a parameter reference early.
        {"semi;colon,comma=eq+{x}\tt", "p_semi_colon_comma_eq__x__t_0"},
        {"amount/100", "p_amount_0"},
        {std::string(40, 'x'), "p_" + std::string(26, 'x') + "_0"},
        {std::string(25, 'x') + "äöü", "p_" + std::string(25, 'x') + "ä_0"},  // whole characters
    };
    for (const auto& [column, parameter] : cases) EXPECT_EQ(ParamNameOf(column), parameter) << column;
}

}  // namespace
}  // namespace tessaport
