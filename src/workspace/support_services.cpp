/*
 * Help-menu services: the about text and box, finding and opening help pages, and handing
 * configured addresses and the release page to the desktop. Every message appears in a modal
 * message box. Opening goes through QDesktopServices::openUrl, so the desktop's associated program
 * does the work. OpenHelpTopic and OpenConfiguredAddress show the path or address instead when
 * openUrl fails or nothing is configured.
 */
#include "workspace/support_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <sqlite3.h>

#include "db/access/cli_provider.h"
#include "platform/app_config.h"
#include "workspace/qt_text.h"

namespace tessaport {

std::string AboutText() {
    std::string text = "Tessaport " TESSAPORT_VERSION "\n\nCopies data from IBM DB2 into SQLite.\n\n";
    text += std::string("Qt ") + qVersion() + "\n";
    text += std::string("SQLite ") + sqlite3_libversion() + "\n";
    // There is one line per library reported; when none has been loaded yet the list is empty and
    // a single placeholder line takes its place.
    const std::vector<std::string> libraries = LoadedCliLibraries();
    if (libraries.empty()) {
        text += "DB2 CLI library: not loaded yet\n";
    } else {
        for (const std::string& library : libraries) text += "DB2 CLI library: " + library + "\n";
    }
    return text;
}

void ShowAboutBox(QWidget* parent) {
    QMessageBox box(parent);
    box.setObjectName("AboutBox");
    box.setWindowTitle(QObject::tr("About Tessaport"));
    box.setIcon(QMessageBox::Information);
    box.setText(ToQt(AboutText()));
    box.exec();
}

// Each candidate counts only if it holds index.html. With neither present, the folder beside the
// program is returned anyway, so OpenHelpTopic's missing-page message names that path.
std::string HelpFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + "/help";
    if (QFileInfo(beside + "/index.html").exists()) return FromQt(beside);
    const QString installed = QCoreApplication::applicationDirPath() + "/../share/tessaport/help";
    // cleanPath folds the "..", so a program in /opt/x/bin yields /opt/x/share/tessaport/help
    // rather than /opt/x/bin/../share/tessaport/help.
    if (QFileInfo(installed + "/index.html").exists()) return FromQt(QDir::cleanPath(installed));
    return FromQt(beside);
}

void OpenHelpTopic(QWidget* parent, const std::string& topic) {
    const QString path = ToQt(HelpFolder()) + "/" + ToQt(topic);
    if (!QFileInfo(path).exists()) {
        QMessageBox::warning(parent, QObject::tr("Help"), QObject::tr("The help page %1 is not installed.").arg(path));
        return;
    }
    // Without a browser to open it, the user is told where the page is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::information(parent, QObject::tr("Help"),
                                 QObject::tr("No program to show the help page was found. The help is in %1").arg(path));
}

void OpenConfiguredAddress(QWidget* parent, const std::string& address, const std::string& what) {
    if (address.empty()) {
        QMessageBox::information(parent, ToQt(what),
                                 QObject::tr("No address is configured for %1 (config.ini, section [Support]).")
                                     .arg(ToQt(what)));
        return;
    }
    const bool mail = address.find('@') != std::string::npos && address.find("://") == std::string::npos;
    if (!QDesktopServices::openUrl(QUrl(mail ? "mailto:" + ToQt(address) : ToQt(address))))
        QMessageBox::information(parent, ToQt(what),
                                 QObject::tr("No program to open it was found. The address is %1").arg(ToQt(address)));
}

void ShowCheckUpdate(QWidget* parent) {
    const std::string& page = TAppConfig::ReleasePage();
    std::string text = "Installed version: Tessaport " TESSAPORT_VERSION ".";
    // With no release page configured, only the version is shown and nothing is opened.
    if (page.empty()) {
        text += "\n\nNo release page is configured (config.ini, section [Support], ReleasePage).";
        QMessageBox::information(parent, QObject::tr("Check Update"), ToQt(text));
        return;
    }
    text += "\n\nThe release page opens in your browser: " + page;
    // The box is modal, so the browser is asked to open the page only after the user closes it.
    QMessageBox::information(parent, QObject::tr("Check Update"), ToQt(text));
    QDesktopServices::openUrl(QUrl(ToQt(page)));
}

}  // namespace tessaport
