/*
 * Sets up the application object's names, desktop entry, Japanese translations and icon.
 * InitInstance then builds the main frame and runs its start-up steps in order: the view's initial
 * update, the maximised first showing, the recovery offer, and the file named on the command line.
 */
#include "app/COvaneApp.h"

#include <QFileInfo>
#include <QUrl>

#include "NurimokoVersion.h"
#include "app/CMainFrame.h"
#include "app/COvaneView.h"
#include "app/CommandTable.h"
#include "app/SystemTranslations.h"
#include "qtshared/ProgramPictures.h"

COvaneApp::COvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("nurimoko"));
    setApplicationVersion(QStringLiteral(NURIMOKO_VERSION));
    setApplicationDisplayName(QString());
    setDesktopFileName(QString::fromLatin1(DesktopFileName));
    InstallJapaneseTranslations(*this);
    setWindowIcon(ApplicationIcon());
}

COvaneApp::~COvaneApp() = default;

bool COvaneApp::InitInstance() {
    frame_ = std::make_unique<CMainFrame>();
    frame_->InitialUpdateFrame();
    frame_->ShowAtStart();
    frame_->View()->OfferRecoveryCopies();
    frame_->View()->OpenStartFile(StartFileFromArguments(arguments()));
    return true;
}

// Only the first argument after the program name is read. A file: URL becomes a local path, and a
// URL that names no local file gives an empty path, just as a missing argument does.
QString StartFileFromArguments(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments[1].isEmpty()) {
        return QString();
    }
    QString path = arguments[1];
    if (path.startsWith(QStringLiteral("file:"))) {
        path = QUrl(path).toLocalFile();
        if (path.isEmpty()) {
            return QString();
        }
    }
    return QFileInfo(path).absoluteFilePath();
}
