#pragma once
// A picture for the tests of pictures between the program and Qt: its top row is red and its bottom row
// blue, with a green pixel at the top left, so that a picture turned upside down or with its colours
// swapped shows it.

#include <QColor>
#include <QImage>

inline QImage MarkedPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x) {
        image.setPixelColor(x, 0, QColor(255, 0, 0));
        image.setPixelColor(x, height - 1, QColor(0, 0, 255));
    }
    image.setPixelColor(0, 0, QColor(0, 255, 0));
    return image;
}
