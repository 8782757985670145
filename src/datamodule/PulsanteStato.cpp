#include "datamodule/PulsanteStato.h"

#include "piattaforma/Percorsi.h"

#include <QPixmap>
#include <QPixmapCache>

TPulsanteStato::TPulsanteStato(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("PulsanteStato"));
    setAutoRaise(true);
}

void TPulsanteStato::CaricaImmagine(const QString& file) {
    immagine_ = file;
    // Every edit and every save turns it: the two bitmaps are read from disk once.
    const QString percorso = piattaforma::PercorsoNativo(file);
    QPixmap immagine;
    if (!QPixmapCache::find(percorso, &immagine)) {
        immagine.load(percorso);
        if (!immagine.isNull())
            QPixmapCache::insert(percorso, immagine);
    }
    setIcon(QIcon(immagine));
    if (!immagine.isNull())
        setIconSize(immagine.size());
}
