#pragma once

// The indexes the program's statements work best with on big tables. The schema is the
// suite's maintenance's: the program never adds them by itself, it only looks whether they
// are there and picks its statements accordingly. ManutenzioneArchivi adds them on request.

#include <QString>
#include <QStringList>

#include <vector>

namespace fb {
class TDatabase;
class TTransazione;
} // namespace fb

struct TIndiceUtile {
    QString Nome;
    QString Tabella;
    QStringList Colonne;
    // What it is for, as the maintenance command reports it.
    QString Uso;
};

// Every such index, of the users database and of the company archives alike: each goes
// where its table and columns are.
const std::vector<TIndiceUtile>& IndiciUtili();

// Whether an active index of the table starts with these columns, in this order (names in
// upper case, as unquoted names are stored), read in the transaction given.
bool EsisteIndice(fb::TDatabase& database, fb::TTransazione& transazione, const QString& tabella,
                  const QStringList& colonne);

// Adds to the database, each in a transaction of its own, the indexes of IndiciUtili whose
// table and columns it has and that no active index already serves. Hands back one line for
// each index added; a database failure goes on as the layer's exception, with what was
// already added kept.
QStringList AggiungiIndiciMancanti(fb::TDatabase& database);
