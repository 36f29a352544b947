// nurimoko-icon: writes the program's icon as a Windows icon file (.ico), drawn with the same pictures
// as the window icon. The file packaging/windows/nurimoko.ico is made with it and kept in the sources,
// because the Windows build cannot run a program of the build machine:
//
//   nurimoko-icon packaging/windows/nurimoko.ico

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "app/IconFile.h"
#include "qtshared/ProgramPictures.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nurimoko-icon OUTPUT.ico\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QList<QImage> pictures;
    for (int size : IconFileSizes()) {
        pictures.append(ApplicationIconPicture(size));
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = IconFileBytes(pictures);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        std::fprintf(stderr, "nurimoko-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
