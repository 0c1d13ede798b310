// The DB2 logon through an SSH tunnel from the dialog: an unknown server key
// is put to the user with its fingerprint, "No" refuses it, and a key that
// changed later is refused without asking.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cstdio>
#include <filesystem>
#include <string>

#include "db/access/db_access.h"
#include "db/ssh/known_hosts.h"
#include "db/ssh/ssh_connection.h"
#include "platform/error.h"
#include "support/sshd_server.h"
#include "workspace/support/logon_window_fixture.h"

namespace tessaport {
namespace {

using test::AnswerNextMessageBox;
using test::TSshdServer;

// Runs ssh-keygen -l -E md5 on the public key file and returns the text after "MD5:" up to the
// next blank; if the command cannot run or prints no MD5 field, it returns a marker holding the
// output, which matches no fingerprint the dialog could show.
std::string Md5Fingerprint(const std::string& publicKeyFile) {
    // "256 MD5:aa:bb:... comment (ED25519)"
    std::string line;
    if (FILE* pipe = popen(("ssh-keygen -l -E md5 -f '" + publicKeyFile + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) line += buffer;
        pclose(pipe);
    }
    const size_t start = line.find("MD5:");
    if (start == std::string::npos) return "<no fingerprint: " + line + ">";
    // The length skips the four characters of "MD5:"; with no blank after it, find gives npos and
    // substr takes the rest of the line.
    return line.substr(start + 4, line.find(' ', start) - start - 4);
}

// Each test starts with the known-hosts file removed, so the server's key is unknown, and with the
// DB2 form filled and its SSH group pointed at the shared TSshdServer.
class LogonThroughSsh : public test::TLogonWindowTest {
protected:
    LogonThroughSsh() : server_(TSshdServer::Shared()) {
        // Removing the file makes the first connect of each test meet an unknown key; removing a
        // missing file just returns false.
        std::filesystem::remove(ssh::KnownHostsFile());
        FillDb2(test::TDb2Standin::kPassword);
        Control<QGroupBox>(Db2Form(), "grpUseSSH").setChecked(true);
        Control<QLineEdit>(Db2Form(), "edtSSHHost").setText(QString::fromStdString(server_.Host()));
        Control<QSpinBox>(Db2Form(), "edtSSHPort").setValue(server_.Port());
        Control<QLineEdit>(Db2Form(), "edtSSHUserName").setText(QString::fromStdString(server_.User()));
        Control<QLineEdit>(Db2Form(), "edtSSHPassword").setText(QString::fromStdString(server_.Password()));
    }

    // Builds the exact confirmation text expected, lines separated by \r\n, with the MD5
    // fingerprint of the server's public key and a key length of 256 bits.
    std::string Question() const {
        return "The authenticity of server can not be verified.\r\nFingerprint for the key received from server: " +
               Md5Fingerprint(server_.HostKeyPath() + ".pub") +
               ".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?";
    }

    // Returns the TError message from TryConnect, or "<connected>" if it returned normally, so
    // either outcome compares as a string.
    std::string ConnectError() {
        try {
            Db2Form().TryConnect();
        } catch (const TError& error) {
            return error.what();
        }
        return "<connected>";
    }

    TSshdServer& server_;
};

TEST_F(LogonThroughSsh, NoRefusesAnUnknownKey) {
    // The next message box is answered No; box records whether it was shown and its title and
    // text.
    const auto box = AnswerNextMessageBox(QMessageBox::No);
    const std::string message = ConnectError();
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Confirm");
    EXPECT_EQ(box->text, Question());
    // The refusal names the server as [host]:port, with the port the shared server listens on.
    EXPECT_EQ(message, "The key of SSH server [127.0.0.1]:" + std::to_string(server_.Port()) + " was not accepted.");
    EXPECT_FALSE(source_->GetConnection().Connected());
    EXPECT_EQ(Status(Db2Form()), "Cannot Connect.");
    EXPECT_TRUE(RecentEntries(Db2Form()).empty());
}

TEST_F(LogonThroughSsh, AnAcceptedKeyConnectsAndAChangedOneIsRefusedWithoutAsking) {
    // Yes accepts the unknown key, which the later connect then finds stored.
    auto box = AnswerNextMessageBox(QMessageBox::Yes);
    ASSERT_TRUE(Db2Form().TryConnect());
    EXPECT_TRUE(box->shown);
    // The database was reached through the tunnel's local port.
    EXPECT_EQ(source_->GetConnection().Server(), "127.0.0.1");
    // The connection's port equals the tunnel's local port, so the database was reached through
    // the tunnel, not directly.
    EXPECT_EQ(source_->GetConnection().Port(), source_->GetLogon().GetTunnel().LocalPort());
    EXPECT_EQ(RecentEntries(Db2Form()).size(), 1u);
    source_->GetLogon().Disconnect();

    // The server now presents a different host key, which no longer matches the one accepted
    // above.
    server_.RestartWithNewHostKey();
    box = AnswerNextMessageBox(QMessageBox::Yes);
    const std::string message = ConnectError();
    box->stopped = true;
    // Though an answer was armed, no question came for the changed key; the connect fails on the
    // mismatch alone.
    EXPECT_FALSE(box->shown);
    EXPECT_NE(message.find("differs from the key stored for it"), std::string::npos) << message;
    EXPECT_FALSE(source_->GetConnection().Connected());
}

}  // namespace
}  // namespace tessaport
