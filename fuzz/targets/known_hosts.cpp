// The known-host store of the SSH tunnel: any store file is looked up for a
// host the way the tunnel's session does, and every key line that parses
// goes through the key descriptions shown to the user (length, fingerprint,
// wire blob).
#include <libssh/libssh.h>

#include <filesystem>

#include "db/ssh/known_hosts.h"
#include "db/ssh/ssh_handles.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"

namespace tessaport::fuzz {

namespace {

struct TEntryDeleter {
    void operator()(ssh_knownhosts_entry* entry) const { ssh_knownhosts_entry_free(entry); }
};

void DescribeKey(ssh_key key) {
    const int bits = ssh::KeyBits(key);
    FuzzCheck(bits >= 0 && bits <= 65536, "a key length is out of range", std::to_string(bits));
    try {
        ssh::ServerKeyQuestion(ssh::KeyFingerprintMd5(key), bits);
        ssh::KeyBlob(key);
    } catch (const TError&) {
    }
}

}  // namespace

// The first byte picks the port (22 or another) of the host looked up; the
// rest is the store file.
int FuzzKnownHosts(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    if (size == 0) return 0;
    const std::string host = "db.example.com";
    const int port = (data[0] & 1) != 0 ? 22 : 2222;
    const std::string_view content = AsText(data + 1, size - 1);
    const std::string store = ssh::KnownHostsFile();
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    WriteScratchFile(store, content);

    const ssh::TSessionPtr session(ssh_new());
    FuzzCheck(session != nullptr, "no SSH session");
    const auto portNumber = static_cast<unsigned int>(port);
    const bool processConfig = false;
    ssh_options_set(session.get(), SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(session.get(), SSH_OPTIONS_HOST, host.c_str());
    ssh_options_set(session.get(), SSH_OPTIONS_PORT, &portNumber);
    ssh_options_set(session.get(), SSH_OPTIONS_KNOWNHOSTS, store.c_str());
    ssh_options_set(session.get(), SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    ssh_session_has_known_hosts_entry(session.get());

    const std::string name = ssh::KnownHostName(host, port);
    for (const std::string_view line : SplitInput(content, '\n')) {
        const std::string text(line.substr(0, line.find('\0')));
        ssh_knownhosts_entry* raw = nullptr;
        if (ssh_known_hosts_parse_line(name.c_str(), text.c_str(), &raw) != SSH_OK) {
            ssh_knownhosts_entry_free(raw);
            continue;
        }
        const std::unique_ptr<ssh_knownhosts_entry, TEntryDeleter> entry(raw);
        if (entry != nullptr && entry->publickey != nullptr) DescribeKey(entry->publickey);
    }
    return 0;
}

}  // namespace tessaport::fuzz
