#pragma once
// Windows icon files (.ico): the program's icon in the executable, the installer and the registered
// paint-document type comes from one such file, drawn from the same pictures as the window icon.

#include <QByteArray>
#include <QImage>
#include <QList>

// An .ico file holding the pictures (each square, 1 to 256 pixels), every one as a 32-bit picture with
// its alpha channel, the form that every Windows version reads. Empty when a picture does not fit.
QByteArray IconFileBytes(const QList<QImage>& pictures);

// The pictures of an .ico file written as above, in their order; empty when the bytes are not such a
// file.
QList<QImage> PicturesOfIconFile(const QByteArray& bytes);

// The sizes the program's .ico file holds.
QList<int> IconFileSizes();
