// The command-line parameters: any argument list is parsed, checked for
// unknown names and read into both logon options, without a database (the
// run stops at the missing logons) and with the log in the private folder.
#include "app/cmdline_processor.h"
#include "db/options/db_logon_option.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"

namespace tessaport::fuzz {

namespace {

// The masked list is the list with the password replaced, nothing else.
void ReadLogon(TDBLogonOption& options, const TNameValueList& params) {
    options.LoadFromParams(params);
    options.Validate();
    options.Describe();
    options.GetCmdLineParams();
    const std::string masked = options.GetMaskedCmdLineParams();
    if (options.Password.empty()) return;
    options.Password = "******";
    FuzzCheck(options.GetCmdLineParams() == masked, "a masked parameter list is not the list without the password",
              masked);
}

}  // namespace

// The arguments are separated by NUL bytes.
int FuzzCommandLine(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    const std::string log = ScratchPath("cmdline.log");
    std::remove(log.c_str());
    // The first of duplicate names wins, so no input moves the log elsewhere.
    std::vector<std::string> args = {"logfile=" + log};
    for (const std::string_view arg : SplitInput(AsText(data, size), '\0')) args.emplace_back(arg);
    TDBConvertCmdLineProcessor processor(args);
    FuzzCheck(!processor.Execute(), "a run without databases reported success");
    FuzzCheck(processor.LogFile() == log, "the log file moved", processor.LogFile());
    TDB2DBLogonOption db2;
    ReadLogon(db2, processor.Params());
    TSqliteDBLogonOption sqlite;
    ReadLogon(sqlite, processor.Params());
    return 0;
}

}  // namespace tessaport::fuzz
