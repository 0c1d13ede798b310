// Number notation detection and normalisation, for statement parameters
// ("DB") and script text ("SQL"), with a full stop and a comma as the
// decimal separator.
#include "values/number_format_parser.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"

namespace tessaport::fuzz {

int FuzzNumberFormat(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    static const TNumberFormatParser parsers[] = {TNumberFormatParser('.'), TNumberFormatParser(',')};
    const std::string_view value = AsText(data, size);
    for (const TNumberFormatParser& parser : parsers) {
        const TNumberFormat detected = parser.DetectFormat(value);
        FuzzCheck(detected != TNumberFormat::nfUndefined, "a number notation was not decided");
        FuzzCheck(NumberFormatName(detected) != nullptr, "a notation has no name");
        for (const TNumberFormat format : {detected, TNumberFormat::nfNormal, TNumberFormat::nfNethedland,
                                           TNumberFormat::nfHex, TNumberFormat::nfBoolean, TNumberFormat::nfDollar,
                                           TNumberFormat::nfNumberInt, TNumberFormat::nfNumberLong}) {
            for (const char* target : {"DB", "SQL"}) {
                try {
                    parser.Normalize(value, format, target);
                } catch (const TError&) {
                }
            }
        }
    }
    return 0;
}

}  // namespace tessaport::fuzz
