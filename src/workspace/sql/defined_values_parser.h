#pragma once

// Substitution variables of an SQL window's text: lines "DEFINE name=value"
// give values to references "&&name" elsewhere in the text. Free of any
// window code so that it can be driven by any front end or test alone.

#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

class TDefinedValuesParser {
public:
    // Reads every "DEFINE ..." of the text; each word after DEFINE (normally
    // name=value, blanks around "=" removed) becomes a definition.
    void CollectDefines(std::string_view sql);
    const std::vector<std::string>& Defines() const { return defines_; }
    // The text with each defined reference replaced by its value (names
    // compared without regard to case); the DEFINE lines stay.
    std::string Substitute(std::string text) const;
    // The names of the references still in the text, each once, in order.
    static std::vector<std::string> References(std::string_view text);
    // The text with every "&&" + name replaced by the value.
    static std::string ReplaceReference(std::string text, std::string_view name, std::string_view value);
    // The words of a line split the way a command line is: blanks separate,
    // a double-quoted part may hold blanks and loses its quotes.
    static std::vector<std::string> SplitWords(std::string_view line);

private:
    // The value of a name=value definition, when there is one.
    const std::string* ValueOf(std::string_view name) const;

    std::vector<std::string> defines_;
    std::vector<std::string> values_;  // the part after "=", per definition
};

}  // namespace tessaport
