// Saves a picture of a widget as a test artefact: <test executable's folder>/screenshots/NAME.png
// under the build folder. Works on the offscreen platform.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Returns the file written, or an empty text when it could not be written.
inline QString SaveScreenshot(QWidget* widget, const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.mkpath("screenshots"))
        return {};
    const QString path = dir.filePath("screenshots/" + name + ".png");
    return widget->grab().save(path, "PNG") ? path : QString();
}
