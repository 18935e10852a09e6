// What the fuzz targets share: the input read as texts, and the check that ends the run when a
// property of a parser does not hold, naming the property and the texts it failed on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The input as up to `count` texts: UTF-8 parts separated by the byte 0xFF, which UTF-8 never
// holds (the last text takes the rest). Missing parts are empty.
inline QStringList FuzzTexts(const uint8_t* data, size_t size, int count) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList texts;
    qsizetype from = 0;
    while (texts.size() < count - 1) {
        const qsizetype sep = bytes.indexOf('\xff', from);
        if (sep < 0)
            break;
        texts << QString::fromUtf8(bytes.mid(from, sep - from));
        from = sep + 1;
    }
    texts << QString::fromUtf8(bytes.mid(from));
    while (texts.size() < count)
        texts << QString();
    return texts;
}

// Ends the run (a crash for the fuzzer, a failure for the replay) when ok is false.
inline void FuzzCheck(bool ok, const char* property, const QStringList& texts = {}) {
    if (ok)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    for (const QString& t : texts)
        std::fprintf(stderr, "  text: \"%s\"\n", t.toUtf8().constData());
    std::abort();
}
