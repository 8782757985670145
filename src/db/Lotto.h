#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace fb {
class TQuery;
class TTransazione;
} // namespace fb

// A batch of data-changing statements that stands or falls whole, in one transaction: each
// statement runs on the query while none has failed. The first failure saves the statement
// when the batch names an operation, restarts the transaction (rolling back every statement
// of the batch, and whatever else it held) and shows its error box; later statements are
// skipped. The caller ends a successful batch with Commit or CommitRetaining; a commit the
// engine refuses fails the batch the same way, as its last statement. A lost connection is
// not a failure of the batch: it travels on as the layer's exception (the server has dropped
// the transaction with everything in it).
class TLottoIstruzioni {
public:
    // With an operation, a failed statement goes to "Quendra.<operazione>.sql".
    TLottoIstruzioni(fb::TQuery& query, fb::TTransazione& transazione, QString operazione = {});

    // False once the batch has failed (this statement or an earlier one).
    bool Esegui(std::initializer_list<QString> righe, const QString& testoErrore);
    bool Esegui(const QStringList& righe, const QString& testoErrore);
    bool Riuscito() const { return riuscito_; }

    // Only while every statement succeeded; false when the batch failed, before or here.
    bool Commit();
    bool CommitRetaining();

private:
    template <typename Conclusione> bool Concludi(Conclusione conclusione);
    void Fallito(const QString& testoErrore);

    fb::TQuery& query_;
    fb::TTransazione& transazione_;
    QString operazione_;
    QString ultimoErrore_;
    bool riuscito_ = true;
};

// Statements that act on many keys in a few round trips. Each statement of the result is a
// block that runs the body once for each of its keys, which the body names :CHIAVE; ritorni
// declares what a body that suspends hands back ("A INTEGER, B TYPE OF COLUMN T.B"), empty
// when it hands back nothing. The keys travel as one text in the statement, each after its
// length, so any text may be a key; a statement carries about 30,000 characters of them.
// (The engine's IN lists cost more to prepare the longer they get, far more than their rows.)
std::vector<QStringList> IstruzioniPerChiavi(const QStringList& chiavi, const QString& ritorni,
                                             const QStringList& corpo);

// Makes the transaction inactive, then active: what it held is rolled back.
void RiavviaTransazione(fb::TTransazione& transazione);
