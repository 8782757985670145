// Draws the default "Grafica" (the two status bitmaps) into a directory at build time, for
// the package to ship:   CreaGrafica <directory>

#include "Grafica.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: CreaGrafica <directory>\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    schema::CreaGrafica(directory);
    for (const char* nome : {"Grafica/Verde.bmp", "Grafica/Rosso.bmp"}) {
        if (!QFileInfo(QDir(directory).filePath(QString::fromLatin1(nome))).isFile()) {
            std::fprintf(stderr, "CreaGrafica: %s not written\n", nome);
            return 1;
        }
    }
    return 0;
}
