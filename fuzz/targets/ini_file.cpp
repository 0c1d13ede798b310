// The profile (INI) reader and writer: any file reads; every value read
// (without surrounding blanks) reads the same after it is written back into
// the file and after it is written into a new file.
#include <set>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace tessaport::fuzz {

int FuzzIniFile(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    const std::string source = ScratchPath("profile.ini");
    const std::string copy = ScratchPath("copy.ini");
    WriteScratchFile(source, AsText(data, size));
    std::remove(copy.c_str());
    try {
        TIniFile file(source, size % 2 == 0 ? 0 : 64);
        TIniFile fresh(copy);
        TIniUpdate batch(fresh);
        TIniUpdate sourceBatch(file);
        std::set<std::string, TTextLess> sections;
        for (const std::string& section : file.SectionNames()) {
            if (!sections.insert(section).second) continue;  // the first of duplicates is the one used
            file.SectionExists(section);
            file.ReadSectionValues(section);
            std::set<std::string, TTextLess> keys;
            for (const std::string& key : file.KeyNames(section)) {
                if (!keys.insert(key).second) continue;
                // A cut value may end in blanks, which no profile line keeps.
                const std::string value = Trim(file.ReadString(section, key));
                file.ReadInteger(section, key, 0);
                file.ReadBool(section, key, false);
                try {
                    fresh.WriteString(section, key, value);
                } catch (const TError&) {
                    continue;  // a name the format can not hold
                }
                FuzzCheck(fresh.ReadString(section, key) == value, "a value reads differently in a new file",
                          section + "/" + key + "=" + value + "\nreads " + fresh.ReadString(section, key));
                file.WriteString(section, key, value);
                FuzzCheck(file.ReadString(section, key) == value, "a value reads differently written back",
                          section + "/" + key + "=" + value);
            }
        }
        if (!sections.empty()) file.EraseSection(*sections.begin());
        sourceBatch.Commit();
        batch.Commit();
        TIniFile reread(copy);
        for (const std::string& section : reread.SectionNames())
            for (const std::string& key : reread.KeyNames(section))
                FuzzCheck(reread.ReadString(section, key) == fresh.ReadString(section, key),
                          "a new file reads differently from disk", section + "/" + key);
    } catch (const TError&) {
    }
    return 0;
}

}  // namespace tessaport::fuzz
